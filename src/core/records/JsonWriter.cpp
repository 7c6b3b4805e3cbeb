/*
 * Builds compact JSON in m_text as the caller calls begin, key, value and end in document order.
 * m_filled keeps one flag per open container so beginValue can decide where commas go. m_afterKey
 * lets a member's value follow its key directly. fail throws EncodingError naming the last key
 * written. The URL, date and number checks run before beginValue, so a throw leaves no stray
 * comma.
 */
#include "records/JsonWriter.h"

#include "errors/EncodingError.h"
#include "records/SavedForm.h"

#include <QLocale>

#include <cmath>

namespace {

constexpr char hexDigits[] = "0123456789abcdef";

} // namespace

void JsonWriter::beginObject()
{
    open('{');
}

void JsonWriter::endObject()
{
    close('}');
}

void JsonWriter::beginArray()
{
    open('[');
}

void JsonWriter::endArray()
{
    close(']');
}

// The name is copied without escaping; beginValue here places the comma before the key, and
// m_afterKey keeps the value that follows from adding another.
JsonWriter &JsonWriter::key(QLatin1StringView name)
{
    beginValue();
    m_text += '"';
    m_text += QByteArrayView(name.data(), name.size());
    m_text += "\":";
    m_afterKey = true;
    m_member = name;
    return *this;
}

void JsonWriter::value(qint64 number)
{
    beginValue();
    m_text += QByteArray::number(number);
}

void JsonWriter::value(bool flag)
{
    beginValue();
    m_text += flag ? "true" : "false";
}

void JsonWriter::value(const QString &text)
{
    beginValue();
    writeString(text.toUtf8());
}

void JsonWriter::value(const QUuid &id)
{
    beginValue();
    writeString(id.toByteArray(QUuid::WithoutBraces).toUpper());
}

void JsonWriter::value(const QUrl &url)
{
    const QByteArray text = url.toEncoded(QUrl::FullyEncoded);
    if (!url.isValid() || text.isEmpty())
        fail(QStringLiteral("is not a valid URL"));
    beginValue();
    writeString(text);
}

void JsonWriter::value(const QDateTime &date)
{
    const double seconds = SavedForm::dateSeconds(date);
    // The seconds must convert back to a date, as JsonReader::date requires, or the document could
    // not be read again.
    if (!date.isValid() || !SavedForm::dateFromSeconds(seconds))
        fail(QStringLiteral("is not a date that can be saved"));
    number(seconds);
}

void JsonWriter::number(double number)
{
    if (!std::isfinite(number))
        fail(QStringLiteral("is not a finite number"));
    beginValue();
    // Shortest digits that read back as the same double, e.g. 0.1 stays "0.1".
    m_text += QByteArray::number(number, 'g', QLocale::FloatingPointShortest);
}

void JsonWriter::raw(const QByteArray &json)
{
    beginValue();
    m_text += json;
}

// Example: inside "[1" the flag is true, so the next value writes ",2"; with no container open, no
// comma is written.
void JsonWriter::beginValue()
{
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (!m_filled.empty()) {
        if (m_filled.back())
            m_text += ',';
        m_filled.back() = true;
    }
}

void JsonWriter::open(char bracket)
{
    beginValue();
    m_text += bracket;
    m_filled.push_back(false);
}

void JsonWriter::close(char bracket)
{
    m_text += bracket;
    m_filled.pop_back();
}

void JsonWriter::writeString(const QByteArray &utf8)
{
    m_text += '"';
    for (const char byte : utf8) {
        const auto code = static_cast<unsigned char>(byte);
        if (code == '"' || code == '\\') {
            m_text += '\\';
            m_text += byte;
        } else if (code < 0x20) {
            m_text += "\\u00";
            m_text += hexDigits[code >> 4];
            m_text += hexDigits[code & 0xf];
        } else {
            m_text += byte;
        }
    }
    m_text += '"';
}

void JsonWriter::fail(const QString &problem) const
{
    throw EncodingError(QString(m_member), problem);
}
