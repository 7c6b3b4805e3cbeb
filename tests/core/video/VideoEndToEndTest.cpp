// The real yt-dlp, ffmpeg, ffprobe and node against a clip served from 127.0.0.1: nothing
// leaves the machine, and nothing here stands in for the helpers.

#include "EngineHarness.h"
#include "VideoClip.h"
#include "WaitUntil.h"

#include "video/VideoService.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <atomic>

using namespace Qt::StringLiterals;

namespace {

/// The clip is made once for all the tests.
class VideoEndToEndTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_clip = VideoClip::served();
        ASSERT_FALSE(s_clip.body.isEmpty());
    }

    void SetUp() override { harness.server.serve(u"/clip.mp4"_s, s_clip); }

    VideoInfo inspectClip() { return VideoService().inspect(harness.server.url(u"/clip.mp4"_s), false, {}); }

    static inline ServedFile s_clip;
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
    for (const Case &testCase :
         {Case{VideoOutput::mp4, {u"video"_s, u"audio"_s}}, Case{VideoOutput::m4a, {u"audio"_s}}}) {
        SCOPED_TRACE(testCase.output.rawValue().toStdString());
        QTemporaryDir work;
        std::atomic<int> reports = 0;
        const QUrl media = VideoService().download(
            info.source, VideoDownload::from(info, VideoQuality::best(), testCase.output),
            QUrl::fromLocalFile(work.path() + u'/'), 4, [&](const VideoProgress &) { ++reports; }, {});
        EXPECT_EQ(QFileInfo(media.toLocalFile()).absolutePath(), QFileInfo(work.path()).canonicalFilePath());
        EXPECT_EQ(QFileInfo(media.toLocalFile()).suffix(), testCase.output.rawValue());
        EXPECT_EQ(VideoClip::streamKinds(media.toLocalFile()), testCase.kinds);
        EXPECT_GT(reports.load(), 0);
    }
}

TEST_F(VideoEndToEndTest, TheEngineRunsAVideoItemToCompletion)
{
    DownloadManager &engine = harness.open();
    const QUuid id =
        engine.addVideo(inspectClip(), VideoQuality::best(), VideoOutput::mp4, std::nullopt, std::nullopt, true);
    EXPECT_EQ(harness.item(id)->filename, u"clip.mp4"_s);
    ASSERT_TRUE(harness.waitForStatus(id, DownloadStatus::completed))
        << harness.item(id)->message.value_or(u""_s).toStdString();

    const DownloadItem *item = harness.item(id);
    EXPECT_EQ(item->savedPath->toLocalFile(), harness.targetPath() + u"/clip.mp4"_s);
    EXPECT_EQ(item->totalBytes, QFileInfo(item->savedPath->toLocalFile()).size());
    EXPECT_EQ(item->downloadedBytes, item->totalBytes);
    EXPECT_TRUE(item->videoProgress.has_value());
    EXPECT_EQ(VideoClip::streamKinds(item->savedPath->toLocalFile()), (QStringList{u"video"_s, u"audio"_s}));
    EXPECT_FALSE(QFileInfo::exists(harness.partFolder(id)));
}

TEST_F(VideoEndToEndTest, PausingKeepsThePartialMediaAndResumingContinuesIt)
{
    ServedFile slow = s_clip;
    slow.chunkSize = 16 * 1024;
    slow.chunkDelay = std::chrono::milliseconds(200);
    harness.server.serve(u"/clip.mp4"_s, slow);
    DownloadManager &engine = harness.open();
    const QUuid id =
        engine.addVideo(inspectClip(), VideoQuality::best(), VideoOutput::mp4, u"Paused clip"_s, std::nullopt, true);
    ASSERT_TRUE(waitUntil([&] { return harness.item(id)->downloadedBytes > 0; }));

    engine.pause(id);
    ASSERT_TRUE(harness.waitForStoppedTransfers());
    EXPECT_EQ(harness.item(id)->message, u"Partial media is saved. Resume to reconnect to the video site."_s);
    EXPECT_FALSE(QDir(harness.partFolder(id)).isEmpty());

    harness.server.clearRequests();
    ServedFile fast = slow;
    fast.chunkSize = 0;
    harness.server.serve(u"/clip.mp4"_s, fast);
    engine.resume(id);
    ASSERT_TRUE(harness.waitForStatus(id, DownloadStatus::completed))
        << harness.item(id)->message.value_or(u""_s).toStdString();
    EXPECT_EQ(harness.item(id)->filename, u"Paused clip.mp4"_s);
    bool continued = false;
    for (const RecordedRequest &request : harness.server.requests(u"/clip.mp4"_s))
        continued = continued || (request.hasHeader("Range") && request.header("Range") != "bytes=0-");
    EXPECT_TRUE(continued);
}

} // namespace
