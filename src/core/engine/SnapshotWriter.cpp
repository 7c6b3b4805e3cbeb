#include "engine/SnapshotWriter.h"

#include "errors/DescribedError.h"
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

void SnapshotWriter::prime(Items items, QByteArray text, QList<QByteArrayView> itemTexts)
{
    {
        std::lock_guard lock(m_mutex);
        m_priming = Priming{std::move(items), std::move(text), std::move(itemTexts)};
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
            const Priming priming = *std::exchange(m_priming, std::nullopt);
            lock.unlock();
            encodeAhead(priming);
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

void SnapshotWriter::encodeAhead(const Priming &priming)
{
    const Items &items = priming.items;
    const bool kept = priming.itemTexts.size() == items.size();
    if (kept)
        m_loaded = priming.text;
    m_written.reserve(items.size());
    try {
        for (qsizetype row = 0; row < items.size(); ++row) {
            const auto &item = items.at(row);
            if (kept) {
                const QByteArrayView text = priming.itemTexts.at(row);
                m_written.insert(item->id, {item, QByteArray::fromRawData(text.data(), text.size()), true});
            } else {
                m_written.insert(item->id, {item, RecordJson::toJson(*item)});
            }
        }
    } catch (...) {
        // An item that cannot be encoded fails its save, where the engine reports it.
    }
}

QList<QByteArrayView> SnapshotWriter::pieces(const QList<QByteArray> &texts) const
{
    const QByteArrayView loaded(m_loaded);
    const auto inLoaded = [&loaded](QByteArrayView text) {
        return !text.isEmpty() && text.data() >= loaded.data()
            && text.data() + text.size() <= loaded.data() + loaded.size();
    };
    QList<QByteArrayView> pieces;
    pieces.reserve(texts.size());
    for (const QByteArray &text : texts) {
        // Items that follow each other in the loaded snapshot as they do now go out as one piece.
        if (!pieces.isEmpty() && inLoaded(pieces.constLast()) && inLoaded(text)) {
            const char *end = pieces.constLast().data() + pieces.constLast().size();
            if (end + 1 == text.constData() && *end == ',') {
                pieces.last() = QByteArrayView(pieces.constLast().data(), text.constData() + text.size());
                continue;
            }
        }
        pieces.append(text);
    }
    return pieces;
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
        bool anyLoaded = false;
        for (const auto &item : std::as_const(snapshot.items)) {
            const auto previous = m_written.constFind(item->id);
            const bool unchanged = previous != m_written.cend() && (previous->item == item || *previous->item == *item);
            texts.append(unchanged ? previous->text : RecordJson::toJson(*item));
            const bool loaded = unchanged && previous->loaded;
            written.insert(item->id, {item, texts.constLast(), loaded});
            anyLoaded = anyLoaded || loaded;
        }
        // Let go of the list before the slow part, so the main thread's next change need not copy it.
        snapshot.items = {};
        m_repository.write(snapshot.settings, pieces(texts));
        m_written = std::move(written);
        texts = {};
        if (!anyLoaded)
            m_loaded = {};
    } catch (...) {
        // Whatever went wrong, the engine shows it; nothing escapes this thread.
        outcome.failure = DescribedError::describe(std::current_exception());
    }
    return outcome;
}
