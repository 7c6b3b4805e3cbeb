#pragma once

#include <QString>

#include <optional>

/// The progress of one stream that yt-dlp fetches for a video item.
struct VideoStreamProgress
{
    /// yt-dlp's format identifier.
    QString id;
    /// "Video", "Audio" or "Video + audio".
    QString title;
    qint64 downloadedBytes = 0;
    std::optional<qint64> totalBytes;
    /// The size is yt-dlp's estimate, not an exact size.
    bool estimated = false;
    bool finished = false;
    std::optional<qint64> fragmentIndex;
    std::optional<qint64> fragmentCount;

    /// 1 when finished; none while the size is unknown; otherwise at most 1.
    [[nodiscard]] std::optional<double> fraction() const;

    friend bool operator==(const VideoStreamProgress &, const VideoStreamProgress &) = default;
};
