#include "errors/DecodingError.h"
#include "Thrown.h"
#include "records/VideoDownload.h"
#include "errors/VideoError.h"
#include "records/VideoInfo.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace {

const QUrl youtubeLink(QStringLiteral("https://www.youtube.com/watch?v=abc123"));
const QString playlistSentence = QStringLiteral(
    "Open an individual video or Reel. Playlists and posts containing multiple videos are not supported yet.");
const QString broadcastSentence =
    QStringLiteral("This is a live or upcoming broadcast. Try a published video instead.");
const QString noFormatSentence =
    QStringLiteral("No downloadable video or audio formats were found for this public link.");

QJsonObject videoFormat(QJsonValue height, QJsonValue width)
{
    return {{QStringLiteral("vcodec"), QStringLiteral("avc1.64001F")},
            {QStringLiteral("acodec"), QStringLiteral("none")},
            {QStringLiteral("height"), height},
            {QStringLiteral("width"), width}};
}

QJsonObject audioFormat()
{
    return {{QStringLiteral("vcodec"), QStringLiteral("none")},
            {QStringLiteral("acodec"), QStringLiteral("mp4a.40.2")}};
}

/// A plain public video with one usable format.
QJsonObject videoDocument(const QJsonArray &formats = {videoFormat(720, 1280)})
{
    return {{QStringLiteral("id"), QStringLiteral("abc123")},
            {QStringLiteral("title"), QStringLiteral("A walk in the park")},
            {QStringLiteral("formats"), formats}};
}

QJsonObject with(QJsonObject document, const QString &key, const QJsonValue &value)
{
    document.insert(key, value);
    return document;
}

QJsonObject without(QJsonObject document, const QString &key)
{
    document.remove(key);
    return document;
}

VideoInfo read(const QJsonObject &document, const QUrl &source = youtubeLink)
{
    return VideoInfo::fromData(QJsonDocument(document).toJson(), source);
}

QList<VideoQuality> qualitiesOf(const QJsonArray &formats)
{
    return read(videoDocument(formats)).qualities;
}

VideoQuality size(qint64 side, const char *title, std::optional<qint64> height, std::optional<qint64> width)
{
    return {QStringLiteral("size-%1").arg(side), QString::fromUtf8(title), height, width};
}

TEST(VideoInfoTest, ReadsAPublicVideo)
{
    QJsonObject document =
        videoDocument({videoFormat(1080, 1920), videoFormat(720, 1280), audioFormat(),
                       with(videoFormat(1440, 2560), QStringLiteral("has_drm"), true), videoFormat(360, 640)});
    document.insert(QStringLiteral("thumbnail"), QStringLiteral("https://i.ytimg.com/vi/abc123/maxres.jpg"));
    document.insert(QStringLiteral("uploader"), QStringLiteral("Park Walker"));
    document.insert(QStringLiteral("duration"), 212);
    document.insert(QStringLiteral("view_count"), 12);

    const VideoInfo info = read(document);

    EXPECT_EQ(info.id, QStringLiteral("abc123"));
    EXPECT_EQ(info.title, QStringLiteral("A walk in the park"));
    EXPECT_EQ(info.source, youtubeLink);
    EXPECT_EQ(info.platform, VideoPlatform::youtube);
    EXPECT_EQ(info.thumbnail, QUrl(QStringLiteral("https://i.ytimg.com/vi/abc123/maxres.jpg")));
    EXPECT_EQ(info.uploader, QStringLiteral("Park Walker"));
    EXPECT_EQ(info.duration, 212.0);
    EXPECT_EQ(info.qualities,
              (QList<VideoQuality>{VideoQuality::best(), size(1080, "1080p", 1080, 1920), size(720, "720p", 720, 1280),
                                   size(360, "360p", 360, 640)}));
}

TEST(VideoInfoTest, BuildsOneQualityPerShorterSide)
{
    struct Case
    {
        const char *description;
        QJsonArray formats;
        QList<VideoQuality> sizes;
    };
    const QList<Case> cases = {
        {"portrait", {videoFormat(1920, 1080)}, {size(1080, "1080p \u00B7 vertical", 1920, 1080)}},
        {"square is not portrait", {videoFormat(720, 720)}, {size(720, "720p", 720, 720)}},
        {"ascending list comes out largest first",
         {videoFormat(144, 256), videoFormat(480, 854), videoFormat(240, 426)},
         {size(480, "480p", 480, 854), size(240, "240p", 240, 426), size(144, "144p", 144, 256)}},
        {"same shorter side, landscape last",
         {videoFormat(1280, 720), videoFormat(720, 1280)},
         {size(720, "720p", 720, 1280)}},
        {"same shorter side, portrait last",
         {videoFormat(720, 1280), videoFormat(1280, 720)},
         {size(720, "720p \u00B7 vertical", 1280, 720)}},
        {"no width", {videoFormat(480, QJsonValue())}, {size(480, "480p", 480, std::nullopt)}},
        {"width as text", {videoFormat(480, QStringLiteral("854"))}, {size(480, "480p", 480, std::nullopt)}},
        {"width of 0", {videoFormat(720, 0)}, {size(0, "0p \u00B7 vertical", 720, 0)}},
        {"fractional sides drop their fraction", {videoFormat(720.9, 1280.5)}, {size(720, "720p", 720, 1280)}},
        {"height 0", {videoFormat(0, 1280)}, {}},
        {"negative height", {videoFormat(-720, 1280)}, {}},
        {"no height", {videoFormat(QJsonValue(), 1280)}, {}},
        {"height as text", {videoFormat(QStringLiteral("720"), 1280)}, {}},
        {"height as a boolean", {videoFormat(true, 1280)}, {}},
        {"audio only, even with a height", {with(audioFormat(), QStringLiteral("height"), 720)}, {}},
        {"DRM", {with(videoFormat(720, 1280), QStringLiteral("has_drm"), true)}, {}},
        {"DRM false", {with(videoFormat(720, 1280), QStringLiteral("has_drm"), false)}, {size(720, "720p", 720, 1280)}},
        {"no video codec given",
         {without(videoFormat(720, 1280), QStringLiteral("vcodec"))},
         {size(720, "720p", 720, 1280)}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.description);
        // An audio format keeps each document readable when its video format gives no quality.
        QJsonArray formats = test.formats;
        formats.append(audioFormat());
        QList<VideoQuality> expected{VideoQuality::best()};
        expected.append(test.sizes);
        EXPECT_EQ(qualitiesOf(formats), expected);
    }
}

TEST(VideoInfoTest, ReadsOptionalValuesOnlyOfTheirKind)
{
    struct Case
    {
        const char *description;
        const char *key;
        QJsonValue value;
        std::function<bool(const VideoInfo &)> holds;
    };
    const auto thumbnailIs = [](std::optional<QUrl> expected) {
        return [expected](const VideoInfo &info) { return info.thumbnail == expected; };
    };
    const auto durationIs = [](std::optional<double> expected) {
        return [expected](const VideoInfo &info) { return info.duration == expected; };
    };
    const auto uploaderIs = [](std::optional<QString> expected) {
        return [expected](const VideoInfo &info) { return info.uploader == expected; };
    };
    const QUrl picture(QStringLiteral("http://example.com/p.jpg"));
    const QList<Case> cases = {
        {"http thumbnail", "thumbnail", QStringLiteral("http://example.com/p.jpg"), thumbnailIs(picture)},
        {"upper-case scheme", "thumbnail", QStringLiteral("HTTPS://example.com/p.jpg"), thumbnailIs(std::nullopt)},
        {"mixed-case scheme", "thumbnail", QStringLiteral("Http://example.com/p.jpg"), thumbnailIs(std::nullopt)},
        {"no scheme", "thumbnail", QStringLiteral("//example.com/p.jpg"), thumbnailIs(std::nullopt)},
        {"bare path", "thumbnail", QStringLiteral("example.com/p.jpg"), thumbnailIs(std::nullopt)},
        {"other scheme", "thumbnail", QStringLiteral("ftp://example.com/p.jpg"), thumbnailIs(std::nullopt)},
        {"scheme lookalike", "thumbnail", QStringLiteral("https-evil://example.com/p.jpg"), thumbnailIs(std::nullopt)},
        {"not a URL", "thumbnail", QStringLiteral("http://exa mple.com/p.jpg"), thumbnailIs(std::nullopt)},
        {"thumbnail as a number", "thumbnail", 5, thumbnailIs(std::nullopt)},
        {"whole duration", "duration", 212, durationIs(212.0)},
        {"fractional duration", "duration", 212.5, durationIs(212.5)},
        {"duration as text", "duration", QStringLiteral("212"), durationIs(std::nullopt)},
        {"duration null", "duration", QJsonValue(), durationIs(std::nullopt)},
        {"duration as a boolean", "duration", true, durationIs(std::nullopt)},
        {"uploader", "uploader", QStringLiteral("Someone"), uploaderIs(QStringLiteral("Someone"))},
        {"uploader as a number", "uploader", 7, uploaderIs(std::nullopt)},
        {"uploader null", "uploader", QJsonValue(), uploaderIs(std::nullopt)},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.description);
        EXPECT_TRUE(test.holds(read(with(videoDocument(), QString::fromUtf8(test.key), test.value))));
    }
    const VideoInfo bare = read(videoDocument());
    EXPECT_EQ(bare.thumbnail, std::nullopt);
    EXPECT_EQ(bare.uploader, std::nullopt);
    EXPECT_EQ(bare.duration, std::nullopt);
}

TEST(VideoInfoTest, RecognisesTheSiteOfTheInspectedLink)
{
    EXPECT_EQ(read(videoDocument(), QUrl(QStringLiteral("https://www.instagram.com/reel/x/"))).platform,
              VideoPlatform::instagram);
    EXPECT_EQ(read(videoDocument(), QUrl(QStringLiteral("https://vimeo.com/1"))).platform, VideoPlatform::generic);
}

TEST(VideoInfoTest, RefusesWhatItDoesNotDownload)
{
    const QJsonObject live = with(videoDocument(), QStringLiteral("is_live"), true);
    struct Case
    {
        const char *description;
        QJsonObject document;
        std::optional<VideoError> error;
    };
    const QList<Case> cases = {
        {"playlist", with(videoDocument(), QStringLiteral("entries"), QJsonArray{videoDocument()}),
         VideoError::message(playlistSentence)},
        {"playlist, entries null", with(videoDocument(), QStringLiteral("entries"), QJsonValue()),
         VideoError::message(playlistSentence)},
        {"playlist, entries empty, no id",
         without(with(videoDocument(), QStringLiteral("entries"), QJsonArray()), QStringLiteral("id")),
         VideoError::message(playlistSentence)},
        {"playlist that is also live", with(live, QStringLiteral("entries"), QJsonArray()),
         VideoError::message(playlistSentence)},
        {"live", live, VideoError::message(broadcastSentence)},
        {"live without formats or id", without(without(live, QStringLiteral("formats")), QStringLiteral("id")),
         VideoError::message(broadcastSentence)},
        {"live status", with(videoDocument(), QStringLiteral("live_status"), QStringLiteral("is_live")),
         VideoError::message(broadcastSentence)},
        {"upcoming although not live",
         with(with(videoDocument(), QStringLiteral("is_live"), false), QStringLiteral("live_status"),
              QStringLiteral("is_upcoming")),
         VideoError::message(broadcastSentence)},
        {"was live", with(videoDocument(), QStringLiteral("live_status"), QStringLiteral("was_live")), std::nullopt},
        {"post live", with(videoDocument(), QStringLiteral("live_status"), QStringLiteral("post_live")), std::nullopt},
        {"is_live as text", with(videoDocument(), QStringLiteral("is_live"), QStringLiteral("true")), std::nullopt},
        {"is_live false", with(videoDocument(), QStringLiteral("is_live"), false), std::nullopt},
        {"no id", without(videoDocument(), QStringLiteral("id")), VideoError::invalidResponse()},
        {"id as a number", with(videoDocument(), QStringLiteral("id"), 42), VideoError::invalidResponse()},
        {"id null", with(videoDocument(), QStringLiteral("id"), QJsonValue()), VideoError::invalidResponse()},
        {"no title", without(videoDocument(), QStringLiteral("title")), VideoError::invalidResponse()},
        {"title as a list", with(videoDocument(), QStringLiteral("title"), QJsonArray{QStringLiteral("t")}),
         VideoError::invalidResponse()},
        {"no id and no formats", without(without(videoDocument(), QStringLiteral("id")), QStringLiteral("formats")),
         VideoError::invalidResponse()},
        {"no formats", without(videoDocument(), QStringLiteral("formats")), VideoError::message(noFormatSentence)},
        {"formats null", with(videoDocument(), QStringLiteral("formats"), QJsonValue()),
         VideoError::message(noFormatSentence)},
        {"formats as an object", with(videoDocument(), QStringLiteral("formats"), videoFormat(720, 1280)),
         VideoError::message(noFormatSentence)},
        {"empty formats", videoDocument({}), VideoError::message(noFormatSentence)},
        {"a format that is not an object", videoDocument({videoFormat(720, 1280), QStringLiteral("18")}),
         VideoError::message(noFormatSentence)},
        {"neither video nor audio",
         videoDocument({with(audioFormat(), QStringLiteral("acodec"), QStringLiteral("none"))}),
         VideoError::message(noFormatSentence)},
        {"all DRM",
         videoDocument({with(audioFormat(), QStringLiteral("has_drm"), true),
                        with(videoFormat(720, 1280), QStringLiteral("has_drm"), true)}),
         VideoError::message(noFormatSentence)},
        {"audio only is usable", videoDocument({audioFormat()}), std::nullopt},
        {"video only is usable", videoDocument({videoFormat(QJsonValue(), QJsonValue())}), std::nullopt},
        {"a format without codecs is usable", videoDocument({QJsonObject()}), std::nullopt},
        {"DRM as text is no DRM",
         videoDocument({with(audioFormat(), QStringLiteral("has_drm"), QStringLiteral("yes"))}), std::nullopt},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.description);
        EXPECT_EQ(thrown<VideoError>([&] { (void)read(test.document); }), test.error);
    }
}

TEST(VideoInfoTest, RefusesDocumentsThatAreNotAVideoObject)
{
    for (const char *text : {"[]", R"([{"id":"a","title":"t"}])"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(thrown<VideoError>([&] { (void)VideoInfo::fromData(text, youtubeLink); }),
                  VideoError::invalidResponse());
    }
    for (const char *text : {"", "not json", R"({"id":"a")", R"("a text")", "42", "null"}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(thrown<DecodingError>([&] { (void)VideoInfo::fromData(text, youtubeLink); }));
    }
}

TEST(VideoInfoTest, MakesTheSavedChoiceFromTheInfo)
{
    QJsonObject document = videoDocument({videoFormat(1080, 1920)});
    document.insert(QStringLiteral("thumbnail"), QStringLiteral("https://example.com/p.jpg"));
    document.insert(QStringLiteral("uploader"), QStringLiteral("Someone"));
    document.insert(QStringLiteral("duration"), 61.5);
    const VideoInfo info = read(document, QUrl(QStringLiteral("https://www.tiktok.com/@a/video/1")));
    const VideoQuality chosen = info.qualities.at(1);

    const VideoDownload download = VideoDownload::from(info, chosen, VideoOutput::m4a);

    const VideoDownload expected{QStringLiteral("abc123"),
                                 QStringLiteral("A walk in the park"),
                                 VideoPlatform::tiktok,
                                 QUrl(QStringLiteral("https://example.com/p.jpg")),
                                 61.5,
                                 chosen,
                                 VideoOutput::m4a};
    EXPECT_EQ(download, expected);
}

} // namespace
