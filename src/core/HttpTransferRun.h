#pragma once

#include "DownloadItem.h"
#include "RemoteFile.h"

#include <QList>
#include <QMap>
#include <QUrl>
#include <QUuid>

#include <exception>
#include <memory>
#include <stop_token>

class DownloadManager;
class EngineLink;

/// One scheduled run of a direct download, on its transfer task's worker thread: probe,
/// resume or fresh start, parallel segments, assembly and completion, with up to two
/// retries of a transient failure.
///
/// Every step that reads or changes the library runs on the main thread through the
/// engine link and first checks that the run is still current: not cancelled, its run
/// token still the item's, the item still in the list.
class HttpTransferRun
{
public:
    HttpTransferRun(std::shared_ptr<EngineLink> link, const QUuid &id, const QUuid &token, std::stop_token stop);

    /// Runs to the end; every outcome is written to the item, nothing is thrown.
    void run();

    /// Whether a failure is transient and worth another attempt.
    [[nodiscard]] static bool retryable(const std::exception_ptr &error);

private:
    /// Thrown inside the run when it is no longer current: it ends without touching anything.
    struct NotCurrent
    {
    };

    struct Attempt
    {
        RemoteFile remote;
        QList<DownloadSegment> segments;
        QList<QUrl> partFiles;
        QMap<qint64, qint64> offsets;
        QUuid progressToken;
    };

    void runAttempt();
    [[nodiscard]] DownloadItem check();
    [[nodiscard]] DownloadItem currentItem(const DownloadManager &engine) const;
    [[nodiscard]] Attempt setUp(const RemoteFile &remote);
    void transferSegments(const Attempt &attempt);
    [[nodiscard]] DownloadItem beginAssembly();
    void complete(const QUrl &saved);
    /// Settles a failed attempt on the item; true when the run should try again.
    [[nodiscard]] bool retryAfter(const std::exception_ptr &error, int attempt);
    /// Waits before a retry; false when the run was cancelled meanwhile.
    [[nodiscard]] bool waitBeforeRetry(int seconds);

    template <typename Step>
    auto onMainThread(Step step);

    std::shared_ptr<EngineLink> m_link;
    QUuid m_id;
    QUuid m_token;
    std::stop_token m_stop;
};
