#include "engine/VideoTransferRun.h"

#include "errors/CancellationError.h"
#include "engine/DownloadManager.h"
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
        const Setup setup = setUp();
        const QUrl media = setup.service.download(
            setup.item.source, *setup.item.video, setup.folder, setup.connections,
            [this, token = setup.progressToken](const VideoProgress &progress) { report(progress, token); }, m_stop);
        if (m_stop.stop_requested())
            throw CancellationError();
        beginAssembly();
        complete(FileAssembler::assemble({media}, setup.item.directory, setup.item.filename,
                                         DownloadRepository::size(media), setup.item.source, m_stop));
    } catch (const NotCurrent &) {
    } catch (...) {
        fail(std::current_exception());
    }
}

VideoTransferRun::Setup VideoTransferRun::setUp()
{
    return onMainThread([this](DownloadManager &engine) {
        const DownloadItem item = currentItem(engine);
        if (!item.video)
            throw NotCurrent{};
        const QUuid progressToken = QUuid::createUuid();
        engine.m_progressTokens[m_id] = progressToken;
        return Setup{item, engine.m_repository.folder(m_id), engine.m_settings.connectionsPerDownload,
                     engine.m_videoService, progressToken};
    });
}

void VideoTransferRun::report(const VideoProgress &progress, const QUuid &progressToken) const
{
    m_link->post([id = m_id, token = m_token, progressToken, progress,
                  lastSequence = m_lastSequence](DownloadManager &engine) {
        if (!engine.isCurrent(id, token) || engine.m_progressTokens.value(id) != progressToken)
            return;
        if (progress.sequence <= *lastSequence || !engine.index(id))
            return;
        *lastSequence = progress.sequence;
        engine.editItem(id, DownloadManager::ItemChange::Status, [&](DownloadItem &item) {
            item.videoProgress = progress;
            item.status = progress.processing ? DownloadStatus::assembling : DownloadStatus::downloading;
            item.downloadedBytes = progress.downloadedBytes();
            item.totalBytes = progress.totalBytes();
            item.message.reset();
        });
        engine.setSpeed(id, progress.processing ? 0 : progress.speed);
        engine.m_dirty = true;
    });
}

void VideoTransferRun::beginAssembly()
{
    onMainThread([this](DownloadManager &engine) {
        if (!ownsItem(engine))
            throw NotCurrent{};
        // Reports still on their way are dropped from here on.
        engine.m_progressTokens.remove(m_id);
        engine.editItem(m_id, DownloadManager::ItemChange::Status, [](DownloadItem &item) {
            item.status = DownloadStatus::assembling;
            item.message = u"Saving your finished file\u2026"_s;
        });
        engine.setSpeed(m_id, std::nullopt);
    });
}

void VideoTransferRun::complete(const QUrl &saved)
{
    // A saved file is always recorded, even when the item was paused meanwhile.
    m_link->invoke([&](DownloadManager &engine) {
        engine.recordSavedFile(m_id, saved);
    });
}

void VideoTransferRun::fail(const std::exception_ptr &error)
{
    m_link->invoke([&](DownloadManager &engine) {
        if (m_stop.stop_requested() || !ownsItem(engine))
            return;
        engine.editItem(m_id, DownloadManager::ItemChange::Status, [&](DownloadItem &item) {
            item.status = DownloadStatus::failed;
            item.message = DescribedError::describe(error);
        });
    });
}
