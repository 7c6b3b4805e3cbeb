#pragma once

#include "engine/SnapshotRows.h"
#include "engine/TransferHost.h"
#include "files/DownloadRepository.h"
#include "records/ConnectionProgress.h"
#include "records/DownloadItem.h"
#include "records/DownloadSettings.h"
#include "records/VideoInfo.h"
#include "records/VideoOutput.h"
#include "records/VideoQuality.h"

#include <QFlags>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <QUrl>
#include <QUuid>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

struct RunState;

/// The transfer engine: owns the download library on the main thread.
///
/// Views read the items, settings and speeds and call the operations; only the engine
/// changes an item. Transfers run on worker threads and reach the engine's state only
/// through main-thread steps, so no state here needs a lock. The runs see the engine as their
/// TransferHost and nothing more.
class DownloadManager : public QObject, private TransferHost
{
    Q_OBJECT

public:
    /// What an item change touched: status and texts, or only byte counts.
    enum class ItemChange { Status = 0x1, Progress = 0x2 };
    Q_DECLARE_FLAGS(ItemChanges, ItemChange)
    Q_FLAG(ItemChanges)

    /// The snapshot of a data folder as read and decoded, before an engine takes it over.
    struct Library
    {
        std::optional<DownloadRepository::LoadedText> text;
        std::optional<DownloadRepository::Snapshot> snapshot;
        /// Each item's text within `text`, or empty when they could not be told apart.
        QList<QByteArrayView> itemTexts;
    };

    /// Opens the library in the data folder `root`. Throws when the folder cannot be
    /// created or its snapshot cannot be read; the snapshot file is left untouched.
    explicit DownloadManager(const QUrl &root, QObject *parent = nullptr);
    /// Opens the library that `load(root)` returned, so that a start can read and decode it
    /// on another thread while it builds other things.
    DownloadManager(const QUrl &root, Library library, QObject *parent = nullptr);
    /// Creates the data folder `root` and reads and decodes its snapshot; callable on any
    /// thread. Throws as the constructor does.
    [[nodiscard]] static Library load(const QUrl &root);
    /// Cancels every transfer and waits for its worker to wind down and for the last
    /// snapshot to reach the disk.
    ~DownloadManager() override;

    /// The data folder used unless the environment names another.
    [[nodiscard]] static QUrl defaultRoot();

    [[nodiscard]] const QList<DownloadItem> &items() const { return m_items; }
    [[nodiscard]] const DownloadSettings &settings() const { return m_settings; }
    /// Bytes per second per item; an item without an entry has speed 0.
    [[nodiscard]] const QHash<QUuid, double> &speeds() const { return m_speeds; }
    [[nodiscard]] const std::optional<QString> &alertMessage() const { return m_alertMessage; }
    void setAlertMessage(const std::optional<QString> &message);

    [[nodiscard]] double totalSpeed() const;
    /// Items that hold a transfer slot: connecting, downloading or assembling.
    [[nodiscard]] qint64 activeCount() const;
    [[nodiscard]] QList<ConnectionProgress> connectionProgress(const QUuid &id) const;
    /// The row of the first item with `id`, if any.
    [[nodiscard]] std::optional<qsizetype> rowOf(const QUuid &id) const { return index(id); }

    /// Adds a direct download at the top of the list. Throws DownloadError::invalidURL for
    /// anything but a complete http or https link.
    QUuid add(const QString &url, const std::optional<QString> &filename, const std::optional<QUrl> &directory,
              bool start);
    /// Adds a video download at the top of the list. Throws VideoError::missingTools when a
    /// helper program is missing.
    QUuid addVideo(const VideoInfo &info, const VideoQuality &quality, VideoOutput output,
                   const std::optional<QString> &filename, const std::optional<QUrl> &directory, bool start);
    void pause(const QUuid &id);
    void resume(const QUuid &id);
    void pauseAll();
    void resumeAll();
    /// Takes the item out of the list; a saved file in the target folder is never touched.
    void remove(const QUuid &id);
    void clearCompleted();
    /// Stores the settings with the numbers clamped to 1–6 downloads and 1–8 connections.
    void updateSettings(const DownloadSettings &settings);
    /// Pauses everything and saves; the application calls it when it quits. Returns once the
    /// snapshot is on disk.
    void shutdown();
    /// Calls `done` on the main thread once every transfer running now has ended.
    void waitForStoppedTransfers(std::function<void()> done);

signals:
    void itemAboutToBeInserted(int row);
    void itemInserted(int row);
    void itemAboutToBeRemoved(int row);
    void itemRemoved(int row);
    void itemChanged(int row, DownloadManager::ItemChanges changes);
    /// Rows `first` to `last` may have changed: an operation over many items, told once.
    void rowsChanged(int first, int last, DownloadManager::ItemChanges changes);
    /// The list is about to change beyond what per-row notices describe cheaply.
    void listAboutToBeReset();
    void listReset();
    /// Any change of the list that is more than byte progress: for counts and filters.
    void itemsChanged();
    void settingsChanged();
    void speedsChanged();
    void alertMessageChanged();

private:
    /// The storage, the workers and the runs' state, behind a pointer: the views that include
    /// this header need none of it.
    struct Private;
    using Clock = std::chrono::steady_clock;

    [[nodiscard]] std::optional<qsizetype> index(const QUuid &id) const;
    /// Brings the id → row index up to date for the rows from `first` on.
    void reindexFrom(qsizetype first);
    /// Whether `token` is still the run token of the item.
    [[nodiscard]] bool isCurrent(const QUuid &id, const QUuid &token) const;
    /// When a save is written: after the writer's rest, or at once, for a change that names a file on
    /// disk, so that a crash soon after finds the snapshot and the files in step.
    enum class Save { whenRested, atOnce };
    /// Hands a copy of the library to the snapshot writer, with the work that waits for it to be on disk.
    void persist(Save when = Save::whenRested);
    /// persist() for a change the user asked for: a failure to save it is told again.
    void persistUserChange(Save when = Save::whenRested);
    /// The writer's report of the snapshot handed over at `taken`, on the main thread.
    void snapshotWritten(Clock::time_point taken, std::optional<Clock::time_point> previous, bool carriesProgress,
                         const std::optional<QString> &failure);
    /// discardParts for callers that go on whatever happens to the folder.
    void discardPartsQuietly(const QUuid &id);
    /// discardPartsQuietly once the next save is on disk: until then a crash must find the parts that
    /// the snapshot on disk still counts on.
    void discardPartsOnceSaved(const QUuid &id);
    /// Settles the part folders that a crash or a quit left: the joins cut short, the files saved
    /// before the snapshot knew, and the parts of items that no longer need them.
    void tidyPartFolders();
    /// Drops the run's tokens, so its late reports are ignored, and cancels its task.
    void stopRun(const QUuid &id);
    /// Everything the engine keeps for an item that leaves the list, its part folder included
    /// (once its task has ended, when it has one). `hasParts` false: known to have none.
    void forget(const QUuid &id, bool hasParts = true);
    /// `directory` when it names a folder, else the settings' folder.
    [[nodiscard]] QUrl usableFolder(const std::optional<QUrl> &directory) const;
    /// Sets the item's byte count from what its part files hold.
    void refreshProgress(const QUuid &id);
    void insertItem(const DownloadItem &item);
    void removeItem(qsizetype row);
    /// Applies `edit` to the item with `id`, if there is one, and tells the views.
    bool editItem(const QUuid &id, ItemChanges changes, const std::function<void(DownloadItem &)> &edit);
    /// Applies `edit` to every item whose status `applies`, in list order, and tells the
    /// views once. Whether any item applied.
    /// Removes the rows whose item `removes` picks, in one pass over the list.
    void removeRowsIf(const std::function<bool(const DownloadItem &)> &removes);
    bool editAll(const std::function<bool(DownloadStatus)> &applies, const std::function<void(DownloadItem &)> &edit);
    /// Pauses every queued or active item, each as `mark` says, and saves once.
    void pauseWaitingAndActive(void (*mark)(DownloadItem &));
    void clampSettings();

    /// Transfer tasks running now, those of removed items included.
    [[nodiscard]] qsizetype runningTasks() const;
    /// The item's run record, if it has one.
    [[nodiscard]] const RunState *runState(const QUuid &id) const;
    /// Drops the item's run record once it holds nothing.
    void dropIfEmpty(const QUuid &id);
    void pump();
    void tick();
    void startTask(const DownloadItem &item);
    void flushProgressChanges();

    // What the runs may ask and tell (TransferHost).
    [[nodiscard]] const DownloadItem *runItem(const QUuid &id, const QUuid &token) const override;
    [[nodiscard]] qint64 connectionsPerDownload() const override { return m_settings.connectionsPerDownload; }
    [[nodiscard]] const DownloadRepository &repository() const override;
    [[nodiscard]] const VideoService &videoService() const override;
    void changeItem(const QUuid &id, const std::function<void(DownloadItem &)> &edit) override;
    void changeProgress(const QUuid &id, const std::function<void(DownloadItem &)> &edit) override;
    void setSpeed(const QUuid &id, std::optional<double> speed) override;
    void discardParts(const QUuid &id) override;
    QUuid beginAttempt(const QUuid &id, const QMap<qint64, qint64> &segmentBytes) override;
    [[nodiscard]] bool isCurrentAttempt(const QUuid &id, const QUuid &token, const QUuid &attempt) const override;
    void segmentProgress(const QUuid &id, qint64 segment, qint64 bytes) override;
    void endAttempt(const QUuid &id) override;
    void recountParts(const QUuid &id) override { refreshProgress(id); }
    void save() override { persist(Save::atOnce); }
    void saveSoon() override { m_dirty = true; }
    /// Records the file a run saved, whatever became of the run meanwhile, and drops the parts.
    void recordSavedFile(const QUuid &id, const QUrl &saved) override;
    void runEnded(const QUuid &id) override;

    QList<DownloadItem> m_items;
    /// m_items as last handed to the snapshot writer, row for row; an unset row has changed since.
    /// The writer shares the values, never m_items, and the rows only by chunks, so a change here never
    /// copies the library.
    SnapshotRows m_saved;
    /// The row of the first item with each id, less m_rowShift.
    QHash<QUuid, qsizetype> m_rows;
    /// What each entry of m_rows is short of its row: an insertion at the top moves every row down one.
    qsizetype m_rowShift = 0;
    DownloadSettings m_settings;
    QHash<QUuid, double> m_speeds;
    std::optional<QString> m_alertMessage;
    /// Why the saves have been failing since the last one that worked; none while they work.
    std::optional<QString> m_saveFailure;
    /// An operation of the user's has been saved since the last failure was told.
    bool m_userActed = false;
    QTimer m_timer;
    bool m_dirty = false;
    std::optional<Clock::time_point> m_lastSave;
    /// Once the snapshot handed over at this time is written, free memory goes back to the system.
    std::optional<Clock::time_point> m_trimAfter;
    /// Work that waits for the next save to reach the disk, handed over with it.
    QList<std::function<void()>> m_whenSaved;
    /// Items whose byte progress changed since the views were last told.
    QSet<QUuid> m_progressChanged;
    QTimer m_progressFlush;
    /// Last, so that it is destroyed first: the writer's and the remover's threads end before
    /// the rest goes.
    std::unique_ptr<Private> d;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(DownloadManager::ItemChanges)
