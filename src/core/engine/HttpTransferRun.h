#pragma once

#include "records/DownloadItem.h"
#include "http/RemoteFile.h"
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
/// assembly and completion, with up to two retries of a transient failure.
class HttpTransferRun : public TransferRun
{
public:
    /// The segments run on threads of `workers`.
    HttpTransferRun(std::shared_ptr<EngineLink> link, WorkerPool &workers, const QUuid &id, const QUuid &token,
                    std::stop_token stop);

    /// Runs to the end; every outcome is written to the item, nothing is thrown.
    void run();

    /// Whether a failure is transient and worth another attempt.
    [[nodiscard]] static bool retryable(const std::exception_ptr &error);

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
    /// Hands a segment's byte count to the main thread, where it counts only while this attempt is current.
    [[nodiscard]] std::function<void(qint64)> progressReporter(const QUuid &progressToken, qint64 segment) const;
    [[nodiscard]] DownloadItem beginAssembly();
    void complete(const QUrl &saved);
    /// Settles a failed attempt on the item; true when the run should try again.
    [[nodiscard]] bool retryAfter(const std::exception_ptr &error, int attempt);
    /// Waits before a retry; false when the run was cancelled meanwhile.
    [[nodiscard]] bool waitBeforeRetry(int seconds);

    WorkerPool &m_workers;
};
