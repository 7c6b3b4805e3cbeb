/*
 * Reads the facts of a response from its header fields: the joined values of a named field, the
 * media type, whether the body is encoded, and the wait a busy server asks for. Header bytes
 * become text as UTF-8 when they decode, and as Latin-1 otherwise. `retryAfter` takes a count of
 * seconds or one of three HTTP date forms, measured from the time it is given. `statusError`
 * passes it the current UTC time.
 */
#include "http/HttpResponse.h"

#include "errors/DownloadError.h"

#include <QByteArrayList>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>

std::optional<QString> HttpResponse::header(QStringView name) const
{
    QStringList values;
    for (const HeaderField &field : headerFields) {
        if (name.compare(field.name, Qt::CaseInsensitive) == 0)
            values.append(text(field.value));
    }
    if (values.isEmpty())
        return std::nullopt;
    return values.join(QStringLiteral(", "));
}

std::optional<QByteArray> HttpResponse::headerBytes(QStringView name) const
{
    QByteArrayList values;
    for (const HeaderField &field : headerFields) {
        if (name.compare(field.name, Qt::CaseInsensitive) == 0)
            values.append(field.value);
    }
    if (values.isEmpty())
        return std::nullopt;
    return values.join(", ");
}

QString HttpResponse::mediaType() const
{
    const QString contentType = header(u"Content-Type").value_or(QString());
    static const QRegularExpression typeEnd(QStringLiteral("[;,]"));
    // Keeps the text before the first ';' or ',', so "Text/HTML; charset=utf-8" gives "text/html".
    return contentType.section(typeEnd, 0, 0).trimmed().toLower();
}

bool HttpResponse::isEncoded() const
{
    const std::optional<QString> encoding = header(u"Content-Encoding");
    // Any value other than identity counts, in any case. Two fields "gzip" and "identity" join to
    // "gzip, identity", which counts as well.
    return encoding && encoding->toLower() != u"identity";
}

QString HttpResponse::text(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    // On any invalid sequence, the same bytes are read again as Latin-1, which cannot fail.
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

DownloadError HttpResponse::statusError() const
{
    const bool busy = statusCode == 429 || statusCode == 503;
    return DownloadError::http(statusCode, busy ? retryAfter(QDateTime::currentDateTimeUtc()) : std::nullopt);
}

std::optional<std::chrono::seconds> HttpResponse::retryAfter(const QDateTime &now) const
{
    const std::optional<QString> value = header(u"Retry-After");
    if (!value)
        return std::nullopt;
    const QString trimmed = value->trimmed();
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    if (digits.match(trimmed).hasMatch())
        return std::chrono::seconds(trimmed.toLongLong());
    // The date HTTP prefers, "Sun, 06 Nov 1994 08:49:37 GMT", then the two it still accepts. The
    // day's name is dropped: it adds nothing, and a two-digit year's century would make it wrong.
    static const QRegularExpression dayName(QStringLiteral("^[A-Za-z]+,? "));
    // simplified collapses runs of whitespace so that the fixed formats can match.
    const QString date = trimmed.simplified().remove(dayName);
    static const QStringList formats{QStringLiteral("dd MMM yyyy HH:mm:ss 'GMT'"),
                                     QStringLiteral("dd-MMM-yy HH:mm:ss 'GMT'"), QStringLiteral("MMM d HH:mm:ss yyyy")};
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    for (const QString &format : formats) {
        QDateTime when = english.toDateTime(date, format);
        if (!when.isValid())
            continue;
        // setTimeSpec keeps the parsed clock fields but reads them as UTC.
        when.setTimeSpec(Qt::UTC);
        // A two-digit year names the century that puts the date closest to now.
        if (format.contains(u"-yy "))
            when = when.addYears(100 * ((now.date().year() - when.date().year() + 50) / 100));
        return std::chrono::seconds(std::max<qint64>(0, now.secsTo(when)));
    }
    return std::nullopt;
}
