#include "records/RecordJson.h"

using namespace Qt::StringLiterals;

namespace RecordJson {

void write(JsonWriter &json, const DownloadSettings &settings)
{
    json.beginObject();
    json.member("directory"_L1, settings.directory);
    json.member("simultaneousDownloads"_L1, settings.simultaneousDownloads);
    json.member("connectionsPerDownload"_L1, settings.connectionsPerDownload);
    json.endObject();
}

void write(JsonWriter &json, const DownloadSegment &segment)
{
    json.beginObject();
    json.member("index"_L1, segment.index);
    json.member("start"_L1, segment.start);
    json.optionalMember("end"_L1, segment.end);
    json.endObject();
}

void write(JsonWriter &json, const DownloadItem &item)
{
    json.beginObject();
    json.member("id"_L1, item.id);
    json.member("source"_L1, item.source);
    json.member("filename"_L1, item.filename);
    json.member("customFilename"_L1, item.customFilename);
    json.member("directory"_L1, item.directory);
    json.member("status"_L1, item.status.rawValue());
    json.member("createdAt"_L1, item.createdAt);
    json.optionalMember("completedAt"_L1, item.completedAt);
    json.optionalMember("totalBytes"_L1, item.totalBytes);
    json.member("downloadedBytes"_L1, item.downloadedBytes);
    json.member("supportsRanges"_L1, item.supportsRanges);
    json.optionalMember("etag"_L1, item.etag);
    json.optionalMember("lastModified"_L1, item.lastModified);
    json.key("segments"_L1);
    write(json, item.segments);
    json.optionalMember("savedPath"_L1, item.savedPath);
    json.optionalMember("message"_L1, item.message);
    if (item.video) {
        json.key("video"_L1);
        write(json, *item.video);
    }
    if (item.videoProgress) {
        json.key("videoProgress"_L1);
        write(json, *item.videoProgress);
    }
    json.endObject();
}

void write(JsonWriter &json, const VideoQuality &quality)
{
    json.beginObject();
    json.member("id"_L1, quality.id);
    json.member("title"_L1, quality.title);
    json.optionalMember("maxHeight"_L1, quality.maxHeight);
    json.optionalMember("maxWidth"_L1, quality.maxWidth);
    json.endObject();
}

void write(JsonWriter &json, const VideoDownload &video)
{
    json.beginObject();
    json.member("id"_L1, video.id);
    json.member("title"_L1, video.title);
    json.member("platform"_L1, video.platform.rawValue());
    json.optionalMember("thumbnail"_L1, video.thumbnail);
    if (video.duration)
        json.key("duration"_L1).number(*video.duration);
    json.key("quality"_L1);
    write(json, video.quality);
    json.member("output"_L1, video.output.rawValue());
    json.endObject();
}

void write(JsonWriter &json, const VideoStreamProgress &stream)
{
    json.beginObject();
    json.member("id"_L1, stream.id);
    json.member("title"_L1, stream.title);
    json.member("downloadedBytes"_L1, stream.downloadedBytes);
    json.optionalMember("totalBytes"_L1, stream.totalBytes);
    json.member("estimated"_L1, stream.estimated);
    json.member("finished"_L1, stream.finished);
    json.optionalMember("fragmentIndex"_L1, stream.fragmentIndex);
    json.optionalMember("fragmentCount"_L1, stream.fragmentCount);
    json.endObject();
}

void write(JsonWriter &json, const VideoProgress &progress)
{
    json.beginObject();
    json.key("streams"_L1);
    write(json, progress.streams);
    json.member("processing"_L1, progress.processing);
    json.member("sequence"_L1, progress.sequence);
    json.key("speed"_L1).number(progress.speed);
    json.endObject();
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
