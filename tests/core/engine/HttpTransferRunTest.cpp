/*
 * Runs whole HTTP downloads through EngineHarness against a TestServer and checks what comes out
 * of each. A test serves a body with chosen headers, faults or cuts, adds a download with a
 * connection count, and waits for a status. It then checks the saved file's hash, its name, its
 * segments, the messages shown to the user, and the Range starts and request counts the server
 * recorded. The fixture's RetryLimitsOverride shortens retry pauses for every test, and some tests
 * replace those limits again for their own scope. The cases cover parallel segments, the fall back
 * to one connection, pause and resume, a restart, a changed ETag, retries, outages, an offline
 * machine, busy servers, faulty ranges and encodings, and long names.
 */
#include "EngineHarness.h"
#include "WaitUntil.h"

#include "errors/DownloadError.h"
#include "files/DownloadRepository.h"
#include "engine/HttpTransferRun.h"
#include "engine/NetworkStatus.h"
#include "engine/RetryLimits.h"
#include "errors/TransportError.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QDateTime>
#include <QFileInfo>
#include <QLocale>

#include <chrono>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr qint64 MiB = 1024 * 1024;

/// The first byte asked for by each request to `path` that carried a Range header.
QList<qint64> rangeStarts(const TestServer &server, const QString &path)
{
    // The Range value "bytes=0-0" is the one-byte probe and is left out. For
    // "bytes=5242880-10485759", mid(6, 7 - 6 + …) takes the digits between the prefix and the
    // dash, 5242880. The starts are sorted because segments reach the server in any order.
    QList<qint64> starts;
    for (const RecordedRequest &request : server.requests(path)) {
        const QByteArray range = request.header("Range");
        if (range.startsWith("bytes=") && range != "bytes=0-0")
            starts.append(range.mid(6, range.indexOf('-') - 6).toLongLong());
    }
    std::sort(starts.begin(), starts.end());
    return starts;
}

const QString waitingForTheNetwork = u"Waiting for the network\u2026"_s;

/// Shorter retry pauses and limits for one test, so that an outage of seconds stands for one of
/// minutes; the limits in force before come back afterwards.
class RetryLimitsOverride
{
public:
    // The limits in force are saved before the new ones are set, and the destructor puts them
    // back. Copying is deleted, so the restore happens exactly once.
    explicit RetryLimitsOverride(const RetryLimits &limits)
        : m_previous(RetryLimits::current())
    {
        RetryLimits::setForTesting(limits);
    }
    ~RetryLimitsOverride() { RetryLimits::setForTesting(m_previous); }

    RetryLimitsOverride(const RetryLimitsOverride &) = delete;
    RetryLimitsOverride &operator=(const RetryLimitsOverride &) = delete;

private:
    RetryLimits m_previous;
};

/// Whether the request carried a Range header.
bool asksForARange(const RecordedRequest &request)
{
    return request.hasHeader("Range");
}

class HttpTransferRunTest : public testing::Test
{
protected:
    void SetUp() override { harness.open(); }

    // On a wrong status, the item's message is printed to explain the failure. The hash check
    // compares the whole file with the served body, and both byte counts must equal the body's
    // size.
    void expectSavedAs(const QUuid &id, const QByteArray &body, const QString &name)
    {
        const DownloadItem *item = harness.item(id);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->status, DownloadStatus::completed) << item->message.value_or(QString()).toStdString();
        EXPECT_EQ(item->filename, name);
        ASSERT_TRUE(item->savedPath.has_value());
        EXPECT_EQ(item->savedPath->toLocalFile(), harness.targetPath() + u'/' + name);
        EXPECT_EQ(EngineHarness::sha256(EngineHarness::fileContents(item->savedPath->toLocalFile())),
                  EngineHarness::sha256(body));
        EXPECT_EQ(item->totalBytes, body.size());
        EXPECT_EQ(item->downloadedBytes, body.size());
        EXPECT_TRUE(item->completedAt.has_value());
        // The parts go once the completion is on disk.
        EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(harness.partFolder(id)); }));
    }

    /// Pauses of a tenth of a second growing to 0.4 s, and a minute before an outage fails.
    RetryLimitsOverride limits{RetryLimits{100ms, 400ms, 60s, 1s}};
    // Declared after limits, so the harness is destroyed first and closes while the short limits
    // still hold; limits are restored only after that.
    EngineHarness harness;
};

TEST_F(HttpTransferRunTest, FetchesSegmentsInParallelAndJoinsThemInOrder)
{
    // 20 MiB in four segments gives starts of 0, 5, 10 and 15 MiB, which is the list checked
    // below.
    const QByteArray body = TestServer::patternBody(20 * MiB);
    harness.serveFile(u"/big.bin"_s, body);

    const QUuid id = harness.add(u"/big.bin"_s, 4);
    ASSERT_TRUE(harness.waitForStatus(id, DownloadStatus::completed));

    expectSavedAs(id, body, u"big.bin"_s);
    EXPECT_EQ(harness.item(id)->segments.size(), 4);
    EXPECT_EQ(rangeStarts(harness.server, u"/big.bin"_s), (QList<qint64>{0, 5 * MiB, 10 * MiB, 15 * MiB}));
    const auto connections = harness.engine().connectionProgress(id);
    ASSERT_EQ(connections.size(), 4);
    // Every one of the four connections reports that its whole range arrived.
    for (const ConnectionProgress &connection : connections)
        EXPECT_EQ(connection.fraction(), 1.0);
}

TEST_F(HttpTransferRunTest, UsesOneConnectionWithoutAValidatorAndAnOpenSegmentWithoutSizeOrRanges)
{
    // open means the single segment has no end: it is expected where the server gives no size or
    // no ranges. The weak-ETag and no-validator cases keep a closed segment, yet still use a
    // single connection.
    struct Case
    {
        const char *description;
        ServedFile file;
        bool open;
    };
    const QByteArray body = TestServer::patternBody(6 * MiB);
    ServedFile weak;
    weak.body = body;
    weak.etag = "W/\"weak\"";
    ServedFile none;
    none.body = body;
    ServedFile noRanges;
    noRanges.body = body;
    noRanges.etag = "\"v1\"";
    noRanges.ranges = false;
    ServedFile noSize = noRanges;
    noSize.framing = ServedFile::Framing::Chunked;
    const QList<Case> cases = {
        {"weak ETag only", weak, false},
        {"no validator", none, false},
        {"no ranges", noRanges, true},
        {"no size", noSize, true},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.description);
        // "weak ETag only" becomes "/weak-ETag-only", so each case gets its own path on the same
        // server.
        const QString path = u"/"_s + QString::fromLatin1(testCase.description).replace(u' ', u'-');
        harness.server.serve(path, testCase.file);
        // Eight connections are asked for, but each of these files must come in a single segment.
        const QUuid id = harness.add(path, 8);
        ASSERT_TRUE(harness.waitForStatus(id, DownloadStatus::completed));
        const DownloadItem *item = harness.item(id);
        ASSERT_EQ(item->segments.size(), 1);
        EXPECT_EQ(item->segments.first().end.has_value(), !testCase.open);
        EXPECT_EQ(EngineHarness::sha256(EngineHarness::fileContents(item->savedPath->toLocalFile())),
                  EngineHarness::sha256(body));
    }
}

TEST_F(HttpTransferRunTest, PauseThenResumeContinuesFromThePartFiles)
{
    const QByteArray body = TestServer::patternBody(8 * MiB);
    harness.server.serve(u"/slow.bin"_s, EngineHarness::slowFile(body));
    const QUuid id = harness.add(u"/slow.bin"_s, 2);
    ASSERT_TRUE(waitUntil([&] { return harness.item(id)->downloadedBytes > MiB; }));
    // The timer turns byte counts into a speed and saves the progress while bytes flow.
    EXPECT_TRUE(waitUntil([&] { return harness.engine().totalSpeed() > 0; }));
    const DownloadRepository repository(QUrl::fromLocalFile(harness.dataPath() + u'/'));
    // A separate repository reads the data folder, so this check sees progress that was saved to
    // disk, not progress held in memory.
    EXPECT_TRUE(waitUntil([&] { return repository.load()->items.first().downloadedBytes > 0; }));

    harness.engine().pause(id);
    EXPECT_EQ(harness.status(id), DownloadStatus::paused);
    EXPECT_EQ(harness.engine().speeds().value(id), 0);
    EXPECT_EQ(harness.item(id)->message, std::nullopt);
    ASSERT_TRUE(harness.waitForStoppedTransfers());
    const qint64 held = harness.item(id)->downloadedBytes;
    EXPECT_GT(held, 0);

    harness.server.clearRequests();
    ServedFile fast = EngineHarness::slowFile(body);
    // A chunk size of 0 makes the server send the rest at once, so the resumed run ends quickly.
    fast.chunkSize = 0;
    harness.server.serve(u"/slow.bin"_s, fast);
    harness.engine().resume(id);
    ASSERT_TRUE(harness.waitForStatus(id, DownloadStatus::completed));
    expectSavedAs(id, body, u"slow.bin"_s);
    const QList<qint64> starts = rangeStarts(harness.server, u"/slow.bin"_s);
    // 8 MiB in two segments starts the second at 4 MiB; both resumed starts lie past their
    // segment's start, so the bytes already held were not fetched again.
    ASSERT_EQ(starts.size(), 2);
    EXPECT_GT(starts.at(0), 0);
    EXPECT_GT(starts.at(1), 4 * MiB);
}

TEST_F(HttpTransferRunTest, AResumeWhileThePausedRunWindsDownWaitsForItsEnd)
{
    const QByteArray body = TestServer::patternBody(8 * MiB);
    harness.server.serve(u"/slow.bin"_s, EngineHarness::slowFile(body));
    const QUuid id = harness.add(u"/slow.bin"_s, 2);
    ASSERT_TRUE(waitUntil([&] { return harness.item(id)->downloadedBytes > MiB; }));

    // No event is handled between the two calls, so the paused run cannot have ended yet: a
    // second run now would write the same part files.
    harness.engine().pause(id);
    harness.engine().resume(id);
    // The resume is accepted but stays queued until the paused run has ended.
    EXPECT_EQ(harness.status(id), DownloadStatus::queued);

    ServedFile fast = EngineHarness::slowFile(body);
    fast.chunkSize = 0;
    harness.server.serve(u"/slow.bin"_s, fast);
    ASSERT_TRUE(harness.waitForStatus(id, DownloadStatus::completed));
    expectSavedAs(id, body, u"slow.bin"_s);
}

TEST_F(HttpTransferRunTest, ANewEngineOnTheSameDataResumesAfterAStopMidTransfer)
{
    const QByteArray body = TestServer::patternBody(8 * MiB);
    harness.server.serve(u"/slow.bin"_s, EngineHarness::slowFile(body));
    const QUuid id = harness.add(u"/slow.bin"_s, 2);
    ASSERT_TRUE(waitUntil([&] { return harness.item(id)->downloadedBytes > MiB; }));

    // Closing mid-transfer and opening a new engine on the same data must leave the item paused
    // with the restart message, keeping its bytes.
    harness.close();
    harness.open();
    EXPECT_EQ(harness.status(id), DownloadStatus::paused);
    EXPECT_EQ(harness.item(id)->message, u"Ready to resume after restarting the app."_s);
    EXPECT_GT(harness.item(id)->downloadedBytes, 0);

    harness.server.clearRequests();
    harness.engine().resumeAll();
    ASSERT_TRUE(harness.waitForStatus(id, DownloadStatus::completed));
    expectSavedAs(id, body, u"slow.bin"_s);
    const QList<qint64> starts = rangeStarts(harness.server, u"/slow.bin"_s);
    ASSERT_FALSE(starts.isEmpty());
    // The first resumed range begins past 0, so the part files from before the restart were used.
    EXPECT_GT(starts.first(), 0);
}

TEST_F(HttpTransferRunTest, AChangedETagStartsAfresh)
{
    const QByteArray first = TestServer::patternBody(8 * MiB);
    harness.server.serve(u"/changing.bin"_s, EngineHarness::slowFile(first));
    const QUuid id = harness.add(u"/changing.bin"_s, 2);
    ASSERT_TRUE(waitUntil([&] { return harness.item(id)->downloadedBytes > MiB; }));
    harness.engine().pause(id);
    ASSERT_TRUE(harness.waitForStoppedTransfers());

    QByteArray second = first;
    // Flipping the first byte makes the new body differ, alongside a new ETag.
    second[0] = char(~second[0]);
    ServedFile changed;
    changed.body = second;
    changed.etag = "\"v2\"";
    harness.server.serve(u"/changing.bin"_s, changed);
    harness.server.clearRequests();
    harness.engine().resume(id);
    ASSERT_TRUE(harness.waitForStatus(id, DownloadStatus::completed));
    expectSavedAs(id, second, u"changing.bin"_s);
    // Both segments start again from their beginnings, 0 and 4 MiB, so nothing from the old parts
    // was kept.
    EXPECT_EQ(rangeStarts(harness.server, u"/changing.bin"_s), (QList<qint64>{0, 4 * MiB}));
}

TEST_F(HttpTransferRunTest, RetriesAShortBodyAndContinues)
{
    const QByteArray body = TestServer::patternBody(5 * MiB);
    harness.serveFile(u"/short.bin"_s, body);
    ServedFile cut;
    cut.body = body;
    cut.etag = "\"v1\"";
    cut.cutAfter = MiB;
    // The probe is the first request; the one segment's request is cut short once.
    ServedFile probe = cut;
    probe.cutAfter.reset();
    // The first request gets the whole body and the second is cut after 1 MiB; later requests get
    // the file given to serveFile.
    harness.server.serveNext(u"/short.bin"_s, 1, probe);
    harness.server.serveNext(u"/short.bin"_s, 1, cut);

    const QUuid id = harness.add(u"/short.bin"_s, 1);
    const auto messages = harness.recordMessages(id);
    ASSERT_TRUE(harness.waitForStatus(id, DownloadStatus::completed));
    expectSavedAs(id, body, u"short.bin"_s);
    // The cut connection moved forward, so a new one went on at once where it stopped, with no
    // new probe and nothing for the user to see.
    EXPECT_TRUE(messages->isEmpty()) << messages->join(u'\n').toStdString();
    EXPECT_EQ(rangeStarts(harness.server, u"/short.bin"_s), (QList<qint64>{0, MiB}));
    // Three requests: the probe, the cut segment, and one continuation from 1 MiB, which is the
    // second start in the list.
    EXPECT_EQ(harness.server.requests(u"/short.bin"_s).size(), 3);
}

TEST_F(HttpTransferRunTest, FailsAfterThreeServerErrorsAndAtOnceOnANotFound)
{
    harness.server.serve(u"/broken"_s, ServedFile::page(500));
    harness.server.serve(u"/missing"_s, ServedFile::page(404, "<html>gone</html>"));

    const QUuid broken = harness.add(u"/broken"_s);
    const QUuid missing = harness.add(u"/missing"_s);
    const auto messages = harness.recordMessages(broken);
    ASSERT_TRUE(harness.waitForStatus(missing, DownloadStatus::failed));
    ASSERT_TRUE(harness.waitForStatus(broken, DownloadStatus::failed));

    EXPECT_EQ(harness.item(missing)->message, DownloadError::http(404).description());
    EXPECT_EQ(harness.server.requests(u"/missing"_s).size(), 1);
    // A 500 is retried twice, numbered out of two, and then fails with its own description: three
    // requests in all. A 404 fails after a single request.
    EXPECT_EQ(*messages,
              (QStringList{u"Connection interrupted. Retrying (1/2)\u2026"_s,
                           u"Connection interrupted. Retrying (2/2)\u2026"_s, DownloadError::http(500).description()}));
    EXPECT_EQ(harness.server.requests(u"/broken"_s).size(), 3);
}

TEST_F(HttpTransferRunTest, PausingDuringARetryWaitEndsTheRunAtOnce)
{
    harness.server.serve(u"/busy"_s, ServedFile::page(500));
    const QUuid id = harness.add(u"/busy"_s);
    ASSERT_TRUE(waitUntil([&] { return harness.item(id)->message.has_value(); }));
    harness.engine().pause(id);
    ASSERT_TRUE(harness.waitForStoppedTransfers());
    // A run that went on after the pause would have probed again after its wait.
    EXPECT_EQ(harness.status(id), DownloadStatus::paused);
    // Only the first probe reached the server; the pause ended the run during its wait.
    EXPECT_EQ(harness.server.requests(u"/busy"_s).size(), 1);
}

TEST_F(HttpTransferRunTest, AnUnwritableTargetFailsWithTheAssemblerSentenceAndKeepsTheParts)
{
    const QByteArray body = TestServer::patternBody(MiB);
    harness.serveFile(u"/file.bin"_s, body);
    // Tests run as root, who may write almost anywhere; sysfs refuses new files even to root.
    const QUuid id = harness.engine().add(harness.server.url(u"/file.bin"_s).toString(), std::nullopt,
                                          QUrl::fromLocalFile(u"/sys/"_s), true);
    ASSERT_TRUE(harness.waitForStatus(id, DownloadStatus::failed));
    EXPECT_EQ(harness.item(id)->message, DownloadError::disk(u"Cannot write to the selected folder."_s).description());
    EXPECT_FALSE(QFileInfo::exists(u"/sys/file.bin"_s));
    // The single part file still holds the whole body after the failure.
    EXPECT_EQ(QFileInfo(harness.partFolder(id) + u"/0.part"_s).size(), body.size());
}

TEST_F(HttpTransferRunTest, AServerDownForLongerThanTheOldLimitIsWaitedOutAndTheDownloadCompletes)
{
    const QByteArray body = TestServer::patternBody(8 * MiB);
    harness.server.serve(u"/slow.bin"_s, EngineHarness::slowFile(body));
    const QUuid id = harness.add(u"/slow.bin"_s, 2);
    const auto messages = harness.recordMessages(id);
    ASSERT_TRUE(waitUntil([&] { return harness.item(id)->downloadedBytes > MiB; }));

    harness.server.stop();
    // The moment the server stopped; the check below holds for five seconds from it.
    const auto stopped = std::chrono::steady_clock::now();
    ASSERT_TRUE(waitUntil([&] { return harness.item(id)->message == waitingForTheNetwork; }));
    EXPECT_EQ(harness.status(id), DownloadStatus::connecting);
    // Two retries gave up within four seconds; an outage is waited out instead.
    ASSERT_TRUE(waitUntil([&] {
        return harness.status(id) == DownloadStatus::failed || std::chrono::steady_clock::now() - stopped > 5s;
    }));
    // Still connecting after five seconds, well past the time two retries would take but within
    // the fixture's one-minute outage limit.
    EXPECT_EQ(harness.status(id), DownloadStatus::connecting);

    ServedFile fast = EngineHarness::slowFile(body);
    fast.chunkSize = 0;
    harness.server.serve(u"/slow.bin"_s, fast);
    harness.server.clearRequests();
    harness.server.restart();
    ASSERT_TRUE(harness.waitForStatus(id, DownloadStatus::completed));
    expectSavedAs(id, body, u"slow.bin"_s);
    // The wait sentence was the only message in the whole run.
    EXPECT_EQ(*messages, QStringList{waitingForTheNetwork});
    // The parts were kept: the download went on where it stopped.
    const QList<qint64> starts = rangeStarts(harness.server, u"/slow.bin"_s);
    ASSERT_EQ(starts.size(), 2);
    EXPECT_GT(starts.at(0), 0);
    EXPECT_GT(starts.at(1), 4 * MiB);
}

TEST_F(HttpTransferRunTest, AnOutageFailsWithTheNetworkSentenceOnlyAfterItsLimit)
{
    // The outage limit here is 1.5 s, so the failure must come no sooner than that.
    const RetryLimitsOverride shortOutage(RetryLimits{100ms, 200ms, 1500ms, 1s});
    harness.serveFile(u"/file.bin"_s, TestServer::patternBody(MiB));
    harness.server.stop();
    const auto added = std::chrono::steady_clock::now();
    const QUuid id = harness.add(u"/file.bin"_s);
    const auto messages = harness.recordMessages(id);
    ASSERT_TRUE(harness.waitForStatus(id, DownloadStatus::failed));
    EXPECT_GE(std::chrono::steady_clock::now() - added, 1500ms);
    ASSERT_EQ(messages->size(), 2);
    EXPECT_EQ(messages->first(), waitingForTheNetwork);
    // The final message starts with the sentence for a refused connection, so extra detail may
    // follow it.
    EXPECT_TRUE(messages->last().startsWith(*TransportError::sentenceFor(CURLE_COULDNT_CONNECT)))
        << messages->last().toStdString();
}

TEST_F(HttpTransferRunTest, WhileTheMachineIsOfflineTheRunWaitsWithoutCountingAndRetriesWhenItReturns)
{
    // The pause is far longer than the test: only the network's return can end it.
    const RetryLimitsOverride longPauses(RetryLimits{10min, 10min, 1s, 1s});
    // Puts the shared network status back online when the test ends, even if an assertion returns
    // early, so later tests are not left offline.
    struct BackOnline
    {
        ~BackOnline() { NetworkStatus::shared().setOnline(true); }
    } backOnline;
    const QByteArray body = TestServer::patternBody(MiB);
    harness.serveFile(u"/file.bin"_s, body);
    harness.server.stop();
    // Plays the system: its own network information, once followed, would tell the real state.
    NetworkStatus::shared().followSystem();
    NetworkStatus::shared().setOnline(false);
    const QUuid id = harness.add(u"/file.bin"_s);
    ASSERT_TRUE(waitUntil([&] { return harness.item(id)->message == waitingForTheNetwork; }));
    const auto waiting = std::chrono::steady_clock::now();
    // Offline time is not counted against the 1 s outage limit: two seconds on, the item must
    // still be connecting.
    ASSERT_TRUE(waitUntil([&] {
        return harness.status(id) == DownloadStatus::failed || std::chrono::steady_clock::now() - waiting > 2s;
    }));
    EXPECT_EQ(harness.status(id), DownloadStatus::connecting);

    harness.server.restart();
    // With ten-minute pauses, only coming back online can end the wait before the completion check
    // times out.
    NetworkStatus::shared().setOnline(true);
    ASSERT_TRUE(harness.waitForStatus(id, DownloadStatus::completed));
    expectSavedAs(id, body, u"file.bin"_s);
}

TEST_F(HttpTransferRunTest, PausingDuringAnOutageEndsTheRunAtOnce)
{
    // Every limit is far longer than the test, so only the pause can end this run.
    const RetryLimitsOverride longPauses(RetryLimits{10min, 10min, 20min, 1s});
    harness.serveFile(u"/file.bin"_s, TestServer::patternBody(MiB));
    harness.server.stop();
    const QUuid id = harness.add(u"/file.bin"_s);
    ASSERT_TRUE(waitUntil([&] { return harness.item(id)->message == waitingForTheNetwork; }));
    harness.engine().pause(id);
    ASSERT_TRUE(harness.waitForStoppedTransfers());
    EXPECT_EQ(harness.status(id), DownloadStatus::paused);
}

TEST_F(HttpTransferRunTest, AServerThatCutsEveryConnectionGoesOnWhereEachStopped)
{
    const QByteArray body = TestServer::patternBody(8 * MiB);
    ServedFile cutting;
    cutting.body = body;
    cutting.etag = "\"v1\"";
    cutting.cutAfter = MiB;
    harness.server.serve(u"/cut.bin"_s, cutting);
    const QUuid id = harness.add(u"/cut.bin"_s, 4);
    const auto messages = harness.recordMessages(id);
    ASSERT_TRUE(harness.waitForStatus(id, DownloadStatus::completed));
    expectSavedAs(id, body, u"cut.bin"_s);
    // One probe, then each of the four 2 MiB segments in two pieces, each connection on its own.
    EXPECT_TRUE(messages->isEmpty()) << messages->join(u'\n').toStdString();
    // Eight starts with the probe left out: each 2 MiB segment starts at its own even MiB and goes
    // on from the odd MiB where its cut fell.
    EXPECT_EQ(rangeStarts(harness.server, u"/cut.bin"_s),
              (QList<qint64>{0, MiB, 2 * MiB, 3 * MiB, 4 * MiB, 5 * MiB, 6 * MiB, 7 * MiB}));
}

TEST_F(HttpTransferRunTest, AnAttemptThatMovedForwardDoesNotUseUpARetry)
{
    const QByteArray body = TestServer::patternBody(4 * MiB);
    harness.serveFile(u"/short.bin"_s, body);
    ServedFile whole;
    whole.body = body;
    whole.etag = "\"v1\"";
    ServedFile megabyte = whole;
    megabyte.cutAfter = MiB;
    ServedFile nothing = whole;
    // A cut after 0 bytes gives a connection that brings nothing, which ends the attempt.
    nothing.cutAfter = 0;
    // Twice: a probe, a mebibyte, then a connection that brings nothing, which ends the attempt.
    for (int round = 0; round < 2; ++round) {
        harness.server.serveNext(u"/short.bin"_s, 1, whole);
        harness.server.serveNext(u"/short.bin"_s, 1, megabyte);
        harness.server.serveNext(u"/short.bin"_s, 1, nothing);
    }
    const QUuid id = harness.add(u"/short.bin"_s, 1);
    const auto messages = harness.recordMessages(id);
    ASSERT_TRUE(harness.waitForStatus(id, DownloadStatus::completed));
    expectSavedAs(id, body, u"short.bin"_s);
    // Both rounds retried as the first of two: a retry that brought a mebibyte used none up.
    EXPECT_EQ(*messages, QStringList{u"Connection interrupted. Retrying (1/2)\u2026"_s});
    const QList<RecordedRequest> requests = harness.server.requests(u"/short.bin"_s);
    // Three probes: one for each of the two rounds and one for the final attempt, which the
    // serveFile body completes.
    EXPECT_EQ(std::count_if(requests.cbegin(), requests.cend(),
                            [](const RecordedRequest &request) { return request.header("Range") == "bytes=0-0"; }),
              3);
}

TEST_F(HttpTransferRunTest, ABusyServerIsRetriedAfterTheWaitItAsksFor)
{
    struct Case
    {
        const char *description;
        ServedFile busy;
        QString message;
    };
    ServedFile inOneSecond = ServedFile::page(503);
    inOneSecond.headers = {{"Retry-After", "1"}};
    ServedFile inAnHour = ServedFile::page(429);
    const QDateTime hourAhead = QDateTime::currentDateTimeUtc().addSecs(3600);
    inAnHour.headers = {
        {"Retry-After", QLocale::c().toString(hourAhead, u"ddd, dd MMM yyyy HH:mm:ss 'GMT'"_s).toLatin1()}};
    const QList<Case> cases = {
        {"503 for a second", inOneSecond, u"Server busy \u2014 retrying in 1 s"_s},
        // The longest wait granted is a second here, five minutes in the application.
        {"429 for an hour", inAnHour, u"Server busy \u2014 retrying in 1 s"_s},
        {"503 without a wait", ServedFile::page(503), u"Server busy \u2014 retrying in 1 s"_s},
    };
    const QByteArray body = TestServer::patternBody(MiB);
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.description);
        const QString path = u"/"_s + QString::fromLatin1(testCase.description).replace(u' ', u'-');
        harness.serveFile(path, body);
        // The first two requests to each path get the busy reply; the rest get the served body.
        harness.server.serveNext(path, 2, testCase.busy);
        const auto added = std::chrono::steady_clock::now();
        const QUuid id = harness.add(path);
        const auto messages = harness.recordMessages(id);
        ASSERT_TRUE(harness.waitForStatus(id, DownloadStatus::completed));
        EXPECT_EQ(*messages, QStringList{testCase.message});
        EXPECT_EQ(EngineHarness::sha256(EngineHarness::fileContents(harness.item(id)->savedPath->toLocalFile())),
                  EngineHarness::sha256(body));
        if (testCase.busy.headers.isEmpty())
            continue;
        // When a Retry-After header was sent, the run took at least two seconds before it
        // completed.
        EXPECT_GE(std::chrono::steady_clock::now() - added, 2s);
    }
}

TEST_F(HttpTransferRunTest, AServerThatMishandlesRangesOrEncodingsIsFetchedOverOnePlainConnection)
{
    using Fault = ServedFile::RangeFault;
    struct Case
    {
        const char *path;
        Fault fault;
        QByteArray encoding;
    };
    const QList<Case> cases = {
        {"/refused.bin", Fault::refused, {}},      {"/shifted.bin", Fault::shiftedStart, {}},
        {"/from-start.bin", Fault::fromStart, {}}, {"/wrong-total.bin", Fault::wrongTotal, {}},
        {"/archive.tar.gz", Fault::none, "gzip"},
    };
    const QByteArray body = TestServer::patternBody(6 * MiB);
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.path);
        const QString path = QString::fromLatin1(testCase.path);
        ServedFile odd;
        odd.body = body;
        odd.etag = "\"v1\"";
        odd.rangeFault = testCase.fault;
        odd.contentEncoding = testCase.encoding;
        harness.server.serve(path, odd);
        const QUuid id = harness.add(path, 4);
        ASSERT_TRUE(harness.waitForStatus(id, DownloadStatus::completed)) << harness.item(id)->message->toStdString();
        expectSavedAs(id, body, path.mid(1));
        ASSERT_EQ(harness.item(id)->segments.size(), 1);
        EXPECT_FALSE(harness.item(id)->segments.first().end.has_value());
        // The file came in one plain request, the bytes as the server sent them.
        const QList<RecordedRequest> requests = harness.server.requests(path);
        ASSERT_GE(requests.size(), 2);
        // Both of the last two requests carry no Range header: the file came in a plain request.
        EXPECT_FALSE(asksForARange(requests.last()));
        EXPECT_FALSE(asksForARange(requests.at(requests.size() - 2)));
    }
}

TEST_F(HttpTransferRunTest, AForcedEncodingOnAFileThatIsNotCompressedIsSavedDecodedAsABrowserDoes)
{
    // 50,000 copies of the line make a file that compresses far below its size.
    const QByteArray text = QByteArray("Minutes of the meeting, line after line.\n").repeated(50'000);
    ServedFile encoded;
    // A zlib stream is what "deflate" names; qCompress puts the length in front of one.
    encoded.body = qCompress(text).mid(4);
    encoded.etag = "\"v1\"";
    encoded.contentType = "text/plain";
    encoded.contentEncoding = "deflate";
    harness.server.serve(u"/notes.txt"_s, encoded);
    const QUuid id = harness.add(u"/notes.txt"_s);
    ASSERT_TRUE(harness.waitForStatus(id, DownloadStatus::completed));
    expectSavedAs(id, text, u"notes.txt"_s);
}

// "/cut.tar.gz" is cut after 1 MiB on every request and must fail as truncated. "/longer.tar.gz"
// promises 2 MiB on its first two replies and then sends 3 MiB, so it must fail as an invalid
// range.
TEST_F(HttpTransferRunTest, APlainFallbackStillChecksTheLengthItWasPromised)
{
    ServedFile promised;
    promised.body = TestServer::patternBody(2 * MiB);
    promised.etag = "\"v1\"";
    promised.contentEncoding = "gzip";
    ServedFile cut = promised;
    cut.cutAfter = MiB;
    ServedFile longer = promised;
    longer.body = TestServer::patternBody(3 * MiB);

    // The ranged probe and the plain one promise 2 MiB; the plain GET that follows is cut short
    // every time, or brings more than was promised.
    harness.server.serve(u"/cut.tar.gz"_s, cut);
    harness.server.serveNext(u"/longer.tar.gz"_s, 2, promised);
    harness.server.serve(u"/longer.tar.gz"_s, longer);
    const QUuid shorter = harness.add(u"/cut.tar.gz"_s);
    const QUuid more = harness.add(u"/longer.tar.gz"_s);
    ASSERT_TRUE(harness.waitForStatus(shorter, DownloadStatus::failed));
    ASSERT_TRUE(harness.waitForStatus(more, DownloadStatus::failed));
    EXPECT_EQ(harness.item(shorter)->message, DownloadError::truncated().description());
    EXPECT_EQ(harness.item(more)->message, DownloadError::invalidRange().description());
}

TEST_F(HttpTransferRunTest, ALongSuggestedNameKeepsItsExtension)
{
    ServedFile named;
    named.body = TestServer::patternBody(1024);
    named.etag = "\"v1\"";
    // 300 n's plus ".tar.gz" makes 307 characters.
    const QString longName = QString(300, u'n') + u".tar.gz"_s;
    named.contentDisposition = "attachment; filename=\"" + longName.toLatin1() + '"';
    harness.server.serve(u"/named"_s, named);
    const QUuid id = harness.add(u"/named"_s);
    ASSERT_TRUE(harness.waitForStatus(id, DownloadStatus::completed));
    // 193 n's plus the 7 characters of ".tar.gz" makes 200: the name is cut from the front part,
    // and the extension stays whole.
    const QString expected = QString(193, u'n') + u".tar.gz"_s;
    expectSavedAs(id, named.body, expected);
}

} // namespace
