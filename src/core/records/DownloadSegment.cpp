/*
 * Measures single segments and splits a download into contiguous, inclusive byte ranges for
 * parallel connections.
 */
#include "records/DownloadSegment.h"

#include "records/Saturating.h"

#include <algorithm>

namespace {

constexpr qint64 minimumPartBytes = 2 * 1024 * 1024;
constexpr qint64 maximumParts = 8;

/// Whole 2 MiB blocks in `size`, capped at eight and at `connections`, never below one.
qint64 partCount(qint64 size, qint64 connections)
{
    const qint64 blocks = std::min(size / minimumPartBytes, maximumParts);
    // For example, 5 MiB with four connections holds two whole blocks, so two parts; anything
    // under 2 MiB holds none and gets one part.
    return std::max<qint64>(std::min(blocks, connections), 1);
}

} // namespace

std::optional<qint64> DownloadSegment::expectedBytes() const
{
    if (!end)
        return std::nullopt;
    return Saturating::add(Saturating::subtract(*end, start), 1);
}

QList<DownloadSegment> DownloadSegment::plan(std::optional<qint64> size, bool ranges, qint64 connections)
{
    if (!size || *size <= 0 || !ranges)
        return {DownloadSegment{0, 0, std::nullopt}};

    const qint64 count = partCount(*size, connections);
    const qint64 part = *size / count;
    QList<DownloadSegment> segments;
    segments.reserve(count);
    for (qint64 index = 0; index < count; ++index) {
        const bool last = index == count - 1;
        // The last part takes the remainder: 5,242,881 bytes in two parts give 0–2,621,439 and
        // 2,621,440–5,242,880.
        segments.append({index, index * part, last ? *size - 1 : (index + 1) * part - 1});
    }
    return segments;
}
