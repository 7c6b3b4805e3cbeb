#include "engine/SnapshotWriter.h"

#include "engine/BackgroundRelease.h"
#include "errors/CrashPoint.h"
#include "errors/DescribedError.h"
#include "records/RecordJson.h"

#include <algorithm>

namespace {

/// How long the writer rests after a write, for each unit of time the write took, and at most.
constexpr int restPerWrite = 3;
constexpr auto maximumRest = std::chrono::seconds(1);

} // namespace

SnapshotWriter::SnapshotWriter(DownloadRepository repository, Report report)
    : m_repository(std::move(repository))
    , m_report(std::move(report))
    , m_thread([this](std::stop_token stop) { work(std::move(stop)); })
{
}

SnapshotWriter::~SnapshotWriter()
{
    m_thread.request_stop();
    m_thread.join();
    // The loaded file and the texts of a large library: their memory goes without holding anyone up.
    releaseInBackground(std::exchange(m_loaded, {}), std::exchange(m_written, {}), std::exchange(m_onDisk, {}));
}

void SnapshotWriter::submit(Snapshot snapshot)
{
    {
        std::lock_guard lock(m_mutex);
        // Progress, urgency and work carried by a replaced snapshot travel on with its successor.
        if (m_pending) {
            snapshot.carriesProgress = snapshot.carriesProgress || m_pending->carriesProgress;
            snapshot.previous = m_pending->previous;
            snapshot.urgent = snapshot.urgent || m_pending->urgent;
            snapshot.whenSaved = m_pending->whenSaved + snapshot.whenSaved;
        }
        m_pending = std::move(snapshot);
    }
    m_changed.notify_all();
}

bool SnapshotWriter::isSuperseded()
{
    std::lock_guard lock(m_mutex);
    // Whoever waits for the disk waits for the newest snapshot: flushing an older one first only delays it.
    m_gaveWay = m_pending.has_value() && (!m_gaveWay || m_waiting > 0);
    return m_gaveWay;
}

void SnapshotWriter::prime(DownloadRepository::LoadedText text, QList<QByteArrayView> itemTexts)
{
    std::lock_guard lock(m_mutex);
    m_loaded = Loaded{std::move(text), std::move(itemTexts)};
}

void SnapshotWriter::waitUntilWritten()
{
    std::unique_lock lock(m_mutex);
    ++m_waiting;
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return !m_pending && !m_writing; });
    --m_waiting;
}

void SnapshotWriter::work(std::stop_token stop)
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        // A stop still lets the last snapshot reach the disk.
        m_changed.wait(lock, stop, [this] { return m_pending.has_value(); });
        if (!m_pending)
            return;
        Snapshot snapshot = *std::exchange(m_pending, std::nullopt);
        const bool carriesProgress = snapshot.carriesProgress;
        const std::optional<Clock::time_point> previous = snapshot.previous;
        m_writing = true;
        lock.unlock();
        const auto started = Clock::now();
        const std::optional<Outcome> outcome = write(snapshot);
        const auto took = Clock::now() - started;
        if (outcome) {
            settle(snapshot, *outcome);
            m_report(*outcome);
        }
        lock.lock();
        // A snapshot that gave way passes on what it carried, as one replaced while waiting does.
        if (!outcome && m_pending) {
            m_pending->carriesProgress = m_pending->carriesProgress || carriesProgress;
            m_pending->previous = previous;
            m_pending->urgent = m_pending->urgent || snapshot.urgent;
            m_pending->whenSaved = snapshot.whenSaved + m_pending->whenSaved;
        }
        m_writing = false;
        m_changed.notify_all();
        // After a write, rest three times as long as it took (a second at most), so that the disk and the
        // processor are left to the downloads most of the time; the changes made meanwhile go out together.
        // Whoever waits for the disk, an urgent snapshot, or a stop, ends the rest at once.
        if (outcome)
            m_changed.wait_for(lock, stop, std::min<Clock::duration>(restPerWrite * took, maximumRest),
                               [this] { return m_waiting > 0 || (m_pending && m_pending->urgent); });
    }
}

QList<QByteArrayView> SnapshotWriter::pieces(const QList<QByteArrayView> &texts) const
{
    const QByteArrayView loaded = m_loaded.text.text;
    const auto inLoaded = [&loaded](QByteArrayView text) {
        return !text.isEmpty() && text.data() >= loaded.data()
            && text.data() + text.size() <= loaded.data() + loaded.size();
    };
    QList<QByteArrayView> pieces;
    pieces.reserve(texts.size());
    for (const QByteArrayView text : texts) {
        // Items that follow each other in the loaded snapshot as they do now go out as one piece.
        if (!pieces.isEmpty() && inLoaded(pieces.constLast()) && inLoaded(text)) {
            const char *end = pieces.constLast().data() + pieces.constLast().size();
            if (end + 1 == text.data() && *end == ',') {
                pieces.last() = QByteArrayView(pieces.constLast().data(), text.data() + text.size());
                continue;
            }
        }
        pieces.append(text);
    }
    return pieces;
}

bool SnapshotWriter::isOnDisk(const Snapshot &snapshot) const
{
    return m_onDisk && m_onDisk->settings == snapshot.settings && m_onDisk->rows == snapshot.items
        && m_repository.stateStamp() == m_onDisk->file;
}

void SnapshotWriter::settle(Snapshot &snapshot, const Outcome &outcome)
{
    QList<std::function<void()>> work = std::exchange(m_unsaved, {}) + std::exchange(snapshot.whenSaved, {});
    if (outcome.failure) {
        m_unsaved = std::move(work);
        return;
    }
    if (work.isEmpty())
        return;
    ORVELLA_CRASH_POINT("snapshot.saved-before-its-work");
    for (const auto &step : std::as_const(work))
        step();
}

std::optional<SnapshotWriter::Outcome> SnapshotWriter::write(const Snapshot &snapshot)
{
    Outcome outcome{snapshot.taken, snapshot.carriesProgress, snapshot.previous, std::nullopt};
    // A save that would write what the file already holds, as a shutdown right after the last
    // change makes, leaves it as it is.
    if (isOnDisk(snapshot)) {
        m_gaveWay = false;
        return outcome;
    }
    m_onDisk.reset();
    const Items rows = snapshot.items;
    // Most items of a large library stay as they were between two writes: their texts are reused, those
    // of items unchanged since the start straight from the loaded snapshot.
    QHash<QUuid, EncodedItem> written;
    try {
        QList<QByteArray> encoded;
        encoded.reserve(snapshot.items.size());
        QList<QByteArrayView> texts;
        texts.reserve(snapshot.items.size());
        bool anyLoaded = false;
        for (const Row &row : std::as_const(snapshot.items)) {
            if (!row.item) {
                texts.append(m_loaded.itemTexts.at(row.loaded));
                anyLoaded = true;
                continue;
            }
            const auto previous = m_written.constFind(row.item->id);
            const bool unchanged =
                previous != m_written.cend() && (previous->item == row.item || *previous->item == *row.item);
            encoded.append(unchanged ? previous->text : RecordJson::toJson(*row.item));
            texts.append(encoded.constLast());
            written.insert(row.item->id, {row.item, encoded.constLast()});
        }
        if (!m_repository.write(snapshot.settings, pieces(texts), [this] { return isSuperseded(); }))
            return std::nullopt;
        m_written = std::move(written);
        if (const auto stamp = m_repository.stateStamp())
            m_onDisk = Written{snapshot.settings, rows, *stamp};
        if (!anyLoaded)
            m_loaded = {};
    } catch (...) {
        // Whatever went wrong, the engine shows it; nothing escapes this thread.
        outcome.failure = DescribedError::describe(std::current_exception());
    }
    return outcome;
}
