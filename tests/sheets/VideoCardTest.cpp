// The sheet's video card with the real yt-dlp, ffmpeg, ffprobe and node. The link names a
// video site, and the sheet's inspection is pointed at a clip served from 127.0.0.1, so
// nothing leaves the machine.

#include "QStringPrinter.h"
#include "AddDownloadModel.h"
#include "ApplicationFixture.h"
#include "OpenApplication.h"
#include "WaitUntil.h"

#include "TestServer.h"
#include "VideoClip.h"
#include "http/ProbeRequest.h"
#include "video/VideoService.h"
#include "video/VideoTools.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Members are built top to bottom and destroyed in reverse, so the application folder has all its
// helpers before the application opens, and the application closes before the server and the
// temporary folders go away.
class VideoCardTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal assertion in SetUp makes gtest skip the test body, so no test runs against a
        // server without the clip.
        const ServedFile clip = VideoClip::served();
        ASSERT_FALSE(clip.body.isEmpty());
        server.serve(u"/clip.mp4"_s, clip);

        app = std::make_unique<OpenApplication>(data.path(), OpenApplication::Welcome::done);
        ASSERT_NE(app->window(), nullptr);
        app->setDownloadFolder(target.path());
        ASSERT_TRUE(app->openNewDownloadSheet());
        // This runs after the sheet has opened, since the model is looked up by name in the open
        // window.
        pointInspectionAtTheClip();
    }

    void pointInspectionAtTheClip()
    {
        auto *model = qobject_cast<AddDownloadModel *>(app->find(u"addDownloadModel"_s));
        const QUrl clip = server.url(u"/clip.mp4"_s);
        // Plain links still go through an HTTP probe. Video links go to the second function, which
        // ignores the link it is given and inspects the local clip, so the video-site address is
        // never fetched.
        model->setResolver(DownloadLinkResolver(
            [](const QUrl &url, std::stop_token stop) { return ProbeRequest().run(url, std::move(stop)); },
            [clip](const QUrl &, std::stop_token stop) {
                return VideoService().inspect(clip, false, std::move(stop));
            }));
    }

    [[nodiscard]] bool waitForVideoCard()
    {
        // The limit is generous because the real yt-dlp does the inspection.
        return waitUntil([&] { return app->isShown(u"videoTitle"_s); }, std::chrono::minutes(2));
    }

    ApplicationFixture folder;
    QTemporaryDir data;
    QTemporaryDir target;
    TestServer server;
    std::unique_ptr<OpenApplication> app;
};

TEST_F(VideoCardTest, TheCardShowsTheVideoAndAnAudioChoiceCompletesAnM4A)
{
    // The paste button takes the link from the clipboard. A link naming the video site sends the
    // sheet down the video path.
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

    // One step down moves the output picker from its default to the audio-only M4A entry, after
    // which the quality picker is expected to be hidden.
    app->press(u"outputPicker"_s, Qt::Key_Down);
    EXPECT_EQ(app->find(u"outputPicker"_s)->property("currentText").toString(), u"Audio only · M4A"_s);
    EXPECT_FALSE(app->isShown(u"qualityPicker"_s));

    // Without ffprobe the engine refuses the video: the sheet stays with its choices.
    folder.provideHelpers({u"yt-dlp"_s, u"ffmpeg"_s, u"node"_s});
    // The refusal is checked right after the click with no wait, so it is expected straight away
    // and no item reaches the engine.
    ASSERT_TRUE(app->click(u"primaryButton"_s));
    EXPECT_EQ(app->text(u"errorLine"_s), u"Video support needs ffprobe. See Video Support in Settings."_s);
    EXPECT_TRUE(app->isShown(u"errorLine"_s));
    EXPECT_TRUE(app->isShown(u"videoTitle"_s));
    EXPECT_TRUE(app->engine().items().isEmpty());

    // All tools are linked back before the second attempt.
    folder.provideHelpers(VideoTools::toolNames());
    ASSERT_TRUE(app->click(u"primaryButton"_s));
    // Once the download is accepted, the sheet object is destroyed and can no longer be found by
    // name.
    ASSERT_TRUE(waitUntil([&] { return app->find(u"addDownloadSheet"_s) == nullptr; }));
    ASSERT_EQ(app->engine().items().size(), 1);
    // If the download never completes, the item's last message is printed with the failure.
    ASSERT_TRUE(waitUntil([&] { return app->engine().items().first().status == DownloadStatus::completed; },
                          std::chrono::minutes(3)))
        << app->engine().items().first().message.value_or(QString()).toStdString();
    const QString saved = app->engine().items().first().savedPath->toLocalFile();
    EXPECT_EQ(QFileInfo(saved).suffix(), u"m4a"_s);
    // The saved file must hold only an audio stream, not merely carry the m4a suffix.
    EXPECT_EQ(VideoClip::streamKinds(saved), QStringList{u"audio"_s});
}

TEST_F(VideoCardTest, EditingTheLinkClearsTheErrorLine)
{
    QGuiApplication::clipboard()->setText(u"https://www.youtube.com/watch?v=orvella-clip"_s);
    ASSERT_TRUE(app->click(u"pasteButton"_s));
    ASSERT_TRUE(waitForVideoCard());
    // Here yt-dlp is the missing tool, so the primary button gives an error line.
    folder.provideHelpers({u"ffmpeg"_s, u"ffprobe"_s, u"node"_s});
    ASSERT_TRUE(app->click(u"primaryButton"_s));
    ASSERT_TRUE(app->isShown(u"errorLine"_s));

    // End followed by X appends one character to the link. Any edit should clear both the error
    // line and the video card.
    app->item(u"linkField"_s)->forceActiveFocus();
    QTest::keyClick(app->window(), Qt::Key_End);
    QTest::keyClick(app->window(), Qt::Key_X);
    EXPECT_FALSE(app->isShown(u"errorLine"_s));
    EXPECT_FALSE(app->isShown(u"videoTitle"_s));
}

} // namespace
