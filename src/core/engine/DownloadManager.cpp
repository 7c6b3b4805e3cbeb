#include "engine/DownloadManager.h"

#include "errors/CrashPoint.h"
#include "errors/DescribedError.h"
#include "errors/DownloadError.h"
#include "engine/BackgroundRelease.h"
#include "engine/EngineLink.h"
#include "engine/EngineLog.h"
#include "engine/HttpTransferRun.h"
#include "engine/PartFolderRemover.h"
#include "engine/RunState.h"
#include "engine/SnapshotWriter.h"
#include "errors/VideoError.h"
#include "files/DownloadRepository.h"
#include "files/FileAssembler.h"
#include "records/Filename.h"
#include "engine/TransferTask.h"
#include "engine/WorkerPool.h"
#include "engine/VideoTransferRun.h"
#include "video/VideoService.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QThreadPool>

#include <algorithm>
#include <numeric>
#include <system_error>
#include <tuple>
#include <vector>

#include <malloc.h>

using namespace Qt::StringLiterals;

namespace {

constexpr auto tickInterval = std::chrono::milliseconds(500);
constexpr auto autosaveInterval = std::chrono::seconds(1);
/// Byte progress reaches the views at most this often, however many connections report.
constexpr auto progressNoticeInterval = std::chrono::milliseconds(100);

QUrl folderUrl(const QString &path)
{
    return QUrl::fromLocalFile(path.endsWith(u'/') ? path : path + u'/');
}

qint64 clamped(qint64 value, qint64 maximum)
{
    return std::min(value < 2 ? qint64(1) : value, maximum);
}

/// The name of a video's file: the chosen name or the title, with exactly one extension of
/// the output, within the safe length.
QString videoFilename(const VideoInfo &info, VideoOutput output, const std::optional<QString> &filename)
{
    const QString chosen = filename ? filename->trimmed() : QString();
    QString base = Filename::safe(chosen.isEmpty() ? info.title : chosen);
    const QString extension = u'.' + output.rawValue();
    if (base.toLower().endsWith(extension))
        base.chop(extension.size());
    base = Filename::truncated(base, 200 - extension.toUtf8().size());
    return Filename::safe(base + extension);
}

/// Threads that the settings' busiest moment uses: each running transfer's own and its segments'.
std::size_t workersFor(const DownloadSettings &settings)
{
    return std::size_t(settings.simultaneousDownloads * (settings.connectionsPerDownload + 1));
}

bool isWaitingOrActive(DownloadStatus status)
{
    return status == DownloadStatus::queued || status.isActive();
}

void markPaused(DownloadItem &item)
{
    item.status = DownloadStatus::paused;
    if (item.video)
        item.message = u"Partial media is saved. Resume to reconnect to the video site."_s;
    else if (item.supportsRanges)
        item.message.reset();
    else
        item.message = u"This server requires a fresh start when resumed."_s;
}

/// markPaused as the application quits: a queued item that never ran has met no server, so it
/// waits for the next start as an interrupted one does.
void markPausedAtQuit(DownloadItem &item)
{
    const bool neverRan = item.video ? !item.videoProgress : item.segments.isEmpty();
    if (item.status != DownloadStatus::queued || !neverRan) {
        markPaused(item);
        return;
    }
    item.status = DownloadStatus::paused;
    item.message = u"Ready to resume after restarting the app."_s;
}

/// Moves the item's part folder aside for `remover` to delete.
void discardQuietly(const DownloadRepository &repository, PartFolderRemover &remover, const QUuid &id)
{
    try {
        if (const auto aside = repository.setAsideParts(id)) {
            ORVELLA_CRASH_POINT("parts.set-aside");
            remover.remove(*aside);
        }
    } catch (const DescribedError &error) {
        // A part folder left behind harms nothing and never holds anything up.
        qCDebug(engineLog) << "part folder left behind:" << error.description();
    }
}

} // namespace

struct DownloadManager::Private
{
    Private(const QUrl &root, TransferHost *host)
        : repository(root)
        , link(std::make_shared<EngineLink>(host))
    {
    }

    DownloadRepository repository;
    VideoService videoService;
    /// One record per item that has a run, had one, or holds parts.
    QHash<QUuid, RunState> runs;
    /// Callers of waitForStoppedTransfers and the tasks each still waits for.
    QList<std::pair<QSet<const TransferTask *>, std::function<void()>>> stopWaiters;
    PartFolderRemover partRemover;
    std::unique_ptr<SnapshotWriter> writer;
    std::shared_ptr<EngineLink> link;
    /// The transfers' threads, and their segments'; last, so that its threads end before the rest goes.
    WorkerPool workers;
};

DownloadManager::Library DownloadManager::load(const QUrl &root)
{
    Library library;
    library.text = DownloadRepository(root).loadText();
    if (library.text)
        library.snapshot = DownloadRepository::decode(*library.text, &library.itemTexts);
    return library;
}

DownloadManager::DownloadManager(const QUrl &root, QObject *parent)
    : DownloadManager(root, load(root), parent)
{
}

DownloadManager::DownloadManager(const QUrl &root, Library library, QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Private>(root, static_cast<TransferHost *>(this)))
{
    std::optional<DownloadRepository::LoadedText> &text = library.text;
    std::optional<DownloadRepository::Snapshot> &snapshot = library.snapshot;
    QList<QByteArrayView> &itemTexts = library.itemTexts;
    // Before the writer starts: what is left next to the snapshot now, only a crash can have left.
    d->repository.removeUnfinishedSaves();
    d->writer = std::make_unique<SnapshotWriter>(d->repository, [this](const SnapshotWriter::Outcome &outcome) {
        QMetaObject::invokeMethod(
            this,
            [this, outcome] {
                snapshotWritten(outcome.taken, outcome.previous, outcome.carriesProgress, outcome.failure);
            },
            Qt::QueuedConnection);
    });
    // Folders whose deletion a crash interrupted.
    for (const QString &folder : d->repository.setAsideFolders())
        d->partRemover.remove(folder);
    m_settings = snapshot
        ? snapshot->settings
        : DownloadSettings::forDirectory(folderUrl(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)));
    clampSettings();
    if (snapshot)
        m_items = std::move(snapshot->items);
    // The writer keeps the loaded items' texts, so that the first save only writes; until an item
    // changes, its row names its text by place instead of holding a copy of the item.
    const bool textsKept = itemTexts.size() == m_items.size();
    for (qsizetype row = 0; row < m_items.size(); ++row)
        m_saved.append({nullptr, textsKept && !isWaitingOrActive(m_items.at(row).status) ? row : -1});
    d->writer->prime(text.value_or(DownloadRepository::LoadedText()), std::move(itemTexts));
    for (qsizetype row = 0; row < m_items.size(); ++row) {
        if (isWaitingOrActive(m_items.at(row).status)) {
            m_items[row].status = DownloadStatus::paused;
            m_items[row].message = u"Ready to resume after restarting the app."_s;
        }
    }
    // Sized once: growing a large library's index step by step rehashes it and touches fresh memory each time.
    m_rows.reserve(m_items.size());
    reindexFrom(0);
    tidyPartFolders();
    for (qsizetype row = 0; row < m_items.size(); ++row)
        refreshProgress(m_items.at(row).id);
    // No view has seen the list yet: it reads the counts as they are now.
    m_progressChanged.clear();
    m_progressChanged.squeeze();

    m_progressFlush.setSingleShot(true);
    m_progressFlush.setInterval(progressNoticeInterval);
    connect(&m_progressFlush, &QTimer::timeout, this, &DownloadManager::flushProgressChanges);
    m_timer.setInterval(tickInterval);
    connect(&m_timer, &QTimer::timeout, this, &DownloadManager::tick);
    m_timer.start();
    // Started now, in the background, so that the first downloads find their threads waiting.
    d->workers.keep(workersFor(m_settings));
}

DownloadManager::~DownloadManager()
{
    d->link->detach();
    for (const RunState &run : std::as_const(d->runs)) {
        if (run.task)
            run.task->cancel();
    }
    d->link->waitForWorkers();
    // An engine is mostly destroyed on the way out of the process: freeing a large library item by item
    // would only hold up the quit, while the writer still ends with the last snapshot on disk.
    releaseInBackground(std::exchange(m_items, {}), std::exchange(m_saved, {}), std::exchange(m_rows, {}));
}

QUrl DownloadManager::defaultRoot()
{
    return folderUrl(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/DownloadManager"_s);
}

void DownloadManager::setAlertMessage(const std::optional<QString> &message)
{
    if (m_alertMessage == message)
        return;
    m_alertMessage = message;
    emit alertMessageChanged();
}

double DownloadManager::totalSpeed() const
{
    return std::accumulate(m_speeds.cbegin(), m_speeds.cend(), 0.0);
}

qint64 DownloadManager::activeCount() const
{
    return std::count_if(m_items.cbegin(), m_items.cend(),
                         [](const DownloadItem &item) { return item.status.isActive(); });
}

QList<ConnectionProgress> DownloadManager::connectionProgress(const QUuid &id) const
{
    const auto row = index(id);
    if (!row)
        return {};
    const DownloadItem &item = m_items.at(*row);
    const bool completed = item.status == DownloadStatus::completed;
    const RunState *run = runState(id);
    const QMap<qint64, qint64> held = run ? run->segmentBytes : QMap<qint64, qint64>();
    QList<ConnectionProgress> connections;
    for (const DownloadSegment &segment : item.segments) {
        const auto total = segment.end ? segment.expectedBytes() : item.totalBytes;
        const qint64 whole = total.value_or(item.downloadedBytes);
        connections.append({segment.index, completed ? whole : held.value(segment.index), total});
    }
    return connections;
}

QUuid DownloadManager::add(const QString &url, const std::optional<QString> &filename,
                           const std::optional<QUrl> &directory, bool start)
{
    const QUrl source(url.trimmed(), QUrl::StrictMode);
    const QString scheme = source.scheme().toLower();
    if (!source.isValid() || (scheme != u"http"_s && scheme != u"https"_s) || source.host().isEmpty())
        throw DownloadError::invalidURL();

    std::optional<QString> name = filename ? std::optional(filename->trimmed()) : std::nullopt;
    if (name && name->isEmpty())
        name.reset();
    const DownloadItem item = DownloadItem::create(source, name, usableFolder(directory), start);
    insertItem(item);
    persistUserChange(Save::atOnce);
    pump();
    ORVELLA_CRASH_POINT("added");
    return item.id;
}

QUuid DownloadManager::addVideo(const VideoInfo &info, const VideoQuality &quality, VideoOutput output,
                                const std::optional<QString> &filename, const std::optional<QUrl> &directory,
                                bool start)
{
    std::ignore = VideoTools::discover();
    DownloadItem item =
        DownloadItem::create(info.source, videoFilename(info, output, filename), usableFolder(directory), start);
    item.video = VideoDownload::from(info, quality, output);
    insertItem(item);
    persistUserChange(Save::atOnce);
    pump();
    return item.id;
}

void DownloadManager::pause(const QUuid &id)
{
    const auto row = index(id);
    if (!row || !isWaitingOrActive(m_items.at(*row).status))
        return;
    editItem(id, ItemChange::Status, markPaused);
    stopRun(id);
    setSpeed(id, std::nullopt);
    persistUserChange();
}

void DownloadManager::resume(const QUuid &id)
{
    const auto row = index(id);
    if (!row)
        return;
    const DownloadStatus status = m_items.at(*row).status;
    if (status != DownloadStatus::paused && status != DownloadStatus::failed)
        return;
    editItem(id, ItemChange::Status, [](DownloadItem &item) {
        item.status = DownloadStatus::queued;
        item.message.reset();
    });
    persistUserChange();
    pump();
}

void DownloadManager::pauseAll()
{
    pauseWaitingAndActive(markPaused);
}

void DownloadManager::pauseWaitingAndActive(void (*mark)(DownloadItem &))
{
    const bool stoppedAny = editAll(isWaitingOrActive, [this, mark](DownloadItem &item) {
        mark(item);
        stopRun(item.id);
        m_speeds.remove(item.id);
    });
    if (!stoppedAny)
        return;
    emit speedsChanged();
    persistUserChange();
    m_trimAfter = m_lastSave;
}

void DownloadManager::resumeAll()
{
    editAll([](DownloadStatus status) { return status == DownloadStatus::paused || status == DownloadStatus::failed; },
            [](DownloadItem &item) {
                item.status = DownloadStatus::queued;
                item.message.reset();
            });
    persistUserChange();
    // The copies of the edited rows that the last snapshot held go back to the system too.
    m_trimAfter = m_lastSave;
    pump();
}

void DownloadManager::remove(const QUuid &id)
{
    forget(id);
    while (const auto row = index(id))
        removeItem(*row);
    setSpeed(id, std::nullopt);
    ORVELLA_CRASH_POINT("removal.before-save");
    persistUserChange(Save::atOnce);
}

void DownloadManager::clearCompleted()
{
    QSet<QUuid> completed;
    for (const DownloadItem &item : std::as_const(m_items)) {
        if (item.status == DownloadStatus::completed)
            completed.insert(item.id);
    }
    if (completed.isEmpty())
        return;
    // One listing of the part folders instead of a look for each item's.
    const QSet<QUuid> withParts = d->repository.partFolderIds();
    for (const QUuid &id : std::as_const(completed)) {
        forget(id, withParts.contains(id));
        m_speeds.remove(id);
    }
    // One pass over the list and one notice for the views, however many rows go.
    emit listAboutToBeReset();
    removeRowsIf([&](const DownloadItem &item) { return completed.contains(item.id); });
    m_rows.clear();
    m_rows.squeeze();
    reindexFrom(0);
    emit listReset();
    emit itemsChanged();
    emit speedsChanged();
    persistUserChange(Save::atOnce);
    // The allocator keeps what the removed items held; it is handed back once the writer
    // has let go of them too.
    m_trimAfter = m_lastSave;
}

void DownloadManager::updateSettings(const DownloadSettings &settings)
{
    m_settings = DownloadSettings{usableFolder(settings.directory), settings.simultaneousDownloads,
                                  settings.connectionsPerDownload};
    clampSettings();
    d->workers.keep(workersFor(m_settings));
    emit settingsChanged();
    persistUserChange();
    pump();
}

void DownloadManager::shutdown()
{
    pauseWaitingAndActive(markPausedAtQuit);
    persist();
    m_timer.stop();
    d->writer->waitUntilWritten();
}

void DownloadManager::waitForStoppedTransfers(std::function<void()> done)
{
    QSet<const TransferTask *> running;
    for (const RunState &run : std::as_const(d->runs)) {
        if (run.task)
            running.insert(run.task.get());
    }
    if (running.isEmpty()) {
        done();
        return;
    }
    d->stopWaiters.append({running, std::move(done)});
}

std::optional<qsizetype> DownloadManager::index(const QUuid &id) const
{
    const auto found = m_rows.constFind(id);
    if (found == m_rows.cend())
        return std::nullopt;
    return *found + m_rowShift;
}

void DownloadManager::reindexFrom(qsizetype first)
{
    // Upwards from the end, so that of two items with one id the first one's row stays.
    for (qsizetype row = m_items.size() - 1; row >= first; --row) {
        const auto entry = m_rows.find(m_items.at(row).id);
        if (entry == m_rows.end())
            m_rows.insert(m_items.at(row).id, row - m_rowShift);
        else if (*entry + m_rowShift >= first)
            *entry = row - m_rowShift;
    }
}

bool DownloadManager::isCurrent(const QUuid &id, const QUuid &token) const
{
    const RunState *run = runState(id);
    return run && !run->token.isNull() && run->token == token;
}

void DownloadManager::persistUserChange(Save when)
{
    m_userActed = true;
    persist(when);
}

void DownloadManager::persist(Save when)
{
    const auto now = Clock::now();
    m_saved.fillUnset(
        [this](qsizetype row) { return SnapshotRow{std::make_shared<const DownloadItem>(m_items.at(row))}; });
    d->writer->submit(
        {m_settings, m_saved, now, m_dirty, m_lastSave, when == Save::atOnce, std::exchange(m_whenSaved, {})});
    // Taken as saved until the writer says otherwise, so a burst of progress is not queued twice.
    m_dirty = false;
    m_lastSave = now;
}

void DownloadManager::snapshotWritten(Clock::time_point taken, std::optional<Clock::time_point> previous,
                                      bool carriesProgress, const std::optional<QString> &failure)
{
    if (m_trimAfter && taken >= *m_trimAfter) {
        m_trimAfter.reset();
        // Off the main thread: trimming a large heap walks all of it.
        QThreadPool::globalInstance()->start([] { malloc_trim(0); });
    }
    if (!failure) {
        m_saveFailure.reset();
        m_userActed = false;
        return;
    }
    // A save that keeps failing for one reason tells the user once, and again only once
    // they have done something, so the alert never stands between them and the controls.
    if (m_saveFailure != failure || m_userActed)
        setAlertMessage(u"Could not save download history. "_s + *failure);
    m_saveFailure = failure;
    m_userActed = false;
    // The progress it carried is unsaved again; with no newer snapshot on its way, the
    // timer's next firing tries again.
    if (carriesProgress)
        m_dirty = true;
    if (m_lastSave == taken)
        m_lastSave = previous;
}

void DownloadManager::discardParts(const QUuid &id)
{
    if (const auto aside = d->repository.setAsideParts(id))
        d->partRemover.remove(*aside);
}

void DownloadManager::discardPartsQuietly(const QUuid &id)
{
    discardQuietly(d->repository, d->partRemover, id);
}

void DownloadManager::discardPartsOnceSaved(const QUuid &id)
{
    // The writer, which runs this, ends before the remover does.
    m_whenSaved.append(
        [repository = d->repository, remover = &d->partRemover, id] { discardQuietly(repository, *remover, id); });
}

void DownloadManager::tidyPartFolders()
{
    for (const QUuid &id : d->repository.partFolderIds()) {
        const std::optional<QUrl> saved = FileAssembler::recover({id, d->repository.joinRecord(id)});
        const auto row = index(id);
        // The parts of an item the library does not hold (an add whose save a crash overtook, a removal
        // that a crash stopped before its parts went) or of a finished one are not needed any more.
        if (!row || m_items.at(*row).status == DownloadStatus::completed)
            discardPartsQuietly(id);
        else if (saved)
            // A crash came after the join had saved the file and before the snapshot knew.
            recordSavedFile(id, *saved);
    }
}

void DownloadManager::stopRun(const QUuid &id)
{
    const auto run = d->runs.find(id);
    if (run == d->runs.end())
        return;
    run->disown();
    if (run->task)
        run->task->cancel();
}

void DownloadManager::forget(const QUuid &id, bool hasParts)
{
    const auto run = d->runs.find(id);
    if (run != d->runs.end() && run->task) {
        // The record stays until the task has ended, to remove the parts then.
        run->disown();
        run->segmentBytes.clear();
        run->removed = true;
        run->task->cancel();
        return;
    }
    if (run != d->runs.end())
        d->runs.erase(run);
    if (hasParts)
        discardPartsOnceSaved(id);
}

QUrl DownloadManager::usableFolder(const std::optional<QUrl> &directory) const
{
    // An empty or broken folder link could never be read back from the snapshot.
    if (directory && directory->isValid() && directory->isLocalFile() && !directory->toLocalFile().isEmpty())
        return *directory;
    return m_settings.directory;
}

void DownloadManager::refreshProgress(const QUuid &id)
{
    const auto row = index(id);
    // A finished item's connections are all full (see connectionProgress): nothing to hold for it,
    // which spares a large library's start a map per item.
    if (!row || m_items.at(*row).status == DownloadStatus::completed) {
        if (const auto run = d->runs.find(id); run != d->runs.end()) {
            run->segmentBytes.clear();
            dropIfEmpty(id);
        }
        return;
    }
    const DownloadItem &item = m_items.at(*row);
    if (item.video)
        return;

    QMap<qint64, qint64> held;
    for (const DownloadSegment &segment : item.segments) {
        const qint64 size = DownloadRepository::size(d->repository.part(id, segment.index));
        const auto limit = segment.end ? segment.expectedBytes() : item.totalBytes;
        // A file longer than its segment holds bytes of another version: start it afresh.
        held[segment.index] = !limit || size <= *limit ? size : 0;
    }
    d->runs[id].segmentBytes = held;
    dropIfEmpty(id);
    const qint64 sum = std::accumulate(held.cbegin(), held.cend(), qint64(0));
    // An item whose count stands is left alone, so that its saved text stays good.
    if (sum != item.downloadedBytes)
        editItem(id, ItemChange::Progress, [sum](DownloadItem &changed) { changed.downloadedBytes = sum; });
}

void DownloadManager::insertItem(const DownloadItem &item)
{
    emit itemAboutToBeInserted(0);
    m_items.prepend(item);
    m_saved.insert(0, {});
    // Every row moves down one: told by the shift instead of rewriting each entry of a large library.
    ++m_rowShift;
    m_rows.insert(item.id, -m_rowShift);
    emit itemInserted(0);
    emit itemsChanged();
}

void DownloadManager::recordSavedFile(const QUuid &id, const QUrl &saved)
{
    const qint64 size = DownloadRepository::size(saved);
    editItem(id, ItemChange::Status, [&](DownloadItem &item) {
        item.savedPath = saved;
        item.filename = QFileInfo(saved.toLocalFile()).fileName();
        item.downloadedBytes = size;
        item.totalBytes = size;
        item.status = DownloadStatus::completed;
        item.completedAt = QDateTime::currentDateTimeUtc();
        item.message.reset();
    });
    ORVELLA_CRASH_POINT("completion.before-save");
    // The parts go only once the snapshot says the item is completed: a crash before that finds the
    // file through the join's record, which lies among them.
    discardPartsOnceSaved(id);
    persist(Save::atOnce);
}

void DownloadManager::removeItem(qsizetype row)
{
    emit itemAboutToBeRemoved(int(row));
    const QUuid id = m_items.at(row).id;
    m_items.removeAt(row);
    m_saved.removeAt(row);
    if (index(id) == row)
        m_rows.remove(id);
    reindexFrom(row);
    emit itemRemoved(int(row));
    emit itemsChanged();
}

bool DownloadManager::editItem(const QUuid &id, ItemChanges changes, const std::function<void(DownloadItem &)> &edit)
{
    const auto row = index(id);
    if (!row)
        return false;
    // The views hear of the change even when the edit stops half-way with an error.
    const auto notify = qScopeGuard([&] {
        if (changes == ItemChanges(ItemChange::Progress)) {
            m_progressChanged.insert(id);
            if (!m_progressFlush.isActive())
                m_progressFlush.start();
            return;
        }
        emit itemChanged(int(*row), changes);
        emit itemsChanged();
    });
    m_saved.unset(*row);
    edit(m_items[*row]);
    return true;
}

void DownloadManager::removeRowsIf(const std::function<bool(const DownloadItem &)> &removes)
{
    std::vector<bool> removed(size_t(m_items.size()));
    qsizetype kept = 0;
    for (qsizetype row = 0; row < m_items.size(); ++row) {
        removed[size_t(row)] = removes(m_items.at(row));
        kept += removed[size_t(row)] ? 0 : 1;
    }
    // The kept rows move once into lists of their size; the saved rows go with their items,
    // so the two stay row for row.
    QList<DownloadItem> items;
    SnapshotRows saved;
    items.reserve(kept);
    auto savedRow = m_saved.begin();
    for (qsizetype row = 0; row < m_items.size(); ++row, ++savedRow) {
        if (removed[size_t(row)])
            continue;
        items.append(std::move(m_items[row]));
        saved.append(*savedRow);
    }
    std::swap(items, m_items);
    std::swap(saved, m_saved);
    // Freeing thousands of removed items is work the window need not wait for.
    QThreadPool::globalInstance()->start([items = std::move(items), saved = std::move(saved)]() mutable {
        items = {};
        saved = {};
    });
}

bool DownloadManager::editAll(const std::function<bool(DownloadStatus)> &applies,
                              const std::function<void(DownloadItem &)> &edit)
{
    // Read-only until a row applies: a writable pass would copy the list the writer shares.
    std::optional<qsizetype> first;
    qsizetype last = -1;
    for (qsizetype row = 0; row < m_items.size(); ++row) {
        if (!applies(m_items.at(row).status))
            continue;
        m_saved.unset(row);
        edit(m_items[row]);
        first = first.value_or(row);
        last = row;
    }
    if (!first)
        return false;
    emit rowsChanged(int(*first), int(last), ItemChange::Status);
    emit itemsChanged();
    return true;
}

void DownloadManager::setSpeed(const QUuid &id, std::optional<double> speed)
{
    if (speed ? m_speeds.value(id, -1) == *speed : !m_speeds.contains(id))
        return;
    if (speed)
        m_speeds[id] = *speed;
    else
        m_speeds.remove(id);
    emit speedsChanged();
}

void DownloadManager::clampSettings()
{
    m_settings.simultaneousDownloads = clamped(m_settings.simultaneousDownloads, 6);
    m_settings.connectionsPerDownload = clamped(m_settings.connectionsPerDownload, 8);
}

qsizetype DownloadManager::runningTasks() const
{
    return std::count_if(d->runs.cbegin(), d->runs.cend(), [](const RunState &run) { return run.task != nullptr; });
}

const RunState *DownloadManager::runState(const QUuid &id) const
{
    const auto run = d->runs.constFind(id);
    return run == d->runs.cend() ? nullptr : &*run;
}

void DownloadManager::dropIfEmpty(const QUuid &id)
{
    if (const auto run = d->runs.constFind(id); run != d->runs.cend() && run->isEmpty())
        d->runs.erase(run);
}

void DownloadManager::pump()
{
    for (qsizetype running = runningTasks(); running < m_settings.simultaneousDownloads; ++running) {
        // New items go to the top, so the oldest queued one is the last in the list. Read-only
        // iterators: a writable pass would copy the whole list while the snapshot writer shares it.
        // The status first: a large library is mostly finished items, and looking up each one's run
        // record would make every pass a hash lookup per item.
        const auto oldest = std::find_if(m_items.crbegin(), m_items.crend(), [this](const DownloadItem &item) {
            if (item.status != DownloadStatus::queued)
                return false;
            const RunState *run = runState(item.id);
            return !(run && run->task);
        });
        if (oldest == m_items.crend())
            return;
        startTask(*oldest);
    }
}

void DownloadManager::startTask(const DownloadItem &item)
{
    const QUuid id = item.id;
    const QUuid token = QUuid::createUuid();
    const bool video = item.video.has_value();
    d->runs[id].token = token;
    qCDebug(engineLog) << "run started:" << id << (video ? "video" : "direct");
    // The views hear of this edit and may change the records meanwhile: each use looks its own up.
    editItem(id, ItemChange::Status, [](DownloadItem &changed) { changed.status = DownloadStatus::connecting; });
    try {
        d->runs[id].task = std::make_shared<TransferTask>(
            d->workers, d->link, [workers = &d->workers, link = d->link, id, token, video](std::stop_token stop) {
                if (video)
                    VideoTransferRun(link, id, token, stop).run();
                else
                    HttpTransferRun(link, *workers, id, token, stop).run();
                link->post([id](TransferHost &host) { host.runEnded(id); });
            });
    } catch (const std::system_error &error) {
        // No thread for the transfer: the item fails instead of holding its slot forever.
        d->runs[id].token = QUuid();
        dropIfEmpty(id);
        editItem(id, ItemChange::Status, [&](DownloadItem &changed) {
            changed.status = DownloadStatus::failed;
            changed.message = QString::fromLocal8Bit(error.what());
        });
    }
}

void DownloadManager::runEnded(const QUuid &id)
{
    qCDebug(engineLog) << "run ended:" << id;
    RunState &run = d->runs[id];
    const auto task = std::exchange(run.task, nullptr);
    run.disown();
    run.speed.clear();
    const bool removed = std::exchange(run.removed, false);
    refreshProgress(id);
    dropIfEmpty(id);
    setSpeed(id, std::nullopt);
    if (removed)
        discardPartsOnceSaved(id);
    persist();
    pump();

    // Callers may wait again from their callback, so the list is settled before any is called.
    QList<std::function<void()>> satisfied;
    for (auto waiter = d->stopWaiters.begin(); waiter != d->stopWaiters.end();) {
        waiter->first.remove(task.get());
        if (waiter->first.isEmpty()) {
            satisfied.append(std::move(waiter->second));
            waiter = d->stopWaiters.erase(waiter);
        } else {
            ++waiter;
        }
    }
    for (const auto &done : std::as_const(satisfied))
        done();
}

void DownloadManager::tick()
{
    const auto now = Clock::now();
    // A copy: the views may change the list from the speed notices sent on the way.
    const QList<DownloadItem> items = m_items;
    for (const DownloadItem &item : items) {
        if (item.status != DownloadStatus::downloading || item.video)
            continue;
        // Stored before the speed is told: a view may remove the item on hearing it.
        if (const std::optional<double> speed = d->runs[item.id].speed.add(now, item.downloadedBytes))
            setSpeed(item.id, *speed);
    }
    if (m_dirty && (!m_lastSave || now - *m_lastSave >= autosaveInterval))
        persist();
}

const DownloadItem *DownloadManager::runItem(const QUuid &id, const QUuid &token) const
{
    const auto row = index(id);
    return row && isCurrent(id, token) ? &m_items.at(*row) : nullptr;
}

const DownloadRepository &DownloadManager::repository() const
{
    return d->repository;
}

const VideoService &DownloadManager::videoService() const
{
    return d->videoService;
}

void DownloadManager::changeItem(const QUuid &id, const std::function<void(DownloadItem &)> &edit)
{
    editItem(id, ItemChange::Status, edit);
}

void DownloadManager::changeProgress(const QUuid &id, const std::function<void(DownloadItem &)> &edit)
{
    editItem(id, ItemChange::Progress, edit);
}

QUuid DownloadManager::beginAttempt(const QUuid &id, const QMap<qint64, qint64> &segmentBytes)
{
    RunState &run = d->runs[id];
    run.attempt = QUuid::createUuid();
    run.segmentBytes = segmentBytes;
    run.speed.restart(Clock::now(), std::accumulate(segmentBytes.cbegin(), segmentBytes.cend(), qint64(0)));
    return run.attempt;
}

bool DownloadManager::isCurrentAttempt(const QUuid &id, const QUuid &token, const QUuid &attempt) const
{
    return isCurrent(id, token) && runState(id)->attempt == attempt && index(id);
}

void DownloadManager::segmentProgress(const QUuid &id, qint64 segment, qint64 bytes)
{
    ORVELLA_CRASH_POINT("segment-progress");
    QMap<qint64, qint64> &held = d->runs[id].segmentBytes;
    held[segment] = std::max(bytes, held.value(segment));
    const qint64 sum = std::accumulate(held.cbegin(), held.cend(), qint64(0));
    editItem(id, ItemChange::Progress, [sum](DownloadItem &item) { item.downloadedBytes = sum; });
    m_dirty = true;
}

void DownloadManager::endAttempt(const QUuid &id)
{
    if (const auto run = d->runs.find(id); run != d->runs.end())
        run->attempt = QUuid();
}

void DownloadManager::flushProgressChanges()
{
    const QSet<QUuid> changed = std::exchange(m_progressChanged, {});
    for (const QUuid &id : changed) {
        if (const auto row = index(id))
            emit itemChanged(int(*row), ItemChange::Progress);
    }
}
