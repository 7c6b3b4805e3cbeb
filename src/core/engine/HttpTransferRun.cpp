#include "engine/HttpTransferRun.h"

#include "errors/DownloadError.h"
#include "http/DownloadTransport.h"
#include "engine/EngineLink.h"
#include "engine/TransferHost.h"
#include "engine/WorkerPool.h"
#include "files/DownloadRepository.h"
#include "files/FileAssembler.h"
#include "errors/TransportError.h"

#include <condition_variable>
#include <latch>
#include <mutex>
#include <numeric>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {

constexpr int lastAttempt = 2;

/// Where a segment's transfer starts: after the bytes its part file already holds.
qint64 startingOffset(const DownloadSegment &segment, qint64 fileSize)
{
    // An open segment is always fetched whole; a file longer than its segment holds
    // bytes that do not belong there, so that segment starts again.
    if (!segment.end)
        return 0;
    return fileSize <= *segment.expectedBytes() ? fileSize : 0;
}

} // namespace

HttpTransferRun::HttpTransferRun(std::shared_ptr<EngineLink> link, WorkerPool &workers, const QUuid &id,
                                 const QUuid &token, std::stop_token stop)
    : TransferRun(std::move(link), id, token, std::move(stop))
    , m_workers(workers)
{
}

void HttpTransferRun::run()
{
    for (int attempt = 0;; ++attempt) {
        try {
            runAttempt();
            return;
        } catch (const NotCurrent &) {
            return;
        } catch (...) {
            if (!retryAfter(std::current_exception(), attempt))
                return;
        }
    }
}

void HttpTransferRun::runAttempt()
{
    const DownloadItem item = check();
    const Attempt attempt = setUp(DownloadTransport::probe(item.source, m_stop));
    transferSegments(attempt);
    const DownloadItem ready = beginAssembly();
    complete(FileAssembler::assemble(attempt.partFiles, ready.directory, ready.filename, attempt.remote.size,
                                     ready.source, m_stop, FileAssembler::Owner{m_id, attempt.joinRecord}));
}

HttpTransferRun::Attempt HttpTransferRun::setUp(const RemoteFile &remote)
{
    return onMainThread([&](TransferHost &host) {
        const DownloadItem item = currentItem(host);
        Attempt attempt{remote, item.segments, {}, host.repository().joinRecord(m_id), {}, {}};
        const bool fresh = !remote.canResume(item);
        if (fresh) {
            host.discardParts(m_id);
            // Without a validator a resumed range could mix two versions of the file.
            const qint64 connections = remote.validator() ? host.connectionsPerDownload() : 1;
            attempt.segments = DownloadSegment::plan(remote.size, remote.ranges, connections);
            host.changeProgress(m_id, [&](DownloadItem &changed) {
                changed.segments = attempt.segments;
                changed.downloadedBytes = 0;
            });
        }
        host.repository().prepare(m_id);

        for (const DownloadSegment &segment : std::as_const(attempt.segments)) {
            const QUrl file = host.repository().part(m_id, segment.index);
            attempt.partFiles.append(file);
            attempt.offsets[segment.index] = startingOffset(segment, DownloadRepository::size(file));
        }
        const qint64 held = std::accumulate(attempt.offsets.cbegin(), attempt.offsets.cend(), qint64(0));

        host.changeItem(m_id, [&](DownloadItem &changed) {
            if (!changed.customFilename && remote.filename)
                changed.filename = *remote.filename;
            changed.totalBytes = remote.size;
            changed.supportsRanges = remote.ranges;
            changed.etag = remote.etag;
            changed.lastModified = remote.lastModified;
            changed.status = DownloadStatus::downloading;
            changed.message.reset();
            changed.downloadedBytes = held;
        });
        attempt.progressToken = host.beginAttempt(m_id, attempt.offsets);
        host.save();
        return attempt;
    });
}

void HttpTransferRun::transferSegments(const Attempt &attempt)
{
    // One stop for the whole group: the first failure, or the run's own stop, ends every segment.
    std::stop_source group;
    const std::stop_callback followRun(m_stop, [&group] { group.request_stop(); });
    std::mutex failureMutex;
    std::exception_ptr firstFailure;
    const auto recordFailure = [&](std::exception_ptr failure) {
        std::lock_guard lock(failureMutex);
        if (!firstFailure)
            firstFailure = std::move(failure);
        group.request_stop();
    };
    const qsizetype segments = attempt.segments.size();
    std::latch ended(segments);
    for (qsizetype i = 0; i < segments; ++i) {
        const DownloadSegment segment = attempt.segments.at(i);
        try {
            m_workers.run([&, segment, progress = progressReporter(attempt.progressToken, segment.index),
                           file = attempt.partFiles.at(i)] {
                try {
                    DownloadTransport::transfer(attempt.remote, segment, file, attempt.offsets.value(segment.index),
                                                progress, group.get_token());
                } catch (...) {
                    recordFailure(std::current_exception());
                }
                // The last touch of this attempt: from here on the run may go on.
                ended.count_down();
            });
        } catch (...) {
            // No thread for this segment: the attempt fails and the started ones stop.
            recordFailure(std::current_exception());
            ended.count_down(segments - i);
            break;
        }
    }
    // Every segment has ended here, so no part file is still being written.
    ended.wait();
    if (firstFailure)
        std::rethrow_exception(firstFailure);
}

std::function<void(qint64)> HttpTransferRun::progressReporter(const QUuid &progressToken, qint64 segment) const
{
    return [link = m_link, id = m_id, token = m_token, progressToken, segment](qint64 bytes) {
        link->post([=](TransferHost &host) {
            if (host.isCurrentAttempt(id, token, progressToken))
                host.segmentProgress(id, segment, bytes);
        });
    };
}

DownloadItem HttpTransferRun::beginAssembly()
{
    return onMainThread([this](TransferHost &host) {
        std::ignore = currentItem(host);
        // Reports of this attempt still on their way are dropped from here on.
        host.endAttempt(m_id);
        host.recountParts(m_id);
        host.changeItem(m_id, [](DownloadItem &changed) { changed.status = DownloadStatus::assembling; });
        host.setSpeed(m_id, std::nullopt);
        return currentItem(host);
    });
}

void HttpTransferRun::complete(const QUrl &saved)
{
    // A saved file is always recorded, even when the item was paused meanwhile.
    m_link->invoke([&](TransferHost &host) { host.recordSavedFile(m_id, saved); });
}

bool HttpTransferRun::retryAfter(const std::exception_ptr &error, int attempt)
{
    bool retry = false;
    const bool ran = m_link->invoke([&](TransferHost &host) {
        host.endAttempt(m_id);
        if (m_stop.stop_requested() || !ownsItem(host))
            return;
        retry = attempt != lastAttempt && retryable(error);
        host.changeItem(m_id, [&](DownloadItem &item) {
            if (retry) {
                item.status = DownloadStatus::connecting;
                item.message = u"Connection interrupted. Retrying (%1/2)\u2026"_s.arg(attempt + 1);
            } else {
                item.status = DownloadStatus::failed;
                item.message = DescribedError::describe(error);
            }
        });
        if (retry)
            host.setSpeed(m_id, std::nullopt);
    });
    return ran && retry && waitBeforeRetry(attempt + 1);
}

bool HttpTransferRun::waitBeforeRetry(int seconds)
{
    std::mutex mutex;
    std::condition_variable_any wakeUp;
    std::unique_lock lock(mutex);
    wakeUp.wait_for(lock, m_stop, std::chrono::seconds(seconds), [] { return false; });
    return !m_stop.stop_requested();
}

bool HttpTransferRun::retryable(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const DownloadError &failure) {
        switch (failure.kind()) {
        case DownloadError::Kind::http:
            return failure.statusCode() == 408 || failure.statusCode() >= 500;
        case DownloadError::Kind::changedResource:
        case DownloadError::Kind::truncated:
            return true;
        default:
            return false;
        }
    } catch (const TransportError &failure) {
        using Code = TransportError::Code;
        switch (failure.code()) {
        case Code::timedOut:
        case Code::networkConnectionLost:
        case Code::notConnectedToInternet:
        case Code::cannotConnectToHost:
        case Code::dnsLookupFailed:
            return true;
        default:
            return false;
        }
    } catch (...) {
        return false;
    }
}
