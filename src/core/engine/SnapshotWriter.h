#pragma once

#include "files/DownloadRepository.h"
#include "records/DownloadItem.h"
#include "records/DownloadSettings.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

/// Saves the library on a thread of its own, so the main thread only hands over a copy.
///
/// Qt's lists share their data until one side changes, so taking the copy is cheap; the
/// encoding and the write happen here. A snapshot still waiting is replaced by a newer one:
/// a burst of changes costs one write.
class SnapshotWriter
{
public:
    using Clock = std::chrono::steady_clock;

    /// One snapshot handed over, with what the engine needs to know of its fate.
    struct Snapshot
    {
        DownloadSettings settings;
        QList<DownloadItem> items;
        /// When it was handed over.
        Clock::time_point taken;
        /// Whether it carries byte progress that no earlier snapshot holds.
        bool carriesProgress = false;
        /// When the last snapshot before it was handed over, if ever.
        std::optional<Clock::time_point> previous;
    };
    /// How a write ended: the error's description, or none on success.
    struct Outcome
    {
        Clock::time_point taken;
        bool carriesProgress = false;
        std::optional<Clock::time_point> previous;
        std::optional<QString> failure;
    };
    /// Called on the writer's thread after each write.
    using Report = std::function<void(const Outcome &)>;

    SnapshotWriter(DownloadRepository repository, Report report);
    /// Writes the snapshot still waiting, if any, before it returns.
    ~SnapshotWriter();

    SnapshotWriter(const SnapshotWriter &) = delete;
    SnapshotWriter &operator=(const SnapshotWriter &) = delete;

    /// Queues `snapshot` for writing, in place of one that has not started yet.
    void submit(Snapshot snapshot);
    /// Blocks until every snapshot handed over so far is on disk (or has failed).
    void waitUntilWritten();

private:
    /// An item that was written before, with its text.
    struct EncodedItem
    {
        DownloadItem item;
        QByteArray text;
    };

    void work(std::stop_token stop);
    [[nodiscard]] Outcome write(Snapshot snapshot);

    DownloadRepository m_repository;
    Report m_report;
    /// The items of the last write with their texts; the writer thread's own.
    QHash<QUuid, EncodedItem> m_written;
    std::mutex m_mutex;
    std::condition_variable_any m_changed;
    std::optional<Snapshot> m_pending;
    bool m_writing = false;
    std::jthread m_thread;
};
