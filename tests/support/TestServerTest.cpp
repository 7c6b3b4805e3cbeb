/*
 * Checks the test server over real HTTP with libcurl. Each test serves answers, fetches them, and
 * compares the status, the headers and the body bytes with what a file server, a faulty server or
 * a redirect chain would send. Fetch finishes its whole transfer in its constructor and keeps the
 * handle until it is destroyed, so the response headers can be read afterwards. The table-driven
 * tests reuse one server and replace the standing answer for /file before each case.
 */
#include "TestServer.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <optional>
#include <thread>

namespace {

/// One GET with libcurl, kept open so that the response's headers can be read afterwards.
class Fetch
{
public:
    // The whole transfer runs here. result holds curl's code, and status holds the last response's
    // code, or 0 when none arrived. Without following, a redirect's own status and Location are
    // what the handle keeps.
    explicit Fetch(const QUrl &url, const QList<QByteArray> &requestHeaders = {}, bool followRedirects = false)
        : m_curl(curl_easy_init())
    {
        curl_slist *headers = nullptr;
        for (const QByteArray &header : requestHeaders)
            headers = curl_slist_append(headers, header.constData());
        const QByteArray address = url.toEncoded();
        curl_easy_setopt(m_curl, CURLOPT_URL, address.constData());
        curl_easy_setopt(m_curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(m_curl, CURLOPT_FOLLOWLOCATION, followRedirects ? 1L : 0L);
        curl_easy_setopt(m_curl, CURLOPT_TIMEOUT, 60L);
        curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, &Fetch::receive);
        curl_easy_setopt(m_curl, CURLOPT_WRITEDATA, &body);
        result = curl_easy_perform(m_curl);
        curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &status);
        // The header list is freed only after the transfer, because libcurl uses the list itself
        // until the transfer ends.
        curl_slist_free_all(headers);
    }

    ~Fetch() { curl_easy_cleanup(m_curl); }

    Fetch(const Fetch &) = delete;
    Fetch &operator=(const Fetch &) = delete;

    /// A header of the last response, matched without regard to case; none when absent.
    [[nodiscard]] std::optional<QByteArray> header(const char *name) const
    {
        curl_header *found = nullptr;
        // Index 0 with request -1 selects the header's first instance in the last request, which
        // after followed redirects is the final response. found points into the handle's storage,
        // so its value is copied.
        if (curl_easy_header(m_curl, name, 0, CURLH_HEADER, -1, &found) != CURLHE_OK)
            return std::nullopt;
        return QByteArray(found->value);
    }

    /// The announced body size, -1 when the response announced none.
    [[nodiscard]] curl_off_t contentLength() const
    {
        curl_off_t length = -1;
        curl_easy_getinfo(m_curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        return length;
    }

    [[nodiscard]] QByteArray effectiveUrl() const
    {
        char *address = nullptr;
        curl_easy_getinfo(m_curl, CURLINFO_EFFECTIVE_URL, &address);
        return address;
    }

    CURLcode result = CURLE_OK;
    long status = 0;
    QByteArray body;

private:
    // libcurl passes an element size of 1, so the third parameter is the byte count. Returning any
    // other number would make curl abort the transfer.
    static size_t receive(char *data, size_t, size_t size, void *body)
    {
        static_cast<QByteArray *>(body)->append(data, qsizetype(size));
        return size;
    }

    CURL *m_curl;
};

// These ETag and Last-Modified values are what the If-Range and If-Match cases match or miss.
ServedFile versionedFile(qint64 size)
{
    ServedFile file;
    file.body = TestServer::patternBody(size);
    file.etag = "\"v1\"";
    file.lastModified = "Wed, 21 Oct 2015 07:28:00 GMT";
    return file;
}

// The expected status and Content-Range, and the slice of the body from offset of size length.
// length is also the expected Content-Length.
struct RangeCase
{
    const char *name;
    qint64 size;
    bool ranges;
    QList<QByteArray> requestHeaders;
    long status;
    std::optional<QByteArray> contentRange;
    qint64 offset;
    qint64 length;
};

} // namespace

TEST(TestServerTest, AnswersRangesAndConditionsLikeAFileServer)
{
    const QList<RangeCase> cases{
        {"one-byte probe", 1000, true, {"Range: bytes=0-0"}, 206, "bytes 0-0/1000", 0, 1},
        {"middle range", 1000, true, {"Range: bytes=100-199"}, 206, "bytes 100-199/1000", 100, 100},
        {"open-ended range", 1000, true, {"Range: bytes=900-"}, 206, "bytes 900-999/1000", 900, 100},
        {"range ending past the size", 1000, true, {"Range: bytes=990-2000"}, 206, "bytes 990-999/1000", 990, 10},
        {"range starting past the end", 1000, true, {"Range: bytes=1000-1001"}, 416, "bytes */1000", 0, 0},
        {"probe of an empty file", 0, true, {"Range: bytes=0-0"}, 416, "bytes */0", 0, 0},
        {"If-Range with the ETag",
         1000,
         true,
         {"Range: bytes=10-19", "If-Range: \"v1\""},
         206,
         "bytes 10-19/1000",
         10,
         10},
        {"If-Range with another ETag", 1000, true, {"Range: bytes=10-19", "If-Range: \"v0\""}, 200, {}, 0, 1000},
        {"If-Range with the date",
         1000,
         true,
         {"Range: bytes=10-19", "If-Range: Wed, 21 Oct 2015 07:28:00 GMT"},
         206,
         "bytes 10-19/1000",
         10,
         10},
        {"If-Range with another date",
         1000,
         true,
         {"Range: bytes=10-19", "If-Range: Thu, 22 Oct 2015 07:28:00 GMT"},
         200,
         {},
         0,
         1000},
        {"If-Match with the ETag", 1000, true, {"If-Match: \"v1\""}, 200, {}, 0, 1000},
        {"If-Match with another ETag", 1000, true, {"If-Match: \"v0\""}, 412, {}, 0, 0},
        {"no range support", 1000, false, {"Range: bytes=0-0"}, 200, {}, 0, 1000},
    };
    TestServer server;
    for (const RangeCase &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        ServedFile file = versionedFile(testCase.size);
        file.ranges = testCase.ranges;
        // serve stores a copy as the standing answer and replaces the previous case's; no request
        // is in flight, so the next Fetch receives it.
        server.serve("/file", file);

        const Fetch fetch(server.url("/file"), testCase.requestHeaders);

        EXPECT_EQ(fetch.result, CURLE_OK);
        EXPECT_EQ(fetch.status, testCase.status);
        EXPECT_EQ(fetch.header("Content-Range"), testCase.contentRange);
        // Content-Length is checked even for 416 and 412. Those answers carry no body, and the
        // length they announce is 0.
        EXPECT_EQ(fetch.header("Content-Length"), QByteArray::number(testCase.length));
        EXPECT_EQ(fetch.body, file.body.mid(testCase.offset, testCase.length));
    }
}

TEST(TestServerTest, AnswersRangesWronglyOnPurpose)
{
    using Fault = ServedFile::RangeFault;
    struct FaultCase
    {
        const char *name;
        Fault fault;
        QByteArray range;
        long status;
        std::optional<QByteArray> contentRange;
        qint64 offset;
        qint64 length;
    };
    // Traced on bytes=100-199: shiftedStart sends 101-199, which is 99 bytes. fromStart sends 100
    // bytes from byte 0, labelled 0-99. wrongTotal sends the asked bytes but reports a total of
    // 1001.
    const QList<FaultCase> cases{
        {"refused range", Fault::refused, "Range: bytes=100-199", 416, "bytes */1000", 0, 0},
        {"refused, plain GET", Fault::refused, {}, 200, {}, 0, 1000},
        {"shifted start", Fault::shiftedStart, "Range: bytes=100-199", 206, "bytes 101-199/1000", 101, 99},
        {"shifted probe", Fault::shiftedStart, "Range: bytes=0-0", 206, "bytes 1-1/1000", 1, 1},
        {"from the start", Fault::fromStart, "Range: bytes=100-199", 206, "bytes 0-99/1000", 0, 100},
        {"wrong total", Fault::wrongTotal, "Range: bytes=100-199", 206, "bytes 100-199/1001", 100, 100},
    };
    TestServer server;
    for (const FaultCase &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        ServedFile file = versionedFile(1000);
        file.rangeFault = testCase.fault;
        server.serve("/file", file);

        // An empty range means a plain GET with no extra header, which shows that a refused range
        // still leaves the whole file served.
        const Fetch fetch(server.url("/file"), testCase.range.isEmpty() ? QList<QByteArray>() : QList{testCase.range});

        EXPECT_EQ(fetch.status, testCase.status);
        EXPECT_EQ(fetch.header("Content-Range"), testCase.contentRange);
        EXPECT_EQ(fetch.body, file.body.mid(testCase.offset, testCase.length));
    }
}

TEST(TestServerTest, StopsAndServesAgainOnTheSamePort)
{
    TestServer server;
    server.serve("/file", versionedFile(100));
    const QUrl url = server.url("/file");
    server.stop();
    EXPECT_EQ(Fetch(url).result, CURLE_COULDNT_CONNECT);
    // Routes survive the stop, so the path served before it answers again at the same URL.
    server.restart();
    EXPECT_EQ(server.url("/file"), url);
    const Fetch fetch(url);
    EXPECT_EQ(fetch.status, 200);
    EXPECT_EQ(fetch.body, versionedFile(100).body);
}

TEST(TestServerTest, SendsTheChosenHeaders)
{
    TestServer server;
    ServedFile file;
    file.body = "payload";
    file.etag = "W/\"weak\"";
    file.lastModified = "Wed, 21 Oct 2015 07:28:00 GMT";
    file.contentType = "application/zip";
    file.contentDisposition = "attachment; filename=\"report.zip\"";
    // Fetch sets no accepted encoding, so curl hands over the body undecoded and the plain payload
    // can be compared.
    file.contentEncoding = "gzip";
    file.headers = {{"X-Extra", "yes"}};
    server.serve("/file", file);

    const Fetch fetch(server.url("/file"));

    EXPECT_EQ(fetch.header("ETag"), file.etag);
    EXPECT_EQ(fetch.header("Last-Modified"), file.lastModified);
    EXPECT_EQ(fetch.header("Content-Type"), file.contentType);
    EXPECT_EQ(fetch.header("Content-Disposition"), file.contentDisposition);
    EXPECT_EQ(fetch.header("Content-Encoding"), file.contentEncoding);
    EXPECT_EQ(fetch.header("X-Extra"), "yes");
    EXPECT_EQ(fetch.body, file.body);
}

TEST(TestServerTest, SendsBodiesWithoutAnnouncingTheirLength)
{
    TestServer server;
    for (const auto framing : {ServedFile::Framing::Chunked, ServedFile::Framing::UntilClose}) {
        SCOPED_TRACE(int(framing));
        ServedFile file;
        // 716,800 bytes is more than two of the server's 256 KiB blocks, so the body goes out in
        // three writes.
        file.body = TestServer::patternBody(700 * 1024);
        file.framing = framing;
        server.serve("/file", file);

        const Fetch fetch(server.url("/file"));

        // With no size announced, the close that ends an until-close body counts as the normal
        // end, so the result is still CURLE_OK.
        EXPECT_EQ(fetch.result, CURLE_OK);
        EXPECT_EQ(fetch.contentLength(), -1);
        EXPECT_EQ(fetch.header("Content-Length"), std::nullopt);
        EXPECT_EQ(fetch.body, file.body);
    }
}

TEST(TestServerTest, RedirectsAlongAChain)
{
    TestServer server;
    server.serve("/a", ServedFile::redirect("/b", 301));
    // The chain mixes a relative Location under 301 with an absolute one under 307, two hops
    // before the file.
    server.serve("/b", ServedFile::redirect(server.url("/c").toEncoded(), 307));
    server.serve("/c", versionedFile(10));
    server.serve("/ftp", ServedFile::redirect("ftp://127.0.0.1/file"));

    const Fetch followed(server.url("/a"), {}, true);
    // Without following, curl stops at the 302 and exposes its Location, which shows a foreign
    // scheme is sent as given.
    const Fetch refused(server.url("/ftp"));

    EXPECT_EQ(followed.status, 200);
    EXPECT_EQ(followed.body, versionedFile(10).body);
    EXPECT_EQ(followed.effectiveUrl(), server.url("/c").toEncoded());
    EXPECT_EQ(server.requests("/b").size(), 1);
    EXPECT_EQ(refused.status, 302);
    EXPECT_EQ(refused.header("Location"), "ftp://127.0.0.1/file");
}

TEST(TestServerTest, ServesOneOffAnswersBeforeTheStandingOne)
{
    TestServer server;
    const QByteArray page = "<html><body>Not here</body></html>";
    server.serve("/file", versionedFile(10));
    // One-off answers queue in order: one 404, then two 503s, and only then the standing 200,
    // which gives the four statuses below.
    server.serveNext("/file", 1, ServedFile::page(404, page));
    server.serveNext("/file", 2, ServedFile::page(503));

    QList<long> statuses;
    for (int request = 0; request < 4; ++request)
        statuses.append(Fetch(server.url("/file")).status);

    EXPECT_EQ(statuses, (QList<long>{404, 503, 503, 200}));
    EXPECT_EQ(Fetch(server.url("/missing")).status, 404);
    server.serveNext("/file", 1, ServedFile::page(404, page));
    EXPECT_EQ(Fetch(server.url("/file")).body, page);
}

TEST(TestServerTest, CutsABodyShortWhileAnnouncingItsFullLength)
{
    TestServer server;
    ServedFile file = versionedFile(100000);
    server.serve("/file", file);
    // serve already stored a copy, so the cut applies only to the queued one-off answer and the
    // standing answer stays whole.
    file.cutAfter = 1000;
    server.serveNext("/file", 1, file);

    const Fetch cut(server.url("/file"));
    const Fetch whole(server.url("/file"));

    // Content-Length promised 100000 bytes, but the connection closed after 1000, which curl
    // reports as a partial file.
    EXPECT_EQ(cut.result, CURLE_PARTIAL_FILE);
    EXPECT_EQ(cut.header("Content-Length"), "100000");
    EXPECT_EQ(cut.body, file.body.left(1000));
    EXPECT_EQ(whole.result, CURLE_OK);
    EXPECT_EQ(whole.body, file.body);
}

TEST(TestServerTest, ReplacingAFileTakesEffectOnTheNextRequest)
{
    TestServer server;
    server.serve("/file", versionedFile(10));
    // before stays alive so that its headers can still be read after the file is replaced.
    const Fetch before(server.url("/file"));
    ServedFile changed = versionedFile(20);
    changed.etag = "\"v2\"";
    server.serve("/file", changed);

    const Fetch after(server.url("/file"));

    EXPECT_EQ(before.header("ETag"), "\"v1\"");
    EXPECT_EQ(after.header("ETag"), "\"v2\"");
    EXPECT_EQ(after.body, changed.body);
}

TEST(TestServerTest, RecordsEveryRequestWithItsHeaders)
{
    TestServer server;
    // Each temporary Fetch completes its request before the next statement runs, so the arrival
    // order is fixed: /a, /b, /a.
    Fetch(server.url("/a"), {"X-Probe: one"});
    Fetch(server.url("/b"));
    Fetch(server.url("/a"), {"Range: bytes=0-0"});

    const QList<RecordedRequest> toA = server.requests("/a");
    ASSERT_EQ(toA.size(), 2);
    EXPECT_EQ(toA[0].method, "GET");
    // Header lookups are expected to ignore case, and the address entries the library adds to the
    // request's headers must not be recorded.
    EXPECT_EQ(toA[0].header("x-probe"), "one");
    EXPECT_FALSE(toA[0].hasHeader("Range"));
    EXPECT_FALSE(toA[0].hasHeader("REMOTE_ADDR"));
    EXPECT_EQ(toA[1].header("RANGE"), "bytes=0-0");
    EXPECT_EQ(server.requests().size(), 3);
    server.clearRequests();
    EXPECT_TRUE(server.requests().isEmpty());

    std::thread client([&server] { Fetch(server.url("/late")); });
    // The fetch runs on another thread, so this waits until the request is recorded, for up to the
    // 30-second default.
    EXPECT_TRUE(server.waitForRequests("/late", 1));
    client.join();
}

TEST(TestServerTest, StopsPromptlyInTheMiddleOfASlowBody)
{
    // The server is held through a pointer so that its destructor can be run, and timed, while the
    // client is still reading.
    auto server = std::make_unique<TestServer>();
    ServedFile slow = versionedFile(100);
    slow.chunkSize = 1;
    // One byte per write and one second between writes means 100 bytes take 99 pauses.
    slow.chunkDelay = std::chrono::seconds(1);
    server->serve("/slow", slow);
    CURLcode result = CURLE_OK;
    std::thread client([&result, url = server->url("/slow")] { result = Fetch(url).result; });
    ASSERT_TRUE(server->waitForRequests("/slow", 1));

    const auto stopping = std::chrono::steady_clock::now();
    // Destroying the server sets the stop flag, which wakes the paused writer. The writer then
    // reports failure, and the connection is dropped before the body is finished.
    server.reset();
    const auto stopped = std::chrono::steady_clock::now();
    client.join();

    EXPECT_LT(stopped - stopping, std::chrono::seconds(20)); // the whole body would take 99 s
    EXPECT_NE(result, CURLE_OK);
}

TEST(TestServerTest, PatternBodiesAreDeterministicPrefixesOfEachOther)
{
    const QByteArray longer = TestServer::patternBody(1001);

    EXPECT_EQ(longer.size(), 1001);
    // 13 bytes are one full word plus a 5-byte tail cut from the second word, the same bytes the
    // longer body holds at positions 8 to 12. 1001 bytes are 125 words plus a 1-byte tail.
    EXPECT_EQ(TestServer::patternBody(13), longer.left(13));
    // Neighbouring words differ, so a range shifted by 8 bytes does not compare equal by chance.
    EXPECT_NE(longer.mid(0, 8), longer.mid(8, 8));
}
