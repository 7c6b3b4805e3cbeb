/*
 * Builds a six-second test clip by running the discovered ffmpeg on its built-in picture and tone
 * sources, and lists a file's streams with the discovered ffprobe. served() writes the clip into a
 * temporary folder and reads it into a ServedFile before that folder goes away. It reports an
 * ffmpeg failure to the running test instead of throwing.
 */
#include "VideoClip.h"

#include "video/VideoTools.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace VideoClip {

ServedFile served()
{
    // The folder and the clip inside it are removed when served() returns, so the body has to be
    // read before then.
    const QTemporaryDir folder;
    const QString clip = folder.filePath(u"clip.mp4"_s);
    QProcess ffmpeg;
    // -shortest stops at the shorter input, and +faststart puts the index at the front of the
    // file.
    ffmpeg.start(VideoTools::discover().ffmpeg.toLocalFile(),
                 {u"-hide_banner"_s,
                  u"-loglevel"_s,
                  u"error"_s,
                  u"-f"_s,
                  u"lavfi"_s,
                  u"-i"_s,
                  u"testsrc=duration=6:size=640x360:rate=25"_s,
                  u"-f"_s,
                  u"lavfi"_s,
                  u"-i"_s,
                  u"sine=frequency=440:duration=6"_s,
                  u"-c:v"_s,
                  u"libx264"_s,
                  u"-preset"_s,
                  u"ultrafast"_s,
                  u"-c:a"_s,
                  u"aac"_s,
                  u"-shortest"_s,
                  u"-movflags"_s,
                  u"+faststart"_s,
                  clip});
    ServedFile file;
    file.contentType = "video/mp4";
    file.etag = "\"clip\"";
    // The clip counts as made only if ffmpeg finishes within two minutes and exits normally with
    // code zero. A timeout or crash leaves the body empty.
    const bool made =
        ffmpeg.waitForFinished(120000) && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
    EXPECT_TRUE(made) << ffmpeg.readAllStandardError().toStdString();
    QFile written(clip);
    if (made && written.open(QIODevice::ReadOnly))
        file.body = written.readAll();
    return file;
}

QStringList streamKinds(const QString &file)
{
    QProcess ffprobe;
    ffprobe.start(VideoTools::discover().ffprobe.toLocalFile(),
                  {u"-v"_s, u"error"_s, u"-show_entries"_s, u"stream=codec_type"_s, u"-of"_s, u"csv=p=0"_s, file});
    ffprobe.waitForFinished(60000);
    // ffprobe prints one codec type per line. SkipEmptyParts turns a failed or timed-out probe
    // into an empty list.
    return QString::fromUtf8(ffprobe.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace VideoClip
