#pragma once

#include "records/DownloadItem.h"
#include "records/DownloadSegment.h"
#include "records/DownloadSettings.h"
#include "records/JsonReader.h"
#include "records/VideoDownload.h"
#include "records/VideoProgress.h"
#include "records/VideoQuality.h"
#include "records/VideoStreamProgress.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>

/// The saved JSON form of the library's records: member names are the field names, optional
/// fields without a value are left out, and reading is strict (see JsonReader).
namespace RecordJson {

/// Throws EncodingError for a speed or duration that is not finite.
[[nodiscard]] QJsonObject toJson(const DownloadSettings &settings);
[[nodiscard]] QJsonObject toJson(const DownloadSegment &segment);
[[nodiscard]] QJsonObject toJson(const DownloadItem &item);
[[nodiscard]] QJsonObject toJson(const VideoQuality &quality);
[[nodiscard]] QJsonObject toJson(const VideoDownload &video);
[[nodiscard]] QJsonObject toJson(const VideoStreamProgress &stream);
[[nodiscard]] QJsonObject toJson(const VideoProgress &progress);

template <typename Record>
[[nodiscard]] QJsonArray toJson(const QList<Record> &records)
{
    QJsonArray array;
    for (const Record &record : records)
        array.append(toJson(record));
    return array;
}

/// Throws DecodingError naming the first member that is missing or malformed.
template <typename Record>
[[nodiscard]] Record fromJson(const JsonReader &json);

template <>
DownloadSettings fromJson(const JsonReader &json);
template <>
DownloadSegment fromJson(const JsonReader &json);
template <>
DownloadItem fromJson(const JsonReader &json);
template <>
VideoQuality fromJson(const JsonReader &json);
template <>
VideoDownload fromJson(const JsonReader &json);
template <>
VideoStreamProgress fromJson(const JsonReader &json);
template <>
VideoProgress fromJson(const JsonReader &json);

} // namespace RecordJson
