#include "EngineHarness.h"
#include "TestServer.h"

#include "files/DownloadRepository.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <csignal>
#include <numeric>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 MiB = 1024 * 1024;
// Three connections of 2 MiB each: a join with a first part to take over and two to append.
constexpr qint64 fileSize = 6 * MiB;
constexpr qint64 connections = 3;
constexpr int libraryItems = 10'000;
// A start with a large library in the sanitizer build on a loaded machine takes seconds, never minutes.
constexpr int deadline = 180'000;

const QString filePath = u"/big.bin"_s;

/// What a restart must find right after the crash, before any download runs again.
enum class AfterRestart {
    /// The download is completed at its one saved file.
    completed,
    /// The download is there with its parts, or, when the crash came before its save, not at all.
    resumable,
    /// The removal never reached the disk: the download is there, its parts as they were.
    notRemoved,
    /// The removal reached the disk: nothing of the download is left.
    removed,
};

/// One step of a download's life to crash at (as ORVELLA_CRASH_AT names it), and what a restart finds.
struct CrashCase
{
    const char *name;
    const char *steps;
    AfterRestart afterRestart;
    /// The file is sent slowly, so the crash comes while parts are still arriving.
    bool slow = false;
};

void PrintTo(const CrashCase &crashCase, std::ostream *out)
{
    *out << crashCase.steps;
}

struct DriverRun
{
    QProcess::ExitStatus status = QProcess::CrashExit;
    int code = -1;
    QString output;
};

/// The crash driver on one data folder against the test server, with a library of 10,000 items.
class CrashPointTest : public testing::TestWithParam<CrashCase>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_data.isValid() && m_target.isValid());
        m_body = TestServer::patternBody(fileSize);
        serve(GetParam().slow);
        writeLibrary();
    }

    void serve(bool slow)
    {
        ServedFile file = EngineHarness::slowFile(m_body);
        if (!slow) {
            file.chunkSize = 0;
            file.chunkDelay = {};
        }
        server.serve(filePath, file);
    }

    /// Finished, failed and paused downloads that never held parts, with the settings the runs use.
    void writeLibrary() const
    {
        const QUrl target = QUrl::fromLocalFile(m_target.path() + u'/');
        QList<DownloadItem> items;
        items.reserve(libraryItems);
        for (int index = 0; index < libraryItems; ++index) {
            DownloadItem item = DownloadItem::create(QUrl(u"http://127.0.0.1:9/library/%1.zip"_s.arg(index)),
                                                     std::nullopt, target, false);
            if (index % 10 == 1) {
                item.status = DownloadStatus::failed;
                item.message = u"The server returned HTTP 404."_s;
            } else if (index % 10 != 2) {
                item.status = DownloadStatus::completed;
                item.savedPath = QUrl::fromLocalFile(m_target.path() + u"/gone-%1.zip"_s.arg(index));
                item.totalBytes = item.downloadedBytes = 1000 + index;
            }
            items.append(item);
        }
        DownloadSettings settings = DownloadSettings::forDirectory(target);
        settings.connectionsPerDownload = connections;
        repository().save(settings, items);
    }

    [[nodiscard]] DownloadRepository repository() const
    {
        return DownloadRepository(QUrl::fromLocalFile(m_data.path() + u'/'));
    }
    [[nodiscard]] QString link() const { return server.url(filePath).toString(); }
    [[nodiscard]] QString savedFile() const { return m_target.filePath(u"big.bin"_s); }

    [[nodiscard]] DriverRun drive(const QStringList &command, const QString &crashAt = {}) const
    {
        QProcess driver;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(u"ORVELLA_CRASH_AT"_s);
        if (!crashAt.isEmpty())
            environment.insert(u"ORVELLA_CRASH_AT"_s, crashAt);
        driver.setProcessEnvironment(environment);
        driver.setProcessChannelMode(QProcess::MergedChannels);
        driver.start(QStringLiteral(CRASH_DRIVER), QStringList{m_data.path()} + command);
        const bool ended = driver.waitForStarted(deadline) && driver.waitForFinished(deadline);
        if (!ended)
            driver.kill();
        return {ended ? driver.exitStatus() : QProcess::CrashExit, ended ? driver.exitCode() : -1,
                QString::fromLocal8Bit(driver.readAll())};
    }

    /// Runs `command` to its end; it must succeed.
    void driveToEnd(const QStringList &command) const
    {
        const DriverRun run = drive(command);
        ASSERT_TRUE(run.status == QProcess::NormalExit && run.code == 0)
            << command.join(u' ').toStdString() << " ended with " << run.code << ": " << run.output.toStdString();
    }

    /// Runs `command` until the crash point kills it; it must not end another way.
    void crash(const QStringList &command, const QString &steps) const
    {
        const DriverRun run = drive(command, steps);
        ASSERT_TRUE(run.status == QProcess::CrashExit && run.code == SIGKILL)
            << command.join(u' ').toStdString() << " was not killed at " << steps.toStdString() << " but ended with "
            << run.code << ": " << run.output.toStdString();
    }

    /// The download in the snapshot on disk, if there is one.
    [[nodiscard]] std::optional<DownloadItem> savedDownload() const
    {
        const DownloadRepository::Snapshot snapshot = repository().load().value();
        for (const DownloadItem &item : snapshot.items) {
            if (item.source == QUrl(link()))
                return item;
        }
        return std::nullopt;
    }

    /// Every file and folder under `path`, hidden ones included, as paths below it.
    [[nodiscard]] static QStringList everything(const QString &path)
    {
        QStringList found;
        QDirIterator entries(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                             QDirIterator::Subdirectories);
        while (entries.hasNext())
            found.append(QDir(path).relativeFilePath(entries.next()));
        found.sort();
        return found;
    }

    /// The part files of the download, by name, with their bytes.
    [[nodiscard]] QMap<QString, QByteArray> partFiles(const QUuid &id) const
    {
        QMap<QString, QByteArray> parts;
        const QDir folder(repository().folder(id).toLocalFile());
        for (const QString &name : folder.entryList({u"*.part"_s}, QDir::Files))
            parts.insert(name, EngineHarness::fileContents(folder.filePath(name)));
        return parts;
    }

    /// What the snapshot's segments of `item` already hold in their part files.
    [[nodiscard]] qint64 heldBytes(const DownloadItem &item) const
    {
        qint64 held = 0;
        for (const DownloadSegment &segment : item.segments) {
            const qint64 size = DownloadRepository::size(repository().part(item.id, segment.index));
            held += segment.end && size <= *segment.expectedBytes() ? size : 0;
        }
        return held;
    }

    /// Body bytes asked for after the probe: what the segment requests fetch.
    [[nodiscard]] qint64 fetchedBytes() const
    {
        qint64 fetched = 0;
        for (const RecordedRequest &request : server.requests(filePath)) {
            const QByteArray range = request.header("Range");
            if (range == "bytes=0-0")
                continue;
            if (!range.startsWith("bytes=")) {
                fetched += fileSize;
                continue;
            }
            const qsizetype dash = range.indexOf('-');
            fetched += range.mid(dash + 1).toLongLong() - range.mid(6, dash - 6).toLongLong() + 1;
        }
        return fetched;
    }

    /// Nothing a crash can leave: no unfinished save beside the snapshot, no hidden join file, no
    /// part folder set aside.
    void expectNoLeftovers() const
    {
        for (const QString &entry : everything(m_data.path())) {
            EXPECT_FALSE(entry.startsWith(u"state.json."_s)) << entry.toStdString();
            EXPECT_FALSE(entry.contains(u"/.removed-"_s)) << entry.toStdString();
        }
        for (const QString &entry : everything(m_target.path()))
            EXPECT_FALSE(entry.startsWith(u'.')) << entry.toStdString();
    }

    /// The download is completed at its one saved file, with every byte right and no parts left.
    void expectCompleted() const
    {
        const std::optional<DownloadItem> item = savedDownload();
        ASSERT_TRUE(item.has_value());
        EXPECT_EQ(item->status, DownloadStatus::completed) << item->message.value_or(QString()).toStdString();
        EXPECT_EQ(item->savedPath, QUrl::fromLocalFile(savedFile()));
        EXPECT_EQ(item->downloadedBytes, fileSize);
        EXPECT_EQ(everything(m_target.path()), QStringList{u"big.bin"_s});
        EXPECT_TRUE(EngineHarness::fileContents(savedFile()) == m_body) << "the saved file differs";
        EXPECT_FALSE(QFileInfo::exists(repository().folder(item->id).toLocalFile()));
    }

    /// Nothing of the download is left: not in the library, no parts, no file.
    void expectGone() const
    {
        EXPECT_FALSE(savedDownload().has_value());
        EXPECT_EQ(everything(m_data.path() + u"/Parts"_s), QStringList());
        EXPECT_EQ(everything(m_target.path()), QStringList());
    }

    TestServer server;
    QTemporaryDir m_data;
    QTemporaryDir m_target;
    QByteArray m_body;
};

using DownloadCrashTest = CrashPointTest;
using RemovalCrashTest = CrashPointTest;

TEST_P(DownloadCrashTest, ARestartReachesTheOneRightStateAndFinishesWithoutRefetching)
{
    const CrashCase &crashCase = GetParam();
    ASSERT_NO_FATAL_FAILURE(crash({u"get"_s, link()}, QString::fromLatin1(crashCase.steps)));

    // The restart alone settles what the crash left, before anything is fetched again.
    server.clearRequests();
    ASSERT_NO_FATAL_FAILURE(driveToEnd({u"open"_s}));
    expectNoLeftovers();
    const std::optional<DownloadItem> restarted = savedDownload();
    qint64 expectedFetch = fileSize;
    if (crashCase.afterRestart == AfterRestart::completed) {
        ASSERT_NO_FATAL_FAILURE(expectCompleted());
        expectedFetch = 0;
    } else if (restarted) {
        EXPECT_EQ(restarted->status, DownloadStatus::paused);
        EXPECT_EQ(restarted->message, u"Ready to resume after restarting the app."_s);
        EXPECT_EQ(everything(m_target.path()), QStringList());
        expectedFetch = fileSize - heldBytes(*restarted);
    }

    // The download then ends at one file, fetching only what its parts do not hold.
    serve(false);
    ASSERT_NO_FATAL_FAILURE(driveToEnd({u"get"_s, link()}));
    expectCompleted();
    expectNoLeftovers();
    EXPECT_EQ(everything(m_data.path() + u"/Parts"_s), QStringList());
    EXPECT_EQ(fetchedBytes(), expectedFetch);
    if (crashCase.afterRestart == AfterRestart::completed) {
        EXPECT_EQ(server.requests().size(), 0) << "a finished file was fetched again";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, DownloadCrashTest,
    testing::Values(CrashCase{"AfterTheAdd", "added", AfterRestart::resumable},
                    CrashCase{"DuringTheParts", "segment-progress", AfterRestart::resumable, true},
                    CrashCase{"BeforeTheFirstRenameOfTheJoin", "join.before-first-rename", AfterRestart::resumable},
                    CrashCase{"AfterTheFirstRenameOfTheJoin", "join.after-first-rename", AfterRestart::resumable},
                    CrashCase{"BeforeTheFinalRenameOfTheJoin", "join.before-final-rename", AfterRestart::resumable},
                    CrashCase{"AfterTheFinalRenameOfTheJoin", "join.after-final-rename", AfterRestart::completed},
                    CrashCase{"BeforeTheSaveOfTheCompletion", "completion.before-save", AfterRestart::completed},
                    CrashCase{"DuringTheSaveOfTheCompletion", "completion.before-save,snapshot.during-write",
                              AfterRestart::completed},
                    CrashCase{"AfterTheSaveOfTheCompletion", "completion.before-save,snapshot.saved-before-its-work",
                              AfterRestart::completed},
                    CrashCase{"WhileThePartsGo", "completion.before-save,parts.set-aside", AfterRestart::completed},
                    CrashCase{"DuringTheFirstSnapshotWrite", "snapshot.during-write", AfterRestart::resumable}),
    [](const testing::TestParamInfo<CrashCase> &info) { return std::string(info.param.name); });

TEST_P(RemovalCrashTest, ARestartFindsTheDownloadWholeOrGoneAndTheRemovalEndsWithNothingLeft)
{
    const CrashCase &crashCase = GetParam();
    ASSERT_NO_FATAL_FAILURE(driveToEnd({u"start"_s, link()}));
    const std::optional<DownloadItem> started = savedDownload();
    ASSERT_TRUE(started.has_value());
    const QMap<QString, QByteArray> parts = partFiles(started->id);
    ASSERT_FALSE(parts.isEmpty()) << everything(m_data.path()).join(u' ').toStdString();

    ASSERT_NO_FATAL_FAILURE(crash({u"remove"_s, link()}, QString::fromLatin1(crashCase.steps)));
    server.clearRequests();
    ASSERT_NO_FATAL_FAILURE(driveToEnd({u"open"_s}));
    expectNoLeftovers();
    if (crashCase.afterRestart == AfterRestart::notRemoved) {
        const std::optional<DownloadItem> kept = savedDownload();
        ASSERT_TRUE(kept.has_value());
        EXPECT_EQ(kept->status, DownloadStatus::paused);
        EXPECT_TRUE(partFiles(kept->id) == parts) << "the parts changed";
    } else {
        expectGone();
    }

    ASSERT_NO_FATAL_FAILURE(driveToEnd({u"remove"_s, link()}));
    expectGone();
    expectNoLeftovers();
    EXPECT_EQ(server.requests().size(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, RemovalCrashTest,
    testing::Values(
        CrashCase{"BeforeTheSave", "removal.before-save", AfterRestart::notRemoved, true},
        CrashCase{"DuringTheSave", "removal.before-save,snapshot.during-write", AfterRestart::notRemoved, true},
        CrashCase{"AfterTheSave", "removal.before-save,snapshot.saved-before-its-work", AfterRestart::removed, true},
        CrashCase{"WhileThePartsGo", "removal.before-save,parts.set-aside", AfterRestart::removed, true}),
    [](const testing::TestParamInfo<CrashCase> &info) { return std::string(info.param.name); });

} // namespace
