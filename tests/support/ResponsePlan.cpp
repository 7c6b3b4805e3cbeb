/*
 * Decides how the test server answers one request for a ServedFile. answer picks a status, the
 * body's offset and length, and the framing, then adds the file's headers, the framing headers and
 * finally the file's extra headers. A file whose status is not 200 goes out whole with that
 * status. For a 200 file, If-Match is checked first, then Range and If-Range choose between the
 * whole body, one part, or 416; a RangeFault setting alters the bytes or the total that a part
 * answer reports.
 */
#include "ResponsePlan.h"

#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace {

using Framing = ServedFile::Framing;

/// What a "Range" header asks of a body of a known size.
struct RangeRequest
{
    enum class Kind {
        Whole,
        Part,
        Unsatisfiable,
    };

    Kind kind = Kind::Whole;
    qint64 first = 0;
    /// The last byte, inclusive.
    qint64 last = 0;
};

std::optional<qint64> readNumber(const QString &digits)
{
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

RangeRequest suffixRange(qint64 count, qint64 total)
{
    // A zero-length suffix or an empty body has no bytes to give, so the range is unsatisfiable.
    if (count == 0 || total == 0)
        return {RangeRequest::Kind::Unsatisfiable};
    // A suffix longer than the body starts at 0: "bytes=-500" gives 0 to 299 on 300 bytes, and 500
    // to 999 on 1000 bytes.
    return {RangeRequest::Kind::Part, std::max<qint64>(0, total - count), total - 1};
}

// One range only: several ranges, or text that is no valid byte range, are ignored as HTTP
// allows, and the whole body goes out.
RangeRequest readRange(const QByteArray &header, qint64 total)
{
    static const QRegularExpression pattern(QStringLiteral("^bytes=(\\d*)-(\\d*)$"));
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(header));
    if (!match.hasMatch())
        return {};
    const std::optional<qint64> first = readNumber(match.captured(1));
    const std::optional<qint64> last = readNumber(match.captured(2));
    // A missing first number means a suffix range; "bytes=-" has neither number and yields the
    // whole body.
    if (match.captured(1).isEmpty())
        return last ? suffixRange(*last, total) : RangeRequest();
    // A last byte before the first, as in "bytes=5-3", or a number too large for qint64, makes the
    // header ignored.
    if (!first || (!match.captured(2).isEmpty() && (!last || *last < *first)))
        return {};
    if (*first >= total)
        return {RangeRequest::Kind::Unsatisfiable};
    // A last byte past the end is clamped: on 1000 bytes, "bytes=100-5000" gives 100 to 999, and
    // "bytes=100-" gives the same.
    return {RangeRequest::Kind::Part, *first, last ? std::min(*last, total - 1) : total - 1};
}

bool isWeak(const QByteArray &etag)
{
    return etag.toLower().startsWith("w/");
}

// The strong comparison of HTTP: weak tags never match.
bool strongMatch(const QByteArray &tag, const QByteArray &etag)
{
    return !etag.isEmpty() && !isWeak(etag) && !isWeak(tag) && tag == etag;
}

bool ifMatchHolds(const QByteArray &header, const QByteArray &etag)
{
    // A star holds even when the file has no ETag.
    if (header.trimmed() == "*")
        return true;
    const QList<QByteArray> tags = header.split(',');
    return std::any_of(tags.cbegin(), tags.cend(),
                       [&etag](const QByteArray &tag) { return strongMatch(tag.trimmed(), etag); });
}

// An entity tag starts with a quote or W/; anything else is a date, which must equal
// Last-Modified exactly.
bool ifRangeHolds(const QByteArray &header, const ServedFile &file)
{
    if (header.startsWith('"') || isWeak(header))
        return strongMatch(header, file.etag);
    return !file.lastModified.isEmpty() && header == file.lastModified;
}

ResponsePlan wholeBody(const ServedFile &file, int status)
{
    return {status, {}, 0, file.body.size(), file.framing};
}

ResponsePlan withoutBody(int status, const QByteArray &contentRange = {})
{
    ResponsePlan plan{status, {}, 0, 0, Framing::ContentLength};
    if (!contentRange.isEmpty())
        plan.headers.emplaceBack("Content-Range", contentRange);
    return plan;
}

/// The bytes a broken server sends for `range`.
RangeRequest misplaced(RangeRequest range, ServedFile::RangeFault fault, qint64 total)
{
    using Fault = ServedFile::RangeFault;
    if (fault == Fault::shiftedStart) {
        // shiftedStart moves the start one byte on, never past the last byte, and raises the end
        // if it fell behind: 100 to 199 becomes 101 to 199.
        range.first = std::min(range.first + 1, total - 1);
        range.last = std::max(range.last, range.first);
    } else if (fault == Fault::fromStart) {
        // fromStart keeps the length but starts at 0: 100 to 199 becomes 0 to 99.
        range.last -= range.first;
        range.first = 0;
    }
    return range;
}

ResponsePlan partialBody(const ServedFile &file, const RangeRequest &range)
{
    // wrongTotal reports a total in Content-Range that is one byte larger than the body.
    const qint64 total = file.body.size() + (file.rangeFault == ServedFile::RangeFault::wrongTotal ? 1 : 0);
    const QByteArray contentRange = "bytes " + QByteArray::number(range.first) + '-' + QByteArray::number(range.last)
        + '/' + QByteArray::number(total);
    // The range is inclusive: 0 to 99 sends 100 bytes starting at offset 0.
    return {206, {{"Content-Range", contentRange}}, range.first, range.last - range.first + 1, file.framing};
}

ResponsePlan answerForFile(const ServedFile &file, const RecordedRequest &request)
{
    // Preconditions come before ranges, so a failed If-Match gets 412 even when a range was asked
    // for.
    if (request.hasHeader("If-Match") && !ifMatchHolds(request.header("If-Match"), file.etag))
        return withoutBody(412);
    if (!file.ranges || !request.hasHeader("Range")
        || (request.hasHeader("If-Range") && !ifRangeHolds(request.header("If-Range"), file)))
        return wholeBody(file, 200);
    const qint64 total = file.body.size();
    RangeRequest range = readRange(request.header("Range"), total);
    // refused is checked before the Whole case, so it answers 416 to every Range header that
    // reaches here, even one that is ignored or satisfiable.
    if (range.kind == RangeRequest::Kind::Unsatisfiable || file.rangeFault == ServedFile::RangeFault::refused)
        return withoutBody(416, "bytes */" + QByteArray::number(total));
    if (range.kind == RangeRequest::Kind::Whole)
        return wholeBody(file, 200);
    return partialBody(file, misplaced(range, file.rangeFault, total));
}

void appendIfSet(ServedFile::Headers &headers, const QByteArray &name, const QByteArray &value)
{
    if (!value.isEmpty())
        headers.emplaceBack(name, value);
}

void appendFileHeaders(ServedFile::Headers &headers, const ServedFile &file)
{
    appendIfSet(headers, "ETag", file.etag);
    appendIfSet(headers, "Last-Modified", file.lastModified);
    appendIfSet(headers, "Content-Type", file.contentType);
    appendIfSet(headers, "Content-Disposition", file.contentDisposition);
    appendIfSet(headers, "Content-Encoding", file.contentEncoding);
    // Accept-Ranges depends only on the file, so a 200 file with ranges on also sends it on its
    // 206, 412 and 416 answers.
    if (file.status == 200 && file.ranges)
        headers.emplaceBack("Accept-Ranges", "bytes");
}

// Chunked framing needs no header of ours: the library adds "Transfer-Encoding" itself.
void appendFramingHeaders(ResponsePlan &plan)
{
    if (plan.framing == Framing::ContentLength)
        plan.headers.emplaceBack("Content-Length", QByteArray::number(plan.length));
    else if (plan.framing == Framing::UntilClose)
        plan.headers.emplaceBack("Connection", "close");
}

} // namespace

ResponsePlan ResponsePlan::answer(const ServedFile &file, const RecordedRequest &request)
{
    ResponsePlan plan = file.status == 200 ? answerForFile(file, request) : wholeBody(file, file.status);
    appendFileHeaders(plan.headers, file);
    appendFramingHeaders(plan);
    // The file's extra headers come last, after every generated one.
    plan.headers.append(file.headers);
    return plan;
}
