#include "FuzzCheck.h"

#include "errors/DownloadError.h"
#include "http/ContentRange.h"
#include "http/HttpResponse.h"
#include "http/RemoteFile.h"
#include "http/ResponseHeaderCollector.h"
#include "records/Filename.h"

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>
#include <QUrl>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace {

/// A name that the user's folder can hold as it is: no separator, colon, control or format character,
/// not hidden and no way out of the folder, no white space at its start, at most 200 bytes in UTF-8.
bool isSafe(const QString &name)
{
    if (name == u"." || name == u".." || name.startsWith(u'.') || name.toUtf8().size() > 200)
        return false;
    if (!name.isEmpty() && name.front().isSpace())
        return false;
    for (const char32_t character : name.toUcs4()) {
        const QChar::Category category = QChar::category(character);
        if (character == U'/' || character == U'\\' || character == U':' || category == QChar::Other_Control
            || category == QChar::Other_Format)
            return false;
    }
    return true;
}

void requireSafe(const std::optional<QString> &name)
{
    require(!name || isSafe(*name), "every name read from a header is safe");
}

/// Bytes that go back to a server carry no line break or NUL of their own.
void requireOneLine(const std::optional<QByteArray> &bytes)
{
    require(!bytes || (!bytes->contains('\r') && !bytes->contains('\n') && !bytes->contains('\0')),
            "a validator sent back holds no line break or NUL");
}

void checkRange(const std::optional<QString> &header)
{
    const std::optional<ContentRange> range = ContentRange::parse(header);
    require(!range || (range->start >= 0 && range->start <= range->end && range->end < range->total),
            "a content range lies inside its total");
}

/// The status code of a status line such as "HTTP/1.1 206 Partial Content"; 0 when it gives none.
qint64 statusOf(QByteArrayView line)
{
    const QList<QByteArray> words = line.toByteArray().split(' ');
    return words.size() > 1 ? words.at(1).toLongLong() : 0;
}

/// The input as the header lines of responses, the last status line giving the status.
void checkResponse(const QByteArray &bytes)
{
    qint64 status = 200;
    ResponseHeaderCollector collector;
    for (QByteArrayView rest = bytes; !rest.isEmpty();) {
        const qsizetype end = rest.indexOf('\n');
        const QByteArrayView line = rest.first(end < 0 ? rest.size() : end + 1);
        if (line.startsWith("HTTP/"))
            status = statusOf(line);
        (void)collector.addLine(line);
        rest = rest.sliced(line.size());
    }
    (void)collector.isFinal(status);
    const HttpResponse response = collector.response(status, QUrl(QStringLiteral("http://127.0.0.1/file")));
    for (const HttpResponse::HeaderField &field : response.headerFields)
        requireOneLine(field.value);
    checkRange(response.header(u"Content-Range"));
    try {
        const RemoteFile remote = RemoteFile::fromResponse(response);
        requireSafe(remote.filename);
        require(!remote.size || *remote.size >= 0, "a file's size is never negative");
        requireOneLine(remote.validatorBytes());
        requireOneLine(remote.etagOnWire());
    } catch (const DownloadError &) {
    }
}

} // namespace

// The readers of what a server says in its headers: every name they derive is safe, every range lies
// inside its total, and nothing that goes back to a server can start a header line of its own.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const QString &text : {QString::fromUtf8(bytes), QString::fromLatin1(bytes), HttpResponse::text(bytes)}) {
        requireSafe(Filename::fromDisposition(text));
        require(isSafe(Filename::safe(text)), "a name made safe is safe");
        checkRange(text);
    }
    checkResponse(bytes);
    return 0;
}
