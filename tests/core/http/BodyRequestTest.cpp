/*
 * Checks that BodyRequest, built from a size limit and a time limit, returns a whole body reached
 * through a redirect under each framing the test server offers. It also checks that an error
 * status becomes a DownloadError carrying that status. A body one byte over the limit must fail
 * with a DescribedError, whether its length was announced or not. A body still arriving after the
 * time limit must fail with a timed-out TransportError. Each test serves its files from the
 * fixture's TestServer and catches the expected exception with thrown.
 */
#include "http/BodyRequest.h"

#include "errors/DescribedError.h"
#include "errors/DownloadError.h"
#include "errors/TransportError.h"
#include "TestServer.h"
#include "Thrown.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;

// The first test serves exactly this many bytes, so a body at the limit is accepted; the third
// serves one byte more and must be refused.
constexpr qsizetype sizeLimit = 4096;

BodyRequest::Result fetch(const QUrl &url, std::chrono::seconds timeLimit = 30s)
{
    // Each call builds its own BodyRequest from the shared size limit and the given time limit.
    return BodyRequest(sizeLimit, timeLimit).run(url, {});
}

ServedFile fileOf(qint64 size, ServedFile::Framing framing = ServedFile::Framing::ContentLength)
{
    ServedFile file;
    file.body = TestServer::patternBody(size);
    // Only the body and its framing matter to these tests, so range support stays off.
    file.ranges = false;
    file.framing = framing;
    return file;
}

class BodyRequestTest : public testing::Test
{
protected:
    TestServer server;
};

TEST_F(BodyRequestTest, ReturnsTheWholeBodyAndWhereItCameFrom)
{
    // UntilClose sends no length at all, so the body's end is known only when the connection
    // closes.
    for (const ServedFile::Framing framing :
         {ServedFile::Framing::ContentLength, ServedFile::Framing::Chunked, ServedFile::Framing::UntilClose}) {
        server.serve(QStringLiteral("/feed.json"), fileOf(sizeLimit, framing));
        server.serve(QStringLiteral("/moved"), ServedFile::redirect("/feed.json"));
        const BodyRequest::Result result = fetch(server.url(QStringLiteral("/moved")));
        EXPECT_EQ(result.body, TestServer::patternBody(sizeLimit));
        EXPECT_EQ(result.response.statusCode, 200);
        // The reported URL is where the redirect led, not the one that was asked for.
        EXPECT_EQ(result.response.url, server.url(QStringLiteral("/feed.json")));
    }
}

TEST_F(BodyRequestTest, AnErrorStatusFailsWithItsCode)
{
    server.serve(QStringLiteral("/feed.json"), ServedFile::page(503, "busy"));
    const std::optional<DownloadError> error =
        thrown<DownloadError>([&] { (void)fetch(server.url(QStringLiteral("/feed.json"))); });
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, DownloadError::http(503));
}

TEST_F(BodyRequestTest, ABodyOverTheLimitFailsAnnouncedOrNot)
{
    // ContentLength announces the size before the body, while Chunked shows it only as bytes
    // arrive; both must fail with the same sentence.
    for (const ServedFile::Framing framing : {ServedFile::Framing::ContentLength, ServedFile::Framing::Chunked}) {
        server.serve(QStringLiteral("/large"), fileOf(sizeLimit + 1, framing));
        const std::optional<DescribedError> error =
            thrown<DescribedError>([&] { (void)fetch(server.url(QStringLiteral("/large"))); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->description(), QStringLiteral("The server's answer is too large."));
    }
}

TEST_F(BodyRequestTest, ABodyStillArrivingAfterTheTimeLimitTimesOut)
{
    // 16 chunks of 256 bytes, 250 ms apart: never idle, but four seconds in all.
    ServedFile slow = fileOf(sizeLimit);
    slow.chunkSize = 256;
    slow.chunkDelay = 250ms;
    server.serve(QStringLiteral("/slow"), slow);
    const std::optional<TransportError> error =
        thrown<TransportError>([&] { (void)fetch(server.url(QStringLiteral("/slow")), 1s); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), TransportError::Code::timedOut);
}

} // namespace
