#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QUrl>
#include <QtGlobal>

#include <chrono>
#include <optional>

class DownloadError;
class QDateTime;

/// The final response of a request, after redirects, as far as its headers: what the
/// transport received and the server facts are read from.
struct HttpResponse
{
    struct HeaderField
    {
        QString name;
        /// The value's bytes as received, but for CR, LF and NUL, which become spaces.
        QByteArray value;
    };

    qint64 statusCode = 0;
    /// The header fields in the order received, repeats included.
    QList<HeaderField> headerFields;
    /// The address that answered; empty when there is none.
    QUrl url;
    /// The body's length as announced, -1 when unknown.
    qint64 expectedContentLength = -1;

    /// The value of the field called `name` as text (see `text`), compared without regard to
    /// case as HTTP defines. A repeated field yields its values joined by ", ", as HTTP reads it, so a
    /// second Content-Encoding can never hide behind a first one.
    [[nodiscard]] std::optional<QString> header(QStringView name) const;
    /// `header` as the bytes that were received.
    [[nodiscard]] std::optional<QByteArray> headerBytes(QStringView name) const;
    /// The first media type of the Content-Type, lowercased and without parameters; empty when
    /// there is none. A repeated Content-Type ("text/html, text/html") counts by its first type.
    [[nodiscard]] QString mediaType() const;
    /// Whether a Content-Encoding other than identity transforms the body: such a body
    /// cannot be cut into byte ranges of the file.
    [[nodiscard]] bool isEncoded() const;

    /// The error for a status the transfer cannot use. A busy server's (429, 503) carries the
    /// wait its Retry-After asks for.
    [[nodiscard]] DownloadError statusError() const;
    /// The wait that a "Retry-After" header asks for at `now`: its seconds, or the time until its
    /// HTTP date (0 for a date gone by); none without a header that reads as either.
    [[nodiscard]] std::optional<std::chrono::seconds> retryAfter(const QDateTime &now) const;

    /// Header bytes as text. They are meant to be ASCII; UTF-8 is read as such and anything else
    /// as Latin-1, which keeps every byte but may read two different values as one text.
    [[nodiscard]] static QString text(QByteArrayView bytes);
};
