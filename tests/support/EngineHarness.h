#pragma once

#include "engine/DownloadManager.h"
#include "TestServer.h"

#include <QCryptographicHash>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

/// An engine on a temporary data folder that saves into a temporary target folder, beside
/// a test server, with the waits that engine tests need.
class EngineHarness
{
public:
    EngineHarness();
    ~EngineHarness();

    /// Builds the engine on the data folder; a second call replaces it, as a restart does.
    DownloadManager &open();
    /// Destroys the engine, as quitting does without shutdown.
    void close();
    DownloadManager &engine() { return *m_engine; }

    /// Serves `body` at `path` with ranges and a strong ETag.
    void serveFile(const QString &path, const QByteArray &body, const QByteArray &etag = "\"v1\"");
    /// Adds a download of `path` with the given connection count and starts it.
    QUuid add(const QString &path, qint64 connections = 4);

    [[nodiscard]] const DownloadItem *item(const QUuid &id) const;
    [[nodiscard]] DownloadStatus status(const QUuid &id) const;
    [[nodiscard]] bool waitForStatus(const QUuid &id, DownloadStatus status);
    /// Waits until every transfer running now has ended.
    [[nodiscard]] bool waitForStoppedTransfers();
    /// Waits until the snapshot on disk holds the engine's library as it stands.
    [[nodiscard]] bool waitForSavedLibrary();
    /// Every message the item has shown since the call, in order.
    [[nodiscard]] std::shared_ptr<QStringList> recordMessages(const QUuid &id);

    [[nodiscard]] QString dataPath() const { return m_data.path(); }
    [[nodiscard]] QString targetPath() const { return m_target.path(); }
    [[nodiscard]] QString partFolder(const QUuid &id) const;
    [[nodiscard]] static QByteArray fileContents(const QString &path);
    [[nodiscard]] static QByteArray sha256(const QByteArray &bytes);
    /// `body` with ranges and a strong ETag, sent in small pieces with pauses between them.
    [[nodiscard]] static ServedFile slowFile(const QByteArray &body);

    TestServer server;

private:
    QTemporaryDir m_data;
    QTemporaryDir m_target;
    std::unique_ptr<DownloadManager> m_engine;
};
