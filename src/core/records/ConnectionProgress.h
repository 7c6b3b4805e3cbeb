#pragma once

#include <QtGlobal>

#include <optional>

/// The progress of one connection of one item, as the views show it.
struct ConnectionProgress
{
    /// The segment's index.
    qint64 id = 0;
    qint64 downloadedBytes = 0;
    std::optional<qint64> totalBytes;

    /// Share done, 0 to 1; none while the total is unknown.
    [[nodiscard]] std::optional<double> fraction() const;

    friend bool operator==(const ConnectionProgress &, const ConnectionProgress &) = default;
};
