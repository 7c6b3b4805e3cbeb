// The program as a process: one per data folder, and an orderly end on SIGTERM and SIGINT.
#include "OpenApplication.h"
#include "WaitUntil.h"
#include "SingleInstance.h"

#include "files/DownloadRepository.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

constexpr int deadline = 120'000;

class AppProcessTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        // An item that was downloading when a previous run ended: it comes back paused, and
        // only a save writes that down.
        DownloadItem item = DownloadItem::create(QUrl(u"http://127.0.0.1:9/a.bin"_s), std::nullopt,
                                                 QUrl::fromLocalFile(m_home.path() + u'/'), true);
        item.status = DownloadStatus::downloading;
        DownloadRepository(dataFolder()).save(DownloadSettings::forDirectory(dataFolder()), {item});
    }

    [[nodiscard]] QString dataPath() const { return m_home.filePath(u"data"_s); }
    [[nodiscard]] QUrl dataFolder() const { return QUrl::fromLocalFile(dataPath() + u'/'); }

    void start(QProcess &process) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"DOWNLOAD_MANAGER_DATA_DIR"_s, dataPath());
        environment.insert(u"XDG_CONFIG_HOME"_s, m_home.filePath(u"config"_s));
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        environment.insert(u"QT_QUICK_BACKEND"_s, u"software"_s);
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(ORVELLA_APP), {});
        ASSERT_TRUE(process.waitForStarted(deadline));
    }

    /// The process whose id the data folder's lock holds, or 0.
    [[nodiscard]] qint64 lockHolder() const
    {
        QFile lock(SingleInstance::lockPath(dataFolder()));
        return lock.open(QIODevice::ReadOnly) ? lock.readLine().trimmed().toLongLong() : 0;
    }

    /// Whether `process` holds the folder and answers later starts.
    [[nodiscard]] bool serves(const QProcess &process) const
    {
        if (lockHolder() != process.processId())
            return false;
        QLocalSocket socket;
        socket.connectToServer(SingleInstance::serverName(dataFolder()));
        return socket.waitForConnected(1000);
    }

    [[nodiscard]] static bool endsCleanly(QProcess &process)
    {
        return process.waitForFinished(deadline) && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0;
    }

    [[nodiscard]] QList<DownloadItem> savedItems() const { return DownloadRepository(dataFolder()).load()->items; }

    QTemporaryDir m_home;
};

TEST_F(AppProcessTest, ASecondStartOnTheSameFolderNeverRunsASecondEngine)
{
    QProcess first;
    start(first);
    ASSERT_TRUE(waitUntil([&] { return serves(first); }, std::chrono::milliseconds(deadline)));

    QProcess second;
    start(second);
    EXPECT_TRUE(endsCleanly(second)) << second.readAllStandardError().toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_EQ(lockHolder(), first.processId());

    // A holder that no longer answers is waited for; once it is gone for good, its stale
    // lock is taken over.
    ::kill(pid_t(first.processId()), SIGSTOP);
    QProcess third;
    start(third);
    ::kill(pid_t(first.processId()), SIGKILL);
    first.waitForFinished(deadline);
    ASSERT_TRUE(waitUntil([&] { return serves(third); }, std::chrono::milliseconds(deadline)));

    QProcess fourth;
    start(fourth);
    EXPECT_TRUE(endsCleanly(fourth));
    EXPECT_EQ(third.state(), QProcess::Running);
    ::kill(pid_t(third.processId()), SIGTERM);
    EXPECT_TRUE(endsCleanly(third));
}

TEST_F(AppProcessTest, TerminationSignalsQuitThroughTheOrderlyShutdown)
{
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        SetUp();
        QProcess app;
        start(app);
        ASSERT_TRUE(waitUntil([&] { return serves(app); }, std::chrono::milliseconds(deadline)));
        ::kill(pid_t(app.processId()), signal);
        ASSERT_TRUE(endsCleanly(app));
        const QString log = QString::fromLocal8Bit(app.readAllStandardError());
        EXPECT_FALSE(log.contains(u"qml"_s, Qt::CaseInsensitive)) << log.toStdString();

        const QList<DownloadItem> saved = savedItems();
        ASSERT_EQ(saved.size(), 1);
        EXPECT_EQ(saved.first().status, DownloadStatus::paused);
        EXPECT_EQ(saved.first().message, u"Ready to resume after restarting the app."_s);
    }
}

} // namespace
