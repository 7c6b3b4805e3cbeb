#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QLatin1StringView>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <optional>
#include <vector>

/// Writes compact JSON text straight into a buffer, without building a document first.
///
/// It writes only what the strict reader (JsonReader) reads back: a URL that is empty or
/// invalid, a date a reader could not hold and a number that is not finite all throw
/// EncodingError naming the member, so no unreadable document is ever produced.
class JsonWriter
{
public:
    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    /// Starts the member `name` of the current object; the next value or container is its value.
    JsonWriter &key(QLatin1StringView name);

    void value(qint64 number);
    void value(bool flag);
    void value(const QString &text);
    void value(const QUuid &id);
    void value(const QUrl &url);
    void value(const QDateTime &date);
    /// Numbers with a fraction; JSON has no infinity or NaN.
    void number(double number);
    /// A value already written as JSON text by another writer.
    void raw(const QByteArray &json);

    template <typename Value>
    void member(QLatin1StringView name, const Value &value)
    {
        key(name).value(value);
    }
    /// Leaves the member out when there is no value.
    template <typename Value>
    void optionalMember(QLatin1StringView name, const std::optional<Value> &value)
    {
        if (value)
            member(name, *value);
    }

    [[nodiscard]] const QByteArray &text() const noexcept { return m_text; }
    [[nodiscard]] QByteArray take() { return std::move(m_text); }

private:
    /// Writes the comma that separates this value from the previous one, if any.
    void beginValue();
    void open(char bracket);
    void close(char bracket);
    void writeString(const QByteArray &utf8);
    [[noreturn]] void fail(const QString &problem) const;

    QByteArray m_text;
    /// One entry per open container: whether it holds an element yet.
    std::vector<bool> m_filled;
    bool m_afterKey = false;
    QLatin1StringView m_member;
};
