#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QtGlobal>

#include <memory>
#include <optional>

class ConnectionShare;
struct DownloadItem;
struct HttpResponse;

/// What one probe response tells about the server's file. Built only from a response.
struct RemoteFile
{
    /// The final address after redirects; later requests go there.
    QUrl url;
    /// None when the server did not tell it.
    std::optional<qint64> size;
    /// True only for a proper partial answer to the one-byte range request.
    bool ranges = false;
    /// Exactly as received; a weak one keeps its W/ prefix.
    std::optional<QString> etag;
    /// Exactly as received, never parsed as a date.
    std::optional<QString> lastModified;
    /// The safe name suggested by Content-Disposition.
    std::optional<QString> filename;
    /// `etag` and `lastModified` as the bytes that came. A value that is not UTF-8 reads as
    /// Latin-1 text, and only its own bytes, never that text re-encoded, go back to the server.
    std::optional<QByteArray> etagBytes;
    std::optional<QByteArray> lastModifiedBytes;
    /// The file is fetched whole over one plain connection, whatever Content-Encoding the server
    /// forces: what a browser saves from a server that handles ranges or encodings wrongly.
    bool asServed = false;
    /// The server forces an encoding on a file that is not compressed itself: the body is decoded
    /// as it arrives, as a browser does. Its decoded size is unknown.
    bool decodes = false;
    /// The probe's open connection, which the next request to the server takes over.
    std::shared_ptr<ConnectionShare> connections;

    /// Reads the facts of a probe response; throws DownloadError for an unusable one.
    [[nodiscard]] static RemoteFile fromResponse(const HttpResponse &response);

    /// Reads the facts of the answer to a plain GET: status 200 only, no ranges, any
    /// Content-Encoding, which is decoded unless the file is compressed itself (a ".tar.gz" is
    /// kept as sent). Throws DownloadError for an unusable one.
    [[nodiscard]] static RemoteFile fromPlainResponse(const HttpResponse &response);

    /// True unless the ETag is weak (W/ prefix, any case).
    [[nodiscard]] static bool isStrongETag(const QString &etag);

    /// What identifies this version in a conditional request: the strong ETag, else the
    /// Last-Modified text. A weak ETag never serves.
    [[nodiscard]] std::optional<QString> validator() const;
    /// The validator as it goes back to the server: the bytes it came as.
    [[nodiscard]] std::optional<QByteArray> validatorBytes() const;
    /// The ETag as it goes back to the server: the bytes it came as.
    [[nodiscard]] std::optional<QByteArray> etagOnWire() const;

    /// Whether the item's part files may be continued against this server state: ranges on
    /// both sides, the same size, a segment plan, and the same version.
    [[nodiscard]] bool canResume(const DownloadItem &item) const;

private:
    /// The facts of an accepted answer.
    [[nodiscard]] static RemoteFile read(const HttpResponse &response, bool emptyFile);
    [[nodiscard]] bool isSameVersion(const DownloadItem &item) const;
};
