#include "engine/SnapshotWriter.h"

#include "errors/DescribedError.h"
#include "records/JsonReader.h"
#include "records/RecordJson.h"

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
}

void SnapshotWriter::submit(Snapshot snapshot)
{
    {
        std::lock_guard lock(m_mutex);
        // Progress carried by a replaced snapshot travels on with its successor.
        if (m_pending) {
            snapshot.carriesProgress = snapshot.carriesProgress || m_pending->carriesProgress;
            snapshot.previous = m_pending->previous;
        }
        m_pending = std::move(snapshot);
    }
    m_changed.notify_all();
}

void SnapshotWriter::prime(Items items, QByteArray text)
{
    {
        std::lock_guard lock(m_mutex);
        m_priming = std::pair(std::move(items), std::move(text));
    }
    m_changed.notify_all();
}

void SnapshotWriter::waitUntilWritten()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_pending && !m_writing; });
}

void SnapshotWriter::work(std::stop_token stop)
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        // A stop still lets the last snapshot reach the disk.
        m_changed.wait(lock, stop, [this] { return m_pending || m_priming; });
        if (m_priming && !stop.stop_requested()) {
            const auto [items, text] = *std::exchange(m_priming, std::nullopt);
            lock.unlock();
            encodeAhead(items, text);
            lock.lock();
            continue;
        }
        if (!m_pending)
            return;
        Snapshot snapshot = *std::exchange(m_pending, std::nullopt);
        m_writing = true;
        lock.unlock();
        const Outcome outcome = write(std::move(snapshot));
        m_report(outcome);
        lock.lock();
        m_writing = false;
        m_changed.notify_all();
    }
}

void SnapshotWriter::encodeAhead(const Items &items, const QByteArray &text)
{
    m_written.reserve(items.size());
    try {
        // Each item's own text in the document it was decoded from, in the same order.
        const std::optional<QList<QByteArray>> texts =
            text.isEmpty() ? std::nullopt : JsonReader::listedObjectTexts(text, "items");
        const bool kept = texts && texts->size() == items.size();
        for (qsizetype row = 0; row < items.size(); ++row) {
            const auto &item = items.at(row);
            m_written.insert(item->id, {item, kept ? texts->at(row) : RecordJson::toJson(*item)});
        }
    } catch (...) {
        // An item that cannot be encoded fails its save, where the engine reports it.
    }
}

SnapshotWriter::Outcome SnapshotWriter::write(Snapshot snapshot)
{
    Outcome outcome{snapshot.taken, snapshot.carriesProgress, snapshot.previous, std::nullopt};
    // Most items of a large library stay as they were between two writes: their texts are reused.
    QHash<QUuid, EncodedItem> written;
    written.reserve(snapshot.items.size());
    try {
        QList<QByteArray> texts;
        texts.reserve(snapshot.items.size());
        for (const auto &item : std::as_const(snapshot.items)) {
            const auto previous = m_written.constFind(item->id);
            const bool unchanged =
                previous != m_written.cend() && (previous->item == item || *previous->item == *item);
            texts.append(unchanged ? previous->text : RecordJson::toJson(*item));
            written.insert(item->id, {item, texts.constLast()});
        }
        const QByteArray text = DownloadRepository::encode(snapshot.settings, texts);
        // Let go of the list before the slow part, so the main thread's next change need not copy it.
        snapshot.items = {};
        m_repository.write(text);
        m_written = std::move(written);
    } catch (...) {
        // Whatever went wrong, the engine shows it; nothing escapes this thread.
        outcome.failure = DescribedError::describe(std::current_exception());
    }
    return outcome;
}
