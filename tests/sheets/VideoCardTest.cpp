// The sheet's video card with the real yt-dlp, ffmpeg, ffprobe and node. The link names a
// video site, and the sheet's inspection is pointed at a clip served from 127.0.0.1, so
// nothing leaves the machine.

#include "QStringPrinter.h"
#include "AddDownloadModel.h"
#include "ApplicationFixture.h"
#include "OpenApplication.h"

#include "EngineHarness.h"
#include "TestServer.h"
#include "http/ProbeRequest.h"
#include "video/VideoService.h"
#include "video/VideoTools.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class VideoCardTest : public testing::Test
{
protected:
    void SetUp() override
    {
        const QString clip = work.filePath(u"clip.mp4"_s);
        QProcess ffmpeg;
        ffmpeg.start(VideoTools::discover().ffmpeg.toLocalFile(),
                     {u"-hide_banner"_s, u"-loglevel"_s, u"error"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                      u"testsrc=duration=6:size=640x360:rate=25"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                      u"sine=frequency=440:duration=6"_s, u"-c:v"_s, u"libx264"_s, u"-preset"_s, u"ultrafast"_s,
                      u"-c:a"_s, u"aac"_s, u"-shortest"_s, u"-movflags"_s, u"+faststart"_s, clip});
        ASSERT_TRUE(ffmpeg.waitForFinished(120000));
        ASSERT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
        ServedFile file;
        file.body = EngineHarness::fileContents(clip);
        file.contentType = "video/mp4";
        file.etag = "\"clip\"";
        server.serve(u"/clip.mp4"_s, file);

        app = std::make_unique<OpenApplication>(data.path());
        ASSERT_NE(app->window(), nullptr);
        DownloadSettings settings = app->engine().settings();
        settings.directory = QUrl::fromLocalFile(target.path());
        app->engine().updateSettings(settings);
        app->shell().finishWelcome();
        app->shell().requestNewDownload();
        ASSERT_TRUE(OpenApplication::waitUntil([&] { return app->isShown(u"linkField"_s); }));
        pointInspectionAtTheClip();
    }

    void pointInspectionAtTheClip()
    {
        auto *model = qobject_cast<AddDownloadModel *>(app->find(u"addDownloadModel"_s));
        const QUrl clip = server.url(u"/clip.mp4"_s);
        model->setResolver(DownloadLinkResolver(
            [](const QUrl &url, std::stop_token stop) { return ProbeRequest().run(url, std::move(stop)); },
            [clip](const QUrl &, std::stop_token stop) { return VideoService().inspect(clip, false, std::move(stop)); }));
    }

    [[nodiscard]] bool waitForVideoCard()
    {
        return OpenApplication::waitUntil([&] { return app->isShown(u"videoTitle"_s); }, std::chrono::minutes(2));
    }

    /// The streams ffprobe finds in `file`, such as "video" and "audio".
    static QStringList streamKinds(const QString &file)
    {
        QProcess ffprobe;
        ffprobe.start(VideoTools::discover().ffprobe.toLocalFile(),
                      {u"-v"_s, u"error"_s, u"-show_entries"_s, u"stream=codec_type"_s, u"-of"_s, u"csv=p=0"_s, file});
        ffprobe.waitForFinished(60000);
        return QString::fromUtf8(ffprobe.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }

    ApplicationFixture folder;
    QTemporaryDir work;
    QTemporaryDir data;
    QTemporaryDir target;
    TestServer server;
    std::unique_ptr<OpenApplication> app;
};

TEST_F(VideoCardTest, TheCardShowsTheVideoAndAnAudioChoiceCompletesAnM4A)
{
    QGuiApplication::clipboard()->setText(u"https://www.youtube.com/watch?v=orvella-clip"_s);
    ASSERT_TRUE(app->click(u"pasteButton"_s));
    ASSERT_TRUE(waitForVideoCard());
    EXPECT_EQ(app->text(u"videoTitle"_s), u"clip"_s);
    // yt-dlp reports neither uploader nor duration for a plain media file: the line stays empty.
    EXPECT_EQ(app->text(u"videoDetails"_s), QString());
    EXPECT_EQ(app->text(u"platformName"_s), u"Video"_s);
    EXPECT_TRUE(app->isShown(u"thumbnailStandIn"_s));
    EXPECT_TRUE(app->isShown(u"qualityPicker"_s));
    EXPECT_GE(app->find(u"qualityPicker"_s)->property("count").toInt(), 1);
    EXPECT_EQ(app->find(u"qualityPicker"_s)->property("currentText").toString(), u"Best available"_s);

    app->press(u"outputPicker"_s, Qt::Key_Down);
    EXPECT_EQ(app->find(u"outputPicker"_s)->property("currentText").toString(), u"Audio only · M4A"_s);
    EXPECT_FALSE(app->isShown(u"qualityPicker"_s));

    // Without ffprobe the engine refuses the video: the sheet stays with its choices.
    folder.provideHelpers({u"yt-dlp"_s, u"ffmpeg"_s, u"node"_s});
    ASSERT_TRUE(app->click(u"primaryButton"_s));
    EXPECT_EQ(app->text(u"errorLine"_s), u"Video support needs ffprobe. See Video Support in Settings."_s);
    EXPECT_TRUE(app->isShown(u"errorLine"_s));
    EXPECT_TRUE(app->isShown(u"videoTitle"_s));
    EXPECT_TRUE(app->engine().items().isEmpty());

    folder.provideHelpers(VideoTools::toolNames());
    ASSERT_TRUE(app->click(u"primaryButton"_s));
    ASSERT_TRUE(OpenApplication::waitUntil([&] { return app->find(u"addDownloadSheet"_s) == nullptr; }));
    ASSERT_EQ(app->engine().items().size(), 1);
    ASSERT_TRUE(OpenApplication::waitUntil([&] {
        return app->engine().items().first().status == DownloadStatus::completed;
    }, std::chrono::minutes(3))) << app->engine().items().first().message.value_or(QString()).toStdString();
    const QString saved = app->engine().items().first().savedPath->toLocalFile();
    EXPECT_EQ(QFileInfo(saved).suffix(), u"m4a"_s);
    EXPECT_EQ(streamKinds(saved), QStringList{u"audio"_s});
}

TEST_F(VideoCardTest, EditingTheLinkClearsTheErrorLine)
{
    QGuiApplication::clipboard()->setText(u"https://www.youtube.com/watch?v=orvella-clip"_s);
    ASSERT_TRUE(app->click(u"pasteButton"_s));
    ASSERT_TRUE(waitForVideoCard());
    folder.provideHelpers({u"ffmpeg"_s, u"ffprobe"_s, u"node"_s});
    ASSERT_TRUE(app->click(u"primaryButton"_s));
    ASSERT_TRUE(app->isShown(u"errorLine"_s));

    app->item(u"linkField"_s)->forceActiveFocus();
    QTest::keyClick(app->window(), Qt::Key_End);
    QTest::keyClick(app->window(), Qt::Key_X);
    EXPECT_FALSE(app->isShown(u"errorLine"_s));
    EXPECT_FALSE(app->isShown(u"videoTitle"_s));
}

} // namespace
