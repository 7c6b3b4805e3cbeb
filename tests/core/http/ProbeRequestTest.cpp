/*
 * Exercises ProbeRequest against a local TestServer and against SilentListener sockets that accept
 * a connection but never answer. The probe sends one GET for byte 0 with identity encoding and
 * follows redirects. It returns the final response's status, headers and URL without reading the
 * body. It throws a TransportError, DownloadError or CancellationError for refused schemes,
 * refused connections, cancellation and idle time-outs. The last two tests go one level up,
 * through DownloadTransport::probe, which turns that response into a RemoteFile or passes on
 * RemoteFile's refusal. Each test gets a fresh server from the fixture, and serving a path again
 * replaces its answer, which the case loops rely on.
 */
#include "http/ProbeRequest.h"

#include "errors/CancellationError.h"
#include "errors/DownloadError.h"
#include "http/DownloadTransport.h"
#include "SilentListener.h"
#include "TestServer.h"
#include "Thrown.h"
#include "TimeoutOverride.h"
#include "errors/TransportError.h"

#include <gtest/gtest.h>

#include <QList>

#include <chrono>
#include <future>
#include <optional>
#include <string>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A default-constructed std::stop_token has no stop state, so callers that pass none get a probe
// that can never be cancelled.
HttpResponse probe(const QUrl &url, std::stop_token stop = {})
{
    return ProbeRequest().run(url, std::move(stop));
}

std::optional<std::string> readable(const std::optional<QString> &text)
{
    // Converts to std::string so that gtest compares and prints the values directly; an absent
    // header stays std::nullopt, not an empty string.
    return text ? std::optional(text->toStdString()) : std::nullopt;
}

ServedFile fileOf(qint64 size)
{
    ServedFile file;
    // The body is `size` bytes of TestServer's pattern; with ranges left on, the server answers a
    // range request with 206.
    file.body = TestServer::patternBody(size);
    return file;
}

// Turns range support off so the server answers with the whole file and a 200. `framing` picks how
// the body's end is marked: Content-Length, chunked, or closing the connection.
ServedFile withoutRanges(ServedFile file, ServedFile::Framing framing = ServedFile::Framing::ContentLength)
{
    file.ranges = false;
    file.framing = framing;
    return file;
}

/// A body that would take minutes to arrive: 1 KiB every 100 ms.
ServedFile slowFile()
{
    // 1024 chunks of 1 KiB at 100 ms each come to about 102 s for the whole body.
    ServedFile file = withoutRanges(fileOf(1024 * 1024));
    file.chunkSize = 1024;
    file.chunkDelay = 100ms;
    return file;
}

class ProbeRequestTest : public testing::Test
{
protected:
    // A fresh server for each test, so recorded requests and served paths never leak between
    // tests.
    TestServer server;
};

struct StatusCase
{
    const char *description;
    ServedFile file;
    qint64 status;
    std::optional<QString> contentRange;
    // -1 when the response announces no length, as with chunked or until-close framing.
    qint64 expectedContentLength;
};

TEST_F(ProbeRequestTest, ReturnsTheResponseWhateverItsStatus)
{
    const QList<StatusCase> cases = {
        {"partial answer", fileOf(1000), 206, QStringLiteral("bytes 0-0/1000"), 1},
        {"whole file", withoutRanges(fileOf(1000)), 200, std::nullopt, 1000},
        {"whole file, chunked", withoutRanges(fileOf(1000), ServedFile::Framing::Chunked), 200, std::nullopt, -1},
        {"whole file until close", withoutRanges(fileOf(1000), ServedFile::Framing::UntilClose), 200, std::nullopt, -1},
        {"empty file", fileOf(0), 416, QStringLiteral("bytes */0"), 0},
        {"not found", ServedFile::page(404, "<p>gone</p>"), 404, std::nullopt, 11},
        {"server error", ServedFile::page(500), 500, std::nullopt, 0},
    };
    for (const StatusCase &testCase : cases) {
        SCOPED_TRACE(testCase.description);
        // Re-serving "/file" in each pass replaces the previous case's answer.
        server.serve(QStringLiteral("/file"), testCase.file);
        const HttpResponse response = probe(server.url(QStringLiteral("/file")));
        EXPECT_EQ(response.statusCode, testCase.status);
        EXPECT_EQ(readable(response.header(u"content-range")), readable(testCase.contentRange));
        EXPECT_EQ(response.expectedContentLength, testCase.expectedContentLength);
        // With no redirect, the final URL is the one asked for.
        EXPECT_EQ(response.url, server.url(QStringLiteral("/file")));
    }
}

TEST_F(ProbeRequestTest, KeepsTheHeadersAsReceived)
{
    // The etag keeps its weak prefix and quotes, to show that values are not unquoted or
    // normalised.
    ServedFile file = fileOf(10);
    file.etag = "W/\"Version 1\"";
    file.lastModified = "Tue, 02 Jan 2024 10:00:00 GMT";
    file.contentDisposition = "attachment; filename=\"report.pdf\"";
    server.serve(QStringLiteral("/file"), file);

    const HttpResponse response = probe(server.url(QStringLiteral("/file")));
    // The name is looked up without regard to case: "ETAG" finds the ETag field.
    EXPECT_EQ(readable(response.header(u"ETAG")), "W/\"Version 1\"");
    EXPECT_EQ(readable(response.header(u"Last-Modified")), "Tue, 02 Jan 2024 10:00:00 GMT");
    EXPECT_EQ(readable(response.header(u"Content-Disposition")), "attachment; filename=\"report.pdf\"");
}

// Besides the Range and Accept-Encoding fields, it checks that no conditional or cookie header is
// sent, so the server's answer is unconditional.
TEST_F(ProbeRequestTest, AsksForTheFirstByteWithoutEncoding)
{
    server.serve(QStringLiteral("/file"), fileOf(10));
    std::ignore = probe(server.url(QStringLiteral("/file")));

    const QList<RecordedRequest> requests = server.requests(QStringLiteral("/file"));
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].header("Range"), "bytes=0-0");
    EXPECT_EQ(requests[0].header("Accept-Encoding"), "identity");
    // The version macro is joined to the literal by string-literal concatenation, so the whole
    // expected agent string appears on a mismatch.
    EXPECT_EQ(requests[0].header("User-Agent"), "Orvella/" ORVELLA_VERSION);
    for (const char *absent : {"If-Range", "If-Match", "Cookie"})
        EXPECT_FALSE(requests[0].hasHeader(absent)) << absent;
}

TEST_F(ProbeRequestTest, FollowsRedirectsToTheFinalAddress)
{
    // A chain of two hops: a 301 with a relative Location, then a 307 with an absolute one. The
    // probe must end at "/file".
    server.serve(QStringLiteral("/start"), ServedFile::redirect("/middle", 301));
    server.serve(QStringLiteral("/middle"), ServedFile::redirect(server.url(QStringLiteral("/file")).toEncoded(), 307));
    server.serve(QStringLiteral("/file"), fileOf(100));

    const HttpResponse response = probe(server.url(QStringLiteral("/start")));
    EXPECT_EQ(response.statusCode, 206);
    // The URL reported is the last hop, not the address the probe started from.
    EXPECT_EQ(response.url, server.url(QStringLiteral("/file")));
    // The redirects' own headers are gone; only the final response's remain.
    EXPECT_FALSE(response.header(u"Location"));
    // Only the final address sees the range request, and only once.
    ASSERT_EQ(server.requests(QStringLiteral("/file")).size(), 1);
    EXPECT_EQ(server.requests(QStringLiteral("/file"))[0].header("Range"), "bytes=0-0");
}

TEST_F(ProbeRequestTest, RefusesARedirectToAnotherScheme)
{
    // Each scheme gets a listener address; the redirect points there, so any connection attempt
    // would show on the listener.
    for (const char *scheme : {"ftp", "file", "gopher"}) {
        SCOPED_TRACE(scheme);
        const SilentListener target;
        const QUrl elsewhere = target.url(QStringLiteral("/file"), QString::fromLatin1(scheme));
        server.serve(QStringLiteral("/start"), ServedFile::redirect(elsewhere.toEncoded()));

        const std::optional<TransportError> error =
            thrown<TransportError>([&] { std::ignore = probe(server.url(QStringLiteral("/start"))); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), TransportError::Code::other);
        // waitForConnection(0ms) checks without waiting; no connection means the scheme was
        // refused before any transfer.
        EXPECT_FALSE(target.waitForConnection(0ms));
    }
}

// A non-HTTP starting address fails as a DownloadError with kind invalidURL, unlike a redirect to
// one, which fails as a TransportError.
TEST_F(ProbeRequestTest, RefusesAnAddressThatIsNotHttp)
{
    const std::optional<DownloadError> error =
        thrown<DownloadError>([] { std::ignore = probe(QUrl(QStringLiteral("file:///etc/hostname"))); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), DownloadError::Kind::invalidURL);
}

TEST_F(ProbeRequestTest, ReturnsWithoutWaitingForTheBody)
{
    server.serve(QStringLiteral("/slow"), slowFile());
    const Clock::time_point started = Clock::now();
    // The status line arrives at once even though the body trickles, so the probe can return 200
    // early.
    EXPECT_EQ(probe(server.url(QStringLiteral("/slow"))).statusCode, 200);
    // The whole body would take more than 100 s.
    EXPECT_LT(Clock::now() - started, 20s);
}

TEST_F(ProbeRequestTest, ReportsARefusedConnection)
{
    // closedPort() supplies the port; the test expects the connection to be refused there, not to
    // hang.
    const QUrl closed(QStringLiteral("http://127.0.0.1:%1/file").arg(SilentListener::closedPort()));
    const std::optional<TransportError> error = thrown<TransportError>([&] { std::ignore = probe(closed); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), TransportError::Code::cannotConnectToHost);
    // The description carries the transport's own cause, which must not be empty.
    EXPECT_FALSE(error->description().isEmpty());
}

TEST_F(ProbeRequestTest, SendsNothingWhenCancelledBeforeItBegins)
{
    server.serve(QStringLiteral("/file"), fileOf(10));
    std::stop_source stop;
    // The stop is requested before the call, so the probe must throw before connecting.
    stop.request_stop();

    // Cancellation before the start is a CancellationError, not the TransportError with code
    // cancelled that a cancellation during the transfer gives.
    EXPECT_THROW(std::ignore = probe(server.url(QStringLiteral("/file")), stop.get_token()), CancellationError);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(ProbeRequestTest, EndsPromptlyWhenCancelledWhileWaiting)
{
    const SilentListener silent;
    std::stop_source stop;
    // The probe runs on another thread so this one can cancel it; running.get() rethrows whatever
    // the probe threw.
    auto running =
        std::async(std::launch::async, [&] { return probe(silent.url(QStringLiteral("/file")), stop.get_token()); });
    // Waiting for the connection makes the stop land while the probe waits for an answer, not
    // before it starts.
    ASSERT_TRUE(silent.waitForConnection(30s));

    const Clock::time_point cancelled = Clock::now();
    stop.request_stop();
    const std::optional<TransportError> error = thrown<TransportError>([&] { std::ignore = running.get(); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), TransportError::Code::cancelled);
    // The server would keep it waiting for the 30 s idle time-out.
    EXPECT_LT(Clock::now() - cancelled, 5s);
}

TEST_F(ProbeRequestTest, TimesOutWhenTheServerStaysSilent)
{
    // Shortens the idle limit to 1 s so that the silent listener trips it quickly.
    const TimeoutOverride shortIdle({.idle = 1s});
    const SilentListener silent;
    const std::optional<TransportError> error =
        thrown<TransportError>([&] { std::ignore = probe(silent.url(QStringLiteral("/file"))); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), TransportError::Code::timedOut);
}

struct RemoteCase
{
    const char *description;
    ServedFile file;
    // std::nullopt when the server announces no total size.
    std::optional<qint64> size;
    bool ranges;
};

TEST_F(ProbeRequestTest, ReadsTheServersFactsFromTheFinalResponse)
{
    const QList<RemoteCase> cases = {
        {"ranges", fileOf(5000), 5000, true},
        {"no ranges", withoutRanges(fileOf(5000)), 5000, false},
        {"no size", withoutRanges(fileOf(5000), ServedFile::Framing::Chunked), std::nullopt, false},
        {"empty file", fileOf(0), 0, false},
    };
    // Every case enters through this redirect, so the RemoteFile must carry the final address.
    server.serve(QStringLiteral("/start"), ServedFile::redirect("/file"));
    for (const RemoteCase &testCase : cases) {
        SCOPED_TRACE(testCase.description);
        server.serve(QStringLiteral("/file"), testCase.file);
        // The empty braces are the stop token, so the transport probe cannot be cancelled here.
        const RemoteFile remote = DownloadTransport::probe(server.url(QStringLiteral("/start")), {});
        EXPECT_EQ(remote.url, server.url(QStringLiteral("/file")));
        EXPECT_EQ(remote.size, testCase.size);
        EXPECT_EQ(remote.ranges, testCase.ranges);
    }
}

TEST_F(ProbeRequestTest, PassesOnTheRefusalOfAnUnusableResponse)
{
    ServedFile encoded = fileOf(100);
    encoded.contentEncoding = "gzip";
    // The refusals are compared by description, the sentence the user would see.
    const QList<std::pair<ServedFile, DownloadError>> cases = {
        {encoded, DownloadError::encodedResponse()},
        {ServedFile::page(404), DownloadError::http(404)},
    };
    // The same RemoteFile rules apply through the transport: a gzip body gives encodedResponse and
    // a 404 gives http(404).
    for (const auto &[file, expected] : cases) {
        SCOPED_TRACE(expected.description().toStdString());
        server.serve(QStringLiteral("/file"), file);
        const std::optional<DownloadError> error = thrown<DownloadError>(
            [&] { std::ignore = DownloadTransport::probe(server.url(QStringLiteral("/file")), {}); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->description(), expected.description());
    }
}

} // namespace
