#pragma once

#include "records/DownloadItem.h"
#include "http/RemoteFile.h"
#include "engine/RetryBudget.h"
#include "engine/TransferRun.h"

#include <QList>
#include <QMap>
#include <QUrl>
#include <QUuid>

#include <exception>
#include <functional>
#include <memory>
#include <stop_token>

class WorkerPool;

/// One scheduled run of a direct download: probe, resume or fresh start, parallel segments,
/// assembly and completion. It waits out outages and busy servers, retries other transient
/// failures twice unless bytes moved forward, continues a cut connection where it stopped, and
/// fetches the file whole over one plain connection from a server that mishandles ranges or
/// encodings.
class HttpTransferRun : public TransferRun
{
public:
    /// The segments run on threads of `workers`.
    HttpTransferRun(std::shared_ptr<EngineLink> link, WorkerPool &workers, const QUuid &id, const QUuid &token,
                    std::stop_token stop);

    /// Runs to the end; every outcome is written to the item, nothing is thrown.
    void run();

    /// Whether a failure shows a server that mishandles ranges or encodings, whose file one plain
    /// connection may still fetch.
    [[nodiscard]] static bool needsPlainConnection(const std::exception_ptr &error);

private:
    struct Attempt
    {
        RemoteFile remote;
        QList<DownloadSegment> segments;
        QList<QUrl> partFiles;
        /// Where the join of the parts keeps its record.
        QUrl joinRecord;
        QMap<qint64, qint64> offsets;
        QUuid progressToken;
    };

    void runAttempt();
    [[nodiscard]] Attempt setUp(const RemoteFile &remote);
    void transferSegments(const Attempt &attempt);
    /// Fetches the segment at `position`; a connection cut after moving forward goes on at once
    /// from where it stopped, while the other segments carry on.
    void transferSegment(const Attempt &attempt, qsizetype position, std::stop_token stop) const;
    /// Hands a segment's byte count to the main thread, where it counts only while this attempt is current.
    [[nodiscard]] std::function<void(qint64)> progressReporter(const QUuid &progressToken, qint64 segment) const;
    [[nodiscard]] DownloadItem beginAssembly();
    void complete(const QUrl &saved);
    /// Settles a failed attempt on the item; true when the run should try again.
    [[nodiscard]] bool retryAfter(const std::exception_ptr &error);
    /// Waits before a retry; false when the run was cancelled meanwhile.
    [[nodiscard]] bool waitBeforeRetry(const RetryBudget::Retry &retry);

    WorkerPool &m_workers;
    RetryBudget m_budget;
    /// The most bytes the item held at any point of this run: an attempt that went beyond it
    /// moved forward.
    qint64 m_furthest = 0;
    /// The file comes whole over one plain connection, as served.
    bool m_plain = false;
};
