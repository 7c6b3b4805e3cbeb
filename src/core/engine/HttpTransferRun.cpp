/*
 * Drives one download through attempts until it is saved, fails, is stopped or stops being
 * current. Each attempt probes the server, then settles the item on the main thread as either a
 * fresh segment plan or a resume from part-file sizes. It fetches every segment in parallel on
 * pool threads under one shared stop, then joins the parts into the saved file. Item changes wait
 * for the main thread, while progress is posted with the attempt's token so that late reports are
 * dropped. A failed attempt either switches to one plain connection or takes a paused retry from
 * the budget.
 */
#include "engine/HttpTransferRun.h"

#include "errors/DownloadError.h"
#include "http/DownloadTransport.h"
#include "engine/EngineLink.h"
#include "engine/EngineLog.h"
#include "engine/NetworkStatus.h"
#include "engine/TransferHost.h"
#include "engine/WorkerPool.h"
#include "files/DownloadRepository.h"
#include "files/FileAssembler.h"
#include "errors/TransportError.h"

#include <chrono>
#include <latch>
#include <mutex>
#include <numeric>
#include <optional>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {

using Cause = RetryBudget::Cause;

/// Where a segment's transfer starts: after the bytes its part file already holds.
qint64 startingOffset(const DownloadSegment &segment, qint64 fileSize)
{
    // An open segment is always fetched whole; a file longer than its segment holds
    // bytes that do not belong there, so that segment starts again.
    if (!segment.end)
        return 0;
    // Example: a segment expecting 1000 bytes whose part file holds 400 resumes at 400; one
    // holding 1200 restarts at 0.
    return fileSize <= *segment.expectedBytes() ? fileSize : 0;
}

/// Whether a transfer ended because its connection was cut, so that a new one may go on.
bool isCut(const std::exception_ptr &error)
{
    try {
        // Rethrows only to inspect the failure's type: a truncated download, a lost connection or
        // a timeout count as cut; any other failure does not.
        std::rethrow_exception(error);
    } catch (const DownloadError &failure) {
        return failure.kind() == DownloadError::Kind::truncated;
    } catch (const TransportError &failure) {
        return failure.code() == TransportError::Code::networkConnectionLost
            || failure.code() == TransportError::Code::timedOut;
    } catch (...) {
        return false;
    }
}

QString retryMessage(const RetryBudget::Retry &retry)
{
    switch (retry.cause) {
    case Cause::outage:
        return u"Waiting for the network\u2026"_s;
    case Cause::busy: {
        // Rounds up, so a 300 ms pause reads 1 s rather than 0, and 1500 ms reads 2 s.
        const auto seconds = std::chrono::ceil<std::chrono::seconds>(retry.pause).count();
        return u"Server busy \u2014 retrying in %1 s"_s.arg(seconds);
    }
    case Cause::transient:
        return u"Connection interrupted. Retrying (%1/%2)\u2026"_s.arg(retry.number).arg(RetryBudget::transientRetries);
    }
    Q_UNREACHABLE();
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
    // Each pass is one attempt: success and NotCurrent end the run at once, and any other failure
    // loops only while retryAfter says so.
    for (;;) {
        try {
            runAttempt();
            return;
        } catch (const NotCurrent &) {
            return;
        } catch (...) {
            if (!retryAfter(std::current_exception()))
                return;
        }
    }
}

void HttpTransferRun::runAttempt()
{
    const DownloadItem item = check();
    // Starting from what the item already holds, a retry counts as progress only beyond it: an
    // item resumed at 5 MB that fails again at 5 MB has not moved forward.
    m_furthest = std::max(m_furthest, item.downloadedBytes);
    const Attempt attempt = setUp(m_plain ? DownloadTransport::probePlain(item.source, m_stop)
                                          : DownloadTransport::probe(item.source, m_stop));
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
        // Whether the probed file still matches what the item holds decides between resuming and
        // starting over; starting over drops the old parts, plans new segments and zeroes the
        // count.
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
            // Each segment's offset comes from its part file's current size, checked against the
            // segment's length.
            attempt.offsets[segment.index] = startingOffset(segment, DownloadRepository::size(file));
        }
        // Example: parts holding 300 and 700 bytes make the item show 1000 downloaded.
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
        // Every progress report of this attempt carries the token returned here, and the main
        // thread counts a report only while it is current.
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
    // Keeps only the first failure under the lock, since several workers may fail at once, and
    // stops every other segment.
    const auto recordFailure = [&](std::exception_ptr failure) {
        std::lock_guard lock(failureMutex);
        if (!firstFailure)
            firstFailure = std::move(failure);
        group.request_stop();
    };
    const qsizetype segments = attempt.segments.size();
    std::latch ended(segments);
    for (qsizetype i = 0; i < segments; ++i) {
        try {
            // The task captures locals by reference; the wait below keeps them alive until every
            // task has counted down.
            m_workers.run([&, i] {
                try {
                    transferSegment(attempt, i, group.get_token());
                } catch (...) {
                    recordFailure(std::current_exception());
                }
                // The last touch of this attempt: from here on the run may go on.
                ended.count_down();
            });
        } catch (...) {
            // No thread for this segment: the attempt fails and the started ones stop.
            recordFailure(std::current_exception());
            // Counts down for this segment and every one not yet started: with 4 segments failing
            // at i = 1 that is 3, while segment 0 counts its own.
            ended.count_down(segments - i);
            break;
        }
    }
    // Every segment has ended here, so no part file is still being written.
    ended.wait();
    if (firstFailure)
        std::rethrow_exception(firstFailure);
}

void HttpTransferRun::transferSegment(const Attempt &attempt, qsizetype position, std::stop_token stop) const
{
    const DownloadSegment &segment = attempt.segments.at(position);
    const std::function<void(qint64)> report = progressReporter(attempt.progressToken, segment.index);
    qint64 offset = attempt.offsets.value(segment.index);
    for (;;) {
        qint64 held = offset;
        try {
            DownloadTransport::transfer(
                attempt.remote, segment, attempt.partFiles.at(position), offset,
                [&](qint64 bytes) {
                    // The reported count becomes the next offset, so it is the part file's running
                    // total, not the bytes since the last report.
                    held = bytes;
                    report(bytes);
                },
                stop);
            return;
        } catch (...) {
            // Only a bounded segment can go on where it stopped; one that moved nothing forward
            // is left to the run's retries, which count such tries.
            if (stop.stop_requested() || !segment.end || held <= offset || !isCut(std::current_exception()))
                throw;
        }
        // Example: a segment that started at 400 and reached 900 before its connection was cut
        // tries again from 900.
        offset = held;
    }
}

std::function<void(qint64)> HttpTransferRun::progressReporter(const QUuid &progressToken, qint64 segment) const
{
    // Captures copies rather than this, and each report is posted without waiting, so a worker
    // never blocks on the main thread for progress.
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

bool HttpTransferRun::retryAfter(const std::exception_ptr &error)
{
    std::optional<RetryBudget::Retry> retry;
    bool fallBack = false;
    const bool ran = m_link->invoke([&](TransferHost &host) {
        // Ends the attempt first, so its reports still in flight are dropped even when the run
        // stops or no longer owns the item.
        host.endAttempt(m_id);
        if (m_stop.stop_requested() || !ownsItem(host))
            return;
        // Example: with m_furthest at 1000 and the item holding 1500, the attempt progressed and
        // m_furthest becomes 1500.
        const qint64 held = host.runItem(m_id, m_token)->downloadedBytes;
        const bool progressed = held > m_furthest;
        m_furthest = std::max(m_furthest, held);
        // The fallback happens at most once per run and retries at once, without spending budget
        // or waiting; failures over the plain connection go to the budget.
        fallBack = !m_plain && needsPlainConnection(error);
        if (fallBack) {
            qCDebug(engineLog) << "one plain connection for" << m_id << "after:" << DescribedError::describe(error);
            m_plain = true;
            host.changeItem(m_id, [](DownloadItem &item) { item.status = DownloadStatus::connecting; });
            return;
        }
        // An empty answer means the budget is spent, so the item fails with the error's
        // description instead of a retry message.
        retry = m_budget.next(error, progressed, RetryBudget::Clock::now());
        host.changeItem(m_id, [&](DownloadItem &item) {
            item.status = retry ? DownloadStatus::connecting : DownloadStatus::failed;
            item.message = retry ? retryMessage(*retry) : DescribedError::describe(error);
        });
        if (!retry)
            return;
        qCDebug(engineLog) << "retry of" << m_id << "in" << retry->pause.count()
                           << "ms after:" << DescribedError::describe(error);
        host.setSpeed(m_id, std::nullopt);
        // An outage starts following the system's network, so the wait that follows can end when
        // the machine is back online.
        if (retry->cause == Cause::outage)
            NetworkStatus::shared().followSystem();
    });
    return ran && (fallBack || (retry && waitBeforeRetry(*retry)));
}

bool HttpTransferRun::waitBeforeRetry(const RetryBudget::Retry &retry)
{
    const NetworkStatus::Pause pause = NetworkStatus::shared().wait(retry.pause, m_stop);
    m_budget.excuse(pause.offline);
    return !pause.stopped;
}

bool HttpTransferRun::needsPlainConnection(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const DownloadError &failure) {
        // Invalid ranges, encoded responses and HTTP 416 (Range Not Satisfiable) call for the
        // plain connection; any other failure keeps ranged transfers.
        return failure.kind() == DownloadError::Kind::invalidRange
            || failure.kind() == DownloadError::Kind::encodedResponse
            || (failure.kind() == DownloadError::Kind::http && failure.statusCode() == 416);
    } catch (...) {
        return false;
    }
}
