#pragma once

#include <QList>
#include <QtGlobal>

#include <optional>

/// One byte range of an HTTP download: the unit of one connection and one part file.
struct DownloadSegment
{
    qint64 index = 0;
    qint64 start = 0;
    /// The last byte, inclusive; none marks an open segment (the whole body from byte 0).
    std::optional<qint64> end;

    [[nodiscard]] std::optional<qint64> expectedBytes() const;

    /// Splits a file into parts of at least 2 MiB, at most eight and at most
    /// `connections`; one open segment when the size is unknown or ranges are not served.
    [[nodiscard]] static QList<DownloadSegment> plan(std::optional<qint64> size, bool ranges, qint64 connections);

    friend bool operator==(const DownloadSegment &, const DownloadSegment &) = default;
};
