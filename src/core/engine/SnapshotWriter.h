#pragma once

#include "engine/SnapshotRows.h"
#include "files/DownloadRepository.h"
#include "records/DownloadItem.h"
#include "records/DownloadSettings.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

/// Saves the library on a thread of its own, so the main thread only hands over a copy.
///
/// The copy holds each item behind a shared pointer to a value that never changes: taking it,
/// and the engine's next change to its own list, cost a pointer per item instead of a copy of
/// every item. The encoding and the write happen here. A snapshot still waiting is replaced by a newer one:
/// a burst of changes costs one write, and after each write the writer rests three times as long as it took,
/// unless the snapshot waiting is urgent.
class SnapshotWriter
{
public:
    using Clock = std::chrono::steady_clock;

    /// Items as handed over, in the library's order.
    using Row = SnapshotRow;
    using Items = SnapshotRows;

    /// One snapshot handed over, with what the engine needs to know of its fate.
    struct Snapshot
    {
        DownloadSettings settings;
        Items items;
        /// When it was handed over.
        Clock::time_point taken;
        /// Whether it carries byte progress that no earlier snapshot holds.
        bool carriesProgress = false;
        /// When the last snapshot before it was handed over, if ever.
        std::optional<Clock::time_point> previous;
        /// Written as soon as the writer is free, without the rest after the write before it.
        bool urgent = false;
        /// Work that may only happen once this snapshot is on disk: run on the writer's thread after the
        /// first successful write of it or of a newer one.
        QList<std::function<void()>> whenSaved;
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
    /// Keeps the texts of the items loaded at start, `itemTexts` in the snapshot's `text` they were
    /// decoded from, for the rows that name them by place: the first save after a start only writes.
    void prime(DownloadRepository::LoadedText text, QList<QByteArrayView> itemTexts);
    /// Blocks until every snapshot handed over so far is on disk (or has failed).
    void waitUntilWritten();

private:
    /// An item that was written before, with its text.
    struct EncodedItem
    {
        std::shared_ptr<const DownloadItem> item;
        QByteArray text;
    };
    /// The snapshot loaded at start and each item's text in it.
    struct Loaded
    {
        DownloadRepository::LoadedText text;
        QList<QByteArrayView> itemTexts;
    };

    /// What the last write put on disk: the settings, each row's item or loaded place, and the file.
    struct Written
    {
        DownloadSettings settings;
        /// Holding the items keeps each address theirs, so an equal row is the same value.
        Items rows;
        DownloadRepository::FileStamp file;
    };

    /// Whether "state.json" still holds exactly what `snapshot` would write.
    [[nodiscard]] bool isOnDisk(const Snapshot &snapshot) const;
    void work(std::stop_token stop);
    /// The items' texts as pieces to write, one item each or several joined by commas.
    [[nodiscard]] QList<QByteArrayView> pieces(const QList<QByteArrayView> &texts) const;
    /// None when a newer snapshot overtook it before its flush: the file stays as it was.
    [[nodiscard]] std::optional<Outcome> write(const Snapshot &snapshot);
    /// Whether the write under way gives way to the newer snapshot waiting; never twice in a row, so that
    /// a steady stream of changes still reaches the disk, unless someone waits for the disk.
    [[nodiscard]] bool isSuperseded();
    /// Runs the work that waited for `snapshot` to reach the disk, after a write that ended with `outcome`.
    void settle(Snapshot &snapshot, const Outcome &outcome);

    DownloadRepository m_repository;
    Report m_report;
    /// The loaded snapshot, while rows still name its texts.
    Loaded m_loaded;
    /// The handed items of the last write with their texts; the writer thread's own.
    QHash<QUuid, EncodedItem> m_written;
    /// The last write, while nothing else is known to have changed the file; the writer thread's own.
    std::optional<Written> m_onDisk;
    /// The last write gave way to a newer one; the writer thread's own.
    bool m_gaveWay = false;
    /// The work of snapshots whose write failed, waiting for the next write that succeeds; the writer thread's own.
    QList<std::function<void()>> m_unsaved;
    std::mutex m_mutex;
    std::condition_variable_any m_changed;
    std::optional<Snapshot> m_pending;
    bool m_writing = false;
    /// Callers of waitUntilWritten blocked now.
    int m_waiting = 0;
    std::jthread m_thread;
};
