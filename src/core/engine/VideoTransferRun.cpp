/*
 * Takes one video item from start to saved file. On the main thread, setUp gathers the item, its
 * folders and an attempt token. The video service then downloads on the worker thread, and report
 * posts each progress to the main thread. beginAssembly ends the attempt before the media is moved
 * into place and complete records it. Any failure other than NotCurrent reaches fail, which writes
 * it to the item only while the run still owns it.
 */
#include "engine/VideoTransferRun.h"

#include "errors/CancellationError.h"
#include "engine/EngineLink.h"
#include "engine/TransferHost.h"
#include "files/DownloadRepository.h"
#include "files/FileAssembler.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

VideoTransferRun::VideoTransferRun(std::shared_ptr<EngineLink> link, const QUuid &id, const QUuid &token,
                                   std::stop_token stop)
    : TransferRun(std::move(link), id, token, std::move(stop))
{
}

void VideoTransferRun::run()
{
    try {
        // Throws NotCurrent when the run has lost its item or the item has no video.
        const Setup setup = setUp();
        const QUrl media = setup.service.download(
            setup.item.source, *setup.item.video, setup.folder, setup.connections,
            [this, token = setup.progressToken](const VideoProgress &progress) { report(progress, token); }, m_stop);
        // When a stop is seen after the download, the run ends here; fail then writes nothing,
        // because it checks the stop too.
        if (m_stop.stop_requested())
            throw CancellationError();
        beginAssembly();
        complete(FileAssembler::assemble({media}, setup.item.directory, setup.item.filename,
                                         DownloadRepository::size(media), setup.item.source, m_stop,
                                         FileAssembler::Owner{m_id, setup.joinRecord}));
    } catch (const NotCurrent &) {
    } catch (...) {
        fail(std::current_exception());
    }
}

VideoTransferRun::Setup VideoTransferRun::setUp()
{
    return onMainThread([this](TransferHost &host) {
        const DownloadItem item = currentItem(host);
        // An item without video data is not one this run can fetch, so the run ends without
        // touching it.
        if (!item.video)
            throw NotCurrent{};
        // No segments: the attempt token only lets the reports' main-thread steps tell a stale
        // attempt from the current one.
        const QUuid progressToken = host.beginAttempt(m_id, {});
        return Setup{item,
                     host.repository().folder(m_id),
                     host.repository().joinRecord(m_id),
                     host.connectionsPerDownload(),
                     host.videoService(),
                     progressToken};
    });
}

void VideoTransferRun::report(const VideoProgress &progress, const QUuid &progressToken) const
{
    m_link->post(
        [id = m_id, token = m_token, progressToken, progress, lastSequence = m_lastSequence](TransferHost &host) {
            // Reports may overtake each other, so a late one is dropped. For example, once report
            // 7 has been applied, report 6 arrives with 6 <= 7 and changes nothing.
            if (!host.isCurrentAttempt(id, token, progressToken) || progress.sequence <= *lastSequence)
                return;
            *lastSequence = progress.sequence;
            host.changeItem(id, [&](DownloadItem &item) {
                item.videoProgress = progress;
                item.status = progress.processing ? DownloadStatus::assembling : DownloadStatus::downloading;
                item.downloadedBytes = progress.downloadedBytes();
                item.totalBytes = progress.totalBytes();
                item.message.reset();
            });
            // Nothing downloads while the media is being processed, so the speed reads 0 then.
            host.setSpeed(id, progress.processing ? 0 : progress.speed);
            host.saveSoon();
        });
}

void VideoTransferRun::beginAssembly()
{
    onMainThread([this](TransferHost &host) {
        // Once the run has lost its item, it must neither end the new owner's attempt nor change
        // its status.
        if (!ownsItem(host))
            throw NotCurrent{};
        // Reports still on their way are dropped from here on.
        host.endAttempt(m_id);
        host.changeItem(m_id, [](DownloadItem &item) {
            item.status = DownloadStatus::assembling;
            item.message = u"Saving your finished file\u2026"_s;
        });
        // No speed is shown while the file is being saved.
        host.setSpeed(m_id, std::nullopt);
    });
}

void VideoTransferRun::complete(const QUrl &saved)
{
    // A saved file is always recorded, even when the item was paused meanwhile.
    m_link->invoke([&](TransferHost &host) { host.recordSavedFile(m_id, saved); });
}

void VideoTransferRun::fail(const std::exception_ptr &error)
{
    m_link->invoke([&](TransferHost &host) {
        // A cancelled run, or one that lost its item, leaves the item as it is.
        if (m_stop.stop_requested() || !ownsItem(host))
            return;
        host.changeItem(m_id, [&](DownloadItem &item) {
            item.status = DownloadStatus::failed;
            // The error's own sentence when it is a DescribedError, else the system's text.
            item.message = DescribedError::describe(error);
        });
    });
}
