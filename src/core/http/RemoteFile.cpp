#include "http/RemoteFile.h"

#include "http/ContentRange.h"
#include "errors/DownloadError.h"
#include "records/DownloadItem.h"
#include "records/Filename.h"
#include "http/HttpResponse.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

/// What a server sends for a one-byte range request on an empty file.
bool isEmptyFile(const HttpResponse &response)
{
    return response.statusCode == 416 && response.header(u"Content-Range") == QStringLiteral("bytes */0");
}

void checkEncoding(const HttpResponse &response)
{
    if (response.isEncoded())
        throw DownloadError::encodedResponse();
}

/// The whole size of a partial answer, which must start at byte 0 and hold one byte.
qint64 partialSize(const HttpResponse &response)
{
    const std::optional<ContentRange> range = ContentRange::parse(response.header(u"Content-Range"));
    if (!range || range->start != 0 || range->end != 0)
        throw DownloadError::invalidRange();
    return range->total;
}

/// The bytes of a header value whose text is `text`: those received when they still read as
/// that text, otherwise the text in UTF-8.
std::optional<QByteArray> onWire(const std::optional<QString> &text, const std::optional<QByteArray> &bytes)
{
    if (!text)
        return std::nullopt;
    if (bytes && HttpResponse::text(*bytes) == *text)
        return bytes;
    return text->toUtf8();
}

/// An encoding that the transport can undo.
bool isDecodable(const HttpResponse &response)
{
    static const QStringList known{QStringLiteral("gzip"), QStringLiteral("x-gzip"), QStringLiteral("deflate"),
                                   QStringLiteral("br"), QStringLiteral("zstd")};
    return known.contains(response.header(u"Content-Encoding").value_or(QString()).trimmed().toLower());
}

/// Whether the file is itself compressed, by its type or its name: a server that labels such a
/// file with a Content-Encoding means the file as it is, and a browser saves it so.
bool isCompressedFile(const HttpResponse &response, const RemoteFile &remote)
{
    static const QStringList types{
        QStringLiteral("application/gzip"),       QStringLiteral("application/x-gzip"),
        QStringLiteral("application/x-gunzip"),   QStringLiteral("application/x-tgz"),
        QStringLiteral("application/zip"),        QStringLiteral("application/x-bzip2"),
        QStringLiteral("application/x-xz"),       QStringLiteral("application/zstd"),
        QStringLiteral("application/x-compress"), QStringLiteral("application/x-7z-compressed")};
    static const QRegularExpression suffix(QStringLiteral("\\.(gz|tgz|svgz|zip|bz2|xz|zst|br|z|7z)$"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QString name = remote.filename.value_or(remote.url.fileName());
    return types.contains(response.mediaType()) || suffix.match(name).hasMatch();
}

} // namespace

RemoteFile RemoteFile::fromResponse(const HttpResponse &response)
{
    const bool emptyFile = isEmptyFile(response);
    if (response.statusCode != 200 && response.statusCode != 206 && !emptyFile)
        throw response.statusError();
    if (!response.url.isValid())
        throw DownloadError::invalidURL();
    checkEncoding(response);
    return read(response, emptyFile);
}

RemoteFile RemoteFile::fromPlainResponse(const HttpResponse &response)
{
    if (response.statusCode != 200)
        throw response.statusError();
    if (!response.url.isValid())
        throw DownloadError::invalidURL();
    RemoteFile remote = read(response, false);
    remote.asServed = true;
    remote.decodes = response.isEncoded() && isDecodable(response) && !isCompressedFile(response, remote);
    if (remote.decodes)
        remote.size.reset();
    return remote;
}

RemoteFile RemoteFile::read(const HttpResponse &response, bool emptyFile)
{
    RemoteFile remote;
    if (emptyFile) {
        remote.size = 0;
    } else if (response.statusCode == 206) {
        remote.size = partialSize(response);
        remote.ranges = true;
    } else if (response.expectedContentLength >= 0) {
        // A full answer says nothing reliable about ranges, whatever Accept-Ranges claims.
        remote.size = response.expectedContentLength;
    }
    remote.etag = response.header(u"ETag");
    remote.lastModified = response.header(u"Last-Modified");
    remote.etagBytes = response.headerBytes(u"ETag");
    remote.lastModifiedBytes = response.headerBytes(u"Last-Modified");
    remote.filename = Filename::fromDisposition(response.header(u"Content-Disposition"));
    remote.url = response.url;
    return remote;
}

bool RemoteFile::isStrongETag(const QString &etag)
{
    return !etag.toLower().startsWith(u"w/");
}

std::optional<QString> RemoteFile::validator() const
{
    if (etag && isStrongETag(*etag))
        return etag;
    return lastModified;
}

std::optional<QByteArray> RemoteFile::validatorBytes() const
{
    if (etag && isStrongETag(*etag))
        return etagOnWire();
    return onWire(lastModified, lastModifiedBytes);
}

std::optional<QByteArray> RemoteFile::etagOnWire() const
{
    return onWire(etag, etagBytes);
}

bool RemoteFile::canResume(const DownloadItem &item) const
{
    return ranges && item.supportsRanges && item.totalBytes == size && !item.segments.isEmpty() && isSameVersion(item);
}

bool RemoteFile::isSameVersion(const DownloadItem &item) const
{
    // A strong ETag identifies the version by itself, so the date is not compared then.
    if (item.etag && isStrongETag(*item.etag))
        return etag == item.etag;
    return lastModified && lastModified == item.lastModified && etag == item.etag;
}
