#include "records/RecordJson.h"

#include "errors/EncodingError.h"
#include "records/SavedForm.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

QJsonValue toValue(qint64 value)
{
    return QJsonValue(value);
}

QJsonValue toValue(const QString &value)
{
    return QJsonValue(value);
}

QJsonValue toValue(const QUrl &value)
{
    return SavedForm::urlText(value);
}

QJsonValue toValue(const QDateTime &value)
{
    return SavedForm::dateSeconds(value);
}

/// JSON has no infinity or NaN: such a value fails the whole save rather than turning into null.
QJsonValue finiteNumber(double value, const QString &member)
{
    if (!std::isfinite(value))
        throw EncodingError(member, u"is not a finite number"_s);
    return value;
}

template <typename Value>
void insertOptional(QJsonObject &json, const QString &key, const std::optional<Value> &value)
{
    if (value)
        json.insert(key, toValue(*value));
}

} // namespace

namespace RecordJson {

QJsonObject toJson(const DownloadSettings &settings)
{
    return {
        {u"directory"_s, toValue(settings.directory)},
        {u"simultaneousDownloads"_s, toValue(settings.simultaneousDownloads)},
        {u"connectionsPerDownload"_s, toValue(settings.connectionsPerDownload)},
    };
}

QJsonObject toJson(const DownloadSegment &segment)
{
    QJsonObject json{{u"index"_s, toValue(segment.index)}, {u"start"_s, toValue(segment.start)}};
    insertOptional(json, u"end"_s, segment.end);
    return json;
}

QJsonObject toJson(const DownloadItem &item)
{
    QJsonObject json{
        {u"id"_s, SavedForm::uuidText(item.id)},
        {u"source"_s, toValue(item.source)},
        {u"filename"_s, item.filename},
        {u"customFilename"_s, item.customFilename},
        {u"directory"_s, toValue(item.directory)},
        {u"status"_s, item.status.rawValue()},
        {u"createdAt"_s, toValue(item.createdAt)},
        {u"downloadedBytes"_s, toValue(item.downloadedBytes)},
        {u"supportsRanges"_s, item.supportsRanges},
        {u"segments"_s, toJson(item.segments)},
    };
    insertOptional(json, u"completedAt"_s, item.completedAt);
    insertOptional(json, u"totalBytes"_s, item.totalBytes);
    insertOptional(json, u"etag"_s, item.etag);
    insertOptional(json, u"lastModified"_s, item.lastModified);
    insertOptional(json, u"savedPath"_s, item.savedPath);
    insertOptional(json, u"message"_s, item.message);
    if (item.video)
        json.insert(u"video"_s, toJson(*item.video));
    if (item.videoProgress)
        json.insert(u"videoProgress"_s, toJson(*item.videoProgress));
    return json;
}

QJsonObject toJson(const VideoQuality &quality)
{
    QJsonObject json{{u"id"_s, quality.id}, {u"title"_s, quality.title}};
    insertOptional(json, u"maxHeight"_s, quality.maxHeight);
    insertOptional(json, u"maxWidth"_s, quality.maxWidth);
    return json;
}

QJsonObject toJson(const VideoDownload &video)
{
    QJsonObject json{
        {u"id"_s, video.id},
        {u"title"_s, video.title},
        {u"platform"_s, video.platform.rawValue()},
        {u"quality"_s, toJson(video.quality)},
        {u"output"_s, video.output.rawValue()},
    };
    insertOptional(json, u"thumbnail"_s, video.thumbnail);
    if (video.duration)
        json.insert(u"duration"_s, finiteNumber(*video.duration, u"duration"_s));
    return json;
}

QJsonObject toJson(const VideoStreamProgress &stream)
{
    QJsonObject json{
        {u"id"_s, stream.id},
        {u"title"_s, stream.title},
        {u"downloadedBytes"_s, toValue(stream.downloadedBytes)},
        {u"estimated"_s, stream.estimated},
        {u"finished"_s, stream.finished},
    };
    insertOptional(json, u"totalBytes"_s, stream.totalBytes);
    insertOptional(json, u"fragmentIndex"_s, stream.fragmentIndex);
    insertOptional(json, u"fragmentCount"_s, stream.fragmentCount);
    return json;
}

QJsonObject toJson(const VideoProgress &progress)
{
    return {
        {u"streams"_s, toJson(progress.streams)},
        {u"processing"_s, progress.processing},
        {u"sequence"_s, toValue(progress.sequence)},
        {u"speed"_s, finiteNumber(progress.speed, u"speed"_s)},
    };
}

template <>
DownloadSettings fromJson(const JsonReader &json)
{
    DownloadSettings settings;
    settings.directory = json.member(u"directory").url();
    settings.simultaneousDownloads = json.member(u"simultaneousDownloads").integer();
    settings.connectionsPerDownload = json.member(u"connectionsPerDownload").integer();
    return settings;
}

template <>
DownloadSegment fromJson(const JsonReader &json)
{
    DownloadSegment segment;
    segment.index = json.member(u"index").integer();
    segment.start = json.member(u"start").integer();
    segment.end = json.optionalMember(u"end", &JsonReader::integer);
    return segment;
}

template <>
DownloadItem fromJson(const JsonReader &json)
{
    DownloadItem item;
    item.id = json.member(u"id").uuid();
    item.source = json.member(u"source").url();
    item.filename = json.member(u"filename").string();
    item.customFilename = json.member(u"customFilename").boolean();
    item.directory = json.member(u"directory").url();
    item.status = json.member(u"status").rawValue<DownloadStatus>();
    item.createdAt = json.member(u"createdAt").date();
    item.completedAt = json.optionalMember(u"completedAt", &JsonReader::date);
    item.totalBytes = json.optionalMember(u"totalBytes", &JsonReader::integer);
    item.downloadedBytes = json.member(u"downloadedBytes").integer();
    item.supportsRanges = json.member(u"supportsRanges").boolean();
    item.etag = json.optionalMember(u"etag", &JsonReader::string);
    item.lastModified = json.optionalMember(u"lastModified", &JsonReader::string);
    item.segments = json.member(u"segments").elements(&fromJson<DownloadSegment>);
    item.savedPath = json.optionalMember(u"savedPath", &JsonReader::url);
    item.message = json.optionalMember(u"message", &JsonReader::string);
    item.video = json.optionalMember(u"video", &fromJson<VideoDownload>);
    item.videoProgress = json.optionalMember(u"videoProgress", &fromJson<VideoProgress>);
    return item;
}

template <>
VideoQuality fromJson(const JsonReader &json)
{
    VideoQuality quality;
    quality.id = json.member(u"id").string();
    quality.title = json.member(u"title").string();
    quality.maxHeight = json.optionalMember(u"maxHeight", &JsonReader::integer);
    quality.maxWidth = json.optionalMember(u"maxWidth", &JsonReader::integer);
    return quality;
}

template <>
VideoDownload fromJson(const JsonReader &json)
{
    VideoDownload video;
    video.id = json.member(u"id").string();
    video.title = json.member(u"title").string();
    video.platform = json.member(u"platform").rawValue<VideoPlatform>();
    video.thumbnail = json.optionalMember(u"thumbnail", &JsonReader::url);
    video.duration = json.optionalMember(u"duration", &JsonReader::number);
    video.quality = fromJson<VideoQuality>(json.member(u"quality"));
    video.output = json.member(u"output").rawValue<VideoOutput>();
    return video;
}

template <>
VideoStreamProgress fromJson(const JsonReader &json)
{
    VideoStreamProgress stream;
    stream.id = json.member(u"id").string();
    stream.title = json.member(u"title").string();
    stream.downloadedBytes = json.member(u"downloadedBytes").integer();
    stream.totalBytes = json.optionalMember(u"totalBytes", &JsonReader::integer);
    stream.estimated = json.member(u"estimated").boolean();
    stream.finished = json.member(u"finished").boolean();
    stream.fragmentIndex = json.optionalMember(u"fragmentIndex", &JsonReader::integer);
    stream.fragmentCount = json.optionalMember(u"fragmentCount", &JsonReader::integer);
    return stream;
}

template <>
VideoProgress fromJson(const JsonReader &json)
{
    VideoProgress progress;
    progress.streams = json.member(u"streams").elements(&fromJson<VideoStreamProgress>);
    progress.processing = json.member(u"processing").boolean();
    progress.sequence = json.member(u"sequence").integer();
    progress.speed = json.member(u"speed").number();
    return progress;
}

} // namespace RecordJson
