/*
 * Drives the download engine end to end and checks what it leaves in its list, its signals and its
 * state.json snapshot. Each test either writes a library with DownloadRepository before the engine
 * opens, or opens an empty one through the fixture's EngineHarness, then adds, pauses, resumes,
 * removes and changes settings against the harness's local test server. The harness owns the data
 * folder, which holds state.json and one part folder per item. Transfers and saves finish on their
 * own time, so checks wait through waitUntil and the harness's wait helpers. FullDiskTest mounts a
 * small tmpfs over the data folder so that saves can run out of space.
 */
#include "EngineHarness.h"
#include "WaitUntil.h"

#include "errors/CorruptDataError.h"
#include "errors/DecodingError.h"
#include "errors/DownloadError.h"
#include "files/DownloadRepository.h"
#include "files/FileAssembler.h"
#include "files/JoinRecord.h"
#include "records/SavedForm.h"
#include "Thrown.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>

#include <algorithm>
#include <future>
#include <tuple>
#include <utility>

#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Segment bounds in these tests are inclusive, so a segment from 0 to 4 * MiB - 1 holds exactly 4
// MiB.
constexpr qint64 MiB = 1024 * 1024;

QUrl folder(const QString &path)
{
    return QUrl::fromLocalFile(path + u'/');
}

// Every item gets the same example link and /tmp folder. Its message is set to "kept" so a test
// can tell a message the engine replaced from one it left alone.
DownloadItem httpItem(DownloadStatus status, QList<DownloadSegment> segments = {},
                      std::optional<qint64> total = std::nullopt)
{
    DownloadItem item =
        DownloadItem::create(QUrl(u"https://files.example/a.bin"_s), std::nullopt, folder(u"/tmp"_s), true);
    item.status = status;
    item.segments = std::move(segments);
    item.totalBytes = total;
    item.message = u"kept"_s;
    return item;
}

// The ASSERT ends only this helper when the file cannot be opened; the calling test goes on, with
// the failure recorded.
void writeFile(const QString &path, qint64 size)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(size, 'x'));
}

class DownloadManagerTest : public testing::Test
{
protected:
    /// Saves a library as a previous run left it.
    void saveLibrary(const DownloadSettings &settings, const QList<DownloadItem> &items)
    {
        // Written straight through a repository on the data folder while no engine is open, so the
        // next open reads it as an earlier run's snapshot.
        DownloadRepository(folder(harness.dataPath())).save(settings, items);
    }

    QString partFile(const QUuid &id, qint64 index)
    {
        // Segment 0 of an item lives at <part folder>/0.part, segment 1 at 1.part, and so on.
        return harness.partFolder(id) + u'/' + QString::number(index) + u".part"_s;
    }

    // Raw bytes rather than parsed items, so tests can compare the snapshot's exact spelling.
    QByteArray savedState() { return EngineHarness::fileContents(harness.dataPath() + u"/state.json"_s); }

    EngineHarness harness;
};

TEST_F(DownloadManagerTest, FirstStartHasAnEmptyLibraryAndDefaultSettings)
{
    DownloadManager engine(folder(harness.dataPath()));
    EXPECT_TRUE(engine.items().isEmpty());
    EXPECT_EQ(engine.settings().directory.toLocalFile(),
              QStandardPaths::writableLocation(QStandardPaths::DownloadLocation) + u'/');
    EXPECT_EQ(engine.settings().simultaneousDownloads, 2);
    EXPECT_EQ(engine.settings().connectionsPerDownload, 4);
    // Opening alone changes nothing, so no snapshot is written.
    EXPECT_FALSE(QFileInfo::exists(harness.dataPath() + u"/state.json"_s));
    EXPECT_EQ(engine.totalSpeed(), 0);
}

TEST_F(DownloadManagerTest, ClampsStoredAndUpdatedSettings)
{
    struct Case
    {
        qint64 simultaneous, connections, expectedSimultaneous, expectedConnections;
    };
    // The cases show both bounds: simultaneous downloads are held to 1..6 (0 and -3 give 1, 7 and
    // 9 give 6), connections to 1..8 (12 gives 8, 0 gives 1).
    for (const Case &testCase : QList<Case>{{0, 12, 1, 8}, {-3, 1, 1, 1}, {7, 2, 6, 2}, {9, 0, 6, 1}}) {
        SCOPED_TRACE(testCase.simultaneous);
        // The same values go in twice: first through the stored library, to check clamping on
        // load, then through updateSettings, to check clamping on update.
        saveLibrary({folder(harness.targetPath()), testCase.simultaneous, testCase.connections}, {});
        DownloadManager &engine = harness.open();
        EXPECT_EQ(engine.settings().simultaneousDownloads, testCase.expectedSimultaneous);
        EXPECT_EQ(engine.settings().connectionsPerDownload, testCase.expectedConnections);

        engine.updateSettings({folder(harness.targetPath()), testCase.simultaneous, testCase.connections});
        EXPECT_EQ(engine.settings().simultaneousDownloads, testCase.expectedSimultaneous);
        EXPECT_EQ(engine.settings().connectionsPerDownload, testCase.expectedConnections);
        // Closing lets the next case reopen from the library it saves.
        harness.close();
    }
}

TEST_F(DownloadManagerTest, RestorePausesUnfinishedItemsAndRebuildsProgressFromPartFiles)
{
    QList<DownloadItem> items;
    // One item per status, so rows 0 to allCases.size() - 1 line up with the statuses checked
    // below.
    for (const DownloadStatus status : DownloadStatus::allCases)
        items.append(httpItem(status));
    // Two 4 MiB segments with part files of 1 MiB and 5 MiB: the first fits and counts, the second
    // is longer than its segment and counts zero, so the item restores with 1 MiB.
    const DownloadItem partial =
        httpItem(DownloadStatus::downloading, {{0, 0, 4 * MiB - 1}, {1, 4 * MiB, 8 * MiB - 1}}, 8 * MiB);
    // A segment with no end and no known total: its 300-byte part counts in full.
    const DownloadItem open = httpItem(DownloadStatus::paused, {{0, 0, std::nullopt}});
    // The same open segment with a total of 10: the 300-byte part is longer than the item and
    // counts nothing.
    const DownloadItem openKnown = httpItem(DownloadStatus::paused, {{0, 0, std::nullopt}}, 10);
    // A completed item keeps its stored byte count, 123, even though it matches no segment, and
    // has no part files at all.
    DownloadItem completed = httpItem(DownloadStatus::completed, {{0, 0, MiB - 1}, {1, MiB, 2 * MiB - 1}}, 2 * MiB);
    completed.downloadedBytes = 123;
    items << partial << open << openKnown << completed;
    saveLibrary(DownloadSettings::forDirectory(folder(harness.targetPath())), items);
    writeFile(partFile(partial.id, 0), MiB);
    writeFile(partFile(partial.id, 1), 5 * MiB);
    writeFile(partFile(open.id, 0), 300);
    writeFile(partFile(openKnown.id, 0), 300);

    DownloadManager &engine = harness.open();
    for (qsizetype row = 0; row < qsizetype(DownloadStatus::allCases.size()); ++row) {
        const DownloadItem &item = engine.items().at(row);
        // Queued and active items are the ones a restart leaves paused with the restart message;
        // every other status keeps its status and the "kept" message.
        const bool wasWorking = items.at(row).status == DownloadStatus::queued || items.at(row).status.isActive();
        SCOPED_TRACE(items.at(row).status.rawValue().toStdString());
        EXPECT_EQ(item.status, wasWorking ? DownloadStatus(DownloadStatus::paused) : items.at(row).status);
        EXPECT_EQ(item.message, wasWorking ? u"Ready to resume after restarting the app."_s : u"kept"_s);
    }
    // A part file longer than its segment counts nothing: that segment starts again.
    EXPECT_EQ(harness.item(partial.id)->downloadedBytes, MiB);
    // Each entry is the segment index, its bytes done and its length: segment 0 has 1 MiB of 4
    // MiB, segment 1 starts again from zero.
    EXPECT_EQ(engine.connectionProgress(partial.id), (QList<ConnectionProgress>{{0, MiB, 4 * MiB}, {1, 0, 4 * MiB}}));
    EXPECT_EQ(harness.item(open.id)->downloadedBytes, 300);
    EXPECT_EQ(harness.item(openKnown.id)->downloadedBytes, 0);
    EXPECT_EQ(harness.item(completed.id)->downloadedBytes, 123);
    // A completed item reports each segment as full without reading any part file.
    EXPECT_EQ(engine.connectionProgress(completed.id), (QList<ConnectionProgress>{{0, MiB, MiB}, {1, MiB, MiB}}));
    // An unknown id yields an empty list rather than an error.
    EXPECT_TRUE(engine.connectionProgress(QUuid::createUuid()).isEmpty());
    EXPECT_EQ(engine.activeCount(), 0);
    // Restoring starts nothing: no request reaches the server.
    EXPECT_TRUE(harness.server.requests().isEmpty());
    // The first save reuses the loaded texts of untouched items only: the paused ones are saved as changed.
    engine.updateSettings(engine.settings());
    EXPECT_TRUE(harness.waitForSavedLibrary());
}

TEST_F(DownloadManagerTest, SavesAfterAStartKeepTheLoadedTextsAndWriteWhatAFreshEncodingWrites)
{
    QList<DownloadItem> items;
    for (int number = 0; number < 6; ++number) {
        // Item 3 is queued, so restoring pauses it and the first save must write it anew while
        // reusing the loaded text of the five others.
        DownloadItem item = httpItem(number == 3 ? DownloadStatus::queued : DownloadStatus::completed);
        // Quotes, commas and brackets in the names make any slip in joining loaded texts with new
        // ones show as a byte difference.
        item.filename = u"file-%1 \"quoted\", [bracketed] {braced}.bin"_s.arg(number);
        items.append(item);
    }
    const DownloadSettings settings = DownloadSettings::forDirectory(folder(harness.targetPath()));
    QTemporaryDir elsewhere;
    // The reference bytes: the same list saved by a fresh repository in another folder, which a
    // save that reuses loaded texts must match exactly.
    const auto freshlyEncoded = [&](const QList<DownloadItem> &library) {
        DownloadRepository(folder(elsewhere.path())).save(settings, library);
        return EngineHarness::fileContents(elsewhere.path() + u"/state.json"_s);
    };
    saveLibrary(settings, items);

    DownloadManager &engine = harness.open(); // the queued item comes back paused: it is saved anew
    engine.updateSettings(settings);
    ASSERT_TRUE(harness.waitForSavedLibrary());
    EXPECT_EQ(savedState(), freshlyEncoded(engine.items()));
    // Dropping an item in the middle joins the loaded texts on either side of it.
    engine.remove(items.at(1).id);
    ASSERT_TRUE(harness.waitForSavedLibrary());
    EXPECT_EQ(savedState(), freshlyEncoded(engine.items()));

    // A document spelled with white space keeps each unchanged item's spelling, and loads alike.
    const QByteArray indented = QJsonDocument::fromJson(savedState()).toJson(QJsonDocument::Indented);
    // Closed first, so the engine's last save cannot overwrite the hand-written document.
    harness.close();
    QFile file(harness.dataPath() + u"/state.json"_s);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(indented);
    file.close();
    DownloadManager &reopened = harness.open();
    const QList<DownloadItem> loaded = reopened.items();
    reopened.remove(loaded.at(2).id);
    ASSERT_TRUE(harness.waitForSavedLibrary());
    // Item 0 is untouched by the removal, so its indented spelling survives the save.
    EXPECT_TRUE(savedState().contains("\"id\": \"" + SavedForm::uuidText(loaded.at(0).id).toUtf8() + '"'));
    // Whatever the spelling, the saved file loads back as the list without its third item.
    EXPECT_EQ(DownloadRepository(folder(harness.dataPath())).load()->items, loaded.mid(0, 2) + loaded.mid(3));
}

TEST_F(DownloadManagerTest, ALibraryLoadedOnAnotherThreadOpensAsTheEngineWouldHaveLoadedIt)
{
    const DownloadItem partial = httpItem(DownloadStatus::downloading, {{0, 0, 4 * MiB - 1}}, 4 * MiB);
    const QList<DownloadItem> items = {httpItem(DownloadStatus::completed), partial, httpItem(DownloadStatus::failed)};
    const DownloadSettings settings = DownloadSettings::forDirectory(folder(harness.targetPath()));
    saveLibrary(settings, items);
    writeFile(partFile(partial.id, 0), MiB);
    const QList<DownloadItem> opened = harness.open().items();
    harness.close();

    const QUrl root = folder(harness.dataPath());
    // The library is read on another thread and handed to the constructor, the path an application
    // can take to load while its windows start.
    std::future<DownloadManager::Library> loading =
        std::async(std::launch::async, [root] { return DownloadManager::load(root); });
    {
        DownloadManager engine(root, loading.get());
        // Equal to the list the plain constructor opened, including the restored pause and the 1
        // MiB rebuilt from the part file.
        EXPECT_EQ(engine.items(), opened);
        EXPECT_EQ(engine.items().at(1).status, DownloadStatus::paused);
        EXPECT_EQ(engine.items().at(1).downloadedBytes, MiB);
        EXPECT_EQ(engine.settings(), settings);
        // The loaded texts outlive the thread that read them: the last save writes the untouched items.
        engine.remove(items.at(2).id);
    }
    // Only the removed third item is missing from what was written.
    EXPECT_EQ(DownloadRepository(root).load()->items, opened.mid(0, 2));

    // A snapshot the engine refuses is refused the same way when it was loaded elsewhere.
    const QByteArray future = "{\"version\":2,\"settings\":{\"directory\":\"file:///tmp/\",\"simultaneousDownloads\":2,"
                              "\"connectionsPerDownload\":4},\"items\":[]}";
    QFile file(harness.dataPath() + u"/state.json"_s);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(future);
    file.close();
    loading = std::async(std::launch::async, [root] { return DownloadManager::load(root); });
    // load throws from inside the other thread and the future carries the exception out through
    // get().
    EXPECT_THROW(loading.get(), CorruptDataError);
    // The refused file is left byte for byte as it was.
    EXPECT_EQ(savedState(), future);
}

TEST_F(DownloadManagerTest, ASaveOfWhatTheFileAlreadyHoldsLeavesItAsItIs)
{
    // Another folder than the harness sets, so that opening saves.
    saveLibrary(DownloadSettings::forDirectory(folder(u"/tmp"_s)),
                {httpItem(DownloadStatus::completed), httpItem(DownloadStatus::failed)});
    // Encoded for the POSIX stat call below.
    const QByteArray state = QFile::encodeName(harness.dataPath() + u"/state.json"_s);
    // Inode and modification time to the nanosecond: equal stamps mean the file was neither
    // replaced nor written again.
    const auto stamp = [&state] {
        struct stat status = {};
        EXPECT_EQ(::stat(state.constData(), &status), 0);
        return std::tuple(status.st_ino, status.st_mtim.tv_sec, status.st_mtim.tv_nsec);
    };
    DownloadManager &engine = harness.open();
    ASSERT_TRUE(harness.waitForSavedLibrary());
    const auto written = stamp();

    // Nothing has changed since the save awaited above, so this save writes nothing.
    engine.shutdown(); // nothing changed since: returns with the file untouched
    EXPECT_EQ(stamp(), written);
    // A file that something else replaced or removed is written again.
    QFile::remove(QString::fromLocal8Bit(state));
    engine.updateSettings(engine.settings());
    EXPECT_TRUE(harness.waitForSavedLibrary());
}

TEST_F(DownloadManagerTest, AnUnreadableSnapshotStopsTheEngineAndStaysUntouched)
{
    const QString state = harness.dataPath() + u"/state.json"_s;
    // A snapshot with no items, an array, an empty file and a version 2 document: each is refused
    // rather than treated as an empty library.
    const QList<QByteArray> documents = {
        "{\"version\":1,\"settings\":{}}",
        "[]",
        "",
        "{\"version\":2,\"settings\":{\"directory\":\"file:///tmp/\",\"simultaneousDownloads\":2,"
        "\"connectionsPerDownload\":4},\"items\":[]}",
    };
    for (const QByteArray &document : documents) {
        SCOPED_TRACE(document.toStdString());
        QFile file(state);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(document);
        file.close();
        // The constructor itself throws, so no engine exists to save over the file.
        EXPECT_THROW(DownloadManager(folder(harness.dataPath())), DescribedError);
        EXPECT_EQ(EngineHarness::fileContents(state), document);
    }
}

TEST_F(DownloadManagerTest, AddAcceptsOnlyCompleteHttpLinks)
{
    DownloadManager &engine = harness.open();
    struct Case
    {
        QString link;
        bool accepted;
    };
    // Surrounding white space and an upper-case scheme are accepted; a missing host, a missing
    // scheme and any scheme but http or https are refused as invalidURL.
    const QList<Case> cases = {
        {u"  https://files.example/report.pdf\n"_s, true},
        {u"HTTPS://files.example/report.pdf"_s, true},
        {u"http://files.example"_s, true},
        {u"ftp://files.example/report.pdf"_s, false},
        {u"https://"_s, false},
        {u"files.example/report.pdf"_s, false},
        {u"not a link at all"_s, false},
        {u""_s, false},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.link.toStdString());
        const auto error = thrown<DownloadError>([&] { engine.add(testCase.link, std::nullopt, std::nullopt, false); });
        EXPECT_EQ(error.has_value(), !testCase.accepted);
        if (error) {
            EXPECT_EQ(error->kind(), DownloadError::Kind::invalidURL);
        }
    }
    // The three accepted links each added one item.
    EXPECT_EQ(engine.items().size(), 3);
}

TEST_F(DownloadManagerTest, AddTrimsTheChosenNameAndStartsOnlyWhenAsked)
{
    DownloadManager &engine = harness.open();
    const QString link = harness.server.url(u"/files/report.pdf"_s).toString();
    // A name of only spaces counts as no name: the file is named from the link, the item is not
    // marked as custom, and the settings folder is used.
    const QUuid blank = engine.add(link, u"   "_s, std::nullopt, false);
    const QUuid padded = engine.add(link, u"  mine.pdf "_s, folder(u"/var/tmp"_s), false);

    EXPECT_EQ(harness.item(blank)->filename, u"report.pdf"_s);
    EXPECT_FALSE(harness.item(blank)->customFilename);
    EXPECT_EQ(harness.item(blank)->directory, engine.settings().directory);
    EXPECT_EQ(harness.item(padded)->filename, u"mine.pdf"_s);
    EXPECT_TRUE(harness.item(padded)->customFilename);
    EXPECT_EQ(harness.item(padded)->directory, folder(u"/var/tmp"_s));
    // New items go to the top, so the one added last is row 0.
    EXPECT_EQ(engine.items().first().id, padded);
    for (const QUuid &id : {blank, padded}) {
        // Added without a start, both stay paused with no message and no request is made.
        EXPECT_EQ(harness.status(id), DownloadStatus::paused);
        EXPECT_EQ(harness.item(id)->message, std::nullopt);
    }
    EXPECT_TRUE(harness.waitForSavedLibrary());
    EXPECT_TRUE(harness.server.requests().isEmpty());
}

TEST_F(DownloadManagerTest, AddVideoNamesTheFileAfterTheTitleWithOneExtension)
{
    DownloadManager &engine = harness.open();
    struct Case
    {
        QString title;
        std::optional<QString> chosen;
        VideoOutput output;
        QString expected;
    };
    const QString emoji = u"\U0001F44D\U0001F3FD"_s; // a thumb with a skin tone: 8 bytes, one character
    const QList<Case> cases = {
        {u"Holiday.MP4"_s, std::nullopt, VideoOutput::mp4, u"Holiday.mp4"_s},
        {u"Holiday.mp4"_s, std::nullopt, VideoOutput::m4a, u"Holiday.mp4.m4a"_s},
        {u"Holiday"_s, u"  My clip  "_s, VideoOutput::mp4, u"My clip.mp4"_s},
        {u"Holiday"_s, u"   "_s, VideoOutput::m4a, u"Holiday.m4a"_s},
        {u"a/b: c"_s, std::nullopt, VideoOutput::mp4, u"a_b_ c.mp4"_s},
        {emoji.repeated(40), std::nullopt, VideoOutput::mp4, emoji.repeated(24) + u".mp4"_s},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.title.toStdString());
        VideoInfo info;
        info.id = u"v"_s;
        info.title = testCase.title;
        info.source = QUrl(u"https://www.youtube.com/watch?v=v"_s);
        info.qualities = {VideoQuality::best()};
        const QUuid id =
            engine.addVideo(info, VideoQuality::best(), testCase.output, testCase.chosen, std::nullopt, false);
        const DownloadItem *item = harness.item(id);
        EXPECT_EQ(item->filename, testCase.expected);
        // The cap is in UTF-8 bytes, not characters.
        EXPECT_LE(item->filename.toUtf8().size(), 200);
        EXPECT_TRUE(item->customFilename);
        EXPECT_EQ(item->status, DownloadStatus::paused);
        ASSERT_TRUE(item->video.has_value());
        EXPECT_EQ(item->video->output, testCase.output);
    }
    EXPECT_TRUE(harness.server.requests().isEmpty());
}

TEST_F(DownloadManagerTest, PauseSetsTheMessageThatFitsTheItemAndIgnoresSettledItems)
{
    saveLibrary(DownloadSettings::forDirectory(folder(harness.targetPath())),
                {httpItem(DownloadStatus::completed), httpItem(DownloadStatus::failed)});
    DownloadManager &engine = harness.open();
    // Limit 1 keeps the second queued item waiting, never set up.
    engine.updateSettings({folder(harness.targetPath()), 1, 4});
    // A slow 4 MiB file keeps the first transfer running while the test acts.
    harness.server.serve(u"/slow"_s, EngineHarness::slowFile(TestServer::patternBody(4 * MiB)));
    const QUuid running = engine.add(harness.server.url(u"/slow"_s).toString(), std::nullopt, std::nullopt, true);
    const QUuid waiting = engine.add(harness.server.url(u"/slow"_s).toString(), std::nullopt, std::nullopt, true);
    ASSERT_TRUE(harness.waitForStatus(running, DownloadStatus::downloading));

    engine.pause(running);
    engine.pause(waiting);
    EXPECT_EQ(harness.item(running)->message, std::nullopt);
    // The running item has met a server that serves ranges, so pausing it needs no note; the
    // queued one has met no server yet and is warned that it will start afresh.
    EXPECT_EQ(harness.item(waiting)->message, u"This server requires a fresh start when resumed."_s);

    ASSERT_TRUE(harness.waitForSavedLibrary());
    // Pausing already paused or settled items and resuming a completed one must change nothing, so
    // the saved bytes stay equal.
    const QByteArray before = savedState();
    for (qsizetype row = 2; row < 4; ++row)
        engine.pause(engine.items().at(row).id);
    engine.pause(running);
    engine.resume(engine.items().at(2).id); // completed
    EXPECT_EQ(savedState(), before);
    EXPECT_EQ(engine.items().at(2).status, DownloadStatus::completed);
    EXPECT_EQ(engine.items().at(3).status, DownloadStatus::failed);

    // Resuming a failed item clears its message.
    engine.resume(engine.items().at(3).id);
    // Queued, or already started when the paused transfer has freed its slot in the meantime.
    const DownloadStatus resumed = engine.items().at(3).status;
    EXPECT_TRUE(resumed == DownloadStatus::queued || resumed == DownloadStatus::connecting)
        << resumed.rawValue().toStdString();
    EXPECT_EQ(engine.items().at(3).message, std::nullopt);
}

TEST_F(DownloadManagerTest, StartsTheOldestQueuedItemsUpToTheLimit)
{
    DownloadManager &engine = harness.open();
    // Two downloads at a time, one connection each.
    engine.updateSettings({folder(harness.targetPath()), 2, 1});
    harness.server.serve(u"/slow"_s, EngineHarness::slowFile(TestServer::patternBody(8 * MiB)));
    QList<QUuid> ids;
    for (int i = 0; i < 5; ++i)
        ids.append(engine.add(harness.server.url(u"/slow"_s).toString(), std::nullopt, std::nullopt, false));
    engine.resumeAll();

    const auto statuses = [&] {
        QList<DownloadStatus::Value> result;
        for (const QUuid &id : ids)
            result.append(harness.status(id));
        return result;
    };
    using S = DownloadStatus;
    // The two oldest items, the first added, start first; the three newer ones wait.
    EXPECT_EQ(statuses(), (QList<S::Value>{S::connecting, S::connecting, S::queued, S::queued, S::queued}));
    ASSERT_TRUE(harness.waitForStatus(ids[0], DownloadStatus::downloading));

    // A paused item keeps its slot until its task has ended.
    engine.pause(ids[0]);
    EXPECT_EQ(harness.status(ids[2]), DownloadStatus::queued);
    EXPECT_EQ(engine.activeCount(), 1);
    ASSERT_TRUE(waitUntil([&] { return harness.status(ids[2]) != DownloadStatus::queued; }));
    EXPECT_EQ(harness.status(ids[3]), DownloadStatus::queued);

    // Raising the limit starts the next ones at once.
    engine.updateSettings({folder(harness.targetPath()), 4, 1});
    // Rows 3 and 4 of the added ids are the ones the raised limit starts.
    EXPECT_EQ(statuses().mid(3), (QList<S::Value>{S::connecting, S::connecting}));
    // Stops every transfer before the harness tears down.
    engine.pauseAll();
}

TEST_F(DownloadManagerTest, RemovingARunningItemDeletesItsPartsWhenItsTaskEnds)
{
    DownloadManager &engine = harness.open();
    harness.server.serve(u"/slow"_s, EngineHarness::slowFile(TestServer::patternBody(4 * MiB)));
    const QByteArray small = TestServer::patternBody(1000);
    harness.serveFile(u"/done.bin"_s, small);
    const QUuid done = harness.add(u"/done.bin"_s);
    ASSERT_TRUE(harness.waitForStatus(done, DownloadStatus::completed));
    const QString saved = harness.item(done)->savedPath->toLocalFile();

    const QUuid running = harness.add(u"/slow"_s);
    // Waits for bytes to arrive so the item has part files to delete.
    ASSERT_TRUE(waitUntil([&] { return harness.item(running)->downloadedBytes > 0; }));
    engine.remove(running);
    // The item leaves the list at once; its part folder goes only after its task ends.
    EXPECT_EQ(harness.item(running), nullptr);
    ASSERT_TRUE(waitUntil([&] { return !QFileInfo::exists(harness.partFolder(running)); }));

    // Clearing completed items drops them from the list but leaves their saved files on disk.
    engine.clearCompleted();
    EXPECT_TRUE(engine.items().isEmpty());
    EXPECT_EQ(EngineHarness::fileContents(saved), small);
    EXPECT_TRUE(harness.waitForStoppedTransfers());
    EXPECT_TRUE(harness.waitForSavedLibrary());
    EXPECT_TRUE(engine.items().isEmpty());
}

TEST_F(DownloadManagerTest, ShutdownLeavesRunningItemsPausedInTheSnapshot)
{
    DownloadManager &engine = harness.open();
    // Limit 1 keeps the second item queued, never run.
    engine.updateSettings({folder(harness.targetPath()), 1, 4});
    harness.server.serve(u"/slow"_s, EngineHarness::slowFile(TestServer::patternBody(4 * MiB)));
    const QUuid running = harness.add(u"/slow"_s);
    const QUuid queued = engine.add(harness.server.url(u"/slow"_s).toString(), std::nullopt, std::nullopt, true);
    ASSERT_TRUE(harness.waitForStatus(running, DownloadStatus::downloading));

    engine.shutdown();
    // Loaded right after shutdown returns, so the snapshot is already on disk by then.
    const auto saved = DownloadRepository(folder(harness.dataPath())).load();
    ASSERT_EQ(saved->items.size(), 2);
    for (const DownloadItem &item : saved->items) {
        EXPECT_EQ(item.status, DownloadStatus::paused);
        EXPECT_TRUE(item.id == running || item.id == queued);
        // The running one has met a server that serves ranges; the queued one has met none yet.
        EXPECT_EQ(item.message,
                  item.id == running ? std::nullopt : std::optional(u"Ready to resume after restarting the app."_s));
    }
}

TEST_F(DownloadManagerTest, AFailedSaveRaisesTheAlertAndKeepsTheChange)
{
    DownloadManager &engine = harness.open();
    const QString state = harness.dataPath() + u"/state.json"_s;
    ASSERT_TRUE(harness.waitForSavedLibrary());
    // A folder in the snapshot's place makes every save fail, even for root.
    QFile::remove(state);
    QDir().mkpath(state);

    const QUuid id = engine.add(u"https://files.example/a.bin"_s, std::nullopt, std::nullopt, false);
    // The save runs after add returns, so the alert shows up later, while the new item stays in
    // the list unsaved.
    ASSERT_TRUE(waitUntil([&] { return engine.alertMessage().has_value(); }));
    EXPECT_TRUE(engine.alertMessage()->startsWith(u"Could not save download history. "_s));
    EXPECT_NE(harness.item(id), nullptr);
}

TEST_F(DownloadManagerTest, ProgressThatFailedToSaveIsSavedByALaterTick)
{
    DownloadManager &engine = harness.open();
    const QString state = harness.dataPath() + u"/state.json"_s;
    ASSERT_TRUE(harness.waitForSavedLibrary());
    ASSERT_TRUE(QFile::remove(state));
    ASSERT_TRUE(QDir().mkpath(state)); // every save fails while a folder stands in its place
    harness.server.serve(u"/slow"_s, EngineHarness::slowFile(TestServer::patternBody(4 * MiB)));
    const QUuid id = harness.add(u"/slow"_s, 1);
    ASSERT_TRUE(waitUntil([&] { return engine.alertMessage().has_value(); }));
    ASSERT_TRUE(waitUntil([&] { return harness.item(id)->downloadedBytes > 0; }));

    // From here saves can work again; the check loads the snapshot only once a file exists, as a
    // half-made state might not load.
    ASSERT_TRUE(QDir(state).removeRecursively());
    // No operation saves from here on: only the timer's retry can write the progress.
    ASSERT_TRUE(waitUntil([&] {
        const auto saved =
            QFileInfo::exists(state) ? DownloadRepository(folder(harness.dataPath())).load() : std::nullopt;
        return saved && saved->items.size() == 1 && saved->items.first().downloadedBytes > 0;
    }));
    engine.pause(id);
}

TEST_F(DownloadManagerTest, PartFoldersOfItemsTheLibraryLacksAreRemovedAtStart)
{
    const DownloadItem kept = httpItem(DownloadStatus::paused, {{0, 0, 4 * MiB - 1}}, 4 * MiB);
    saveLibrary(DownloadSettings::forDirectory(folder(harness.targetPath())), {kept});
    const QUuid orphan = QUuid::createUuid();
    writeFile(partFile(kept.id, 0), MiB);
    writeFile(partFile(orphan, 0), MiB);
    // A folder under Parts whose name is not an item id is left alone.
    const QString foreign = harness.dataPath() + u"/Parts/notes"_s;
    writeFile(foreign + u"/read-me.txt"_s, 10);

    harness.open();
    // The orphan's part folder is removed after start, not during it, so the check waits.
    ASSERT_TRUE(waitUntil([&] { return !QFileInfo::exists(harness.partFolder(orphan)); }));
    EXPECT_EQ(harness.item(kept.id)->downloadedBytes, MiB);
    EXPECT_TRUE(QFileInfo::exists(partFile(kept.id, 0)));
    EXPECT_TRUE(QFileInfo::exists(foreign + u"/read-me.txt"_s));
}

TEST_F(DownloadManagerTest, AStartSettlesWhatACrashLeftInTheDataFolder)
{
    const DownloadRepository store(folder(harness.dataPath()));
    const QUrl target = folder(harness.targetPath());
    const auto joinable = [&](DownloadStatus status, const QString &name) {
        // Two segments of 3 and 2 bytes, total 5, with parts "abc" and "de".
        DownloadItem item = httpItem(status, {{0, 0, 2}, {1, 3, 4}}, 5);
        item.directory = target;
        item.filename = name;
        store.prepare(item.id);
        for (const auto &[index, bytes] : {std::pair(0, QByteArray("abc")), std::pair(1, QByteArray("de"))}) {
            QFile part(store.part(item.id, index).toLocalFile());
            EXPECT_TRUE(part.open(QIODevice::WriteOnly) && part.write(bytes) == bytes.size());
        }
        return item;
    };
    // Its file got its name, and then the crash came before the snapshot heard of it.
    const DownloadItem saved = joinable(DownloadStatus::downloading, u"saved.bin"_s);
    // The finished file is assembled and named before the snapshot learns of it; the start then
    // adopts it as completed, with its path and 5 bytes.
    const QUrl savedFile =
        FileAssembler::assemble({store.part(saved.id, 0), store.part(saved.id, 1)}, target, saved.filename, 5,
                                saved.source, {}, FileAssembler::Owner{saved.id, store.joinRecord(saved.id)});
    // Its join was cut short once its first part had become the hidden file and a byte was appended.
    const DownloadItem joining = joinable(DownloadStatus::assembling, u"joining.bin"_s);
    const QString hidden = harness.targetPath() + u"/.joining.download"_s;
    // Part 0 becomes the hidden file and gains one byte, as a join cut short would leave it; the
    // record's 3 matches the length of "abc".
    ASSERT_TRUE(QFile::rename(store.part(joining.id, 0).toLocalFile(), hidden));
    QFile appended(hidden);
    ASSERT_TRUE(appended.open(QIODevice::Append) && appended.write("d") == 1);
    appended.close();
    JoinRecord{hidden, store.part(joining.id, 0).toLocalFile(), 3, std::nullopt, 0}.write(
        store.joinRecord(joining.id).toLocalFile());
    // Finished, with the parts that a quit kept.
    const DownloadItem finished = httpItem(DownloadStatus::completed);
    writeFile(partFile(finished.id, 0), 10);
    saveLibrary(DownloadSettings::forDirectory(target), {saved, joining, finished});
    // A leftover temporary save beside state.json, which the start removes.
    const QString unfinishedSave = harness.dataPath() + u"/state.json.Ab12Cd"_s;
    writeFile(unfinishedSave, 10);

    harness.open();

    const DownloadItem *adopted = harness.item(saved.id);
    EXPECT_EQ(adopted->status, DownloadStatus::completed);
    EXPECT_EQ(adopted->savedPath, savedFile);
    EXPECT_EQ(adopted->downloadedBytes, 5);
    const DownloadItem *undone = harness.item(joining.id);
    EXPECT_EQ(undone->status, DownloadStatus::paused);
    EXPECT_EQ(undone->downloadedBytes, 5);
    // The start undoes the cut join: part 0 is back to "abc" and the item is paused with all 5
    // bytes.
    EXPECT_EQ(EngineHarness::fileContents(store.part(joining.id, 0).toLocalFile()), "abc");
    // Only the adopted file is left in the target folder; the hidden join file is gone.
    EXPECT_EQ(QDir(harness.targetPath()).entryList(QDir::Files | QDir::Hidden), QStringList{u"saved.bin"_s});
    EXPECT_FALSE(QFileInfo::exists(unfinishedSave));
    EXPECT_TRUE(waitUntil([&] {
        return !QFileInfo::exists(harness.partFolder(saved.id)) && !QFileInfo::exists(harness.partFolder(finished.id));
    }));
    ASSERT_TRUE(harness.waitForSavedLibrary());
    EXPECT_EQ(store.load()->items.first().status, DownloadStatus::completed);
}

TEST_F(DownloadManagerTest, BulkOperationsChangeTheListInOnePassAndTellTheViewsOnce)
{
    QList<DownloadItem> items;
    for (int index = 0; index < 300; ++index) {
        DownloadItem item = httpItem(index % 3 == 0       ? DownloadStatus::completed
                                         : index % 3 == 1 ? DownloadStatus::failed
                                                          : DownloadStatus::paused);
        item.source = QUrl(u"http://127.0.0.1:9/%1.bin"_s.arg(index));
        // Even rows serve ranges, so only the odd paused rows get the fresh-start message when
        // paused.
        item.supportsRanges = index % 2 == 0;
        items.append(item);
    }
    saveLibrary(DownloadSettings::forDirectory(folder(harness.targetPath())), items);
    DownloadManager &engine = harness.open();
    const QUuid completedWithParts = items.at(3).id;
    writeFile(partFile(completedWithParts, 0), 10);
    QSignalSpy rowChanges(&engine, &DownloadManager::itemChanged);
    QSignalSpy rangeChanges(&engine, &DownloadManager::rowsChanged);
    QSignalSpy resets(&engine, &DownloadManager::listReset);
    QSignalSpy removals(&engine, &DownloadManager::itemRemoved);

    engine.resumeAll();
    ASSERT_EQ(rangeChanges.size(), 1);
    // One signal covers the span from the first changed row to the last, here 1 to 299, the
    // completed rows inside it included.
    EXPECT_EQ(rangeChanges.at(0).at(0).toInt(), 1);
    EXPECT_EQ(rangeChanges.at(0).at(1).toInt(), 299);
    // Only the items the scheduler starts are told one by one.
    EXPECT_LE(rowChanges.size(), engine.settings().simultaneousDownloads);
    engine.pauseAll();
    ASSERT_EQ(rangeChanges.size(), 2);
    for (qsizetype row = 0; row < engine.items().size(); ++row) {
        const DownloadItem &item = engine.items().at(row);
        SCOPED_TRACE(row);
        // Completed rows never change; every other row ends paused.
        EXPECT_EQ(item.status,
                  row % 3 == 0 ? DownloadStatus(DownloadStatus::completed) : DownloadStatus(DownloadStatus::paused));
        if (row % 3 != 0) {
            EXPECT_EQ(item.message,
                      item.supportsRanges ? std::nullopt
                                          : std::optional(u"This server requires a fresh start when resumed."_s));
        }
    }
    EXPECT_TRUE(harness.waitForStoppedTransfers());
    ASSERT_TRUE(harness.waitForSavedLibrary());
    EXPECT_EQ(DownloadRepository(folder(harness.dataPath())).load()->items, engine.items());

    engine.clearCompleted();
    // Clearing removes a hundred items with one list reset and no single removals.
    EXPECT_EQ(resets.size(), 1);
    EXPECT_TRUE(removals.isEmpty());
    QList<QUuid> left;
    for (const DownloadItem &item : items) {
        if (item.status != DownloadStatus::completed)
            left.append(item.id);
    }
    QList<QUuid> ids;
    for (const DownloadItem &item : engine.items())
        ids.append(item.id);
    EXPECT_EQ(ids, left);
    for (const QUuid &id : std::as_const(left))
        EXPECT_EQ(engine.rowOf(id), left.indexOf(id));
    EXPECT_FALSE(engine.rowOf(completedWithParts).has_value());
    // The completed item's parts are removed along with it.
    EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(harness.partFolder(completedWithParts)); }));
    ASSERT_TRUE(harness.waitForSavedLibrary());
    EXPECT_EQ(DownloadRepository(folder(harness.dataPath())).load()->items, engine.items());
}

/// A data folder on a file system of its own, small enough to fill; none when this machine
/// does not let the tests mount one.
class FullDiskTest : public DownloadManagerTest
{
protected:
    // Mounting usually needs privileges; without them the test is skipped.
    void SetUp() override
    {
        if (::mount("tmpfs", QFile::encodeName(harness.dataPath()).constData(), "tmpfs", 0, "size=16m") != 0)
            GTEST_SKIP() << "no tmpfs can be mounted here";
        // Read by TearDown, so a skipped test does not try to unmount.
        m_mounted = true;
    }
    void TearDown() override
    {
        // The engine closes first, so its last save lands before the file system is detached.
        harness.close();
        if (m_mounted)
            ::umount2(QFile::encodeName(harness.dataPath()).constData(), MNT_DETACH);
    }

    /// Fills the data folder's file system to the last byte.
    void fill()
    {
        QFile filler(harness.dataPath() + u"/filler"_s);
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(64 * 1024, 'f');
        // Writes until a write or a flush fails; the flush is needed because buffered data may
        // only fail to fit once it is written out.
        while (filler.write(block) == block.size() && filler.flush()) {}
    }

    bool m_mounted = false;
};

TEST_F(FullDiskTest, ASaveThatKeepsFailingAlertsOnceAgainOnANewReasonOrAnAction)
{
    DownloadManager &engine = harness.open();
    const QString state = harness.dataPath() + u"/state.json"_s;
    ServedFile file = EngineHarness::slowFile(TestServer::patternBody(64 * MiB));
    file.chunkSize = 16 * 1024;
    harness.server.serve(u"/slow"_s, file);
    ASSERT_TRUE(harness.waitForSavedLibrary());
    ASSERT_TRUE(QFile::remove(state));
    ASSERT_TRUE(QDir().mkpath(state)); // every save fails while a folder stands in its place

    const QUuid id = harness.add(u"/slow"_s, 1);
    ASSERT_TRUE(waitUntil([&] { return engine.alertMessage().has_value(); }));
    const QString reason = *engine.alertMessage();
    engine.setAlertMessage(std::nullopt);

    // The timer's saves keep failing for the same reason: the alert stays away.
    const qint64 bytes = harness.item(id)->downloadedBytes;
    QElapsedTimer waited;
    waited.start();
    // At least three seconds with progress still rising, so several timer saves have failed for
    // the same reason in that time.
    ASSERT_TRUE(waitUntil([&] { return waited.elapsed() > 3000 && harness.item(id)->downloadedBytes > bytes; }));
    EXPECT_EQ(engine.alertMessage(), std::nullopt);

    // An action of the user's that cannot be saved is told.
    engine.pause(id);
    // A user's action that cannot be saved raises the same reason again even though nothing new
    // went wrong.
    ASSERT_TRUE(waitUntil([&] { return engine.alertMessage() == reason; }));
    engine.setAlertMessage(std::nullopt);
    engine.resume(id);
    ASSERT_TRUE(waitUntil([&] { return engine.alertMessage() == reason; }));
    engine.setAlertMessage(std::nullopt);

    // A full disk is a new reason, told without any action.
    ASSERT_TRUE(harness.waitForStatus(id, DownloadStatus::downloading));
    // Filling the disk gives saves a different failure, which is told without any action.
    fill();
    ASSERT_TRUE(waitUntil([&] { return engine.alertMessage().has_value(); }));
    EXPECT_NE(engine.alertMessage(), reason);
    engine.setAlertMessage(std::nullopt);

    // Space again: the next save works and nothing is told.
    ASSERT_TRUE(QFile::remove(harness.dataPath() + u"/filler"_s));
    ASSERT_TRUE(QDir(state).removeRecursively());
    engine.pauseAll();
    ASSERT_TRUE(harness.waitForSavedLibrary());
    // A save still on its way when space came back may have failed after the action above;
    // once one has worked, a further action is saved without a word.
    engine.setAlertMessage(std::nullopt);
    engine.resume(id);
    engine.pause(id);
    ASSERT_TRUE(harness.waitForSavedLibrary());
    EXPECT_EQ(engine.alertMessage(), std::nullopt);
}

TEST_F(DownloadManagerTest, AFolderLinkThatCouldNotBeReadBackIsNeverSaved)
{
    DownloadManager &engine = harness.open();
    const QUrl downloads = engine.settings().directory;
    const QString link = harness.server.url(u"/files/report.pdf"_s).toString();
    // No URL, an empty one, a file URL with no path and a non-file URL: each falls back to the
    // settings folder.
    for (const QUrl &directory :
         {QUrl(), QUrl(u""_s), QUrl::fromLocalFile(QString()), QUrl(u"https://files.example/"_s)}) {
        SCOPED_TRACE(directory.toString().toStdString());
        const QUuid id = engine.add(link, std::nullopt, directory, false);
        EXPECT_EQ(harness.item(id)->directory, downloads);
    }
    // An empty folder in the settings is refused the same way, keeping the earlier folder.
    engine.updateSettings({QUrl(), 2, 4});
    EXPECT_EQ(engine.settings().directory, downloads);

    ASSERT_TRUE(harness.waitForSavedLibrary());
    const QList<DownloadItem> added = engine.items();
    // Reopening reads the saved library back rather than refusing it.
    EXPECT_EQ(harness.open().items().size(), added.size()); // the engine starts again
}

TEST_F(DownloadManagerTest, EveryItemKeepsItsRowThroughAddsAndRemovalsAnywhere)
{
    saveLibrary(DownloadSettings::forDirectory(folder(harness.targetPath())),
                {httpItem(DownloadStatus::completed), httpItem(DownloadStatus::failed),
                 httpItem(DownloadStatus::completed), httpItem(DownloadStatus::paused)});
    DownloadManager &engine = harness.open();
    const auto expectRowsRight = [&](const char *step) {
        SCOPED_TRACE(step);
        for (qsizetype row = 0; row < engine.items().size(); ++row)
            EXPECT_EQ(engine.rowOf(engine.items().at(row).id), row);
    };
    const auto add = [&](int number) {
        return engine.add(u"https://files.example/%1.bin"_s.arg(number), std::nullopt, std::nullopt, false);
    };
    QList<QUuid> added;
    for (int number = 0; number < 4; ++number)
        added.append(add(number));
    expectRowsRight("added at the top");

    engine.remove(added.at(1));
    EXPECT_FALSE(engine.rowOf(added.at(1)).has_value());
    expectRowsRight("removed among the added");
    // The last row holds the oldest item and the first row the newest.
    engine.remove(engine.items().constLast().id);
    expectRowsRight("removed the oldest");
    engine.remove(engine.items().constFirst().id);
    expectRowsRight("removed the newest");
    add(4);
    add(5);
    expectRowsRight("added after removals");
    engine.clearCompleted();
    expectRowsRight("cleared the completed");
    add(6);
    expectRowsRight("added after clearing");
    // Four restored plus four added is 8; three removals leave 5; two adds make 7; clearing the
    // two completed leaves 5; one more add gives 6.
    EXPECT_EQ(engine.items().size(), 6);
}

TEST_F(DownloadManagerTest, TheLastSnapshotIsOnDiskOnceTheEngineIsGone)
{
    DownloadManager &engine = harness.open();
    for (int i = 0; i < 50; ++i)
        engine.add(u"https://files.example/%1.bin"_s.arg(i), std::nullopt, std::nullopt, false);
    const QList<DownloadItem> items = engine.items();
    harness.close();
    EXPECT_EQ(DownloadRepository(folder(harness.dataPath())).load()->items, items);
}

TEST_F(DownloadManagerTest, LookingForQueuedItemsLeavesASharedListUncopied)
{
    DownloadManager &engine = harness.open();
    for (int i = 0; i < 3; ++i)
        engine.add(u"https://files.example/%1.bin"_s.arg(i), std::nullopt, std::nullopt, false);
    // Held as the snapshot writer holds it: a writable pass over the list would copy all of it.
    const QList<DownloadItem> held = engine.items();
    engine.updateSettings({folder(harness.targetPath()), 4, 2});
    // The same data pointer shows the engine's search for queued items did not detach the shared
    // list.
    EXPECT_EQ(engine.items().constData(), held.constData());
}

TEST_F(DownloadManagerTest, TheTimerStepSurvivesAViewThatChangesTheListMeanwhile)
{
    DownloadManager &engine = harness.open();
    harness.server.serve(u"/slow"_s, EngineHarness::slowFile(TestServer::patternBody(8 * MiB)));
    const QUuid first = harness.add(u"/slow"_s, 1);
    const QUuid second = harness.add(u"/slow"_s, 1);
    ASSERT_TRUE(harness.waitForStatus(first, DownloadStatus::downloading));
    ASSERT_TRUE(harness.waitForStatus(second, DownloadStatus::downloading));

    // A view that adds downloads when a speed changes: enough of them to move the list's storage.
    bool added = false;
    // The slot runs once, inside the engine's timer step, and adds enough items to move the list's
    // storage while that step is still under way.
    QObject::connect(&engine, &DownloadManager::speedsChanged, &engine, [&] {
        if (std::exchange(added, true))
            return;
        for (int i = 0; i < 300; ++i)
            engine.add(u"https://files.example/%1.bin"_s.arg(i), std::nullopt, std::nullopt, false);
    });
    ASSERT_TRUE(waitUntil([&] { return added; }));
    // The two running items plus the 300 added by the slot.
    EXPECT_EQ(engine.items().size(), 302);
    engine.pauseAll();
}

/// The nice value of every thread of this process, by thread id.
QMap<QString, int> threadNiceValues()
{
    QMap<QString, int> values;
    const QDir tasks(u"/proc/self/task"_s);
    for (const QString &thread : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QByteArray stat = EngineHarness::fileContents(tasks.filePath(thread) + u"/stat"_s);
        // The fields after the command's closing parenthesis start with the third, the state;
        // the nice value is the nineteenth.
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        // Threads whose stat has too few fields, as one that ends while being read may leave, are
        // skipped.
        if (fields.size() > 16)
            values.insert(thread, fields.at(16).toInt());
    }
    return values;
}

TEST_F(DownloadManagerTest, TransfersRunBelowTheWindowsPriority)
{
    // Also when the application was started niced.
    const int windowNice = ::getpriority(PRIO_PROCESS, id_t(::getpid()));
    DownloadManager &engine = harness.open();
    harness.server.serve(u"/slow"_s, EngineHarness::slowFile(TestServer::patternBody(8 * MiB)));
    const QUuid id = harness.add(u"/slow"_s, 4);
    ASSERT_TRUE(waitUntil([&] { return harness.item(id)->downloadedBytes > 0; }));

    const QMap<QString, int> nice = threadNiceValues();
    EXPECT_EQ(nice.value(QString::number(::getpid())), windowNice) << "the main thread keeps its priority";
    // The transfer's own thread and its four segment threads.
    EXPECT_GE(std::count(nice.cbegin(), nice.cend(), std::min(windowNice + 10, 19)), 5);
    // Stops the transfer before the harness tears down.
    engine.pause(id);
}

} // namespace
