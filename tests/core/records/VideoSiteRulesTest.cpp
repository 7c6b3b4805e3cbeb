#include "errors/VideoError.h"
#include "records/VideoOutput.h"
#include "records/VideoPlatform.h"
#include "records/VideoQuality.h"

#include <gtest/gtest.h>

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace {

TEST(VideoPlatformDetectTest, RecognisesOnlyTheSupportedSitesByHost)
{
    struct Case
    {
        const char *link;
        std::optional<VideoPlatform> expected;
    };
    const QList<Case> cases = {
        {"https://www.youtube.com/watch?v=abc", VideoPlatform::youtube},
        {"https://youtube.com/shorts/abc", VideoPlatform::youtube},
        {"https://youtu.be/abc", VideoPlatform::youtube},
        {"https://m.youtube.com/watch?v=abc", VideoPlatform::youtube},
        {"https://www.facebook.com/watch/?v=1", VideoPlatform::facebook},
        {"https://fb.watch/xyz/", VideoPlatform::facebook},
        {"https://fb.com/reel/1", VideoPlatform::facebook},
        {"https://www.tiktok.com/@someone/video/1", VideoPlatform::tiktok},
        {"https://www.instagram.com/reel/abc/", VideoPlatform::instagram},
        {"https://instagr.am/p/abc/", VideoPlatform::instagram},
        // Letter case of scheme and host, ports, paths and queries play no part.
        {"HTTPS://WWW.YOUTUBE.COM/watch?v=abc", VideoPlatform::youtube},
        {"http://YouTu.Be/abc", VideoPlatform::youtube},
        {"https://www.youtube.com:8443/watch?v=abc#t=1", VideoPlatform::youtube},
        {"https://example.com/?u=https://youtube.com/watch", std::nullopt},
        // Names that only end in the same letters, or carry the domain elsewhere, are other sites.
        {"https://notyoutube.com/watch?v=abc", std::nullopt},
        {"https://myfb.com/reel/1", std::nullopt},
        {"https://youtube.com.evil.example/watch", std::nullopt},
        {"https://evil.example/youtube.com", std::nullopt},
        {"https://youtube.com./watch", std::nullopt},
        // User info hides the real host from a casual reader.
        {"https://user:pass@youtube.com/watch", std::nullopt},
        {"https://user@youtube.com/watch", std::nullopt},
        {"https://:pass@youtube.com/watch", std::nullopt},
        {"https://@youtube.com/watch", std::nullopt},
        {"https://youtube.com@evil.example/", std::nullopt},
        // Only http and https links, and only with a host.
        {"youtube.com/watch?v=abc", std::nullopt},
        {"ftp://youtube.com/video.mp4", std::nullopt},
        {"file:///home/user/youtube.com", std::nullopt},
        {"https:///watch?v=abc", std::nullopt},
        {"https://evil.example\\@youtube.com/", std::nullopt},
        {"", std::nullopt},
        {"https://vimeo.com/1", std::nullopt},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.link);
        EXPECT_EQ(VideoPlatform::detect(QUrl(QString::fromUtf8(test.link))), test.expected);
    }
}

TEST(VideoQualitySelectorTest, BuildsTheFormatOptionFromLimitsAndOutput)
{
    const auto quality = [](std::optional<qint64> height, std::optional<qint64> width) {
        return VideoQuality{QStringLiteral("size-x"), QStringLiteral("x"), height, width};
    };
    struct Case
    {
        const char *description;
        VideoQuality quality;
        VideoOutput output;
        const char *selector;
    };
    const QList<Case> cases = {
        {"best as video", VideoQuality::best(), VideoOutput::mp4, "bv*[ext=mp4]+ba[ext=m4a]/b[ext=mp4]/bv*+ba/b"},
        {"both limits", quality(720, 1280), VideoOutput::mp4,
         "bv*[ext=mp4][height<=720][width<=1280]+ba[ext=m4a]/b[ext=mp4][height<=720][width<=1280]"
         "/bv*[height<=720][width<=1280]+ba/b[height<=720][width<=1280]"},
        {"height only", quality(1080, std::nullopt), VideoOutput::mp4,
         "bv*[ext=mp4][height<=1080]+ba[ext=m4a]/b[ext=mp4][height<=1080]/bv*[height<=1080]+ba/b[height<=1080]"},
        {"width only", quality(std::nullopt, 360), VideoOutput::mp4,
         "bv*[ext=mp4][width<=360]+ba[ext=m4a]/b[ext=mp4][width<=360]/bv*[width<=360]+ba/b[width<=360]"},
        {"best as audio", VideoQuality::best(), VideoOutput::m4a, "ba/b"},
        {"limits ignored for audio", quality(720, 1280), VideoOutput::m4a, "ba/b"},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.description);
        EXPECT_EQ(test.quality.selector(test.output).toStdString(), test.selector);
    }
}

TEST(VideoErrorTest, DescribesEachCaseWithItsSentence)
{
    struct Case
    {
        VideoError error;
        const char *sentence;
    };
    const QList<Case> cases = {
        {VideoError::missingTools({QStringLiteral("yt-dlp"), QStringLiteral("ffmpeg"), QStringLiteral("node")}),
         "Video support needs yt-dlp, ffmpeg, node. See Video Support in Settings."},
        {VideoError::missingTools({QStringLiteral("ffprobe")}),
         "Video support needs ffprobe. See Video Support in Settings."},
        {VideoError::message(QStringLiteral("Anything at all.")), "Anything at all."},
        {VideoError::invalidResponse(),
         "The site did not return usable video information. Try another public video link."},
        {VideoError::timeout(), "The video site took too long to respond. Try again in a moment."},
    };
    for (const Case &test : cases) {
        EXPECT_EQ(test.error.description().toStdString(), test.sentence);
        EXPECT_STREQ(test.error.what(), test.sentence);
    }
}

TEST(VideoErrorTest, KeepsItsKindAndPayloadAndEqualsByThem)
{
    const QStringList names = {QStringLiteral("node"), QStringLiteral("yt-dlp")};
    EXPECT_EQ(VideoError::missingTools(names).kind(), VideoError::Kind::missingTools);
    EXPECT_EQ(VideoError::missingTools(names).toolNames(), names);
    EXPECT_EQ(VideoError::message(QStringLiteral("m")).kind(), VideoError::Kind::message);
    EXPECT_EQ(VideoError::message(QStringLiteral("m")).text(), QStringLiteral("m"));
    EXPECT_EQ(VideoError::invalidResponse().kind(), VideoError::Kind::invalidResponse);
    EXPECT_EQ(VideoError::timeout().kind(), VideoError::Kind::timeout);

    EXPECT_TRUE(VideoError::missingTools(names) == VideoError::missingTools(names));
    EXPECT_FALSE(VideoError::missingTools(names)
                 == VideoError::missingTools({QStringLiteral("yt-dlp"), QStringLiteral("node")}));
    EXPECT_TRUE(VideoError::message(QStringLiteral("a")) == VideoError::message(QStringLiteral("a")));
    EXPECT_FALSE(VideoError::message(QStringLiteral("a")) == VideoError::message(QStringLiteral("b")));
    EXPECT_FALSE(VideoError::timeout() == VideoError::invalidResponse());
    // A message that happens to read like another case is still a message.
    EXPECT_FALSE(VideoError::message(VideoError::timeout().description()) == VideoError::timeout());
}

TEST(VideoErrorTest, ReadsYtDlpErrorOutput)
{
    const char *signIn = "This video requires a signed-in session or a site verification. This version downloads "
                         "public videos without browser cookies. Try another public link.";
    const char *region = "This video is not available from your current connection or region.";
    const char *refused = "The site refused or limited the request. Wait a while, or try another public video link.";
    const char *generic = "The video download could not finish. Try again or use another public link.";
    struct Case
    {
        const char *stderrText;
        const char *message;
    };
    const QList<Case> cases = {
        {"ERROR: [youtube] abc: Private video. Sign in if you've been granted access", signIn},
        {"ERROR: [instagram] abc: LOGIN REQUIRED to view this", signIn},
        {"WARNING: use --cookies-from-browser\nERROR: [tiktok] 1: HTTP Error 403: Forbidden", signIn},
        {"Please log in first", signIn},
        {"ERROR: [youtube] abc: Video unavailable. This video is not available in your country", region},
        {"ERROR: [facebook] 1: This content is geo restricted", region},
        {"ERROR: Geographic restriction applies", region},
        {"ERROR: Video NOT AVAILABLE IN YOUR REGION", region},
        {"ERROR: unable to download video data: HTTP Error 403: Forbidden", refused},
        {"ERROR: [tiktok] 1: HTTP Error 429: Too Many Requests", refused},
        {"ERROR: [generic] first failure\nsome trace\nERROR: [generic] second failure  \nTraceback line\n",
         "ERROR: [generic] second failure  "},
        {"\n\n  ERROR: indented, and kept as written\n\n", "  ERROR: indented, and kept as written"},
        {"error: lower case is not the marker\n", "error: lower case is not the marker"},
        {"  \n\t Unexpected end of stream \n  ", "Unexpected end of stream"},
        {"", generic},
        {"\n\n\n", generic},
        {"  \n \t \n", generic},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.stderrText);
        const VideoError error = VideoError::fromStderr(QString::fromUtf8(test.stderrText));
        EXPECT_EQ(error.kind(), VideoError::Kind::message);
        EXPECT_EQ(error.text().toStdString(), test.message);
    }
}

TEST(VideoErrorTest, KeepsTheFirst1500CharactersOfALongDetail)
{
    const QString letters = QString(3000, u'x');
    const QString padded = QStringLiteral("\n  ") + letters + QStringLiteral("  \n");
    EXPECT_EQ(VideoError::fromStderr(padded).text(), letters.left(1500));

    const QString errorLine = QStringLiteral("ERROR: ") + QString(2000, u'y');
    EXPECT_EQ(VideoError::fromStderr(QStringLiteral("ERROR: early\n") + errorLine).text(), errorLine.left(1500));

    // A character is what the user sees: an "e" with a combining accent counts once, and is never split.
    const QString accented = QStringLiteral("e\u0301");
    const QString detail = accented.repeated(1600);
    EXPECT_EQ(VideoError::fromStderr(detail).text(), accented.repeated(1500));

    EXPECT_EQ(VideoError::fromStderr(letters.left(1500)).text(), letters.left(1500));
}

} // namespace
