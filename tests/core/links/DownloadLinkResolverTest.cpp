#include "links/DownloadLinkResolver.h"

#include "errors/CancellationError.h"
#include "errors/DownloadError.h"
#include "EnvironmentOverride.h"
#include "http/ProbeRequest.h"
#include "SilentListener.h"
#include "TestServer.h"
#include "Thrown.h"
#include "errors/TransportError.h"
#include "errors/VideoError.h"
#include "records/VideoPlatform.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <tuple>

namespace {

using namespace Qt::StringLiterals;

const QString webPageText = u"This link opens a web page. Paste the file’s download link or an individual public "
                            u"video link from YouTube, Facebook, TikTok, or Instagram."_s;

std::string readable(const std::optional<QUrl> &url)
{
    return url ? url->toString(QUrl::FullyEncoded).toStdString() : "none";
}

/// Points libcurl's proxies at `proxy` for one test, so that a request to any host but
/// 127.0.0.1 lands there instead of on the network.
class ProxyOverride
{
public:
    explicit ProxyOverride(const TestServer &proxy)
        : m_http("http_proxy", proxyAddress(proxy))
        , m_https("https_proxy", proxyAddress(proxy))
        , m_direct("no_proxy", "127.0.0.1")
    {
    }

private:
    static QByteArray proxyAddress(const TestServer &proxy)
    {
        return "http://127.0.0.1:" + QByteArray::number(proxy.port());
    }

    EnvironmentOverride m_http;
    EnvironmentOverride m_https;
    EnvironmentOverride m_direct;
};

class DownloadLinkResolverTest : public testing::Test
{
protected:
    /// The real probe, recorded; the video inspection stands in for yt-dlp and records its link.
    [[nodiscard]] DownloadLinkResolver resolver()
    {
        return DownloadLinkResolver(
            [this](const QUrl &url, std::stop_token stop) {
                record(probed, url);
                return ProbeRequest().run(url, std::move(stop));
            },
            [this](const QUrl &url, std::stop_token) { return inspect(url); });
    }

    [[nodiscard]] DetectedDownloadLink resolve(const QUrl &url, std::stop_token stop = {})
    {
        return resolver().resolve(url, std::move(stop));
    }

    [[nodiscard]] QList<QUrl> probedLinks() const
    {
        std::lock_guard lock(mutex);
        return probed;
    }

    [[nodiscard]] QList<QUrl> inspectedLinks() const
    {
        std::lock_guard lock(mutex);
        return inspected;
    }

    TestServer server;
    /// Stands in for every other host, video sites included.
    TestServer elsewhere;
    std::optional<VideoError> inspectionFailure;

private:
    VideoInfo inspect(const QUrl &url)
    {
        record(inspected, url);
        if (inspectionFailure)
            throw *inspectionFailure;
        VideoInfo info;
        info.id = u"x"_s;
        info.source = url;
        info.platform = VideoPlatform::detect(url).value_or(VideoPlatform::generic);
        info.title = u"A video"_s;
        return info;
    }

    void record(QList<QUrl> &links, const QUrl &url)
    {
        std::lock_guard lock(mutex);
        links.append(url);
    }

    const ProxyOverride proxy{elsewhere};
    mutable std::mutex mutex;
    QList<QUrl> probed;
    QList<QUrl> inspected;
};

TEST(DownloadLinkResolverUrlTest, AcceptsOneCompleteHttpLinkOnly)
{
    struct Case
    {
        QString text;
        std::optional<QUrl> expected;
    };
    const QUrl file(u"https://example.com/file.zip"_s);
    const QList<Case> cases = {
        {u"https://example.com/file.zip"_s, file},
        {u" \n\t https://example.com/file.zip \r\n "_s, file},
        {u"http://example.com:8080/a?b=c#d"_s, QUrl(u"http://example.com:8080/a?b=c#d"_s)},
        // QUrl keeps schemes in lower case, whatever was typed.
        {u"HTTPS://example.com/file.zip"_s, file},
        {u"https://example.com/a.zip https://example.com/b.zip"_s, std::nullopt},
        {u"https://example.com/a.zip\nhttps://example.com/b.zip"_s, std::nullopt},
        {u"https://example.com/my file.zip"_s, std::nullopt},
        {u"https://example.com/my\u2003file.zip"_s, std::nullopt},
        {u""_s, std::nullopt},
        {u" \n "_s, std::nullopt},
        {u"example.com/file.zip"_s, std::nullopt},
        {u"ftp://example.com/file.zip"_s, std::nullopt},
        {u"file:///tmp/file.zip"_s, std::nullopt},
        {u"https:///file.zip"_s, std::nullopt},
        {u"http://"_s, std::nullopt},
        {u"https://example.com:99999/file.zip"_s, std::nullopt},
        {u"https://user@example.com/file.zip"_s, std::nullopt},
        {u"https://user:secret@example.com/file.zip"_s, std::nullopt},
        {u"https://:secret@example.com/file.zip"_s, std::nullopt},
        {u"https://@example.com/file.zip"_s, std::nullopt},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.text.toStdString());
        EXPECT_EQ(readable(DownloadLinkResolver::url(test.text)), readable(test.expected));
    }
}

TEST_F(DownloadLinkResolverTest, InspectsVideoSiteLinksWithoutAnyHttpRequest)
{
    const QList<QUrl> links = {
        QUrl(u"https://www.youtube.com/watch?v=x"_s),   QUrl(u"https://youtu.be/x"_s),
        QUrl(u"https://www.facebook.com/watch/?v=1"_s), QUrl(u"https://www.tiktok.com/@a/video/1"_s),
        QUrl(u"http://instagram.com/reel/x/"_s),
    };
    for (const QUrl &link : links) {
        SCOPED_TRACE(link.toString().toStdString());
        const DetectedDownloadLink detected = resolve(link);
        ASSERT_EQ(detected.kind(), DetectedDownloadLink::Kind::video);
        EXPECT_EQ(detected.video()->source, link);
        EXPECT_EQ(inspectedLinks().constLast(), link);
    }
    EXPECT_EQ(inspectedLinks().size(), links.size());
    EXPECT_TRUE(probedLinks().isEmpty());
    EXPECT_TRUE(elsewhere.requests().isEmpty());
}

TEST_F(DownloadLinkResolverTest, InspectsTheFinalAddressOfARedirectToAVideoSite)
{
    // The video site answers 404 through the proxy: a redirect to a video page counts
    // whatever that page answers.
    const QUrl video(u"http://www.youtube.com/watch?v=x"_s);
    server.serve(u"/share"_s, ServedFile::redirect(video.toEncoded()));

    const DetectedDownloadLink detected = resolve(server.url(u"/share"_s));

    ASSERT_EQ(detected.kind(), DetectedDownloadLink::Kind::video);
    EXPECT_EQ(inspectedLinks(), QList<QUrl>{video});
    EXPECT_EQ(probedLinks(), QList<QUrl>{server.url(u"/share"_s)});
    // The probe followed the redirect to the local stand-in: nothing left the machine.
    EXPECT_EQ(elsewhere.requests(u"http://www.youtube.com/watch"_s).size(), 1);
}

TEST_F(DownloadLinkResolverTest, TakesAFileFromTheFinalAddressOfARedirect)
{
    ServedFile file;
    file.body = TestServer::patternBody(1000);
    server.serve(u"/file.bin"_s, file);
    server.serve(u"/latest"_s, ServedFile::redirect("/file.bin", 301));

    const DetectedDownloadLink detected = resolve(server.url(u"/latest"_s));

    ASSERT_EQ(detected.kind(), DetectedDownloadLink::Kind::file);
    EXPECT_EQ(detected.file()->url, server.url(u"/file.bin"_s));
    EXPECT_EQ(detected.file()->size, 1000);
    EXPECT_TRUE(inspectedLinks().isEmpty());
}

TEST_F(DownloadLinkResolverTest, JudgesTheProbeResponse)
{
    const auto binary = [](QByteArray contentType, bool ranges = true) {
        ServedFile file;
        file.body = TestServer::patternBody(1000);
        file.contentType = std::move(contentType);
        file.ranges = ranges;
        return file;
    };
    const auto html = [&binary](QByteArray contentDisposition, QByteArray contentType = "text/html") {
        ServedFile file = binary(std::move(contentType));
        file.contentDisposition = std::move(contentDisposition);
        return file;
    };
    const auto withHeader = [](ServedFile file, QByteArray name, QByteArray value) {
        file.headers.emplaceBack(std::move(name), std::move(value));
        return file;
    };
    ServedFile emptyFile;
    // Without a body the server sends no Content-Type of its own.
    ServedFile untyped;
    untyped.ranges = false;
    untyped.contentType.clear();
    ServedFile badRange = withHeader(ServedFile::page(206, "x"), "Content-Range", "bytes 5-5/10");
    badRange.contentType = "application/octet-stream";
    ServedFile encoded = binary("application/octet-stream");
    encoded.contentEncoding = "gzip";

    struct Case
    {
        const char *name;
        ServedFile served;
        /// The sentence of the expected failure; empty for a file.
        QString failure;
    };
    const QList<Case> cases = {
        {"206 binary", binary("application/zip"), {}},
        {"200 binary", binary("application/octet-stream", false), {}},
        {"200 plain text", binary("text/plain; charset=utf-8", false), {}},
        {"no MIME type", untyped, {}},
        {"416 for an empty file", emptyFile, {}},
        {"416 for another range", withHeader(ServedFile::page(416), "Content-Range", "bytes */1000"),
         DownloadError::http(416).description()},
        {"416 without a range", ServedFile::page(416), DownloadError::http(416).description()},
        {"404 HTML page", ServedFile::page(404, "<html><body>Not here</body></html>"),
         DownloadError::http(404).description()},
        {"500 binary",
         [&] {
             ServedFile file = binary("application/zip");
             file.status = 500;
             return file;
         }(),
         DownloadError::http(500).description()},
        {"HTML page", html({}), webPageText},
        {"HTML page, whole", binary("text/html; charset=utf-8", false), webPageText},
        {"HTML in capitals", binary("TEXT/HTML"), webPageText},
        {"XHTML page", binary("application/xhtml+xml"), webPageText},
        {"HTML typed twice", withHeader(binary("text/html"), "Content-Type", "text/html"), webPageText},
        {"HTML typed twice in one line", binary("text/html, text/html"), webPageText},
        {"HTML first of two types", binary("text/html; charset=utf-8, application/zip"), webPageText},
        {"HTML attachment", html("attachment; filename=page.html"), {}},
        {"HTML attachment in capitals", html(" ATTACHMENT ; filename=page.html"), {}},
        {"HTML attachment between tabs", html(";\tattachment\t;filename=page.html"), {}},
        {"HTML attachment after empty pieces", html(";;attachment"), {}},
        {"HTML attachment after a no-break space",
         html(";\xC2\xA0"
              "attachment"),
         {}},
        {"HTML after a line break", html(";\vattachment"), webPageText},
        {"XHTML attachment", html("Attachment", "application/xhtml+xml"), {}},
        {"HTML inline", html("inline; filename=page.html"), webPageText},
        {"HTML with a bare file name", html("filename=page.html"), webPageText},
        {"HTML with a blank first piece", html(";  ;attachment"), webPageText},
        {"HTML with an empty disposition", withHeader(html({}), "Content-Disposition", ";"), webPageText},
        {"malformed partial answer", badRange, DownloadError::invalidRange().description()},
        {"encoded body", encoded, DownloadError::encodedResponse().description()},
    };
    for (qsizetype index = 0; index < cases.size(); ++index) {
        const Case &test = cases.at(index);
        SCOPED_TRACE(test.name);
        const QString path = u"/case-"_s + QString::number(index);
        server.serve(path, test.served);

        std::optional<DetectedDownloadLink> detected;
        const std::optional<DescribedError> error =
            thrown<DescribedError>([&] { detected = resolve(server.url(path)); });

        if (test.failure.isEmpty()) {
            ASSERT_TRUE(detected) << error->what();
            ASSERT_EQ(detected->kind(), DetectedDownloadLink::Kind::file);
            EXPECT_EQ(detected->file()->url, server.url(path));
        } else {
            ASSERT_TRUE(error);
            EXPECT_EQ(error->description(), test.failure);
        }
    }
    EXPECT_TRUE(inspectedLinks().isEmpty());
}

TEST_F(DownloadLinkResolverTest, PassesFailuresOfItsOperationsThrough)
{
    const std::optional<TransportError> refused = thrown<TransportError>([&] {
        std::ignore = resolve(QUrl(u"http://127.0.0.1:"_s + QString::number(SilentListener::closedPort()) + u"/f"_s));
    });
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code(), TransportError::Code::cannotConnectToHost);

    inspectionFailure = VideoError::message(u"This video is not available."_s);
    const std::optional<VideoError> failed =
        thrown<VideoError>([&] { std::ignore = resolve(QUrl(u"https://youtu.be/x"_s)); });
    ASSERT_TRUE(failed);
    EXPECT_EQ(*failed, *inspectionFailure);
}

TEST_F(DownloadLinkResolverTest, RefusesALinkThatIsNoCompleteHttpLink)
{
    const std::optional<DownloadError> error =
        thrown<DownloadError>([&] { std::ignore = resolve(QUrl(u"https://user@www.youtube.com/watch?v=x"_s)); });
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, DownloadError::invalidURL());
    EXPECT_TRUE(inspectedLinks().isEmpty());
    EXPECT_TRUE(probedLinks().isEmpty());
}

TEST_F(DownloadLinkResolverTest, EndsWithTheCancellationInsteadOfAResult)
{
    ServedFile file;
    file.body = TestServer::patternBody(10);
    server.serve(u"/file"_s, file);

    std::stop_source before;
    before.request_stop();
    EXPECT_THROW(std::ignore = resolve(QUrl(u"https://youtu.be/x"_s), before.get_token()), CancellationError);
    EXPECT_THROW(std::ignore = resolve(server.url(u"/file"_s), before.get_token()), CancellationError);
    EXPECT_TRUE(server.requests().isEmpty());

    // A probe that answers although its caller has meanwhile cancelled.
    std::stop_source during;
    const DownloadLinkResolver answersAnyway(
        [&during](const QUrl &url, std::stop_token) {
            HttpResponse response = ProbeRequest().run(url, {});
            during.request_stop();
            return response;
        },
        [](const QUrl &, std::stop_token) -> VideoInfo { throw VideoError::invalidResponse(); });
    EXPECT_THROW(std::ignore = answersAnyway.resolve(server.url(u"/file"_s), during.get_token()), CancellationError);
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(DownloadLinkResolverTest, EndsPromptlyWhenCancelledWhileProbing)
{
    const SilentListener silent;
    std::optional<TransportError> error;
    std::jthread resolving([&](std::stop_token stop) {
        error = thrown<TransportError>([&] { std::ignore = resolve(silent.url(u"/file"_s), stop); });
    });
    ASSERT_TRUE(silent.waitForConnection(std::chrono::seconds(30)));

    resolving.request_stop();
    resolving.join();

    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), TransportError::Code::cancelled);
}

} // namespace
