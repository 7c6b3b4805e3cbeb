/*
 * Runs the headless ORVELLA_FETCH tool as a child process against a local TestServer, with the
 * same temporary data and target folders for every run. Fixture helpers build the folder
 * arguments, start and finish a process under a two-minute deadline, and read back the part files,
 * saved files and stored library the tool leaves. The tests cover a resume after a completed run,
 * mixed good and refused links, malformed counts, an interrupt by SIGINT, and a crash by SIGKILL
 * while an item is being added.
 */
#include "EngineHarness.h"
#include "TestServer.h"
#include "engine/DownloadManager.h"
#include "files/DownloadRepository.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 MiB = 1024 * 1024;
// Milliseconds, shared by process start, process finish and every wait on the tool.
constexpr int toolDeadline = 120'000;

struct ToolRun
{
    // Stays -1 when the process was killed or crashed, so a signal death never reads as success.
    int exitCode = -1;
    QString out;
    QString err;
};

/// The headless tool run on one data folder and one target folder, against the test server.
class OrvellaFetchTest : public testing::Test
{
protected:
    // Every run points the tool at these two folders, so both must exist before any test starts.
    void SetUp() override { ASSERT_TRUE(m_data.isValid() && m_target.isValid()); }

    // The tool gets a "library" subfolder it must create itself, which is what lets the permission
    // checks see the mode the tool chose.
    [[nodiscard]] QStringList folders() const { return {u"--data"_s, dataPath(), u"--to"_s, m_target.path()}; }
    [[nodiscard]] QString dataPath() const { return m_data.filePath(u"library"_s); }
    [[nodiscard]] QString link(const QString &path) const { return server.url(path).toString(); }

    /// Starts the tool with `arguments` after the two folders.
    void start(QProcess &process, const QStringList &arguments) const
    {
        process.start(QStringLiteral(ORVELLA_FETCH), folders() + arguments);
        ASSERT_TRUE(process.waitForStarted(toolDeadline));
    }

    [[nodiscard]] static ToolRun finish(QProcess &process)
    {
        EXPECT_TRUE(process.waitForFinished(toolDeadline));
        // The exit code is kept only for a normal exit. For example, a SIGKILL gives -1, not
        // whatever exitCode() last held.
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
    }

    [[nodiscard]] ToolRun run(const QStringList &arguments) const
    {
        QProcess process;
        start(process, arguments);
        return finish(process);
    }

    [[nodiscard]] QStringList savedFiles() const { return QDir(m_target.path()).entryList(QDir::Files); }

    /// Bytes held in part files under the data folder.
    [[nodiscard]] qint64 partBytes() const
    {
        qint64 bytes = 0;
        // Counts *.part files at any depth below Parts, so bytes are found wherever the tool nests
        // them.
        QDirIterator parts(dataPath() + u"/Parts"_s, {u"*.part"_s}, QDir::Files, QDirIterator::Subdirectories);
        while (parts.hasNext())
            bytes += QFileInfo(parts.next()).size();
        return bytes;
    }

    [[nodiscard]] QList<DownloadItem> savedItems() const
    {
        // Reads the library through the repository the tool writes, so tests check the stored
        // status rather than the printed line.
        return DownloadRepository(QUrl::fromLocalFile(dataPath() + u'/')).load().value().items;
    }

    TestServer server;

protected:
    QTemporaryDir m_data;
    QTemporaryDir m_target;
};

mode_t permissions(const QString &path)
{
    struct stat status = {};
    ::stat(QFile::encodeName(path).constData(), &status);
    // Keeps only the permission and special bits. For example, a directory's 040700 becomes 0700.
    return status.st_mode & 07777;
}

TEST_F(OrvellaFetchTest, AResumeAfterACompletedRunFetchesNothing)
{
    const QByteArray body = TestServer::patternBody(3 * MiB);
    ServedFile file;
    file.body = body;
    file.etag = "\"v1\"";
    server.serve(u"/file.bin"_s, file);

    const ToolRun first = run({link(u"/file.bin"_s)});
    ASSERT_EQ(first.exitCode, 0) << first.out.toStdString() << first.err.toStdString();
    EXPECT_EQ(first.out, u"completed "_s + m_target.filePath(u"file.bin"_s) + u'\n');
    EXPECT_EQ(savedItems().value(0).status, DownloadStatus::completed);
    EXPECT_EQ(permissions(dataPath()), 0700);
    EXPECT_EQ(permissions(dataPath() + u"/state.json"_s), 0600);

    // The request count is taken before the resume, so an unchanged count after it shows the
    // second run contacted nothing.
    const qsizetype requests = server.requests().size();
    const ToolRun second = run({u"--resume"_s});
    EXPECT_EQ(second.exitCode, 0) << second.err.toStdString();
    EXPECT_EQ(second.out, QString());
    EXPECT_EQ(server.requests().size(), requests);
    EXPECT_EQ(savedFiles(), QStringList{u"file.bin"_s});
    EXPECT_EQ(EngineHarness::fileContents(m_target.filePath(u"file.bin"_s)), body);
}

TEST_F(OrvellaFetchTest, ARefusedLinkIsReportedByNameAndTheOthersStillRun)
{
    ServedFile file;
    file.body = TestServer::patternBody(1000);
    server.serve(u"/good.bin"_s, file);

    // An unsupported scheme, a served file and an unserved path. One bad link must not stop the
    // others, and any failure gives exit code 1.
    const ToolRun result = run({u"ftp://files.example/a.bin"_s, link(u"/good.bin"_s), link(u"/missing.bin"_s)});
    EXPECT_EQ(result.exitCode, 1);
    const QStringList lines = result.out.split(u'\n', Qt::SkipEmptyParts);
    // Output order is not fixed, so each line is looked up by its content.
    ASSERT_EQ(lines.size(), 3) << result.out.toStdString();
    EXPECT_TRUE(lines.contains(u"completed "_s + m_target.filePath(u"good.bin"_s)));
    EXPECT_TRUE(lines.filter(u"failed ftp://files.example/a.bin: "_s).size() == 1) << result.out.toStdString();
    EXPECT_TRUE(lines.filter(u"failed "_s + link(u"/missing.bin"_s) + u": "_s).size() == 1) << result.out.toStdString();
}

TEST_F(OrvellaFetchTest, CountsMustBeWholeNumbers)
{
    // The cases are a non-number, a zero, and a number with trailing text. Each must be rejected
    // with exit code 2, naming the option.
    for (const QStringList &arguments :
         {QStringList{u"--connections"_s, u"abc"_s}, QStringList{u"--simultaneous"_s, u"0"_s},
          QStringList{u"--connections"_s, u"2x"_s}}) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        const ToolRun result = run(arguments + QStringList{link(u"/file.bin"_s)});
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_TRUE(result.err.contains(arguments.first())) << result.err.toStdString();
        // Rejection happens before the tool writes any state.
        EXPECT_FALSE(QFileInfo::exists(dataPath() + u"/state.json"_s));
    }
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(OrvellaFetchTest, AnInterruptKeepsThePartsAndSaysHowToResume)
{
    const QByteArray body = TestServer::patternBody(4 * MiB);
    server.serve(u"/slow.bin"_s, EngineHarness::slowFile(body));
    QProcess process;
    start(process, {link(u"/slow.bin"_s)});
    // The interrupt is sent only once part bytes exist, so it lands in the middle of the download.
    ASSERT_TRUE(QTest::qWaitFor([&] { return partBytes() > 0; }, toolDeadline));
    ::kill(pid_t(process.processId()), SIGINT);
    const ToolRun stopped = finish(process);

    // 130 is the usual 128 plus SIGINT's number 2.
    EXPECT_EQ(stopped.exitCode, 130);
    EXPECT_TRUE(stopped.out.contains(u"kept"_s)) << stopped.out.toStdString();
    EXPECT_TRUE(stopped.out.contains(u"--resume"_s)) << stopped.out.toStdString();
    EXPECT_GT(partBytes(), 0);
    EXPECT_EQ(savedItems().value(0).status, DownloadStatus::paused);

    // The same path is served again at full speed with an ETag, so the resume can finish against
    // the kept parts.
    server.serve(u"/slow.bin"_s, [&] {
        ServedFile fast;
        fast.body = body;
        fast.etag = "\"slow\"";
        return fast;
    }());
    const ToolRun resumed = run({u"--resume"_s});
    EXPECT_EQ(resumed.exitCode, 0) << resumed.out.toStdString() << resumed.err.toStdString();
    EXPECT_EQ(EngineHarness::fileContents(m_target.filePath(u"slow.bin"_s)), body);
}

TEST_F(OrvellaFetchTest, AnAddThatACrashOvertookLeavesNoPartFolderBehind)
{
    // A large library makes the save of the new item slow enough to race its first part.
    QList<DownloadItem> library;
    for (int index = 0; index < 10'000; ++index) {
        DownloadItem item = DownloadItem::create(QUrl(u"http://127.0.0.1:9/%1.zip"_s.arg(index)), std::nullopt,
                                                 QUrl::fromLocalFile(m_target.path() + u'/'), false);
        library.append(item);
    }
    const QUrl data = QUrl::fromLocalFile(dataPath() + u'/');
    // The large library is saved before the tool starts, so adding the new item means the tool
    // rewrites all 10,000 entries.
    DownloadRepository(data).save(DownloadSettings::forDirectory(QUrl::fromLocalFile(m_target.path() + u'/')), library);
    // 64 MiB served slowly keeps the download running when the kill arrives.
    server.serve(u"/slow.bin"_s, EngineHarness::slowFile(TestServer::patternBody(64 * MiB)));
    const auto partFolders = [&] {
        return QDir(dataPath() + u"/Parts"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    };

    QProcess process;
    start(process, {link(u"/slow.bin"_s)});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !partFolders().isEmpty(); }, toolDeadline));
    ::kill(pid_t(process.processId()), SIGKILL);
    ASSERT_TRUE(process.waitForFinished(toolDeadline));

    DownloadManager engine(data);
    const auto known = [&](const QString &name) { return engine.rowOf(QUuid(name)).has_value(); };
    // Opening an engine on the same data folder must leave only part folders whose names are the
    // ids of rows it knows. The wait allows that cleanup to take time.
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::ranges::all_of(partFolders(), known); }, toolDeadline))
        << partFolders().join(u' ').toStdString();
}

} // namespace
