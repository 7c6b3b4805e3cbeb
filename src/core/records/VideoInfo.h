#pragma once

#include "records/VideoPlatform.h"
#include "records/VideoQuality.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

/// What yt-dlp reports about one public video before anything is downloaded.
struct VideoInfo
{
    /// The video's identifier as yt-dlp reports it.
    QString id;
    /// The link that was inspected.
    QUrl source;
    /// The site recognised from `source`, `generic` when none.
    VideoPlatform platform = VideoPlatform::generic;
    QString title;
    /// The preview picture; only an http or https address.
    std::optional<QUrl> thumbnail;
    std::optional<QString> uploader;
    /// Length in seconds.
    std::optional<double> duration;
    /// "Best available" first, then one quality per distinct shorter side, largest first.
    QList<VideoQuality> qualities;

    /// Reads yt-dlp's single-JSON metadata of `source`. Throws DecodingError when `data` is not
    /// JSON, and VideoError for playlists, broadcasts, missing identity and videos without a
    /// usable format.
    [[nodiscard]] static VideoInfo fromData(const QByteArray &data, const QUrl &source);
};
