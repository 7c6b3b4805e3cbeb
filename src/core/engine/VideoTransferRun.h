#pragma once

#include "engine/TransferRun.h"
#include "records/VideoProgress.h"
#include "video/VideoService.h"

#include <QUrl>

#include <memory>

/// One scheduled run of a video item: yt-dlp fetches it into the item's part folder while its
/// reports reach the item, then the finished media is moved into place. Never retried.
class VideoTransferRun : public TransferRun
{
public:
    VideoTransferRun(std::shared_ptr<EngineLink> link, const QUuid &id, const QUuid &token, std::stop_token stop);

    /// Runs to the end; every outcome is written to the item, nothing is thrown.
    void run();

private:
    /// What the run takes from the engine when it begins and keeps to its end.
    struct Setup
    {
        DownloadItem item;
        QUrl folder;
        /// Where the join of the finished media keeps its record.
        QUrl joinRecord;
        qint64 connections = 1;
        VideoService service;
        QUuid progressToken;
    };

    [[nodiscard]] Setup setUp();
    /// Hands one report to the main thread; it is applied there only while still current.
    void report(const VideoProgress &progress, const QUuid &progressToken) const;
    void beginAssembly();
    void complete(const QUrl &saved);
    void fail(const std::exception_ptr &error);

    /// The sequence of the newest report applied, touched only on the main thread: reports
    /// travel there one by one and may overtake each other.
    std::shared_ptr<qint64> m_lastSequence = std::make_shared<qint64>(0);
};
