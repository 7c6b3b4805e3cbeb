#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

/// Base of every failure the engine raises: it carries the sentence shown to the user.
class DescribedError : public std::exception
{
public:
    explicit DescribedError(const QString &description)
        : m_description(description)
        , m_utf8(description.toUtf8())
    {
    }

    [[nodiscard]] const QString &description() const noexcept { return m_description; }
    [[nodiscard]] const char *what() const noexcept override { return m_utf8.constData(); }

    /// The sentence shown for any failure: a described error's own, else the system's text.
    [[nodiscard]] static QString describe(const std::exception_ptr &error);

private:
    QString m_description;
    QByteArray m_utf8;
};
