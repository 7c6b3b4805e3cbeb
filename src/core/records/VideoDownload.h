#pragma once

#include "records/VideoOutput.h"
#include "records/VideoPlatform.h"
#include "records/VideoQuality.h"

#include <QString>
#include <QUrl>

#include <optional>

struct VideoInfo;

/// The choice saved with a video item: what is fetched and in which form.
struct VideoDownload
{
    /// The video's identifier as yt-dlp reports it.
    QString id;
    QString title;
    VideoPlatform platform = VideoPlatform::generic;
    std::optional<QUrl> thumbnail;
    /// Length in seconds.
    std::optional<double> duration;
    VideoQuality quality;
    VideoOutput output = VideoOutput::mp4;

    /// The choice of `quality` and `output` for the video that `info` describes.
    [[nodiscard]] static VideoDownload from(const VideoInfo &info, const VideoQuality &quality, VideoOutput output);

    friend bool operator==(const VideoDownload &, const VideoDownload &) = default;
};
