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

namespace {

void read(JsonReader &json, qint64 &value)
{
    value = json.integer();
}

void read(JsonReader &json, double &value)
{
    value = json.number();
}

void read(JsonReader &json, bool &value)
{
    value = json.boolean();
}

void read(JsonReader &json, QString &value)
{
    value = json.string();
}

void read(JsonReader &json, QUuid &value)
{
    value = json.uuid();
}

void read(JsonReader &json, QUrl &value)
{
    value = json.url();
}

void read(JsonReader &json, QDateTime &value)
{
    value = json.date();
}

/// An enumeration saved as its raw value.
template <typename Enum>
requires requires(QStringView text)
{
    Enum::fromRawValue(text);
}
void read(JsonReader &json, Enum &value)
{
    value = json.rawValue<Enum>();
}

/// A record of its own.
template <typename Record>
requires(!requires(QStringView text) { Record::fromRawValue(text); }) void read(JsonReader &json, Record &value)
{
    value = fromJson<Record>(json);
}

template <typename Value>
void read(JsonReader &json, QList<Value> &list)
{
    list = json.elements([](JsonReader &element) {
        Value value;
        read(element, value);
        return value;
    });
}

template <typename Value>
void read(JsonReader &json, std::optional<Value> &value)
{
    read(json, value.emplace());
}

template <typename Field>
constexpr bool isOptional = false;
template <typename Value>
constexpr bool isOptional<std::optional<Value>> = true;

/// The member `name` of a record, read into `field`; a field that may have no value is optional.
template <typename Field>
JsonReader::Member member(std::string_view name, Field &field)
{
    return {name, [&field](JsonReader &json) { read(json, field); }, !isOptional<Field>};
}

} // namespace

template <>
DownloadSettings fromJson(JsonReader &json)
{
    DownloadSettings settings;
    json.object({
        member("directory", settings.directory),
        member("simultaneousDownloads", settings.simultaneousDownloads),
        member("connectionsPerDownload", settings.connectionsPerDownload),
    });
    return settings;
}

template <>
DownloadSegment fromJson(JsonReader &json)
{
    DownloadSegment segment;
    json.object({
        member("index", segment.index),
        member("start", segment.start),
        member("end", segment.end),
    });
    return segment;
}

template <>
DownloadItem fromJson(JsonReader &json)
{
    DownloadItem item;
    json.object({
        member("id", item.id),
        member("source", item.source),
        member("filename", item.filename),
        member("customFilename", item.customFilename),
        member("directory", item.directory),
        member("status", item.status),
        member("createdAt", item.createdAt),
        member("completedAt", item.completedAt),
        member("totalBytes", item.totalBytes),
        member("downloadedBytes", item.downloadedBytes),
        member("supportsRanges", item.supportsRanges),
        member("etag", item.etag),
        member("lastModified", item.lastModified),
        member("segments", item.segments),
        member("savedPath", item.savedPath),
        member("message", item.message),
        member("video", item.video),
        member("videoProgress", item.videoProgress),
    });
    return item;
}

template <>
VideoQuality fromJson(JsonReader &json)
{
    VideoQuality quality;
    json.object({
        member("id", quality.id),
        member("title", quality.title),
        member("maxHeight", quality.maxHeight),
        member("maxWidth", quality.maxWidth),
    });
    return quality;
}

template <>
VideoDownload fromJson(JsonReader &json)
{
    VideoDownload video;
    json.object({
        member("id", video.id),
        member("title", video.title),
        member("platform", video.platform),
        member("thumbnail", video.thumbnail),
        member("duration", video.duration),
        member("quality", video.quality),
        member("output", video.output),
    });
    return video;
}

template <>
VideoStreamProgress fromJson(JsonReader &json)
{
    VideoStreamProgress stream;
    json.object({
        member("id", stream.id),
        member("title", stream.title),
        member("downloadedBytes", stream.downloadedBytes),
        member("totalBytes", stream.totalBytes),
        member("estimated", stream.estimated),
        member("finished", stream.finished),
        member("fragmentIndex", stream.fragmentIndex),
        member("fragmentCount", stream.fragmentCount),
    });
    return stream;
}

template <>
VideoProgress fromJson(JsonReader &json)
{
    VideoProgress progress;
    json.object({
        member("streams", progress.streams),
        member("processing", progress.processing),
        member("sequence", progress.sequence),
        member("speed", progress.speed),
    });
    return progress;
}

} // namespace RecordJson
