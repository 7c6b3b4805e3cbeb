#include "errors/DecodingError.h"
#include "errors/EncodingError.h"
#include "records/JsonReader.h"
#include "records/RecordJson.h"
#include "SampleItems.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QStringList>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

/// Writes items the way the snapshot holds them, as compact text.
QByteArray itemsDocument(const QList<DownloadItem> &items)
{
    return "{\"items\":" + RecordJson::toJson(items) + '}';
}

/// The written text of a record, read back as a plain JSON object.
template <typename Record>
QJsonObject written(const Record &record)
{
    return QJsonDocument::fromJson(RecordJson::toJson(record)).object();
}

QByteArray document(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QList<DownloadItem> readItems(const QByteArray &json)
{
    return JsonReader::parse(json, [](JsonReader &top) {
        QList<DownloadItem> items;
        top.object(
            {{"items", [&items](JsonReader &list) { items = list.elements(&RecordJson::fromJson<DownloadItem>); }}});
        return items;
    });
}

/// A date saved as `seconds`.
QDateTime date(const QByteArray &seconds)
{
    return JsonReader::parse("[" + seconds + "]", [](JsonReader &list) { return list.elements(&JsonReader::date); })
        .constFirst();
}

QSet<QString> keys(const QJsonObject &object)
{
    const QStringList list = object.keys();
    return {list.begin(), list.end()};
}

QSet<QString> keys(std::initializer_list<const char16_t *> names)
{
    QSet<QString> set;
    for (const char16_t *name : names)
        set.insert(QString::fromUtf16(name));
    return set;
}

TEST(RecordJsonTest, ItemsSurviveTheTripThroughText)
{
    const QList<DownloadItem> items = {SampleItems::fullHttpItem(), SampleItems::bareHttpItem(),
                                       SampleItems::videoItem()};
    EXPECT_EQ(readItems(itemsDocument(items)), items);

    const DownloadSettings settings = SampleItems::settings();
    const QByteArray json = RecordJson::toJson(settings);
    EXPECT_EQ(JsonReader::parse(json, &RecordJson::fromJson<DownloadSettings>), settings);
}

TEST(RecordJsonTest, EveryFieldSurvivesAwkwardTextsAndExtremeNumbers)
{
    const QString awkward = u"tab\t line\n quote\" slash\\ bell\u0007 \u2028 clef \U0001D11E \u00E9 </script>"_s;
    DownloadItem item = SampleItems::videoItem();
    item.filename = awkward;
    item.customFilename = true;
    item.completedAt = QDateTime::fromMSecsSinceEpoch(-62'135'596'800'000, Qt::UTC); // year 1
    item.createdAt = QDateTime::fromMSecsSinceEpoch(253'402'300'799'999, Qt::UTC); // 9999-12-31
    item.totalBytes = std::numeric_limits<qint64>::min();
    item.downloadedBytes = std::numeric_limits<qint64>::max();
    item.supportsRanges = true;
    item.etag = u"W/\"\u00FF\u0001\""_s;
    item.lastModified = awkward;
    item.segments = {{0, 0, std::nullopt}, {std::numeric_limits<qint64>::max(), -1, 0}};
    item.savedPath = QUrl::fromLocalFile(u"/tmp/dir with spaces/%41 #?.bin"_s);
    item.message = QString();
    item.video->title = awkward;
    item.video->id = QString();
    item.video->duration = 1e-300;
    item.video->quality.maxHeight = std::numeric_limits<qint64>::min();
    item.videoProgress->speed = -0.0;
    item.videoProgress->sequence = std::numeric_limits<qint64>::min();
    item.videoProgress->streams[1].title = awkward;
    const QList<DownloadItem> items = {item, SampleItems::fullHttpItem(), SampleItems::bareHttpItem()};

    const QByteArray text = itemsDocument(items);
    EXPECT_EQ(readItems(text), items);
    // Any JSON reader reads the same values: the text is plain JSON.
    EXPECT_FALSE(QJsonDocument::fromJson(text).isNull());
    EXPECT_FALSE(text.contains('\n')) << "compact";
}

TEST(RecordJsonTest, ValuesTheReaderWouldRefuseAreNeverWritten)
{
    DownloadSettings settings = SampleItems::settings();
    settings.directory = QUrl();
    EXPECT_THROW((void)RecordJson::toJson(settings), EncodingError);

    DownloadItem source = SampleItems::bareHttpItem();
    source.source = QUrl(u"http://[::1"_s);
    EXPECT_THROW((void)RecordJson::toJson(source), EncodingError);

    DownloadItem date = SampleItems::bareHttpItem();
    date.createdAt = QDateTime();
    EXPECT_THROW((void)RecordJson::toJson(date), EncodingError);
}

TEST(RecordJsonTest, SixtyFourBitIntegersStayExact)
{
    DownloadSettings settings = SampleItems::settings();
    settings.simultaneousDownloads = std::numeric_limits<qint64>::min();
    settings.connectionsPerDownload = (qint64(1) << 53) + 1;
    const QByteArray json = RecordJson::toJson(settings);
    EXPECT_TRUE(json.contains("\"simultaneousDownloads\":-9223372036854775808")) << json.toStdString();
    EXPECT_TRUE(json.contains("\"connectionsPerDownload\":9007199254740993")) << json.toStdString();
    EXPECT_EQ(JsonReader::parse(json, &RecordJson::fromJson<DownloadSettings>), settings);
}

TEST(RecordJsonTest, MemberNamesAreTheFieldNames)
{
    const QJsonObject full = written(SampleItems::fullHttpItem());
    EXPECT_EQ(keys(full),
              keys({u"id", u"source", u"filename", u"customFilename", u"directory", u"status", u"createdAt",
                    u"completedAt", u"totalBytes", u"downloadedBytes", u"supportsRanges", u"etag", u"lastModified",
                    u"segments", u"savedPath", u"message"}));
    EXPECT_EQ(keys(full[u"segments"].toArray().at(0).toObject()), keys({u"index", u"start", u"end"}));

    const QJsonObject video = written(SampleItems::videoItem());
    EXPECT_TRUE(video.contains(u"video") && video.contains(u"videoProgress"));
    EXPECT_EQ(keys(video[u"video"].toObject()),
              keys({u"id", u"title", u"platform", u"thumbnail", u"duration", u"quality", u"output"}));
    EXPECT_EQ(keys(video[u"video"][u"quality"].toObject()), keys({u"id", u"title", u"maxHeight", u"maxWidth"}));
    EXPECT_EQ(keys(video[u"videoProgress"].toObject()), keys({u"streams", u"processing", u"sequence", u"speed"}));
    EXPECT_EQ(keys(video[u"videoProgress"][u"streams"].toArray().at(0).toObject()),
              keys({u"id", u"title", u"downloadedBytes", u"totalBytes", u"estimated", u"finished", u"fragmentIndex",
                    u"fragmentCount"}));

    EXPECT_EQ(keys(written(SampleItems::settings())),
              keys({u"directory", u"simultaneousDownloads", u"connectionsPerDownload"}));
}

TEST(RecordJsonTest, OptionalFieldsWithoutValueAreLeftOut)
{
    const QJsonObject bare = written(SampleItems::bareHttpItem());
    EXPECT_EQ(keys(bare),
              keys({u"id", u"source", u"filename", u"customFilename", u"directory", u"status", u"createdAt",
                    u"downloadedBytes", u"supportsRanges", u"segments"}));

    const QJsonObject open = written(DownloadSegment{0, 0, std::nullopt});
    EXPECT_EQ(keys(open), keys({u"index", u"start"}));

    const QJsonObject best = written(VideoQuality::best());
    EXPECT_EQ(keys(best), keys({u"id", u"title"}));

    VideoStreamProgress fresh;
    fresh.id = u"140"_s;
    fresh.title = u"Audio"_s;
    const QJsonObject stream = written(fresh);
    EXPECT_EQ(keys(stream), keys({u"id", u"title", u"downloadedBytes", u"estimated", u"finished"}));
}

TEST(RecordJsonTest, ValuesTakeTheirSavedForms)
{
    const QJsonObject full = written(SampleItems::fullHttpItem());
    EXPECT_EQ(full[u"id"].toString(), u"6BA7B810-9DAD-11D1-80B4-00C04FD430C8"_s);
    EXPECT_EQ(full[u"status"].toString(), u"completed"_s);
    EXPECT_EQ(full[u"directory"].toString(), u"file:///tmp/My%20Downloads/"_s);
    EXPECT_EQ(full[u"source"].toString(), u"https://example.com/a%20b/r%C3%A9sum%C3%A9.zip?x=1&y=%26"_s);
    // 2024-03-05T10:20:30.456Z and 1999-12-31T23:59:59.001Z, counted from 2001-01-01 00:00:00 UTC.
    EXPECT_DOUBLE_EQ(full[u"createdAt"].toDouble(), 731'326'830.456);
    EXPECT_DOUBLE_EQ(full[u"completedAt"].toDouble(), -31'622'400 + 59.001 - 60);

    const QJsonObject video = written(*SampleItems::videoItem().video);
    EXPECT_EQ(video[u"platform"].toString(), u"YouTube"_s);
    EXPECT_EQ(video[u"output"].toString(), u"m4a"_s);
    EXPECT_EQ(video[u"duration"].toDouble(), 212.5);
}

TEST(RecordJsonTest, DatesCountFromTheStartOf2001)
{
    EXPECT_EQ(date("1.5"), QDateTime::fromString(u"2001-01-01T00:00:01.500Z"_s, Qt::ISODateWithMs));
    EXPECT_EQ(date("-978307200"), QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
}

TEST(RecordJsonTest, AbsentAndNullOptionalMembersGiveNoValue)
{
    const QJsonObject full = written(SampleItems::fullHttpItem());
    const DownloadItem bare = [] {
        DownloadItem item = SampleItems::fullHttpItem();
        item.completedAt.reset();
        item.totalBytes.reset();
        item.etag.reset();
        item.lastModified.reset();
        item.savedPath.reset();
        item.message.reset();
        return item;
    }();
    QJsonObject absent = full;
    QJsonObject null = full;
    for (const char16_t *key : {u"completedAt", u"totalBytes", u"etag", u"lastModified", u"savedPath", u"message",
                                u"video", u"videoProgress"}) {
        absent.remove(QString::fromUtf16(key));
        null.insert(QString::fromUtf16(key), QJsonValue::Null);
    }
    EXPECT_EQ(readItems(document(QJsonObject{{u"items"_s, QJsonArray{absent, null}}})),
              (QList<DownloadItem>{bare, bare}));
}

TEST(RecordJsonTest, UnknownMembersAreIgnored)
{
    QJsonObject item = written(SampleItems::videoItem());
    item.insert(u"comment"_s, u"kept by a later version"_s);
    QJsonObject video = item[u"video"].toObject();
    video.insert(u"chapters"_s, QJsonArray{1, 2});
    item.insert(u"video"_s, video);
    EXPECT_EQ(readItems(document(QJsonObject{{u"items"_s, QJsonArray{item}}})),
              QList<DownloadItem>{SampleItems::videoItem()});
}

/// `value` with the member at `path` replaced; an undefined replacement removes the member.
/// Numeric path components index arrays.
QJsonValue replaced(const QJsonValue &value, QStringList path, const QJsonValue &replacement)
{
    if (path.isEmpty())
        return replacement;
    const QString step = path.takeFirst();
    if (value.isArray()) {
        QJsonArray array = value.toArray();
        array[step.toInt()] = replaced(array.at(step.toInt()), path, replacement);
        return array;
    }
    QJsonObject object = value.toObject();
    if (path.isEmpty() && replacement.isUndefined())
        object.remove(step);
    else
        object.insert(step, replaced(object.value(step), path, replacement));
    return object;
}

struct MalformedCase
{
    const char *member;
    QJsonValue value;
    QString expectedPath;
};

TEST(RecordJsonTest, MalformedItemsFailNamingTheMember)
{
    const QJsonValue missing(QJsonValue::Undefined);
    const QList<MalformedCase> cases = {
        {"id", u"not-a-uuid"_s, u"items[1].id"_s},
        {"id", u"{F81D4FAE-7DEC-11D0-A765-00A0C91E6BF6}"_s, u"items[1].id"_s},
        {"id", u"F81D4FAE7DEC11D0A76500A0C91E6BF6"_s, u"items[1].id"_s},
        {"id", missing, u"items[1].id"_s},
        {"source", u"http://exa mple.com/"_s, u"items[1].source"_s},
        {"source", u""_s, u"items[1].source"_s},
        {"source", 7, u"items[1].source"_s},
        {"filename", QJsonValue::Null, u"items[1].filename"_s},
        {"customFilename", u"true"_s, u"items[1].customFilename"_s},
        {"directory", missing, u"items[1].directory"_s},
        {"status", u"stopped"_s, u"items[1].status"_s},
        {"status", u"Queued"_s, u"items[1].status"_s},
        {"createdAt", u"2024-01-01"_s, u"items[1].createdAt"_s},
        {"createdAt", 1e300, u"items[1].createdAt"_s},
        {"completedAt", true, u"items[1].completedAt"_s},
        {"totalBytes", 1.5, u"items[1].totalBytes"_s},
        {"totalBytes", u"12"_s, u"items[1].totalBytes"_s},
        {"totalBytes", 9.3e18, u"items[1].totalBytes"_s},
        {"downloadedBytes", -1e19, u"items[1].downloadedBytes"_s},
        {"downloadedBytes", missing, u"items[1].downloadedBytes"_s},
        {"supportsRanges", 1, u"items[1].supportsRanges"_s},
        {"etag", 3, u"items[1].etag"_s},
        {"segments", missing, u"items[1].segments"_s},
        {"segments", QJsonObject{}, u"items[1].segments"_s},
        {"segments/0", u"0-10"_s, u"items[1].segments[0]"_s},
        {"segments/1/end", 2.5, u"items[1].segments[1].end"_s},
        {"segments/1/start", missing, u"items[1].segments[1].start"_s},
        {"savedPath", u"http://[::1"_s, u"items[1].savedPath"_s},
        {"video", u"YouTube"_s, u"items[1].video"_s},
        {"video/platform", u"Vimeo"_s, u"items[1].video.platform"_s},
        {"video/output", u"webm"_s, u"items[1].video.output"_s},
        {"video/thumbnail", u"https://exa mple.com/a.jpg"_s, u"items[1].video.thumbnail"_s},
        {"video/duration", u"212"_s, u"items[1].video.duration"_s},
        {"video/quality", missing, u"items[1].video.quality"_s},
        {"video/quality/maxHeight", u"720"_s, u"items[1].video.quality.maxHeight"_s},
        {"video/quality/title", QJsonValue::Null, u"items[1].video.quality.title"_s},
        {"videoProgress/speed", QJsonValue::Null, u"items[1].videoProgress.speed"_s},
        {"videoProgress/sequence", 0.5, u"items[1].videoProgress.sequence"_s},
        {"videoProgress/streams/1/finished", missing, u"items[1].videoProgress.streams[1].finished"_s},
        {"videoProgress/streams/0/fragmentCount", u"10"_s, u"items[1].videoProgress.streams[0].fragmentCount"_s},
    };
    const QJsonArray valid = QJsonDocument::fromJson(RecordJson::toJson(QList<DownloadItem>{SampleItems::fullHttpItem(),
                                                                                            SampleItems::videoItem()}))
                                 .array();
    // The video item takes the HTTP item's segments so that every member above exists.
    const QJsonValue sample = replaced(valid.at(1), {u"segments"_s}, valid.at(0)[u"segments"]);
    for (const MalformedCase &test : cases) {
        SCOPED_TRACE(std::string(test.member) + " = " + QJsonDocument(QJsonArray{test.value}).toJson().toStdString());
        const QJsonValue item = replaced(sample, QString::fromUtf8(test.member).split(u'/'), test.value);
        const QByteArray json = document(QJsonObject{{u"items"_s, QJsonArray{valid.at(0), item}}});
        try {
            (void)readItems(json);
            ADD_FAILURE() << "decoded";
        } catch (const DecodingError &error) {
            EXPECT_EQ(error.path().toStdString(), test.expectedPath.toStdString());
            EXPECT_TRUE(error.description().contains(test.expectedPath)) << error.what();
        }
    }
}

TEST(RecordJsonTest, IntegersBeyondSixtyFourBitsFail)
{
    // A negative literal just beyond -2^63 is not here: QJsonDocument rounds it to -2^63 first.
    for (const char *number : {"9223372036854775808", "-99999999999999999999", "18446744073709551616"}) {
        SCOPED_TRACE(number);
        const QByteArray json = QByteArray(R"({"index":0,"start":)") + number + "}";
        EXPECT_THROW((void)JsonReader::parse(json, &RecordJson::fromJson<DownloadSegment>), DecodingError);
    }
    const QByteArray wholeDouble = R"({"index":1.0,"start":2e3,"end":-9223372036854775808})";
    EXPECT_EQ(JsonReader::parse(wholeDouble, &RecordJson::fromJson<DownloadSegment>),
              (DownloadSegment{1, 2000, std::numeric_limits<qint64>::min()}));
}

TEST(RecordJsonTest, DocumentsThatAreNotObjectsFail)
{
    for (const char *text : {"", "[]", "{", "null", "\"items\""}) {
        SCOPED_TRACE(text);
        EXPECT_THROW((void)readItems(text), DecodingError);
    }
}

TEST(RecordJsonTest, NumbersThatAreNotFiniteCannotBeWritten)
{
    DownloadItem speed = SampleItems::videoItem();
    speed.videoProgress->speed = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THROW((void)RecordJson::toJson(speed), EncodingError);

    DownloadItem duration = SampleItems::videoItem();
    duration.video->duration = -std::numeric_limits<double>::infinity();
    EXPECT_THROW((void)RecordJson::toJson(duration), EncodingError);
}

} // namespace
