#pragma once

#include "records/VideoOutput.h"

#include <QString>

#include <optional>

/// One selectable quality of a video: "best", or "size-" and the shorter side in pixels.
struct VideoQuality
{
    QString id;
    QString title;
    /// Largest allowed height and width in pixels; none means no limit.
    std::optional<qint64> maxHeight;
    std::optional<qint64> maxWidth;

    /// "Best available", without limits: the default and always the first choice.
    [[nodiscard]] static VideoQuality best();

    /// yt-dlp's format option ("-f") for this quality: the audio alone for m4a, otherwise
    /// MP4 video with M4A audio first, within the limits, falling back to any format.
    [[nodiscard]] QString selector(VideoOutput output) const;

    friend bool operator==(const VideoQuality &, const VideoQuality &) = default;
};
