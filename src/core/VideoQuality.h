#pragma once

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

    friend bool operator==(const VideoQuality &, const VideoQuality &) = default;
};
