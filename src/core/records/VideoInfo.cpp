#include "records/VideoInfo.h"

#include "errors/DecodingError.h"
#include "records/JsonNumber.h"
#include "errors/VideoError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

#include <algorithm>
#include <functional>
#include <map>

namespace {

QJsonObject topLevelObject(const QByteArray &data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError) {
        throw DecodingError(
            QString(),
            QStringLiteral("is not valid JSON (%1 at offset %2)").arg(error.errorString()).arg(error.offset));
    }
    if (!document.isObject())
        throw VideoError::invalidResponse();
    return document.object();
}

bool isTrue(const QJsonValue &value)
{
    return value.isBool() && value.toBool();
}

bool isText(const QJsonValue &value, QStringView text)
{
    return value.isString() && value.toString() == text;
}

std::optional<QString> optionalText(const QJsonValue &value)
{
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

/// Only the system's refusals are checked here; the identity and formats come after.
void refuseUnsupported(const QJsonObject &document)
{
    if (document.contains(u"entries")) {
        throw VideoError::message(QStringLiteral("Open an individual video or Reel. Playlists and posts containing "
                                                 "multiple videos are not supported yet."));
    }
    const QJsonValue liveStatus = document.value(u"live_status");
    if (isTrue(document.value(u"is_live")) || isText(liveStatus, u"is_live") || isText(liveStatus, u"is_upcoming")) {
        throw VideoError::message(
            QStringLiteral("This is a live or upcoming broadcast. Try a published video instead."));
    }
}

QString requiredText(const QJsonObject &document, QStringView key)
{
    const QJsonValue value = document.value(key);
    if (!value.isString())
        throw VideoError::invalidResponse();
    return value.toString();
}

/// The scheme is compared as written: the URL parser would lowercase "HTTPS".
std::optional<QUrl> thumbnailUrl(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || !(text.startsWith(u"http:") || text.startsWith(u"https:")))
        return std::nullopt;
    return url;
}

std::optional<double> seconds(const QJsonValue &value)
{
    return value.isDouble() ? std::optional(value.toDouble()) : std::nullopt;
}

/// "formats" when it is a list of objects; anything else counts as no formats at all.
QList<QJsonObject> formatList(const QJsonValue &value)
{
    const QJsonArray array = value.toArray();
    const auto isObject = [](const QJsonValue &element) { return element.isObject(); };
    if (!value.isArray() || !std::all_of(array.begin(), array.end(), isObject))
        return {};
    QList<QJsonObject> formats;
    formats.reserve(array.size());
    for (const QJsonValue &element : array)
        formats.append(element.toObject());
    return formats;
}

/// The quality that a video format offers, keyed by its shorter side; none for audio-only,
/// DRM-protected and sizeless formats.
std::optional<std::pair<qint64, VideoQuality>> formatQuality(const QJsonObject &format)
{
    if (isText(format.value(u"vcodec"), u"none") || isTrue(format.value(u"has_drm")))
        return std::nullopt;
    const std::optional<qint64> height = JsonNumber::truncated(format.value(u"height"));
    if (!height || *height <= 0)
        return std::nullopt;
    const std::optional<qint64> width = JsonNumber::truncated(format.value(u"width"));
    const qint64 shorterSide = std::min(width.value_or(*height), *height);
    const bool portrait = width && *width < *height;
    const QString portraitMark = portrait ? QStringLiteral(" \u00B7 vertical") : QString();
    const QString title = QString::number(shorterSide) + u'p' + portraitMark;
    return std::pair(shorterSide, VideoQuality{QStringLiteral("size-%1").arg(shorterSide), title, height, width});
}

/// Best first, then one quality per shorter side, largest first; of several formats with one
/// shorter side the last in the list wins.
QList<VideoQuality> qualitiesOffered(const QList<QJsonObject> &formats)
{
    std::map<qint64, VideoQuality, std::greater<>> bySide;
    for (const QJsonObject &format : formats) {
        if (std::optional<std::pair<qint64, VideoQuality>> quality = formatQuality(format))
            bySide.insert_or_assign(quality->first, std::move(quality->second));
    }
    QList<VideoQuality> result{VideoQuality::best()};
    for (const auto &[side, quality] : bySide)
        result.append(quality);
    return result;
}

bool isUsable(const QJsonObject &format)
{
    const bool soundless = isText(format.value(u"acodec"), u"none");
    const bool pictureless = isText(format.value(u"vcodec"), u"none");
    return !isTrue(format.value(u"has_drm")) && !(soundless && pictureless);
}

void requireUsableFormat(const QList<QJsonObject> &formats)
{
    if (std::none_of(formats.begin(), formats.end(), isUsable)) {
        throw VideoError::message(
            QStringLiteral("No downloadable video or audio formats were found for this public link."));
    }
}

} // namespace

VideoInfo VideoInfo::fromData(const QByteArray &data, const QUrl &source)
{
    const QJsonObject document = topLevelObject(data);
    refuseUnsupported(document);
    VideoInfo info;
    info.id = requiredText(document, u"id");
    info.title = requiredText(document, u"title");
    info.source = source;
    info.platform = VideoPlatform::detect(source).value_or(VideoPlatform::generic);
    info.thumbnail = thumbnailUrl(document.value(u"thumbnail"));
    info.uploader = optionalText(document.value(u"uploader"));
    info.duration = seconds(document.value(u"duration"));
    const QList<QJsonObject> formats = formatList(document.value(u"formats"));
    info.qualities = qualitiesOffered(formats);
    requireUsableFormat(formats);
    return info;
}
