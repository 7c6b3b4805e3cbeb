// The real yt-dlp, ffmpeg, ffprobe and node against a clip served from 127.0.0.1: nothing
// leaves the machine, and nothing here stands in for the helpers.

#include "EngineHarness.h"

#include "video/VideoService.h"
#include "video/VideoTools.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <atomic>

using namespace Qt::StringLiterals;

namespace {

/// A short clip with a test picture and a tone, made once with ffmpeg's own sources.
class VideoEndToEndTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_folder = new QTemporaryDir;
        const QString clip = s_folder->filePath(u"clip.mp4"_s);
        QProcess ffmpeg;
        ffmpeg.start(VideoTools::discover().ffmpeg.toLocalFile(),
                     {u"-hide_banner"_s, u"-loglevel"_s, u"error"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                      u"testsrc=duration=6:size=640x360:rate=25"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                      u"sine=frequency=440:duration=6"_s, u"-c:v"_s, u"libx264"_s, u"-preset"_s, u"ultrafast"_s,
                      u"-c:a"_s, u"aac"_s, u"-shortest"_s, u"-movflags"_s, u"+faststart"_s, clip});
        ASSERT_TRUE(ffmpeg.waitForFinished(120000));
        ASSERT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
        s_clip = EngineHarness::fileContents(clip);
    }

    static void TearDownTestSuite()
    {
        delete s_folder;
        s_folder = nullptr;
    }

    void SetUp() override
    {
        ServedFile file;
        file.body = s_clip;
        file.contentType = "video/mp4";
        file.etag = "\"clip\"";
        harness.server.serve(u"/clip.mp4"_s, file);
    }

    /// The streams ffprobe finds in `file`, such as "video" and "audio".
    static QStringList streamKinds(const QString &file)
    {
        QProcess ffprobe;
        ffprobe.start(VideoTools::discover().ffprobe.toLocalFile(),
                      {u"-v"_s, u"error"_s, u"-show_entries"_s, u"stream=codec_type"_s, u"-of"_s,
                       u"csv=p=0"_s, file});
        ffprobe.waitForFinished(60000);
        return QString::fromUtf8(ffprobe.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }

    VideoInfo inspectClip() { return VideoService().inspect(harness.server.url(u"/clip.mp4"_s), false, {}); }

    static inline QTemporaryDir *s_folder = nullptr;
    static inline QByteArray s_clip;
    EngineHarness harness;
};

TEST_F(VideoEndToEndTest, InspectsAServedClip)
{
    const VideoInfo info = inspectClip();
    EXPECT_EQ(info.id, u"clip"_s);
    EXPECT_EQ(info.title, u"clip"_s);
    EXPECT_EQ(info.platform, VideoPlatform::generic);
    EXPECT_EQ(info.source, harness.server.url(u"/clip.mp4"_s));
    ASSERT_FALSE(info.qualities.isEmpty());
    EXPECT_EQ(info.qualities.first(), VideoQuality::best());
}

TEST_F(VideoEndToEndTest, DownloadsVerifiedVideoAndAudioWithProgress)
{
    const VideoInfo info = inspectClip();
    struct Case
    {
        VideoOutput output;
        QStringList kinds;
    };
    for (const Case &testCase : {Case{VideoOutput::mp4, {u"video"_s, u"audio"_s}}, Case{VideoOutput::m4a, {u"audio"_s}}}) {
        SCOPED_TRACE(testCase.output.rawValue().toStdString());
        QTemporaryDir work;
        std::atomic<int> reports = 0;
        const QUrl media = VideoService().download(
            info.source, VideoDownload::from(info, VideoQuality::best(), testCase.output),
            QUrl::fromLocalFile(work.path() + u'/'), 4, [&](const VideoProgress &) { ++reports; }, {});
        EXPECT_EQ(QFileInfo(media.toLocalFile()).absolutePath(), QFileInfo(work.path()).canonicalFilePath());
        EXPECT_EQ(QFileInfo(media.toLocalFile()).suffix(), testCase.output.rawValue());
        EXPECT_EQ(streamKinds(media.toLocalFile()), testCase.kinds);
        EXPECT_GT(reports.load(), 0);
    }
}

TEST_F(VideoEndToEndTest, TheEngineRunsAVideoItemToCompletion)
{
    DownloadManager &engine = harness.open();
    const QUuid id = engine.addVideo(inspectClip(), VideoQuality::best(), VideoOutput::mp4, std::nullopt,
                                     std::nullopt, true);
    EXPECT_EQ(harness.item(id)->filename, u"clip.mp4"_s);
    ASSERT_TRUE(harness.waitForStatus(id, DownloadStatus::completed)) << harness.item(id)->message.value_or(u""_s).toStdString();

    const DownloadItem *item = harness.item(id);
    EXPECT_EQ(item->savedPath->toLocalFile(), harness.targetPath() + u"/clip.mp4"_s);
    EXPECT_EQ(item->totalBytes, QFileInfo(item->savedPath->toLocalFile()).size());
    EXPECT_EQ(item->downloadedBytes, item->totalBytes);
    EXPECT_TRUE(item->videoProgress.has_value());
    EXPECT_EQ(streamKinds(item->savedPath->toLocalFile()), (QStringList{u"video"_s, u"audio"_s}));
    EXPECT_FALSE(QFileInfo::exists(harness.partFolder(id)));
}

TEST_F(VideoEndToEndTest, PausingKeepsThePartialMediaAndResumingContinuesIt)
{
    ServedFile slow;
    slow.body = s_clip;
    slow.contentType = "video/mp4";
    slow.etag = "\"clip\"";
    slow.chunkSize = 16 * 1024;
    slow.chunkDelay = std::chrono::milliseconds(200);
    harness.server.serve(u"/clip.mp4"_s, slow);
    DownloadManager &engine = harness.open();
    const QUuid id = engine.addVideo(inspectClip(), VideoQuality::best(), VideoOutput::mp4, u"Paused clip"_s,
                                     std::nullopt, true);
    ASSERT_TRUE(harness.waitUntil([&] { return harness.item(id)->downloadedBytes > 0; }));

    engine.pause(id);
    ASSERT_TRUE(harness.waitForStoppedTransfers());
    EXPECT_EQ(harness.item(id)->message, u"Partial media is saved. Resume to reconnect to the video site."_s);
    EXPECT_FALSE(QDir(harness.partFolder(id)).isEmpty());

    harness.server.clearRequests();
    ServedFile fast = slow;
    fast.chunkSize = 0;
    harness.server.serve(u"/clip.mp4"_s, fast);
    engine.resume(id);
    ASSERT_TRUE(harness.waitForStatus(id, DownloadStatus::completed)) << harness.item(id)->message.value_or(u""_s).toStdString();
    EXPECT_EQ(harness.item(id)->filename, u"Paused clip.mp4"_s);
    bool continued = false;
    for (const RecordedRequest &request : harness.server.requests(u"/clip.mp4"_s))
        continued = continued || (request.hasHeader("Range") && request.header("Range") != "bytes=0-");
    EXPECT_TRUE(continued);
}

} // namespace
