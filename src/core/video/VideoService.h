#pragma once

#include "records/VideoDownload.h"
#include "records/VideoInfo.h"
#include "records/VideoProgress.h"
#include "video/VideoTools.h"

#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>
#include <stop_token>

/// Drives yt-dlp for the two video operations: inspecting a link and downloading a video or
/// its audio into a working folder, checked by ffprobe afterwards. Both block the calling
/// thread while the helper runs; a stop request ends the helper through its stop sequence.
class VideoService
{
public:
    /// Without supplied tools every operation looks the helpers up again, so a tool installed
    /// or removed while the application runs is noticed on the next operation.
    explicit VideoService(std::optional<VideoTools> tools = std::nullopt);

    /// The video behind `url`. With `restrictToSupportedSites` only the four known sites are inspected.
    [[nodiscard]] VideoInfo inspect(const QUrl &url, bool restrictToSupportedSites, std::stop_token stop) const;

    /// Fetches `video` from `source` into `folder` and returns the verified media file there.
    /// `onProgress` is called on the helper's output thread, one report at a time.
    [[nodiscard]] QUrl download(const QUrl &source, const VideoDownload &video, const QUrl &folder, qint64 connections,
                                const std::function<void(const VideoProgress &)> &onProgress,
                                std::stop_token stop) const;

private:
    [[nodiscard]] VideoTools tools() const;
    [[nodiscard]] static QStringList baseArguments(const VideoTools &tools);
    /// Checks with ffprobe that `media` holds what `output` promises, and sound when the plan had it.
    static void verify(const VideoTools &tools, const QUrl &media, VideoOutput output, const VideoProgress &plan,
                       std::stop_token stop);

    std::optional<VideoTools> m_suppliedTools;
};
