#include "EngineHarness.h"
#include "WaitUntil.h"

#include "errors/DownloadError.h"
#include "files/DownloadRepository.h"
#include "engine/HttpTransferRun.h"
#include "errors/TransportError.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 MiB = 1024 * 1024;

/// The first byte asked for by each request to `path` that carried a Range header.
QList<qint64> rangeStarts(const TestServer &server, const QString &path)
{
    QList<qint64> starts;
    for (const RecordedRequest &request : server.requests(path)) {
        const QByteArray range = request.header("Range");
        if (range.startsWith("bytes=") && range != "bytes=0-0")
            starts.append(range.mid(6, range.indexOf('-') - 6).toLongLong());
    }
    std::sort(starts.begin(), starts.end());
    return starts;
}

class HttpTransferRunTest : public testing::Test
{
protected:
    void SetUp() override { harness.open(); }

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

    EngineHarness harness;
};

TEST_F(HttpTransferRunTest, FetchesSegmentsInParallelAndJoinsThemInOrder)
{
    const QByteArray body = TestServer::patternBody(20 * MiB);
    harness.serveFile(u"/big.bin"_s, body);

    const QUuid id = harness.add(u"/big.bin"_s, 4);
    ASSERT_TRUE(harness.waitForStatus(id, DownloadStatus::completed));

    expectSavedAs(id, body, u"big.bin"_s);
    EXPECT_EQ(harness.item(id)->segments.size(), 4);
    EXPECT_EQ(rangeStarts(harness.server, u"/big.bin"_s), (QList<qint64>{0, 5 * MiB, 10 * MiB, 15 * MiB}));
    const auto connections = harness.engine().connectionProgress(id);
    ASSERT_EQ(connections.size(), 4);
    for (const ConnectionProgress &connection : connections)
        EXPECT_EQ(connection.fraction(), 1.0);
}

TEST_F(HttpTransferRunTest, UsesOneConnectionWithoutAValidatorAndAnOpenSegmentWithoutSizeOrRanges)
{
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
        const QString path = u"/"_s + QString::fromLatin1(testCase.description).replace(u' ', u'-');
        harness.server.serve(path, testCase.file);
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
    fast.chunkSize = 0;
    harness.server.serve(u"/slow.bin"_s, fast);
    harness.engine().resume(id);
    ASSERT_TRUE(harness.waitForStatus(id, DownloadStatus::completed));
    expectSavedAs(id, body, u"slow.bin"_s);
    const QList<qint64> starts = rangeStarts(harness.server, u"/slow.bin"_s);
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
    second[0] = char(~second[0]);
    ServedFile changed;
    changed.body = second;
    changed.etag = "\"v2\"";
    harness.server.serve(u"/changing.bin"_s, changed);
    harness.server.clearRequests();
    harness.engine().resume(id);
    ASSERT_TRUE(harness.waitForStatus(id, DownloadStatus::completed));
    expectSavedAs(id, second, u"changing.bin"_s);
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
    harness.server.serveNext(u"/short.bin"_s, 1, probe);
    harness.server.serveNext(u"/short.bin"_s, 1, cut);

    const QUuid id = harness.add(u"/short.bin"_s, 1);
    const auto messages = harness.recordMessages(id);
    ASSERT_TRUE(harness.waitForStatus(id, DownloadStatus::completed));
    expectSavedAs(id, body, u"short.bin"_s);
    EXPECT_EQ(*messages, QStringList{u"Connection interrupted. Retrying (1/2)\u2026"_s});
    const QList<qint64> starts = rangeStarts(harness.server, u"/short.bin"_s);
    ASSERT_EQ(starts.size(), 2);
    EXPECT_EQ(starts.first(), 0);
    EXPECT_GT(starts.last(), 0);
}

TEST_F(HttpTransferRunTest, FailsAfterThreeServerErrorsAndAtOnceOnANotFound)
{
    harness.server.serve(u"/busy"_s, ServedFile::page(503));
    harness.server.serve(u"/missing"_s, ServedFile::page(404, "<html>gone</html>"));

    const QUuid busy = harness.add(u"/busy"_s);
    const QUuid missing = harness.add(u"/missing"_s);
    const auto messages = harness.recordMessages(busy);
    ASSERT_TRUE(harness.waitForStatus(missing, DownloadStatus::failed));
    ASSERT_TRUE(harness.waitForStatus(busy, DownloadStatus::failed));

    EXPECT_EQ(harness.item(missing)->message, DownloadError::http(404).description());
    EXPECT_EQ(harness.server.requests(u"/missing"_s).size(), 1);
    EXPECT_EQ(*messages,
              (QStringList{u"Connection interrupted. Retrying (1/2)\u2026"_s,
                           u"Connection interrupted. Retrying (2/2)\u2026"_s, DownloadError::http(503).description()}));
    EXPECT_EQ(harness.server.requests(u"/busy"_s).size(), 3);
}

TEST_F(HttpTransferRunTest, PausingDuringARetryWaitEndsTheRunAtOnce)
{
    harness.server.serve(u"/busy"_s, ServedFile::page(503));
    const QUuid id = harness.add(u"/busy"_s);
    ASSERT_TRUE(waitUntil([&] { return harness.item(id)->message.has_value(); }));
    harness.engine().pause(id);
    ASSERT_TRUE(harness.waitForStoppedTransfers());
    // A run that went on after the pause would have probed again after its wait.
    EXPECT_EQ(harness.status(id), DownloadStatus::paused);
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
    EXPECT_EQ(QFileInfo(harness.partFolder(id) + u"/0.part"_s).size(), body.size());
}

TEST(HttpTransferRunRetryTest, RetriesOnlyTransientFailures)
{
    struct Case
    {
        const char *description;
        std::exception_ptr error;
        bool retryable;
    };
    using Code = TransportError::Code;
    const QList<Case> cases = {
        {"408", std::make_exception_ptr(DownloadError::http(408)), true},
        {"500", std::make_exception_ptr(DownloadError::http(500)), true},
        {"599", std::make_exception_ptr(DownloadError::http(599)), true},
        {"404", std::make_exception_ptr(DownloadError::http(404)), false},
        {"499", std::make_exception_ptr(DownloadError::http(499)), false},
        {"changed", std::make_exception_ptr(DownloadError::changedResource()), true},
        {"truncated", std::make_exception_ptr(DownloadError::truncated()), true},
        {"disk", std::make_exception_ptr(DownloadError::disk(u"x"_s)), false},
        {"invalid range", std::make_exception_ptr(DownloadError::invalidRange()), false},
        {"encoded", std::make_exception_ptr(DownloadError::encodedResponse()), false},
        {"timed out", std::make_exception_ptr(TransportError(Code::timedOut, {})), true},
        {"lost", std::make_exception_ptr(TransportError(Code::networkConnectionLost, {})), true},
        {"offline", std::make_exception_ptr(TransportError(Code::notConnectedToInternet, {})), true},
        {"refused", std::make_exception_ptr(TransportError(Code::cannotConnectToHost, {})), true},
        {"no name", std::make_exception_ptr(TransportError(Code::dnsLookupFailed, {})), true},
        {"cancelled", std::make_exception_ptr(TransportError(Code::cancelled, {})), false},
        {"other", std::make_exception_ptr(TransportError(Code::other, {})), false},
        {"runtime", std::make_exception_ptr(std::runtime_error("x")), false},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.description);
        EXPECT_EQ(HttpTransferRun::retryable(testCase.error), testCase.retryable);
    }
}

} // namespace
