// The service's own rules: the command lines it builds and how it judges what the helpers
// leave behind. Small scripts stand in for yt-dlp and ffprobe here, because only they can
// report a file outside the working folder or a video without its audio on demand; the
// real helpers run in VideoEndToEndTest.

#include "errors/DownloadError.h"
#include "ShellScript.h"
#include "Thrown.h"
#include "errors/VideoError.h"
#include "video/VideoService.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

const QString unverified = u"The downloaded media could not be verified. Retry the download."_s;

class VideoServiceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QDir().mkpath(m_folder.filePath(u"work"_s));
        writeScript(u"node"_s, u"exit 0"_s);
        writeScript(u"ffmpeg"_s, u"exit 0"_s);
        answer(u"media.mp4"_s, true, "video audio");
    }

    /// The stand-in yt-dlp records its arguments, plans one stream (with sound or without),
    /// writes a small file at `result` and reports it; ffprobe finds `kinds`.
    void answer(const QString &result, bool soundPlanned, const QByteArray &kinds, const QString &contents = u"media"_s)
    {
        writeScript(u"yt-dlp"_s, uR"sh(printf '%s\n' "$@" > "%1"
case " $* " in *" --skip-download "*) exit 1 ;; esac
mkdir -p "$(dirname '%2')" && printf '%4' > '%2'
echo 'DM_PLAN {"format_id":"18","vcodec":"avc1","acodec":"%3","filesize":5}'
printf 'DM_RESULT "%s"\n' '%2')sh"_s.arg(argumentsFile(), result, soundPlanned ? u"mp4a"_s : u"none"_s, contents));
        QByteArrayList streams;
        for (const QByteArray &kind : kinds.split(' '))
            streams.append("{\"codec_type\":\"" + kind + "\"}");
        writeScript(u"ffprobe"_s, u"echo '{\"streams\":[%1]}'"_s.arg(QString::fromLatin1(streams.join(','))));
    }

    QStringList recordedArguments() const
    {
        QFile file(argumentsFile());
        file.open(QIODevice::ReadOnly);
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    QUrl download(VideoOutput output, qint64 connections = 4)
    {
        VideoDownload video{
            u"v"_s, u"A video"_s, VideoPlatform::youtube, std::nullopt, std::nullopt, VideoQuality::best(), output};
        return service().download(QUrl(u"https://www.youtube.com/watch?v=v"_s), video, workFolder(), connections,
                                  [](const VideoProgress &) {}, {});
    }

    VideoService service() const
    {
        return VideoService(VideoTools{tool(u"yt-dlp"_s), tool(u"ffmpeg"_s), tool(u"ffprobe"_s), tool(u"node"_s)});
    }

    QUrl workFolder() const { return QUrl::fromLocalFile(m_folder.filePath(u"work"_s) + u'/'); }
    QUrl tool(const QString &name) const { return QUrl::fromLocalFile(m_folder.filePath(u"bin/"_s + name)); }
    QString argumentsFile() const { return m_folder.filePath(u"arguments"_s); }

private:
    void writeScript(const QString &name, const QString &body)
    {
        QDir().mkpath(m_folder.filePath(u"bin"_s));
        writeShellScript(tool(name).toLocalFile(), body);
    }

    QTemporaryDir m_folder;
};

TEST_F(VideoServiceTest, InspectionRefusesLinksBeforeStartingAnyHelper)
{
    const VideoService broken(
        VideoTools{tool(u"missing"_s), tool(u"missing"_s), tool(u"missing"_s), tool(u"missing"_s)});
    struct Case
    {
        QString link;
        bool restricted;
        std::optional<QString> error;
    };
    const QString unsupported = u"Paste a public YouTube, Facebook, TikTok, or Instagram video link."_s;
    const QString invalid = DownloadError::invalidURL().description();
    const QList<Case> cases = {
        {u"ftp://www.youtube.com/x"_s, false, invalid},
        {u"https://user:secret@www.youtube.com/watch?v=x"_s, false, invalid},
        {u"https://files.example/clip.mp4"_s, true, unsupported},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.link.toStdString());
        const auto error =
            thrown<DescribedError>([&] { std::ignore = broken.inspect(QUrl(testCase.link), testCase.restricted, {}); });
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->description(), testCase.error);
    }
}

TEST_F(VideoServiceTest, PassesTheLinkLastAfterTheOptions)
{
    std::ignore = thrown<DescribedError>(
        [&] { std::ignore = service().inspect(QUrl(u"https://www.youtube.com/watch?v=-x"_s), true, {}); });
    const QStringList arguments = recordedArguments();
    ASSERT_EQ(arguments.size(), 25);
    EXPECT_EQ(arguments.mid(0, 2), (QStringList{u"--ignore-config"_s, u"--no-plugin-dirs"_s}));
    EXPECT_EQ(arguments.at(14), u"node:"_s + tool(u"node"_s).toLocalFile());
    EXPECT_EQ(arguments.at(16), QFileInfo(tool(u"ffmpeg"_s).toLocalFile()).absolutePath());
    EXPECT_EQ(arguments.mid(17, 2), (QStringList{u"--extractor-args"_s, u"youtube-ejs:dev=true"_s}));
    EXPECT_EQ(arguments.mid(19),
              (QStringList{u"--skip-download"_s, u"--dump-single-json"_s, u"-f"_s,
                           u"bv*[ext=mp4]+ba[ext=m4a]/b[ext=mp4]/bv*+ba/b"_s, u"--"_s,
                           u"https://www.youtube.com/watch?v=-x"_s}));
}

TEST_F(VideoServiceTest, DownloadArgumentsFollowTheOutputAndHoldConnectionsToOneToEight)
{
    struct Case
    {
        VideoOutput output;
        qint64 connections;
        QString passed;
        QStringList ending;
    };
    const QList<Case> cases = {
        {VideoOutput::mp4, 0, u"1"_s, {u"--merge-output-format"_s, u"mp4"_s, u"--remux-video"_s, u"mp4"_s}},
        {VideoOutput::mp4, 4, u"4"_s, {u"--merge-output-format"_s, u"mp4"_s, u"--remux-video"_s, u"mp4"_s}},
        {VideoOutput::m4a,
         12,
         u"8"_s,
         {u"--extract-audio"_s, u"--audio-format"_s, u"m4a"_s, u"--audio-quality"_s, u"0"_s}},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.connections);
        answer(u"media."_s + testCase.output.rawValue(), true, "video audio");
        std::ignore = thrown<DescribedError>([&] { std::ignore = download(testCase.output, testCase.connections); });
        const QStringList arguments = recordedArguments();
        ASSERT_GT(arguments.size(), 35);
        EXPECT_EQ(arguments.at(33), u"--concurrent-fragments"_s);
        EXPECT_EQ(arguments.at(34), testCase.passed);
        EXPECT_EQ(arguments.mid(arguments.size() - testCase.ending.size() - 2, testCase.ending.size()),
                  testCase.ending);
        EXPECT_EQ(arguments.mid(arguments.size() - 2), (QStringList{u"--"_s, u"https://www.youtube.com/watch?v=v"_s}));
    }
}

TEST_F(VideoServiceTest, AcceptsOnlyNonEmptyMediaOfTheOutputDirectlyInTheWorkingFolder)
{
    struct Case
    {
        const char *description;
        QString result;
        bool accepted;
        QString contents = u"media"_s;
    };
    const QString outside = QFileInfo(workFolder().toLocalFile() + u"../elsewhere/media.mp4"_s).absoluteFilePath();
    const QList<Case> cases = {
        {"relative name", u"media.mp4"_s, true},       {"upper-case extension", u"MEDIA.MP4"_s, true},
        {"empty file", u"empty.mp4"_s, false, u""_s},  {"another extension", u"media.webm"_s, false},
        {"in a subfolder", u"sub/media.mp4"_s, false}, {"outside the folder", outside, false},
        {"climbing out", u"../media.mp4"_s, false},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.description);
        answer(testCase.result, true, "video audio", testCase.contents);
        const auto error = thrown<VideoError>([&] { std::ignore = download(VideoOutput::mp4); });
        EXPECT_EQ(!error.has_value(), testCase.accepted);
        if (error) {
            EXPECT_EQ(*error, VideoError::invalidResponse());
        }
    }
}

TEST_F(VideoServiceTest, VerifiesTheStreamsWithFfprobe)
{
    struct Case
    {
        const char *description;
        bool soundPlanned;
        QByteArray kinds;
        std::optional<QString> error;
    };
    const QList<Case> cases = {
        {"video and audio", true, "video audio", std::nullopt},
        {"silent video as planned", false, "video", std::nullopt},
        {"planned sound missing", true, "video", u"The video is missing its audio track. Retry the download."_s},
        {"no video", true, "audio", unverified},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.description);
        answer(u"media.mp4"_s, testCase.soundPlanned, testCase.kinds);
        const auto error = thrown<VideoError>([&] { std::ignore = download(VideoOutput::mp4); });
        EXPECT_EQ(error ? std::optional(error->description()) : std::nullopt, testCase.error);
    }
}

} // namespace
