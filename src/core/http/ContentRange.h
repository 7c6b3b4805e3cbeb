#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

/// The byte range a partial response carries in its "Content-Range" header.
/// Always 0 <= start <= end < total.
struct ContentRange
{
    qint64 start = 0;
    /// The last byte, inclusive.
    qint64 end = 0;
    qint64 total = 0;

    /// Reads "bytes <start>-<end>/<total>"; none for no header, any other form, a value
    /// beyond 64 bits or a range that does not lie inside the total.
    [[nodiscard]] static std::optional<ContentRange> parse(const std::optional<QString> &header);

    friend bool operator==(const ContentRange &, const ContentRange &) = default;
};
