#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QtGlobal>

#include <chrono>
#include <optional>

/// What the test server answers for one path: a file with its headers, or a fixed answer,
/// and the faults it shows while sending it.
struct ServedFile
{
    /// How the end of the body is marked on the wire.
    enum class Framing {
        ContentLength, ///< a "Content-Length" header announces the size
        Chunked, ///< chunked transfer coding: the client learns no size
        UntilClose, ///< no size at all: the body ends when the server closes the connection
    };

    /// How a broken server answers a "Range".
    enum class RangeFault {
        none,
        refused, ///< every Range gets 416, though a plain GET gets the file
        shiftedStart, ///< the answer starts one byte after the asked start, and says so
        fromStart, ///< the answer starts at byte 0 whatever was asked, and says so
        wrongTotal, ///< the asked bytes, but a Content-Range total one larger than the file
    };

    using Headers = QList<QPair<QByteArray, QByteArray>>;

    /// The file's bytes; shared with every request that is sending them, never copied.
    QByteArray body;
    /// 200 serves a file with ranges and conditionals; any other status is sent as it stands, with the whole body.
    int status = 200;
    /// False: "Range" and "If-Range" are ignored and every answer is 200 with the whole body.
    bool ranges = true;
    RangeFault rangeFault = RangeFault::none;
    /// "ETag" exactly as sent: quotes included, "W/" prefix for a weak one; empty sends none.
    QByteArray etag;
    /// "Last-Modified" exactly as sent; empty sends none.
    QByteArray lastModified;
    /// "Content-Type"; empty leaves the library's default (text/plain).
    QByteArray contentType = "application/octet-stream";
    /// "Content-Disposition"; empty sends none.
    QByteArray contentDisposition;
    /// "Content-Encoding"; empty sends none. The body is never actually encoded.
    QByteArray contentEncoding;
    /// Further headers, sent after all others, as given.
    Headers headers;
    /// How the body's end is marked; answers without a body always send "Content-Length: 0".
    Framing framing = Framing::ContentLength;
    /// Close the connection after this many body bytes, though the full length was announced.
    std::optional<qint64> cutAfter;
    /// Slow body: bytes per write; 0 writes in large blocks without pausing.
    qint64 chunkSize = 0;
    /// Slow body: pause between two writes (cut short when the server stops).
    std::chrono::milliseconds chunkDelay{0};

    /// A fixed answer with a status and a body, such as a 404 with an HTML page or a bare 503.
    [[nodiscard]] static ServedFile page(int status, const QByteArray &body = {});
    /// A redirect to `location`: a path on this server or any absolute URL (ftp:// and file:// included).
    [[nodiscard]] static ServedFile redirect(const QByteArray &location, int status = 302);
};
