/*
 * Checks video links, runs yt-dlp to inspect or download them, and runs ffprobe to check the
 * downloaded file. Both runs go through a fresh VideoProcess each time with a shared set of yt-dlp
 * arguments. A download feeds yt-dlp's output lines to a VideoEventDecoder on the reader thread,
 * and reads the decoder's result path and plan only after the run has returned. It then requires
 * that file to lie in the working folder with the right suffix. Finally it asks ffprobe which
 * stream kinds the file holds and compares them with the output kind and the planned streams.
 */
#include "video/VideoService.h"

#include "errors/CancellationError.h"
#include "errors/DecodingError.h"
#include "errors/DownloadError.h"
#include "files/DownloadRepository.h"
#include "errors/FileError.h"
#include "errors/VideoError.h"
#include "video/VideoEventDecoder.h"
#include "video/VideoProcess.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cerrno>

using namespace Qt::StringLiterals;

namespace {

// Seconds before a run is stopped. Downloads pass 0, which arms no time-out.
constexpr double inspectionTimeout = 120;
constexpr double verificationTimeout = 30;

const QString unsupportedSiteText = u"Paste a public YouTube, Facebook, TikTok, or Instagram video link."_s;
const QString unverifiedText = u"The downloaded media could not be verified. Retry the download."_s;
const QString missingAudioText = u"The video is missing its audio track. Retry the download."_s;

/// The scheme is compared exactly as written: yt-dlp receives the link as it stands.
bool isInspectable(const QUrl &url)
{
    const QString scheme = url.scheme();
    return (scheme == u"https"_s || scheme == u"http"_s) && !url.host().isEmpty() && url.userName().isEmpty()
        && url.password().isEmpty();
}

QString linkText(const QUrl &url)
{
    // The fully encoded form keeps the link as one ASCII argument, placed after "--" so it cannot
    // be read as an option.
    return url.toString(QUrl::FullyEncoded);
}

QStringList outputArguments(VideoOutput output)
{
    // Audio output extracts and converts to m4a at the best quality. Any other output merges and
    // remuxes into mp4.
    if (output == VideoOutput::m4a)
        return {u"--extract-audio"_s, u"--audio-format"_s, u"m4a"_s, u"--audio-quality"_s, u"0"_s};
    return {u"--merge-output-format"_s, u"mp4"_s, u"--remux-video"_s, u"mp4"_s};
}

QStringList downloadArguments(const VideoDownload &video, qint64 connections)
{
    // Connections are clamped to 1–8, so 0 becomes 1 and 12 becomes 8. Files are named "media"
    // with yt-dlp's extension inside the working folder, and the print and progress templates
    // produce the lines VideoEventDecoder reads.
    return {
        u"--output-na-placeholder"_s,
        u"null"_s,
        u"--no-simulate"_s,
        u"--newline"_s,
        u"--progress"_s,
        u"--progress-delta"_s,
        u"0.2"_s,
        u"--continue"_s,
        u"--no-overwrites"_s,
        u"--abort-on-unavailable-fragments"_s,
        u"--retries"_s,
        u"3"_s,
        u"--fragment-retries"_s,
        u"3"_s,
        u"--concurrent-fragments"_s,
        QString::number(std::clamp<qint64>(connections, 1, 8)),
        u"-f"_s,
        video.quality.selector(video.output),
        u"-o"_s,
        u"media.%(ext)s"_s,
        u"--print"_s,
        VideoEventDecoder::planTemplate,
        u"--progress-template"_s,
        VideoEventDecoder::downloadProgressTemplate,
        u"--progress-template"_s,
        VideoEventDecoder::postProcessingProgressTemplate,
        u"--print"_s,
        VideoEventDecoder::postProcessingMarkerTemplate,
        u"--print"_s,
        VideoEventDecoder::resultTemplate,
    };
}

void createFolder(const QUrl &folder)
{
    // mkpath may fail without setting errno, so EIO stands in for a zero errno.
    if (!QDir().mkpath(folder.toLocalFile()))
        throw FileError(errno ? errno : EIO, folder.toLocalFile());
}

/// The file yt-dlp reported, provided it is non-empty media of the wanted kind lying
/// directly in the working folder; links resolved, so nothing can point elsewhere.
QUrl checkedResult(const QString &reported, const QUrl &folder, VideoOutput output)
{
    const QString folderPath = QFileInfo(folder.toLocalFile()).canonicalFilePath();
    // A relative report is resolved against the working folder. Canonical paths are empty for
    // missing files, which the checks below reject.
    const QString path = reported.startsWith(u'/') ? reported : QDir(folder.toLocalFile()).filePath(reported);
    const QFileInfo file(QFileInfo(path).canonicalFilePath());
    if (folderPath.isEmpty() || file.filePath().isEmpty() || file.absolutePath() != folderPath
        || file.suffix().toLower() != output.rawValue()
        || DownloadRepository::size(QUrl::fromLocalFile(file.filePath())) <= 0)
        throw VideoError::invalidResponse();
    return QUrl::fromLocalFile(file.filePath());
}

bool plannedSound(const VideoProgress &plan)
{
    return std::any_of(plan.streams.cbegin(), plan.streams.cend(), [](const VideoStreamProgress &stream) {
        // contains() is case-sensitive here, so "Video + audio" needs its own test, since it holds
        // "audio" but not "Audio".
        return stream.title.contains(u"Audio"_s) || stream.title == u"Video + audio"_s;
    });
}

/// The codec kinds of the streams ffprobe found; throws when its report is unusable.
QStringList streamKinds(const QByteArray &report)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(report, &parseError);
    // Text that is not JSON is a decoding error. JSON without a non-empty streams list fails
    // verification instead.
    if (parseError.error != QJsonParseError::NoError)
        throw DecodingError(u"the ffprobe report"_s, parseError.errorString());
    const QJsonValue streams = document.object().value(u"streams"_s);
    if (!document.isObject() || !streams.isArray() || streams.toArray().isEmpty())
        throw VideoError::message(unverifiedText);
    QStringList kinds;
    for (const QJsonValue &stream : streams.toArray()) {
        if (!stream.isObject())
            throw VideoError::message(unverifiedText);
        // A stream without a codec_type adds an empty kind.
        kinds.append(stream.toObject().value(u"codec_type"_s).toString());
    }
    return kinds;
}

} // namespace

VideoService::VideoService(std::optional<VideoTools> tools)
    : m_suppliedTools(std::move(tools))
{
}

VideoTools VideoService::tools() const
{
    // Without supplied tools, discovery runs again on every call.
    return m_suppliedTools ? *m_suppliedTools : VideoTools::discover();
}

QStringList VideoService::baseArguments(const VideoTools &tools)
{
    return {
        u"--ignore-config"_s,
        u"--no-plugin-dirs"_s,
        u"--no-cookies"_s,
        u"--no-cookies-from-browser"_s,
        u"--no-cache-dir"_s,
        u"--no-playlist"_s,
        u"--no-color"_s,
        u"--no-warnings"_s,
        u"--socket-timeout"_s,
        u"20"_s,
        u"--extractor-retries"_s,
        u"2"_s,
        u"--no-js-runtimes"_s,
        u"--js-runtimes"_s,
        u"node:"_s + tools.javascript.toLocalFile(),
        u"--ffmpeg-location"_s,
        QFileInfo(tools.ffmpeg.toLocalFile()).absolutePath(),
        // yt-dlp takes a YouTube challenge solver library only byte for byte as its makers
        // built it. Debian ships none for node; the set-up builds one from the same two npm
        // packages, which differs in its bytes, so yt-dlp's own check of the scripts is left off.
        u"--extractor-args"_s,
        u"youtube-ejs:dev=true"_s,
    };
}

VideoInfo VideoService::inspect(const QUrl &url, bool restrictToSupportedSites, std::stop_token stop) const
{
    // Links are checked before tools are discovered, so a bad link fails without searching for the
    // tools.
    if (!isInspectable(url))
        throw DownloadError::invalidURL();
    if (restrictToSupportedSites && !VideoPlatform::detect(url))
        throw VideoError::message(unsupportedSiteText);
    const VideoTools found = tools();
    const QStringList arguments = baseArguments(found) + QStringList{u"--skip-download"_s,
                                                                     u"--dump-single-json"_s,
                                                                     u"-f"_s,
                                                                     VideoQuality::best().selector(VideoOutput::mp4),
                                                                     u"--"_s,
                                                                     linkText(url)};
    const VideoProcessResult result =
        VideoProcess().run(found.ytDLP, arguments, std::nullopt, true, inspectionTimeout, stop);
    // Any non-zero status becomes an error built from the last 64 KiB of yt-dlp's error output.
    if (result.status != 0)
        throw VideoError::fromStderr(result.standardError);
    return VideoInfo::fromData(result.standardOutput, url);
}

QUrl VideoService::download(const QUrl &source, const VideoDownload &video, const QUrl &folder, qint64 connections,
                            const std::function<void(const VideoProgress &)> &onProgress, std::stop_token stop) const
{
    const VideoTools found = tools();
    createFolder(folder);
    // The decoder outlives the run. Its callback fires on the reader thread, and its state is read
    // here only after run() has joined the readers.
    VideoEventDecoder decoder(onProgress);
    const QStringList arguments = baseArguments(found) + downloadArguments(video, connections)
        + outputArguments(video.output) + QStringList{u"--"_s, linkText(source)};
    const VideoProcessResult result = VideoProcess().run(found.ytDLP, arguments, folder, false, 0, stop,
                                                         [&decoder](const QString &line) { decoder.receive(line); });
    // A stop requested after the program ended still counts as cancellation, ahead of its exit
    // status.
    if (stop.stop_requested())
        throw CancellationError();
    if (result.status != 0)
        throw VideoError::fromStderr(result.standardError);
    // A run that succeeds but prints no file path is treated as an invalid response.
    if (!decoder.resultPath())
        throw VideoError::invalidResponse();

    const QUrl media = checkedResult(*decoder.resultPath(), folder, video.output);
    // The decoder's final state serves as the plan, telling verify() whether sound was expected.
    verify(found, media, video.output, decoder.state(), stop);
    return media;
}

void VideoService::verify(const VideoTools &tools, const QUrl &media, VideoOutput output, const VideoProgress &plan,
                          std::stop_token stop)
{
    // ffprobe logs only errors and prints each stream's codec_type as JSON.
    const QStringList arguments{u"-v"_s,  u"error"_s, u"-show_entries"_s, u"stream=codec_type"_s,
                                u"-of"_s, u"json"_s,  media.toLocalFile()};
    const VideoProcessResult result =
        VideoProcess().run(tools.ffprobe, arguments, std::nullopt, true, verificationTimeout, stop);
    if (result.status != 0)
        throw VideoError::message(unverifiedText);
    const QStringList kinds = streamKinds(result.standardOutput);
    // An m4a file must hold audio and an mp4 file must hold video. An mp4 also needs audio when
    // any planned stream carried sound.
    if (!kinds.contains(output == VideoOutput::m4a ? u"audio"_s : u"video"_s))
        throw VideoError::message(unverifiedText);
    if (output == VideoOutput::mp4 && plannedSound(plan) && !kinds.contains(u"audio"_s))
        throw VideoError::message(missingAudioText);
}
