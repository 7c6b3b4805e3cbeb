#pragma once

#include "errors/DescribedError.h"

#include <QString>
#include <QStringList>

/// A failure of the video side, with the sentence the user sees for it.
class VideoError : public DescribedError
{
public:
    enum class Kind {
        missingTools,
        message,
        invalidResponse,
        timeout,
    };

    /// Helper programs that could not be found, named in the order given.
    [[nodiscard]] static VideoError missingTools(const QStringList &names);
    /// A failure whose sentence is `text` itself.
    [[nodiscard]] static VideoError message(const QString &text);
    [[nodiscard]] static VideoError invalidResponse();
    [[nodiscard]] static VideoError timeout();

    /// The `message` that explains yt-dlp's error output to the user.
    [[nodiscard]] static VideoError fromStderr(const QString &stderrText);

    [[nodiscard]] Kind kind() const noexcept { return m_kind; }
    /// The names of a `missingTools` error; empty for the other kinds.
    [[nodiscard]] const QStringList &toolNames() const noexcept { return m_toolNames; }
    /// The text of a `message` error; empty for the other kinds.
    [[nodiscard]] const QString &text() const noexcept { return m_text; }

    friend bool operator==(const VideoError &left, const VideoError &right)
    {
        return left.m_kind == right.m_kind && left.m_toolNames == right.m_toolNames && left.m_text == right.m_text;
    }

private:
    VideoError(Kind kind, const QStringList &toolNames, const QString &text);

    static QString sentence(Kind kind, const QStringList &toolNames, const QString &text);

    Kind m_kind;
    QStringList m_toolNames;
    QString m_text;
};
