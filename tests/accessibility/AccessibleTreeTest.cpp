// The window with three downloads as a screen reader meets it on the desktop's accessibility bus.
#include "AccessibleTree.h"
#include "OpenApplication.h"
#include "TestServer.h"
#include "WaitUntil.h"

#include "engine/DownloadManager.h"
#include "files/DownloadRepository.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gmock/gmock.h>

#include <iostream>

using namespace Qt::StringLiterals;

namespace {

const QUuid pausedId = QUuid::fromString(u"6A0C7E1B-3E55-4C57-9E0B-0A5D2C1A0001"_s);

/// A library of three: a download running from the test server at a slow pace, a paused one
/// a quarter done and a completed one.
class AccessibleTreeTest : public testing::Test
{
protected:
    AccessibleTreeTest()
    {
        DownloadItem paused = DownloadItem::create(QUrl(u"https://releases.example.com/ubuntu-24.04.iso"_s),
                                                   u"ubuntu-24.04.iso"_s, target(), false);
        paused.id = pausedId;
        paused.status = DownloadStatus::paused;
        paused.totalBytes = 80'000'000;
        paused.downloadedBytes = 20'000'000;
        DownloadItem report = DownloadItem::create(QUrl(u"https://cdn.example.com/report.pdf"_s), u"report.pdf"_s,
                                                   target(), false);
        report.status = DownloadStatus::completed;
        report.totalBytes = report.downloadedBytes = 2'480'000;
        const DownloadRepository repository(QUrl::fromLocalFile(m_data.path() + u'/'));
        repository.save({target(), 3, 4}, {paused, report});

        ServedFile archive;
        archive.body = TestServer::patternBody(64'000'000);
        archive.chunkSize = 16 * 1024;
        archive.chunkDelay = std::chrono::milliseconds(50);
        m_server.serve(u"/big-archive.zip"_s, archive);

        m_session = std::make_unique<OpenApplication>(m_data.path(), OpenApplication::Welcome::done);
        m_session->engine().add(m_server.url(u"/big-archive.zip"_s).toString(), std::nullopt, target(), true);
        m_session->window()->requestActivate();
    }

    [[nodiscard]] QUrl target() const { return QUrl::fromLocalFile(m_target.path() + u'/'); }

    /// The tree once `ready` holds for it, read again until it does.
    AccessibleNode treeWhen(const std::function<bool(const AccessibleNode &)> &ready)
    {
        AccessibleNode tree;
        QString error;
        const bool read = waitUntil([&] {
            tree = readAccessibleTree(&error);
            return ready(tree);
        });
        EXPECT_TRUE(read) << error.toStdString() << tree.dump().toStdString();
        return tree;
    }

    QTemporaryDir m_data;
    QTemporaryDir m_target;
    TestServer m_server;
    std::unique_ptr<OpenApplication> m_session;
};

TEST_F(AccessibleTreeTest, DumpsTheWindow)
{
    const AccessibleNode tree = treeWhen([](const AccessibleNode &node) { return !node.children.isEmpty(); });
    std::cout << tree.dump().toStdString();
}

} // namespace
