/*
 * Drives a DownloadManager for engine tests. open() builds the engine on a temporary data folder
 * with its download directory set to a temporary target. add() stores a connection count in the
 * settings and then adds a link served by the harness's TestServer. The wait helpers poll until a
 * status, the end of transfers or a matching saved snapshot appears. m_engine is null before
 * open() and after close(), so open() must come before any call that uses the engine.
 */
#include "EngineHarness.h"

#include "WaitUntil.h"
#include "errors/DescribedError.h"
#include "files/DownloadRepository.h"

#include <QFile>

#include <algorithm>
#include <chrono>

EngineHarness::EngineHarness() = default;

EngineHarness::~EngineHarness()
{
    close();
}

DownloadManager &EngineHarness::open()
{
    // The old engine is destroyed before the new one is built. Otherwise the new engine would be
    // built while the old one still had the data folder.
    m_engine.reset();
    // The trailing slash makes the URL name a folder.
    m_engine = std::make_unique<DownloadManager>(QUrl::fromLocalFile(m_data.path() + u'/'));
    DownloadSettings settings = m_engine->settings();
    settings.directory = QUrl::fromLocalFile(m_target.path() + u'/');
    m_engine->updateSettings(settings);
    return *m_engine;
}

void EngineHarness::close()
{
    m_engine.reset();
}

void EngineHarness::serveFile(const QString &path, const QByteArray &body, const QByteArray &etag)
{
    ServedFile file;
    file.body = body;
    file.etag = etag;
    server.serve(path, file);
}

QUuid EngineHarness::add(const QString &path, qint64 connections)
{
    DownloadSettings settings = m_engine->settings();
    // The count stays in the engine's settings and also applies to later adds that pass no count
    // of their own.
    settings.connectionsPerDownload = connections;
    m_engine->updateSettings(settings);
    return m_engine->add(server.url(path).toString(), std::nullopt, std::nullopt, true);
}

const DownloadItem *EngineHarness::item(const QUuid &id) const
{
    const auto &items = m_engine->items();
    const auto found =
        std::find_if(items.cbegin(), items.cend(), [&](const DownloadItem &item) { return item.id == id; });
    // The pointer points into the engine's list and is only good until that list changes.
    return found == items.cend() ? nullptr : &*found;
}

DownloadStatus EngineHarness::status(const QUuid &id) const
{
    const DownloadItem *found = item(id);
    // A missing item is reported as failed.
    return found ? found->status : DownloadStatus(DownloadStatus::failed);
}

bool EngineHarness::waitForStatus(const QUuid &id, DownloadStatus status)
{
    // The item is looked up again on every poll, because an earlier pointer may no longer be
    // valid.
    return waitUntil([&] { return item(id) && item(id)->status == status; });
}

bool EngineHarness::waitForStoppedTransfers()
{
    bool stopped = false;
    // The engine calls back once the transfers running now have stopped, and the poll ends when
    // that has happened.
    m_engine->waitForStoppedTransfers([&stopped] { stopped = true; });
    return waitUntil([&stopped] { return stopped; });
}

bool EngineHarness::waitForSavedLibrary()
{
    const DownloadRepository repository(QUrl::fromLocalFile(m_data.path() + u'/'));
    return waitUntil([&] {
        // The snapshot counts as saved only when both the items and the settings equal the
        // engine's current ones.
        try {
            const auto saved = repository.load();
            return saved && saved->items == m_engine->items() && saved->settings == m_engine->settings();
        } catch (const DescribedError &) {
            return false; // not written yet
        }
    });
}

std::shared_ptr<QStringList> EngineHarness::recordMessages(const QUuid &id)
{
    auto messages = std::make_shared<QStringList>();
    // With the engine as the context object, the connection ends when the engine is destroyed,
    // while the shared list stays with the caller.
    QObject::connect(m_engine.get(), &DownloadManager::itemChanged, m_engine.get(), [this, id, messages] {
        const DownloadItem *changed = item(id);
        if (!changed || !changed->message)
            return;
        // Only changes of message are recorded: signals showing A, A, B, A give the list A, B, A.
        if (messages->isEmpty() || messages->constLast() != *changed->message)
            messages->append(*changed->message);
    });
    return messages;
}

QString EngineHarness::partFolder(const QUuid &id) const
{
    // The part folder is named by the uppercase id without braces.
    return m_data.path() + u"/Parts/"_qs + id.toString(QUuid::WithoutBraces).toUpper();
}

QByteArray EngineHarness::fileContents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray EngineHarness::sha256(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

ServedFile EngineHarness::slowFile(const QByteArray &body)
{
    ServedFile file;
    file.body = body;
    file.etag = "\"slow\"";
    // 64 KiB every 50 ms is about 1.25 MiB/s, so a 1 MiB body takes 16 pieces, or about 0.8 s.
    file.chunkSize = 64 * 1024;
    file.chunkDelay = std::chrono::milliseconds(50);
    return file;
}
