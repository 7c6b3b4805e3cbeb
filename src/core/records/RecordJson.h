#pragma once

#include "records/DownloadItem.h"
#include "records/DownloadSegment.h"
#include "records/DownloadSettings.h"
#include "records/JsonReader.h"
#include "records/JsonWriter.h"
#include "records/VideoDownload.h"
#include "records/VideoProgress.h"
#include "records/VideoQuality.h"
#include "records/VideoStreamProgress.h"

#include <QList>

/// The saved JSON form of the library's records: member names are the field names, optional
/// fields without a value are left out, and reading is strict (see JsonReader).
namespace RecordJson {

/// Writes the record as one JSON value. Throws EncodingError for a value the reader would
/// refuse: a number that is not finite, an empty or invalid URL, a date out of range.
void write(JsonWriter &json, const DownloadSettings &settings);
void write(JsonWriter &json, const DownloadSegment &segment);
void write(JsonWriter &json, const DownloadItem &item);
void write(JsonWriter &json, const VideoQuality &quality);
void write(JsonWriter &json, const VideoDownload &video);
void write(JsonWriter &json, const VideoStreamProgress &stream);
void write(JsonWriter &json, const VideoProgress &progress);

template <typename Record>
void write(JsonWriter &json, const QList<Record> &records)
{
    json.beginArray();
    for (const Record &record : records)
        write(json, record);
    json.endArray();
}

/// One record, or a list of them, as compact JSON text.
template <typename Record>
[[nodiscard]] QByteArray toJson(const Record &record)
{
    JsonWriter json;
    write(json, record);
    return json.take();
}

/// Throws DecodingError naming the first member that is missing or malformed.
template <typename Record>
[[nodiscard]] Record fromJson(JsonReader &json);

template <>
DownloadSettings fromJson(JsonReader &json);
template <>
DownloadSegment fromJson(JsonReader &json);
template <>
DownloadItem fromJson(JsonReader &json);
template <>
VideoQuality fromJson(JsonReader &json);
template <>
VideoDownload fromJson(JsonReader &json);
template <>
VideoStreamProgress fromJson(JsonReader &json);
template <>
VideoProgress fromJson(JsonReader &json);

} // namespace RecordJson
