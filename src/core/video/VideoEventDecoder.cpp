/*
 * Turns the marked lines that yt-dlp prints while it downloads into one running VideoProgress, and
 * keeps the path of the finished file. The five templates make yt-dlp print a marker word followed
 * by JSON, and receive() sends each line to a reader chosen by that marker. Plan and progress
 * lines pick their stream through streamOf(), which finds the stream by its format id or appends a
 * new one, so the two kinds of line update the same entries. Every reader except the result reader
 * ends in report(), which bumps the sequence and passes the whole state to the callback.
 */
#include "video/VideoEventDecoder.h"

#include "records/JsonNumber.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>

#include <algorithm>
#include <utility>

const QString VideoEventDecoder::planTemplate = QStringLiteral(
    R"dm(before_dl:DM_PLAN {"formats":%(requested_formats.:.{format_id,vcodec,acodec,filesize,filesize_approx})j,)dm"
    R"dm("format_id":%(format_id)j,"vcodec":%(vcodec)j,"acodec":%(acodec)j,"filesize":%(filesize)j,)dm"
    R"dm("filesize_approx":%(filesize_approx)j})dm");
const QString VideoEventDecoder::downloadProgressTemplate = QStringLiteral(
    R"dm(download:DM_PROGRESS {"progress":%(progress.{status,downloaded_bytes,total_bytes,total_bytes_estimate,)dm"
    R"dm(speed,fragment_index,fragment_count})j,"format_id":%(info.format_id)j,"vcodec":%(info.vcodec)j,)dm"
    R"dm("acodec":%(info.acodec)j})dm");
const QString VideoEventDecoder::postProcessingProgressTemplate = QStringLiteral(
    R"dm(postprocess:DM_PROCESS %(progress.{status,downloaded_bytes,total_bytes,total_bytes_estimate,speed,)dm"
    R"dm(fragment_index,fragment_count})j)dm");
const QString VideoEventDecoder::postProcessingMarkerTemplate = QStringLiteral("post_process:DM_POST true");
const QString VideoEventDecoder::resultTemplate = QStringLiteral("after_move:DM_RESULT %(filepath)j");

namespace {

// Each marker is the part of its template after the event prefix, with the space that comes before
// the JSON.
constexpr QStringView resultMarker = u"DM_RESULT ";
constexpr QStringView processMarker = u"DM_PROCESS ";
constexpr QStringView postMarker = u"DM_POST ";
constexpr QStringView planMarker = u"DM_PLAN ";
constexpr QStringView progressMarker = u"DM_PROGRESS ";
// Every format without a usable format_id maps to this one id, so all such formats share a single
// stream.
const QString unnamedStream = QStringLiteral("media");

/// A text value; yt-dlp's "NA" placeholder counts as absent.
std::optional<QString> string(const QJsonValue &value)
{
    if (!value.isString() || value.toString() == u"NA")
        return std::nullopt;
    return value.toString();
}

/// A number, booleans included, as a whole number.
std::optional<qint64> number(const QJsonValue &value)
{
    // A boolean is read as 0 or 1; any other value is left to JsonNumber::truncated.
    if (value.isBool())
        return qint64(value.toBool());
    return JsonNumber::truncated(value);
}

bool isCodec(const QJsonValue &value)
{
    const std::optional<QString> codec = string(value);
    // A codec counts only when it is present, is not "NA" and is not "none".
    return codec && *codec != u"none";
}

QString streamTitle(const QJsonObject &format)
{
    const bool video = isCodec(format.value(u"vcodec"));
    const bool audio = isCodec(format.value(u"acodec"));
    if (video && audio)
        return QStringLiteral("Video + audio");
    // A format that names neither codec falls to "Audio", so a format whose codecs are unknown is
    // titled as sound.
    return video ? QStringLiteral("Video") : QStringLiteral("Audio");
}

QString streamId(const QJsonObject &format)
{
    return string(format.value(u"format_id")).value_or(unnamedStream);
}

/// A new stream for a planned or first-seen format, with its exact or approximate size.
VideoStreamProgress stream(const QJsonObject &format)
{
    VideoStreamProgress result;
    result.id = streamId(format);
    result.title = streamTitle(format);
    const std::optional<qint64> exactSize = number(format.value(u"filesize"));
    // A missing exact size falls back to the approximate one, and the size is marked estimated
    // even when that is missing too.
    result.totalBytes = exactSize ? exactSize : number(format.value(u"filesize_approx"));
    result.estimated = !exactSize;
    return result;
}

std::optional<QJsonObject> jsonObject(QStringView text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    return document.isObject() ? std::optional(document.object()) : std::nullopt;
}

/// Any single JSON value, also one that is not an object or a list at the top level.
std::optional<QJsonValue> jsonValue(QStringView text)
{
    // The document reader takes only objects and lists; a list of exactly one element
    // holds exactly the one value that `text` is.
    const QJsonDocument document = QJsonDocument::fromJson('[' + text.toUtf8() + ']');
    // Empty text gives "[]" and "1,2" gives a two-element list, so both are rejected, as is
    // anything that fails to parse.
    if (!document.isArray() || document.array().size() != 1)
        return std::nullopt;
    return document.array().first();
}

/// The "formats" list when it holds only objects, else the top-level object describing the one format.
QList<QJsonObject> plannedFormats(const QJsonObject &plan)
{
    const QJsonValue formats = plan.value(u"formats");
    const QJsonArray list = formats.toArray();
    const auto isObject = [](const QJsonValue &element) { return element.isObject(); };
    // A non-array turns into an empty list, and all_of is true on an empty list, so the isArray
    // test is what routes a missing or null "formats" to the plan object itself.
    if (!formats.isArray() || !std::all_of(list.begin(), list.end(), isObject))
        return {plan};
    QList<QJsonObject> result;
    result.reserve(list.size());
    for (const QJsonValue &element : list)
        result.append(element.toObject());
    return result;
}

void applyProgress(VideoStreamProgress &stream, const QJsonObject &progress)
{
    if (const std::optional<qint64> downloaded = number(progress.value(u"downloaded_bytes")))
        stream.downloadedBytes = std::max<qint64>(*downloaded, 0);
    // An exact total wins over an estimate. When neither is given, the size from an earlier line
    // or from the plan stays.
    if (const std::optional<qint64> total = number(progress.value(u"total_bytes"))) {
        stream.totalBytes = total;
        stream.estimated = false;
    } else if (const std::optional<qint64> estimate = number(progress.value(u"total_bytes_estimate"))) {
        stream.totalBytes = estimate;
        stream.estimated = true;
    }
    stream.finished = progress.value(u"status") == QJsonValue(QStringLiteral("finished"));
    if (stream.finished) {
        // A finished stream takes its downloaded count as its exact size, for example 5 000 000
        // downloaded against an estimate of 5 200 000 gives 5 000 000.
        stream.totalBytes = stream.downloadedBytes;
        stream.estimated = false;
    }
    // Fragment fields are overwritten on every line, and become empty when the line lacks them.
    stream.fragmentIndex = number(progress.value(u"fragment_index"));
    stream.fragmentCount = number(progress.value(u"fragment_count"));
}

} // namespace

VideoEventDecoder::VideoEventDecoder(ProgressCallback onProgress)
    : m_onProgress(std::move(onProgress))
{
}

void VideoEventDecoder::receive(const QString &line)
{
    // Each marker is tested in turn and the first prefix match wins. A line matching none of them
    // is dropped without a report.
    if (line.startsWith(resultMarker))
        readResult(QStringView(line).mid(resultMarker.size()));
    else if (line.startsWith(processMarker) || line.startsWith(postMarker))
        startProcessing();
    else if (line.startsWith(planMarker))
        readPlan(QStringView(line).mid(planMarker.size()));
    else if (line.startsWith(progressMarker))
        readProgress(QStringView(line).mid(progressMarker.size()));
}

void VideoEventDecoder::readResult(QStringView json)
{
    const std::optional<QJsonValue> value = jsonValue(json);
    // A later result line replaces the earlier one, and a non-text value clears the path.
    m_resultPath = value && value->isString() ? std::optional(value->toString()) : std::nullopt;
}

void VideoEventDecoder::startProcessing()
{
    m_state.processing = true;
    // Speed is zeroed because post-processing reports no download rate.
    m_state.speed = 0;
    report();
}

void VideoEventDecoder::readPlan(QStringView json)
{
    const std::optional<QJsonObject> plan = jsonObject(json);
    if (!plan)
        return;
    for (const QJsonObject &format : plannedFormats(*plan)) {
        const VideoStreamProgress planned = stream(format);
        // For a stream first seen here, streamOf() already built it from this same format. The
        // fill below only matters for a stream that progress lines created without a size.
        VideoStreamProgress &known = streamOf(format);
        // A size learnt later fills a gap but never overrides one already known.
        if (!known.totalBytes) {
            known.totalBytes = planned.totalBytes;
            known.estimated = planned.estimated;
        }
    }
    // A plan line means a download is starting, so any earlier post-processing phase is over.
    m_state.processing = false;
    report();
}

void VideoEventDecoder::readProgress(QStringView json)
{
    const std::optional<QJsonObject> line = jsonObject(json);
    if (!line)
        return;
    const QJsonValue progress = line->value(u"progress");
    if (progress.isObject()) {
        applyProgress(streamOf(*line), progress.toObject());
        const QJsonValue speed = progress.toObject().value(u"speed");
        // A missing or non-numeric speed reads as 0.
        m_state.speed = speed.isDouble() ? speed.toDouble() : 0;
        m_state.processing = false;
    }
    // A line without a progress object still reports, and so still advances the sequence.
    report();
}

VideoStreamProgress &VideoEventDecoder::streamOf(const QJsonObject &format)
{
    const QString id = streamId(format);
    const auto sameId = [&id](const VideoStreamProgress &stream) { return stream.id == id; };
    // Streams are searched in order of first appearance. The returned reference stays valid only
    // until the next append to the list.
    const auto found = std::find_if(m_state.streams.begin(), m_state.streams.end(), sameId);
    if (found != m_state.streams.end())
        return *found;
    m_state.streams.append(stream(format));
    return m_state.streams.last();
}

void VideoEventDecoder::report()
{
    // The sequence grows even when no callback is set, so every change has its own number.
    ++m_state.sequence;
    if (m_onProgress)
        m_onProgress(m_state);
}
