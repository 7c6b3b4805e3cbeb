/*
 * Each kind of transfer failure has a named factory that passes one private constructor its kind,
 * a status or a reason. Only http carries a status and a Retry-After wait; only disk carries a
 * reason.
 */
#include "errors/DownloadError.h"

// The sentence is built from the same three values first, because the base class takes it at
// construction.
DownloadError::DownloadError(Kind kind, qint64 statusCode, const QString &text)
    : DescribedError(sentence(kind, statusCode, text))
    , m_kind(kind)
    , m_statusCode(statusCode)
    , m_text(text)
{
}

DownloadError DownloadError::http(qint64 statusCode, std::optional<std::chrono::seconds> retryAfter)
{
    DownloadError error(Kind::http, statusCode, {});
    // Set after construction because the wait is neither in the sentence nor in operator==, so two
    // http errors that differ only in it compare equal.
    error.m_retryAfter = retryAfter;
    return error;
}

DownloadError DownloadError::disk(const QString &text)
{
    return DownloadError(Kind::disk, 0, text);
}

DownloadError DownloadError::invalidURL()
{
    return DownloadError(Kind::invalidURL, 0, {});
}

DownloadError DownloadError::invalidRange()
{
    return DownloadError(Kind::invalidRange, 0, {});
}

DownloadError DownloadError::changedResource()
{
    return DownloadError(Kind::changedResource, 0, {});
}

DownloadError DownloadError::truncated()
{
    return DownloadError(Kind::truncated, 0, {});
}

DownloadError DownloadError::encodedResponse()
{
    return DownloadError(Kind::encodedResponse, 0, {});
}

QString DownloadError::sentence(Kind kind, qint64 statusCode, const QString &text)
{
    switch (kind) {
    case Kind::http:
        // For example, statusCode 403 gives "The server returned HTTP 403. The link may require…".
        return QStringLiteral("The server returned HTTP %1. The link may require a browser login or may have expired.")
            .arg(statusCode);
    case Kind::disk:
        return QStringLiteral("Could not save the file: ") + text;
    case Kind::invalidURL:
        return QStringLiteral("Enter a complete http:// or https:// download link.");
    case Kind::invalidRange:
        return QStringLiteral("The server did not honor the requested file range. Retry with a fresh download.");
    case Kind::changedResource:
        return QStringLiteral("The file changed on the server during download. Retry to download the new version.");
    case Kind::truncated:
        return QStringLiteral("The connection ended before the complete file arrived.");
    case Kind::encodedResponse:
        return QStringLiteral("The server returned an encoded response that cannot be safely split into parts.");
    }
    // Every kind returns above, so this is reached only for a value outside Kind.
    Q_UNREACHABLE();
}
