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

// Two minutes in milliseconds. QProcess waits take it as it stands, and waitUntil gets it wrapped
// in std::chrono::milliseconds.
constexpr int deadline = 120'000;

// Each test gets a fresh temporary home. It holds the data folder and the config folder, and every
// child process is pointed at them through its environment, so runs never share a lock or a saved
// list.
class AppProcessTest : public testing::Test
{
protected:
    // Leaves one saved item marked as downloading in the data folder. The signal test checks that
    // an orderly end rewrites it as paused with its message.
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        // An item that was downloading when a previous run ended: it comes back paused, and
        // only a save writes that down.
        DownloadItem item = DownloadItem::create(QUrl(u"http://127.0.0.1:9/a.bin"_s), std::nullopt,
                                                 QUrl::fromLocalFile(m_home.path() + u'/'), true);
        // The status is set after create, to the state that only the run's own save turns into
        // paused.
        item.status = DownloadStatus::downloading;
        // The repository writes into the same folder that the children read through
        // DOWNLOAD_MANAGER_DATA_DIR.
        DownloadRepository(dataFolder()).save(DownloadSettings::forDirectory(dataFolder()), {item});
    }

    [[nodiscard]] QString dataPath() const { return m_home.filePath(u"data"_s); }
    // The trailing slash makes the URL name a folder. The repository and SingleInstance both take
    // the data folder in this URL form.
    [[nodiscard]] QUrl dataFolder() const { return QUrl::fromLocalFile(dataPath() + u'/'); }

    // Starts from the system environment and overrides the data and config folders. The offscreen
    // platform and the software backend let the child open its window without a display.
    [[nodiscard]] QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"DOWNLOAD_MANAGER_DATA_DIR"_s, dataPath());
        environment.insert(u"XDG_CONFIG_HOME"_s, m_home.filePath(u"config"_s));
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        environment.insert(u"QT_QUICK_BACKEND"_s, u"software"_s);
        // The program's own log tells which links its sheet took.
        environment.insert(u"QT_LOGGING_RULES"_s, u"orvella.app.debug=true"_s);
        return environment;
    }

    // Starts the program with the fixture's environment. The help test passes its own environment,
    // with the display variables removed.
    void start(QProcess &process, const QStringList &arguments = {}) const { start(process, arguments, environment()); }

    static void start(QProcess &process, const QStringList &arguments, const QProcessEnvironment &environment)
    {
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(ORVELLA_APP), arguments);
        ASSERT_TRUE(process.waitForStarted(deadline));
    }

    /// The process whose id the data folder's lock holds, or 0.
    [[nodiscard]] qint64 lockHolder() const
    {
        QFile lock(SingleInstance::lockPath(dataFolder()));
        // The lock's first line holds the holder's process id. A missing lock file or a line that
        // is not a number gives 0, which never equals a started process's id.
        return lock.open(QIODevice::ReadOnly) ? lock.readLine().trimmed().toLongLong() : 0;
    }

    /// Whether `process` holds the folder and answers later starts.
    [[nodiscard]] bool serves(const QProcess &process) const
    {
        // The lock is checked first, so a server that answers for another process does not count
        // as this one serving.
        if (lockHolder() != process.processId())
            return false;
        QLocalSocket socket;
        socket.connectToServer(SingleInstance::serverName(dataFolder()));
        // Waits one second per attempt; waitUntil calls this again until the deadline.
        return socket.waitForConnected(1000);
    }

    [[nodiscard]] static bool endsCleanly(QProcess &process)
    {
        // All three must hold: the process finished within the deadline, it was not ended by a
        // crash or signal (CrashExit), and its exit code is 0.
        return process.waitForFinished(deadline) && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0;
    }

    // Reads the list back from the data folder, as the next run would load it.
    [[nodiscard]] QList<DownloadItem> savedItems() const { return DownloadRepository(dataFolder()).load()->items; }

    QTemporaryDir m_home;
};

// The second start must hand off and exit 0 while the first keeps the lock. A stopped holder makes
// the third wait, and after the holder is killed the third takes over the stale lock.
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
    // The first process still exists and holds the lock but is stopped, so it cannot answer the
    // third's connection.
    QProcess third;
    start(third);
    // It tells the user that the running copy does not answer, and goes on waiting.
    QByteArray told;
    // readAllStandardError drains the buffer on each call, so the text is kept in told. The later
    // checks read the stderr that arrives afterwards from the same variable.
    EXPECT_TRUE(waitUntil([&] { return (told += third.readAllStandardError()).contains("does not answer"); },
                          std::chrono::milliseconds(deadline)))
        << told.toStdString();
    EXPECT_EQ(third.state(), QProcess::Running);
    ::kill(pid_t(first.processId()), SIGKILL);
    // Reaps the killed holder so its process is gone before the third is expected to take over.
    first.waitForFinished(deadline);
    ASSERT_TRUE(waitUntil([&] { return serves(third); }, std::chrono::milliseconds(deadline)));

    QProcess fourth;
    start(fourth);
    EXPECT_TRUE(endsCleanly(fourth));
    EXPECT_EQ(third.state(), QProcess::Running);
    ::kill(pid_t(third.processId()), SIGTERM);
    EXPECT_TRUE(endsCleanly(third));
    told += third.readAllStandardError();
    // The window's message reaches stderr through the debug category that environment() switches
    // on.
    EXPECT_TRUE(told.contains("the window says that the running copy does not answer")) << told.toStdString();
    // toLower makes the check for QML warnings ignore case.
    EXPECT_FALSE(told.toLower().contains("qml")) << told.toStdString();
}

TEST_F(AppProcessTest, TerminationSignalsQuitThroughTheOrderlyShutdown)
{
    // Both signals run in one test. SetUp runs again on each pass to rewrite the downloading item,
    // because the previous pass's shutdown saved it as paused.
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
        // Paused status with this message shows that the end went through the program's save, not
        // an abrupt exit.
        EXPECT_EQ(saved.first().status, DownloadStatus::paused);
        EXPECT_EQ(saved.first().message, u"Ready to resume after restarting the app."_s);
    }
}

} // namespace

namespace {

TEST_F(AppProcessTest, ALaterStartHandsItsLinksToTheRunningCopysSheet)
{
    QProcess first;
    start(first);
    ASSERT_TRUE(waitUntil([&] { return serves(first); }, std::chrono::milliseconds(deadline)));

    QProcess second;
    start(second, {u"http://127.0.0.1:9/a.bin"_s, u"http://127.0.0.1:9/b.bin"_s});
    EXPECT_TRUE(endsCleanly(second)) << second.readAllStandardError().toStdString();
    QByteArray log;
    // The log builds up until the last handed link's path appears. After that the first link's
    // line is checked in the same text.
    EXPECT_TRUE(waitUntil([&] { return (log += first.readAllStandardError()).contains("/b.bin"); },
                          std::chrono::milliseconds(deadline)))
        << log.toStdString();
    EXPECT_TRUE(log.contains("the new-download sheet takes the handed link \"http://127.0.0.1:9/a.bin\""));
    ::kill(pid_t(first.processId()), SIGTERM);
    EXPECT_TRUE(endsCleanly(first));
}

// Each case gives the arguments, whether a display is offered, the expected exit code, a prefix of
// stdout and a fragment of stderr.
TEST_F(AppProcessTest, HelpVersionAndAMissingDisplayAreAnsweredInTheTerminal)
{
    struct Case
    {
        QStringList arguments;
        bool display;
        int exitCode;
        QByteArray output;
        QByteArray error;
    };
    const Case cases[] = {
        {{u"--help"_s}, true, 0, "Usage: orvella [URL...]", ""},
        {{u"--version"_s}, false, 0, "Orvella ", ""},
        {{u"--help"_s}, false, 0, "Usage: orvella [URL...]", ""},
        {{}, false, 1, "", "Orvella needs a graphical session"},
        {{u"https://example.com/a.zip"_s}, false, 1, "", "Orvella needs a graphical session"},
        {{u"--bogus"_s}, true, 2, "", "unknown option '--bogus'"},
    };
    for (const Case &expected : cases) {
        SCOPED_TRACE(expected.arguments.join(u' ').toStdString() + (expected.display ? " with" : " without")
                     + " a display");
        QProcessEnvironment environment = this->environment();
        // Removing all three variables leaves the child no graphical session. The cases show that
        // --help and --version still answer with 0, while a plain start or a URL exits with 1.
        if (!expected.display) {
            for (const QString &variable : {u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s, u"QT_QPA_PLATFORM"_s})
                environment.remove(variable);
        }
        QProcess process;
        start(process, expected.arguments, environment);
        // These processes end on their own, so no signal is sent.
        ASSERT_TRUE(process.waitForFinished(deadline));
        EXPECT_EQ(process.exitCode(), expected.exitCode);
        const QByteArray output = process.readAllStandardOutput();
        const QByteArray error = process.readAllStandardError();
        EXPECT_TRUE(output.startsWith(expected.output)) << output.toStdString();
        EXPECT_TRUE(error.contains(expected.error)) << error.toStdString();
    }
}

} // namespace
