/*
 * Tests DownloadTransport::transfer, which fetches one DownloadSegment of a RemoteFile into a part
 * file from a given offset within the segment; DownloadTransport::probe is used where a test needs
 * validators read from a real answer. The fixture serves a 5000-byte patterned file with a strong
 * ETag and a date, prepares the part file beforehand and logs every progress count with its time.
 * The tests check the Range and condition headers sent, and that an answer which is not the asked
 * part is refused with none of its body kept. They also check that short bodies keep what arrived,
 * that cancellation and stalls end the transfer, how often progress is reported, connection reuse
 * and separation, and that memory stays bounded.
 */
#include "http/DownloadTransport.h"

#include "errors/CancellationError.h"
#include "errors/DownloadError.h"
#include "errors/FileError.h"
#include "TestServer.h"
#include "Thrown.h"
#include "TimeoutOverride.h"
#include "errors/TransportError.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Framing = ServedFile::Framing;

// Used as remote()'s default size and as the total in the Content-Range headers of the refusal
// cases, such as "bytes 1100-1999/5000".
constexpr qint64 fileSize = 5000;
const QByteArray strongTag = "\"v1\"";
// The weak form of the same tag; the header cases show it is never sent as If-Range or If-Match.
const QByteArray weakTag = "W/\"v1\"";
// Served as Last-Modified, and expected back as If-Range when no strong ETag is available.
const QByteArray modified = "Tue, 02 Jan 2024 10:00:00 GMT";

/// The progress reports of one request, as they arrive on its thread.
class ProgressLog
{
public:
    // The callback runs on the request's thread while the test may read from its own, so every
    // access takes m_lock; the log must outlive any transfer holding the callback, since it
    // captures this.
    [[nodiscard]] std::function<void(qint64)> callback()
    {
        return [this](qint64 count) {
            const std::lock_guard guard(m_lock);
            m_counts.append(count);
            m_times.append(Clock::now());
        };
    }

    [[nodiscard]] QList<qint64> counts() const
    {
        const std::lock_guard guard(m_lock);
        return m_counts;
    }

    [[nodiscard]] QList<Clock::time_point> times() const
    {
        const std::lock_guard guard(m_lock);
        return m_times;
    }

    [[nodiscard]] qint64 last() const
    {
        const std::lock_guard guard(m_lock);
        // -1 stands for no report yet, so it differs from a report of zero bytes.
        return m_counts.isEmpty() ? -1 : m_counts.last();
    }

private:
    mutable std::mutex m_lock;
    QList<qint64> m_counts;
    QList<Clock::time_point> m_times;
};

DownloadSegment bounded(qint64 start, qint64 end)
{
    // The end is inclusive: bounded(1000, 1999) covers 1000 bytes.
    return DownloadSegment{1, start, end};
}

// No end: the segment runs to the end of the file, and the header cases expect no Range header for
// it.
const DownloadSegment openSegment{0, 0, std::nullopt};

std::string sentence(const DownloadError &error)
{
    return error.description().toStdString();
}

/// A 206 answer as the test gives it, whatever was asked.
ServedFile partialPage(const QByteArray &body, const ServedFile::Headers &headers)
{
    // The answer ignores the Range asked for, so refusal cases can give any Content-Range they
    // like.
    ServedFile page = ServedFile::page(206, body);
    page.contentType = "application/octet-stream";
    page.headers = headers;
    return page;
}

class PartRequestTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Tests that change served afterwards call serve again with it.
        ASSERT_TRUE(folder.isValid());
        served.body = body;
        served.etag = strongTag;
        served.lastModified = modified;
        server.serve(QStringLiteral("/file"), served);
    }

    // Describes the file as served: size, range support, and both validators matching what SetUp
    // serves.
    [[nodiscard]] RemoteFile remote(std::optional<qint64> size = fileSize) const
    {
        RemoteFile file;
        file.url = server.url(QStringLiteral("/file"));
        file.size = size;
        file.ranges = true;
        file.etag = QString::fromLatin1(strongTag);
        file.lastModified = QString::fromLatin1(modified);
        return file;
    }

    [[nodiscard]] QUrl partFile() const { return QUrl::fromLocalFile(folder.filePath(QStringLiteral("1.part"))); }

    [[nodiscard]] QByteArray partContents() const
    {
        QFile file(partFile().toLocalFile());
        // A missing part file reads as empty.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void writePart(const QByteArray &contents) const
    {
        QFile file(partFile().toLocalFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(contents), contents.size());
    }

    void transfer(const RemoteFile &remoteFile, const DownloadSegment &segment, qint64 offset,
                  std::stop_token stop = {})
    {
        // Every transfer reports into the fixture's single log, so after loops the log holds
        // several transfers' counts and last() gives the latest.
        DownloadTransport::transfer(remoteFile, segment, partFile(), offset, progress.callback(), std::move(stop));
    }

    /// The sentence of the DownloadError the transfer ends with, or none when it succeeds.
    std::optional<std::string> transferFailure(const RemoteFile &remoteFile, const DownloadSegment &segment,
                                               qint64 offset)
    {
        const std::optional<DownloadError> error =
            thrown<DownloadError>([&] { transfer(remoteFile, segment, offset); });
        return error ? std::optional(sentence(*error)) : std::nullopt;
    }

    [[nodiscard]] RecordedRequest onlyRequest() const
    {
        const QList<RecordedRequest> requests = server.requests(QStringLiteral("/file"));
        // Also checks that exactly one request reached /file; with none, value(0) returns an empty
        // RecordedRequest.
        EXPECT_EQ(requests.size(), 1);
        return requests.value(0);
    }

    TestServer server;
    QTemporaryDir folder;
    const QByteArray body = TestServer::patternBody(fileSize);
    ServedFile served;
    ProgressLog progress;
};

TEST_F(PartRequestTest, FetchesTheRestOfABoundedSegment)
{
    // A 4 MiB file whose segment starts at 2 MiB (2097152), with 1000 bytes already in the part:
    // the Range must start at 2097152 + 1000 = 2098152 and end at 4194303.
    const qint64 size = 4 * 1024 * 1024;
    served.body = TestServer::patternBody(size);
    server.serve(QStringLiteral("/file"), served);
    const DownloadSegment segment = bounded(2 * 1024 * 1024, size - 1);
    writePart(served.body.mid(segment.start, 1000));

    transfer(remote(size), segment, 1000);

    EXPECT_TRUE(partContents() == served.body.mid(segment.start));
    EXPECT_EQ(onlyRequest().header("Range"), "bytes=2098152-4194303");
    const QList<qint64> counts = progress.counts();
    // Counts are the segment's bytes held so far, offset included: the first is above 1000, and
    // the last is the segment's 2 MiB length.
    ASSERT_FALSE(counts.isEmpty());
    EXPECT_TRUE(std::is_sorted(counts.cbegin(), counts.cend()));
    EXPECT_GT(counts.first(), 1000);
    EXPECT_EQ(counts.last(), 2 * 1024 * 1024);
}

TEST_F(PartRequestTest, HoldsEveryByteOnceItEndsWhateverTheBodysLength)
{
    // Bodies longer than the steps in which the disk is asked to write ahead, started at the
    // segment's beginning and continued after an odd offset.
    const qint64 size = 13 * 1024 * 1024 + 11;
    served.body = TestServer::patternBody(size);
    server.serve(QStringLiteral("/file"), served);
    // The segment starts 1 MiB + 7 bytes in and ends with the file, so it is 12 MiB + 4 bytes
    // long.
    const DownloadSegment segment = bounded(1024 * 1024 + 7, size - 1);
    for (const qint64 offset : {qint64(0), qint64(3 * 1024 * 1024 + 5)}) {
        SCOPED_TRACE(offset);
        // The part holds more than the offset; the transfer must write from the offset and drop
        // what lies past it, so the file ends holding exactly the segment.
        writePart(served.body.mid(segment.start, offset) + "bytes past the offset, never counted");

        transfer(remote(size), segment, offset);

        EXPECT_TRUE(partContents() == served.body.mid(segment.start));
        // For a bounded segment the expected bytes are end - start + 1.
        EXPECT_EQ(progress.last(), *segment.expectedBytes());
    }
}

struct HeaderCase
{
    const char *description;
    DownloadSegment segment;
    std::optional<QByteArray> etag;
    std::optional<QByteArray> lastModified;
    // An absent value means the header must not be sent at all.
    std::optional<QByteArray> range;
    std::optional<QByteArray> ifRange;
    std::optional<QByteArray> ifMatch;
};

TEST_F(PartRequestTest, SendsTheSegmentsRangeAndConditions)
{
    // bounded(1000, 1999) resumed 100 bytes in asks from 1100 to the segment's end.
    const QByteArray range = "bytes=1100-1999";
    // Bounded segments send If-Range with a strong ETag, else with the date, else nothing; open
    // segments send no Range, and If-Match only with a strong ETag.
    const QList<HeaderCase> cases = {
        {"strong ETag", bounded(1000, 1999), strongTag, modified, range, strongTag, std::nullopt},
        {"weak ETag and date", bounded(1000, 1999), weakTag, modified, range, modified, std::nullopt},
        {"weak ETag alone", bounded(1000, 1999), weakTag, std::nullopt, range, std::nullopt, std::nullopt},
        {"date alone", bounded(1000, 1999), std::nullopt, modified, range, modified, std::nullopt},
        {"no validator", bounded(1000, 1999), std::nullopt, std::nullopt, range, std::nullopt, std::nullopt},
        {"open, strong ETag", openSegment, strongTag, modified, std::nullopt, std::nullopt, strongTag},
        {"open, weak ETag", openSegment, weakTag, modified, std::nullopt, std::nullopt, std::nullopt},
        {"open, no ETag", openSegment, std::nullopt, modified, std::nullopt, std::nullopt, std::nullopt},
    };
    const auto header = [](const RecordedRequest &request, const char *name) -> std::optional<QByteArray> {
        return request.hasHeader(name) ? std::optional(request.header(name)) : std::nullopt;
    };
    for (const HeaderCase &testCase : cases) {
        SCOPED_TRACE(testCase.description);
        served.etag = testCase.etag.value_or(QByteArray());
        served.lastModified = testCase.lastModified.value_or(QByteArray());
        server.serve(QStringLiteral("/file"), served);
        server.clearRequests();
        // Bounded segments resume 100 bytes in; open segments start from nothing.
        const qint64 offset = testCase.segment.end ? 100 : 0;
        writePart(body.mid(testCase.segment.start, offset));
        RemoteFile remoteFile = remote();
        remoteFile.etag = testCase.etag ? std::optional(QString::fromLatin1(*testCase.etag)) : std::nullopt;
        remoteFile.lastModified =
            testCase.lastModified ? std::optional(QString::fromLatin1(*testCase.lastModified)) : std::nullopt;

        transfer(remoteFile, testCase.segment, offset);

        const RecordedRequest request = onlyRequest();
        // Every request asks for an unencoded body, matching the refusal of encoded answers below.
        EXPECT_EQ(request.header("Accept-Encoding"), "identity");
        EXPECT_EQ(request.header("User-Agent"), "Orvella/" ORVELLA_VERSION);
        EXPECT_EQ(header(request, "Range"), testCase.range);
        EXPECT_EQ(header(request, "If-Range"), testCase.ifRange);
        EXPECT_EQ(header(request, "If-Match"), testCase.ifMatch);
        const qint64 end = testCase.segment.end.value_or(fileSize - 1);
        // Whatever conditions were sent, the whole segment ends up in the part file.
        EXPECT_TRUE(partContents() == body.mid(testCase.segment.start, end - testCase.segment.start + 1));
    }
}

TEST_F(PartRequestTest, ATransferGoesOverItsProbesConnection)
{
    // Keeps the connection open however slowly a loaded machine gets from the probe to the transfer.
    TestServer patient(60s);
    patient.serve(QStringLiteral("/file"), served);
    // The probe's own request is recorded first, asking for bytes 0-0.
    const RemoteFile probed = DownloadTransport::probe(patient.url(QStringLiteral("/file")), {});
    transfer(probed, bounded(0, fileSize - 1), 0);

    const QList<RecordedRequest> requests = patient.requests(QStringLiteral("/file"));
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].header("Range"), "bytes=0-0");
    // The same client port means the transfer reused the probe's TCP connection.
    EXPECT_EQ(requests[1].clientPort, requests[0].clientPort) << "the small file cost a second connection";
    EXPECT_TRUE(partContents() == body);
}

TEST_F(PartRequestTest, TransfersAtTheSameTimeUseConnectionsOfTheirOwn)
{
    server.serve(QStringLiteral("/file"), served);
    const RemoteFile probed = DownloadTransport::probe(server.url(QStringLiteral("/file")), {});
    server.clearRequests();
    QTemporaryDir parts;
    ASSERT_TRUE(parts.isValid());
    // Each segment holds its first bytes until all four have theirs, so the four requests are
    // under way at the same time however slowly a loaded machine starts their threads.
    constexpr int segmentCount = 4;
    std::mutex mutex;
    std::condition_variable changed;
    int receiving = 0;
    // Each thread counts itself in and waits up to 30 s for all four; on timeout this returns
    // false and fails the check where it is called.
    const auto waitForTheOthers = [&] {
        std::unique_lock lock(mutex);
        ++receiving;
        changed.notify_all();
        return changed.wait_for(lock, 30s, [&] { return receiving == segmentCount; });
    };

    std::vector<std::future<void>> segments;
    for (qint64 index = 0; index < segmentCount; ++index) {
        segments.push_back(std::async(std::launch::async, [&, index] {
            const QUrl file = QUrl::fromLocalFile(parts.filePath(QString::number(index)));
            // Four 1250-byte segments cover the 5000 bytes, each into its own part file named by
            // its index, all from offset 0.
            DownloadTransport::transfer(probed, DownloadSegment{index, index * 1250, index * 1250 + 1249}, file, 0,
                                        [&, first = true](qint64) mutable {
                                            // Only the first progress report of each transfer
                                            // waits for the others.
                                            if (std::exchange(first, false)) {
                                                EXPECT_TRUE(waitForTheOthers());
                                            }
                                        },
                                        {});
        }));
    }
    for (std::future<void> &segment : segments)
        EXPECT_NO_THROW(segment.get());

    QList<int> ports;
    for (const RecordedRequest &request : server.requests(QStringLiteral("/file")))
        ports.append(request.clientPort);
    std::sort(ports.begin(), ports.end());
    EXPECT_EQ(ports.size(), segmentCount);
    // After sorting, unique leaves the end where it is only when no two ports are equal.
    EXPECT_EQ(std::unique(ports.begin(), ports.end()), ports.end()) << "two segments shared one connection";
}

TEST_F(PartRequestTest, SendsValidatorsBackByteForByte)
{
    struct ValidatorCase
    {
        const char *description;
        QByteArray etag;
        QByteArray lastModified;
        DownloadSegment segment;
        const char *condition;
        QByteArray sent;
    };
    // Latin-1 bytes, which are not UTF-8, and UTF-8 whose text would read the same in Latin-1.
    const QByteArray latin1Tag = "\"caf\xE9\"";
    const QByteArray utf8Tag = "\"caf\xC3\xA9\"";
    const QByteArray latin1Date = "Tue, 02 Jan 2024 10:00:00 GMT \xB1";
    const QList<ValidatorCase> cases = {
        {"Latin-1 ETag as If-Range", latin1Tag, modified, bounded(1000, 1999), "If-Range", latin1Tag},
        {"UTF-8 ETag as If-Range", utf8Tag, modified, bounded(1000, 1999), "If-Range", utf8Tag},
        {"Latin-1 date as If-Range", weakTag, latin1Date, bounded(1000, 1999), "If-Range", latin1Date},
        {"Latin-1 ETag as If-Match", latin1Tag, modified, openSegment, "If-Match", latin1Tag},
    };
    for (const ValidatorCase &testCase : cases) {
        SCOPED_TRACE(testCase.description);
        served.etag = testCase.etag;
        served.lastModified = testCase.lastModified;
        server.serve(QStringLiteral("/file"), served);
        // Probed from the server, so the RemoteFile holds the validators as read from the answer
        // rather than built with fromLatin1 as remote() does.
        const RemoteFile probed = DownloadTransport::probe(server.url(QStringLiteral("/file")), {});
        server.clearRequests();
        const qint64 offset = testCase.segment.end ? 100 : 0;
        writePart(body.mid(testCase.segment.start, offset));

        // The server honours the condition only when the bytes match its own.
        transfer(probed, testCase.segment, offset);

        // The header is compared as raw bytes, so any change of encoding on the way back fails
        // here.
        EXPECT_EQ(onlyRequest().header(testCase.condition), testCase.sent);
        const qint64 end = testCase.segment.end.value_or(fileSize - 1);
        EXPECT_TRUE(partContents() == body.mid(testCase.segment.start, end - testCase.segment.start + 1));
    }
}

struct RefusalCase
{
    const char *description;
    DownloadSegment segment;
    ServedFile answer;
    DownloadError error;
    // The defaults describe the served file; only some cases override the size or the ETag.
    std::optional<qint64> remoteSize = fileSize;
    QString remoteETag = QString::fromLatin1(strongTag);
};

TEST_F(PartRequestTest, RefusesAnAnswerThatIsNotTheAskedPartOfTheSameFile)
{
    const DownloadSegment segment = bounded(1000, 1999);
    // Bytes 1100-1999: what a correct answer to bounded(1000, 1999) resumed at 100 carries.
    const QByteArray asked = body.mid(1100, 900);
    ServedFile whole = served;
    whole.ranges = false;
    ServedFile encoded = served;
    encoded.contentEncoding = "gzip";
    // A Content-Range must start at start + offset, end at the segment's end and give the known
    // total; a whole-file or 412 answer means the file changed; ETags are compared
    // case-sensitively; an open segment accepts only a whole-file answer, so a 206 fails as an
    // HTTP error.
    const QList<RefusalCase> cases = {
        {"range from the segment's start", segment, partialPage(asked, {{"Content-Range", "bytes 1000-1899/5000"}}),
         DownloadError::invalidRange()},
        {"range ending elsewhere", segment, partialPage(asked, {{"Content-Range", "bytes 1100-2999/5000"}}),
         DownloadError::invalidRange()},
        {"range of another total", segment, partialPage(asked, {{"Content-Range", "bytes 1100-1999/6000"}}),
         DownloadError::invalidRange()},
        {"range of unknown total", segment, partialPage(asked, {{"Content-Range", "bytes 1100-1999/*"}}),
         DownloadError::invalidRange()},
        {"no range", segment, partialPage(asked, {}), DownloadError::invalidRange()},
        {"file size unknown", segment, partialPage(asked, {{"Content-Range", "bytes 1100-1999/5000"}}),
         DownloadError::invalidRange(), std::nullopt},
        {"whole file", segment, whole, DownloadError::changedResource()},
        {"precondition failed", segment, ServedFile::page(412), DownloadError::changedResource()},
        {"range not satisfiable", segment, ServedFile::page(416), DownloadError::http(416)},
        {"encoded", segment, encoded, DownloadError::encodedResponse()},
        {"ETag in other letter case", segment,
         partialPage(asked, {{"Content-Range", "bytes 1100-1999/5000"}, {"ETag", "\"V1\""}}),
         DownloadError::changedResource()},
        {"other weak ETag", segment,
         partialPage(asked, {{"Content-Range", "bytes 1100-1999/5000"}, {"ETag", "W/\"v2\""}}),
         DownloadError::changedResource(), fileSize, QString::fromLatin1(weakTag)},
        {"open segment, partial answer", openSegment, partialPage(body, {{"Content-Range", "bytes 0-4999/5000"}}),
         DownloadError::http(206)},
        {"open segment, not found", openSegment, ServedFile::page(404, "<p>gone</p>"), DownloadError::http(404)},
        {"open segment, precondition failed", openSegment, ServedFile::page(412), DownloadError::http(412)},
    };
    for (const RefusalCase &testCase : cases) {
        SCOPED_TRACE(testCase.description);
        server.serve(QStringLiteral("/file"), testCase.answer);
        const qint64 offset = testCase.segment.end ? 100 : 0;
        writePart(body.mid(testCase.segment.start, offset));
        RemoteFile remoteFile = remote(testCase.remoteSize);
        remoteFile.etag = testCase.remoteETag;

        EXPECT_EQ(transferFailure(remoteFile, testCase.segment, offset), sentence(testCase.error));
        // The part file keeps only the bytes it held before the call.
        EXPECT_TRUE(partContents() == body.mid(testCase.segment.start, offset)) << "nothing of the body is kept";
        // No byte of a refused answer is counted; the last report is the offset itself.
        EXPECT_EQ(progress.last(), offset);
    }
}

TEST_F(PartRequestTest, AcceptsIdentityInAnyCaseAndAMissingETag)
{
    const QByteArray asked = body.mid(1100, 900);
    // "IDENTITY" in capitals counts as no encoding, and an answer without an ETag is accepted
    // though the RemoteFile has one.
    const QList<ServedFile> answers = {
        partialPage(asked, {{"Content-Range", "bytes 1100-1999/5000"}, {"Content-Encoding", "IDENTITY"}}),
        partialPage(asked, {{"Content-Range", "bytes 1100-1999/5000"}}),
    };
    for (const ServedFile &answer : answers) {
        server.serve(QStringLiteral("/file"), answer);
        writePart(body.mid(1000, 100));
        transfer(remote(), bounded(1000, 1999), 100);
        EXPECT_TRUE(partContents() == body.mid(1000, 1000));
    }
}

TEST_F(PartRequestTest, KeepsNothingOfAChunkThatPassesTheLimit)
{
    // 600-byte writes: the second would carry the count past 1,000, and 400 of it would fit.
    ServedFile longer = served;
    longer.body = body.first(3000);
    longer.ranges = false;
    longer.chunkSize = 600;
    longer.chunkDelay = 50ms;
    // The open case gets a 3000-byte whole file against a known size of 1000; the bounded case
    // gets a 206 claiming 0-999/1000 with the same 3000-byte body; both must fail as an invalid
    // range.
    const QList<std::pair<DownloadSegment, ServedFile>> cases = {
        {openSegment, longer},
        {bounded(0, 999), partialPage(longer.body, {{"Content-Range", "bytes 0-999/1000"}})},
    };
    for (auto [segment, answer] : cases) {
        SCOPED_TRACE(segment.end ? "bounded" : "open");
        answer.chunkSize = 600;
        answer.chunkDelay = 50ms;
        server.serve(QStringLiteral("/file"), answer);
        // Each case starts without a part file.
        QFile::remove(partFile().toLocalFile());

        EXPECT_EQ(transferFailure(remote(1000), segment, 0), sentence(DownloadError::invalidRange()));
        const QByteArray kept = partContents();
        EXPECT_LT(kept.size(), 1000);
        // Only whole writes below the limit stay: 0 or 600 bytes, never 1000 made of a second
        // write's first 400.
        EXPECT_EQ(kept.size() % 600, 0);
        EXPECT_TRUE(kept == body.first(kept.size()));
        // Progress counts exactly what was kept, no more.
        EXPECT_EQ(progress.last(), kept.size());
    }
}

struct ShortBodyCase
{
    const char *description;
    DownloadSegment segment;
    qint64 offset;
    std::optional<qint64> remoteSize;
    Framing framing;
};

TEST_F(PartRequestTest, KeepsWhatArrivedWhenTheBodyEndsShort)
{
    const QList<ShortBodyCase> cases = {
        {"bounded", bounded(1000, 2999), 100, fileSize, Framing::ContentLength},
        {"open, known size", openSegment, 0, fileSize, Framing::ContentLength},
        {"open, unknown size, announced length", openSegment, 0, std::nullopt, Framing::ContentLength},
        {"open, unknown size, chunked", openSegment, 0, std::nullopt, Framing::Chunked},
    };
    for (const ShortBodyCase &testCase : cases) {
        SCOPED_TRACE(testCase.description);
        ServedFile cut = served;
        // Bounded segments need range support; open segments get the whole file.
        cut.ranges = testCase.segment.end.has_value();
        cut.framing = testCase.framing;
        // The server stops after 300 body bytes in every case, so each transfer ends truncated
        // holding offset + 300 bytes.
        cut.cutAfter = 300;
        server.serve(QStringLiteral("/file"), cut);
        writePart(body.mid(testCase.segment.start, testCase.offset));

        EXPECT_EQ(transferFailure(remote(testCase.remoteSize), testCase.segment, testCase.offset),
                  sentence(DownloadError::truncated()));
        EXPECT_TRUE(partContents() == body.mid(testCase.segment.start, testCase.offset + 300));
        EXPECT_EQ(progress.last(), testCase.offset + 300);
    }
}

TEST_F(PartRequestTest, TakesAnyLengthForAnOpenSegmentOfUnknownSize)
{
    // With no known size any length counts as complete, including an empty body, under each
    // framing.
    for (const qint64 size : {0, 1, 4000}) {
        for (const Framing framing : {Framing::ContentLength, Framing::Chunked, Framing::UntilClose}) {
            SCOPED_TRACE(size);
            SCOPED_TRACE(int(framing));
            ServedFile file = served;
            file.body = body.first(size);
            file.ranges = false;
            file.framing = framing;
            server.serve(QStringLiteral("/file"), file);
            QFile::remove(partFile().toLocalFile());

            transfer(remote(std::nullopt), openSegment, 0);
            EXPECT_TRUE(partContents() == file.body);
            EXPECT_EQ(progress.last(), size);
        }
    }
}

TEST_F(PartRequestTest, OnlyReportsACompleteSegment)
{
    // The offset already equals the segment's 1000 bytes, so nothing is left: one report of 1000,
    // no request, and no part file created.
    transfer(remote(), bounded(1000, 1999), 1000);

    EXPECT_EQ(progress.counts(), QList<qint64>{1000});
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_FALSE(QFile::exists(partFile().toLocalFile()));
}

TEST_F(PartRequestTest, StartsFromTheOffsetWhateverThePartFileHolds)
{
    // A missing file with offset 0, and a file holding 100 right bytes followed by 700 bytes that
    // must be overwritten.
    const QList<std::optional<QByteArray>> before = {
        std::nullopt,
        body.mid(1000, 100) + QByteArray(700, 'x'),
    };
    for (const std::optional<QByteArray> &contents : before) {
        SCOPED_TRACE(contents ? "longer file" : "missing file");
        QFile::remove(partFile().toLocalFile());
        if (contents)
            writePart(*contents);
        const qint64 offset = contents ? 100 : 0;

        transfer(remote(), bounded(1000, 1999), offset);
        EXPECT_TRUE(partContents() == body.mid(1000, 1000));
    }
}

TEST_F(PartRequestTest, FailsWhenThePartFileCannotBeUsed)
{
    // A part file inside a directory that does not exist cannot be created and fails as a
    // DownloadError with its sentence.
    const QUrl uncreatable = QUrl::fromLocalFile(folder.filePath(QStringLiteral("missing/1.part")));
    const std::optional<DownloadError> notCreated = thrown<DownloadError>(
        [&] { DownloadTransport::transfer(remote(), openSegment, uncreatable, 0, progress.callback(), {}); });
    ASSERT_TRUE(notCreated);
    EXPECT_EQ(sentence(*notCreated), "Could not save the file: Cannot create a partial download.");

    // A directory where the part file should be fails as a FileError with EISDIR instead.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("1.part")));
    const std::optional<FileError> notOpened = thrown<FileError>([&] { transfer(remote(), openSegment, 0); });
    ASSERT_TRUE(notOpened);
    EXPECT_EQ(notOpened->code(), EISDIR);
    // Neither failure sent a request.
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(PartRequestTest, TouchesNothingWhenCancelledBeforeItBegins)
{
    std::stop_source stop;
    stop.request_stop();

    // Cancelled before it begins, the transfer throws CancellationError and creates no file, sends
    // no request and reports nothing.
    EXPECT_THROW(transfer(remote(), bounded(1000, 1999), 0, stop.get_token()), CancellationError);
    EXPECT_FALSE(QFile::exists(partFile().toLocalFile()));
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(progress.counts().isEmpty());
}

/// A whole-file answer that would take about a minute: 1 KiB every 50 ms.
ServedFile slowly(ServedFile file, qint64 size)
{
    file.body = TestServer::patternBody(size);
    file.ranges = false;
    file.chunkSize = 1024;
    // 1200 KiB at 1 KiB per 50 ms takes 1200 × 50 ms = 60 s.
    file.chunkDelay = 50ms;
    return file;
}

TEST_F(PartRequestTest, EndsPromptlyWhenCancelledDuringTheBody)
{
    const qint64 size = 1200 * 1024;
    server.serve(QStringLiteral("/file"), slowly(served, size));
    std::stop_source stop;
    auto running = std::async(std::launch::async, [&] { transfer(remote(size), openSegment, 0, stop.get_token()); });
    const Clock::time_point deadline = Clock::now() + 30s;
    // Waits up to 30 s until at least 2 KiB have arrived, so the stop falls during the body.
    while (progress.last() < 2048 && Clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    ASSERT_GE(progress.last(), 2048);

    const Clock::time_point cancelled = Clock::now();
    stop.request_stop();
    // Cancellation during the body surfaces as a cancelled TransportError, not the
    // CancellationError thrown before the start.
    const std::optional<TransportError> error = thrown<TransportError>([&] { running.get(); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), TransportError::Code::cancelled);
    EXPECT_LT(Clock::now() - cancelled, 5s);
    // What arrived before the stop stays in the part file and matches the last report.
    EXPECT_EQ(partContents().size(), progress.last());
}

TEST_F(PartRequestTest, TimesOutWhenTheBodyStalls)
{
    const TimeoutOverride shortIdle({.idle = 1s});
    ServedFile stalling = slowly(served, fileSize);
    stalling.chunkSize = 1;
    // One byte, then 60 s of silence: far longer than the one-second idle limit set above.
    stalling.chunkDelay = 60s;
    server.serve(QStringLiteral("/file"), stalling);

    const std::optional<TransportError> error = thrown<TransportError>([&] { transfer(remote(), openSegment, 0); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), TransportError::Code::timedOut);
}

TEST_F(PartRequestTest, ReportsProgressAtMostEveryFewTenthsOfASecond)
{
    // 60 chunks of 1 KiB, 20 ms apart, take about 1.2 s; a report per chunk would be 60 reports,
    // so fewer than 60 are expected.
    const qint64 size = 60 * 1024;
    ServedFile steady = slowly(served, size);
    steady.chunkDelay = 20ms;
    server.serve(QStringLiteral("/file"), steady);

    transfer(remote(size), openSegment, 0);

    const QList<qint64> counts = progress.counts();
    const QList<Clock::time_point> times = progress.times();
    ASSERT_GE(counts.size(), 2);
    EXPECT_EQ(counts.last(), size);
    EXPECT_TRUE(std::is_sorted(counts.cbegin(), counts.cend()));
    // The last report comes at completion, whenever that is; the others keep their distance.
    // The recorder's clock reads a moment after the request's own, so allow a little slack;
    // a report per chunk would be 20 ms apart.
    for (qsizetype index = 1; index + 1 < times.size(); ++index)
        EXPECT_GT(times[index] - times[index - 1], 120ms) << "report " << index;
    EXPECT_LT(counts.size(), 60);
}

/// The resident memory of this process, in bytes.
qint64 residentBytes()
{
    // Reads the Linux process status file.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return 0;
}

TEST_F(PartRequestTest, HoldsNoMoreOfTheBodyThanAChunk)
{
    // A 96 MiB body, while resident memory may grow by less than 24 MiB.
    const qint64 size = 96 * 1024 * 1024;
    served.body = TestServer::patternBody(size);
    served.ranges = false;
    server.serve(QStringLiteral("/file"), served);
    const qint64 baseline = residentBytes();
    qint64 growth = 0;

    DownloadTransport::transfer(remote(size), openSegment, partFile(), 0,
                                [&](qint64) { growth = std::max(growth, residentBytes() - baseline); }, {});

    EXPECT_EQ(QFileInfo(partFile().toLocalFile()).size(), size);
    EXPECT_LT(growth, 24 * 1024 * 1024);
}

} // namespace
