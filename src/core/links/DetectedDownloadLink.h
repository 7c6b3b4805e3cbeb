#pragma once

#include "http/RemoteFile.h"
#include "records/VideoInfo.h"

#include <variant>

/// What a pasted link turned out to be: a direct file the engine fetches over HTTP, or a
/// public video on one of the supported sites. Never saved.
struct DetectedDownloadLink
{
    enum class Kind {
        file,
        video,
    };

    /// The facts of each kind, in the order of `Kind`.
    std::variant<RemoteFile, VideoInfo> payload;

    [[nodiscard]] Kind kind() const noexcept { return Kind(payload.index()); }
    /// The direct file; null for a video.
    [[nodiscard]] const RemoteFile *file() const noexcept { return std::get_if<RemoteFile>(&payload); }
    /// The video; null for a direct file.
    [[nodiscard]] const VideoInfo *video() const noexcept { return std::get_if<VideoInfo>(&payload); }
};
