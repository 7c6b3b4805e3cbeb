#pragma once

#include "SilentListener.h"
#include "TestServer.h"

#include "records/DownloadItem.h"
#include "records/DownloadSettings.h"

#include <QTemporaryDir>

/// A data folder for the window: saved items in the statuses a snapshot keeps (paused,
/// completed, failed; files and videos), and live downloads from 127.0.0.1 that stay
/// connecting, downloading and queued long enough to be looked at.
class LibraryFixture
{
public:
    LibraryFixture();

    /// Writes the saved items and their files into the data folder.
    void writeSnapshot();
    /// Adds the live downloads to an engine opened on the data folder.
    void addLiveDownloads(class DownloadManager &manager);

    [[nodiscard]] QString dataPath() const { return m_data.path(); }
    [[nodiscard]] QString targetPath() const { return m_target.path(); }
    /// The saved item whose row the pictures show open.
    [[nodiscard]] QUuid expandedId() const;

    /// A data folder whose snapshot has version 2, which the engine refuses.
    static void writeFutureSnapshot(const QString &dataPath);

private:
    [[nodiscard]] QList<DownloadItem> savedItems() const;

    QTemporaryDir m_data;
    QTemporaryDir m_target;
    TestServer m_server;
    SilentListener m_silent;
};
