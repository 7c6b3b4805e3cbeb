#pragma once

#include "records/DownloadSegment.h"
#include "records/DownloadStatus.h"
#include "records/VideoDownload.h"
#include "records/VideoProgress.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <optional>

/// One download of the library. A plain value: copies pass freely between threads.
struct DownloadItem
{
    QUuid id;
    /// For an HTTP download the address requested; for a video the video's page.
    QUrl source;
    /// The finished file's name before collision numbering.
    QString filename;
    /// True when the user chose the name; otherwise the server's suggestion replaces it.
    bool customFilename = false;
    QUrl directory;
    DownloadStatus status = DownloadStatus::queued;
    QDateTime createdAt;
    std::optional<QDateTime> completedAt;
    std::optional<qint64> totalBytes;
    qint64 downloadedBytes = 0;
    bool supportsRanges = false;
    /// Exactly as the server sent them.
    std::optional<QString> etag;
    std::optional<QString> lastModified;
    QList<DownloadSegment> segments;
    std::optional<QUrl> savedPath;
    /// An error's sentence after a failure, or a hint.
    std::optional<QString> message;
    std::optional<VideoDownload> video;
    std::optional<VideoProgress> videoProgress;

    /// A new item, queued when `start`, else paused. A given name is made safe even when
    /// blank; without one the link's last path component is used.
    [[nodiscard]] static DownloadItem create(const QUrl &source, const std::optional<QString> &filename,
                                             const QUrl &directory, bool start);

    /// The share done, 0 to 1, for the progress bars.
    [[nodiscard]] double progress() const;

    friend bool operator==(const DownloadItem &, const DownloadItem &) = default;
};
