#pragma once

#include <QUrl>

/// The library's settings. The record holds any value; the engine clamps the numbers.
struct DownloadSettings
{
    QUrl directory;
    qint64 simultaneousDownloads = 2;
    qint64 connectionsPerDownload = 4;

    [[nodiscard]] static DownloadSettings forDirectory(const QUrl &directory) { return {directory}; }

    friend bool operator==(const DownloadSettings &, const DownloadSettings &) = default;
};
