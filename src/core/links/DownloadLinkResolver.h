#pragma once

#include "links/DetectedDownloadLink.h"
#include "http/HttpResponse.h"
#include "records/VideoInfo.h"
#include "video/VideoService.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <stop_token>

/// Decides what one pasted link is: a direct file, judged from a one-byte HTTP probe, or a
/// video on a supported site, inspected by yt-dlp without any HTTP request of ours. Holds
/// nothing but its two operations, so copies may run on any thread.
class DownloadLinkResolver
{
public:
    /// One header probe of a link: the final response after redirects.
    using Probe = std::function<HttpResponse(const QUrl &url, std::stop_token stop)>;
    /// One video inspection of a link.
    using VideoInspection = std::function<VideoInfo(const QUrl &url, std::stop_token stop)>;

    /// Probes with a new ProbeRequest per call and inspects with `videoService`, restricted
    /// to the supported sites.
    explicit DownloadLinkResolver(VideoService videoService = VideoService());
    DownloadLinkResolver(Probe probe, VideoInspection inspectVideo);

    /// The link that `text` holds: one http or https URL with a host and no user info,
    /// surrounding white space ignored; none for anything else.
    [[nodiscard]] static std::optional<QUrl> url(const QString &text);

    /// What `url` (one that `url()` accepted) leads to. Blocks while probing or inspecting.
    /// Throws DownloadError for an unusable response, VideoError for a web page, the
    /// operations' own errors unchanged, and CancellationError when `stop` came first.
    [[nodiscard]] DetectedDownloadLink resolve(const QUrl &url, std::stop_token stop) const;

private:
    [[nodiscard]] DetectedDownloadLink judge(const HttpResponse &response, std::stop_token stop) const;

    Probe m_probe;
    VideoInspection m_inspectVideo;
};
