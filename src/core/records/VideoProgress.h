#pragma once

#include "records/VideoStreamProgress.h"

#include <QList>

#include <optional>

/// The progress of a video item, saved with it.
struct VideoProgress
{
    /// In the order in which the streams became known.
    QList<VideoStreamProgress> streams;
    /// Set while yt-dlp post-processes the media.
    bool processing = false;
    /// Counts the decoder's reports; an older report is never applied over a newer one.
    qint64 sequence = 0;
    /// Bytes per second, as yt-dlp reports it.
    double speed = 0;

    [[nodiscard]] qint64 downloadedBytes() const;
    /// None without streams or while any stream's size is unknown.
    [[nodiscard]] std::optional<qint64> totalBytes() const;
    [[nodiscard]] std::optional<double> fraction() const;

    friend bool operator==(const VideoProgress &, const VideoProgress &) = default;
};
