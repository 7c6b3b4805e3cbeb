#include "records/ConnectionProgress.h"
#include "records/DownloadItem.h"
#include "records/DownloadSegment.h"
#include "records/DownloadSettings.h"
#include "records/DownloadStatus.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

#include <limits>
#include <optional>
#include <string>

namespace {

std::string describe(const QList<DownloadSegment> &segments)
{
    std::string text;
    for (const DownloadSegment &segment : segments) {
        text += std::to_string(segment.index) + ": " + std::to_string(segment.start) + "-"
            + (segment.end ? std::to_string(*segment.end) : std::string("open")) + "  ";
    }
    return text;
}

/// `count` segments of `part` bytes each, the last one reaching the final byte of `size`.
QList<DownloadSegment> evenParts(qint64 count, qint64 part, qint64 size)
{
    QList<DownloadSegment> segments;
    for (qint64 index = 0; index < count; ++index)
        segments.append({index, index * part, index == count - 1 ? size - 1 : (index + 1) * part - 1});
    return segments;
}

const QList<DownloadSegment> openSegment = {{0, 0, std::nullopt}};

struct PlanCase
{
    std::optional<qint64> size;
    bool ranges;
    qint64 connections;
    QList<DownloadSegment> expected;
};

TEST(DownloadSegmentTest, PlansSegments)
{
    const QList<PlanCase> cases = {
        {1, true, 4, {{0, 0, 0}}},
        {2'097'151, true, 8, {{0, 0, 2'097'150}}},
        {4'194'303, true, 8, {{0, 0, 4'194'302}}},
        {4'194'304, true, 8, {{0, 0, 2'097'151}, {1, 2'097'152, 4'194'303}}},
        {10'485'763, true, 4, evenParts(4, 2'621'440, 10'485'763)},
        {20'971'520, true, 8, evenParts(8, 2'621'440, 20'971'520)},
        {18'874'367, true, 8, evenParts(8, 2'359'295, 18'874'367)},
        {6'291'457, true, 3, {{0, 0, 2'097'151}, {1, 2'097'152, 4'194'303}, {2, 4'194'304, 6'291'456}}},
        {20'971'520, true, 0, {{0, 0, 20'971'519}}},
        {20'971'520, true, -3, {{0, 0, 20'971'519}}},
        {20'971'520, true, 1, {{0, 0, 20'971'519}}},
        {1'000'000'000, true, 100, evenParts(8, 125'000'000, 1'000'000'000)},
        {20'971'520, false, 8, openSegment},
        {0, true, 8, openSegment},
        {-1, true, 8, openSegment},
        {std::nullopt, true, 8, openSegment},
        {std::nullopt, false, 8, openSegment},
    };
    for (const PlanCase &test : cases) {
        SCOPED_TRACE("size " + (test.size ? std::to_string(*test.size) : std::string("none")) + ", ranges "
                     + std::to_string(test.ranges) + ", connections " + std::to_string(test.connections));
        const QList<DownloadSegment> plan = DownloadSegment::plan(test.size, test.ranges, test.connections);
        EXPECT_EQ(plan, test.expected) << describe(plan);
    }
    EXPECT_EQ(DownloadSegment::plan(18'874'367, true, 8).last(), (DownloadSegment{7, 16'515'065, 18'874'366}));
}

TEST(DownloadSegmentTest, EveryByteLiesInExactlyOneSegmentOfAtLeastTwoMebibytes)
{
    constexpr qint64 mebibyte = 1024 * 1024;
    const QList<qint64> sizes = {4 * mebibyte - 1,  4 * mebibyte,  7 * mebibyte + 3, 17 * mebibyte + 1,
                                 18 * mebibyte - 1, 18 * mebibyte, 5'000'000'000};
    for (const qint64 size : sizes) {
        for (qint64 connections = 1; connections <= 10; ++connections) {
            SCOPED_TRACE(std::to_string(size) + " bytes, " + std::to_string(connections) + " connections");
            const QList<DownloadSegment> plan = DownloadSegment::plan(size, true, connections);
            ASSERT_FALSE(plan.isEmpty());
            EXPECT_LE(plan.size(), std::min<qint64>(connections, 8));
            qint64 next = 0;
            for (qsizetype index = 0; index < plan.size(); ++index) {
                const DownloadSegment &segment = plan.at(index);
                EXPECT_EQ(segment.index, index);
                EXPECT_EQ(segment.start, next);
                ASSERT_TRUE(segment.end.has_value());
                if (plan.size() > 1) {
                    EXPECT_GE(*segment.expectedBytes(), 2 * mebibyte);
                }
                next = *segment.end + 1;
            }
            EXPECT_EQ(next, size);
        }
    }
}

TEST(DownloadSegmentTest, ExpectedBytes)
{
    EXPECT_EQ((DownloadSegment{0, 0, 0}).expectedBytes(), 1);
    EXPECT_EQ((DownloadSegment{2, 10, 19}).expectedBytes(), 10);
    EXPECT_EQ((DownloadSegment{0, 0, std::nullopt}).expectedBytes(), std::nullopt);
    // Saved segments come back from disk as they are; extreme ones saturate instead of wrapping.
    constexpr qint64 most = std::numeric_limits<qint64>::max();
    constexpr qint64 least = std::numeric_limits<qint64>::min();
    EXPECT_EQ((DownloadSegment{0, 0, most}).expectedBytes(), most);
    EXPECT_EQ((DownloadSegment{0, least, most}).expectedBytes(), most);
    EXPECT_EQ((DownloadSegment{0, -1, most}).expectedBytes(), most);
}

TEST(ConnectionProgressTest, Fraction)
{
    struct Case
    {
        qint64 downloaded;
        std::optional<qint64> total;
        std::optional<double> expected;
    };
    const QList<Case> cases = {
        {5, std::nullopt, std::nullopt},
        {0, 0, 1.0},
        {7, 0, 1.0},
        {5, 10, 0.5},
        {12, 10, 1.0},
        {0, 10, 0.0},
        {-3, 10, 0.0},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(std::to_string(test.downloaded) + " of "
                     + (test.total ? std::to_string(*test.total) : std::string("none")));
        EXPECT_EQ((ConnectionProgress{0, test.downloaded, test.total}).fraction(), test.expected);
    }
}

TEST(DownloadSettingsTest, ForDirectoryTakesTheDefaults)
{
    const QUrl folder = QUrl::fromLocalFile(QStringLiteral("/tmp/x/"));
    EXPECT_EQ(DownloadSettings::forDirectory(folder), (DownloadSettings{folder, 2, 4}));
}

TEST(DownloadStatusTest, RawValuesTitlesAndActivity)
{
    struct Case
    {
        DownloadStatus status;
        QString raw;
        QString title;
        bool active;
    };
    const QList<Case> cases = {
        {DownloadStatus::queued, QStringLiteral("queued"), QStringLiteral("Queued"), false},
        {DownloadStatus::connecting, QStringLiteral("connecting"), QStringLiteral("Connecting"), true},
        {DownloadStatus::downloading, QStringLiteral("downloading"), QStringLiteral("Downloading"), true},
        {DownloadStatus::assembling, QStringLiteral("assembling"), QStringLiteral("Assembling"), true},
        {DownloadStatus::paused, QStringLiteral("paused"), QStringLiteral("Paused"), false},
        {DownloadStatus::completed, QStringLiteral("completed"), QStringLiteral("Completed"), false},
        {DownloadStatus::failed, QStringLiteral("failed"), QStringLiteral("Failed"), false},
    };
    ASSERT_EQ(DownloadStatus::allCases.size(), std::size_t(cases.size()));
    for (qsizetype index = 0; index < cases.size(); ++index) {
        const Case &test = cases.at(index);
        SCOPED_TRACE(test.raw.toStdString());
        EXPECT_EQ(DownloadStatus::allCases.at(index), test.status);
        EXPECT_EQ(test.status.rawValue(), test.raw);
        EXPECT_EQ(test.status.title(), test.title);
        EXPECT_EQ(test.status.isActive(), test.active);
        EXPECT_EQ(DownloadStatus::fromRawValue(test.raw), test.status);
    }
}

TEST(DownloadStatusTest, BuildsOnlyFromExactRawValues)
{
    for (const char16_t *text : {u"Queued", u"QUEUED", u" queued", u"stopped", u""})
        EXPECT_EQ(DownloadStatus::fromRawValue(text), std::nullopt) << QString::fromUtf16(text).toStdString();
}

struct CreateCase
{
    const char *description;
    const char *source;
    std::optional<QString> filename;
    QString expectedFilename;
    bool expectedCustom;
};

TEST(DownloadItemTest, CreateNamesTheItem)
{
    const QList<CreateCase> cases = {
        {"given name with spaces around", "https://example.com/x.bin", QStringLiteral("  report.pdf  "),
         QStringLiteral("report.pdf"), true},
        {"given name of spaces only", "https://example.com/x.bin", QStringLiteral("   "), QStringLiteral("download"),
         false},
        {"given empty name", "https://example.com/x.bin", QString(), QStringLiteral("download"), false},
        {"given name with a line break", "https://example.com/x.bin", QStringLiteral("\n"), QStringLiteral("_"), false},
        {"given unsafe name", "https://example.com/x.bin", QStringLiteral("a/b"), QStringLiteral("a_b"), true},
        {"escaped space in the link", "https://example.com/files/my%20file.zip", std::nullopt,
         QStringLiteral("my file.zip"), false},
        {"escaped slash stays inside its component", "https://example.com/a%2Fb", std::nullopt, QStringLiteral("a_b"),
         false},
        {"trailing slash", "https://example.com/files/dir/", std::nullopt, QStringLiteral("dir"), false},
        {"query is not part of the name", "https://example.com/get.php?id=7", std::nullopt, QStringLiteral("get.php"),
         false},
        {"path of just a slash", "https://example.com/", std::nullopt, QStringLiteral("_"), false},
        {"no path", "https://example.com", std::nullopt, QStringLiteral("download"), false},
    };
    for (const CreateCase &test : cases) {
        SCOPED_TRACE(test.description);
        const DownloadItem item = DownloadItem::create(QUrl(QString::fromUtf8(test.source)), test.filename,
                                                       QUrl::fromLocalFile(QStringLiteral("/tmp/")), true);
        EXPECT_EQ(item.filename.toStdString(), test.expectedFilename.toStdString());
        EXPECT_EQ(item.customFilename, test.expectedCustom);
    }
}

TEST(DownloadItemTest, CreateStartsFromTheValuesAtCreation)
{
    const QUrl source(QStringLiteral("https://example.com/x.bin"));
    const QUrl folder = QUrl::fromLocalFile(QStringLiteral("/tmp/target/"));
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const DownloadItem queued = DownloadItem::create(source, std::nullopt, folder, true);
    const DownloadItem paused = DownloadItem::create(source, std::nullopt, folder, false);
    const QDateTime after = QDateTime::currentDateTimeUtc();

    EXPECT_EQ(queued.status, DownloadStatus::queued);
    EXPECT_EQ(paused.status, DownloadStatus::paused);
    EXPECT_FALSE(queued.id.isNull());
    EXPECT_NE(queued.id, paused.id);
    EXPECT_EQ(queued.source, source);
    EXPECT_EQ(queued.directory, folder);
    EXPECT_LE(before, queued.createdAt);
    EXPECT_LE(queued.createdAt, after);

    DownloadItem expected;
    expected.id = queued.id;
    expected.source = source;
    expected.filename = QStringLiteral("x.bin");
    expected.directory = folder;
    expected.createdAt = queued.createdAt;
    EXPECT_EQ(queued, expected);
}

TEST(DownloadItemTest, Progress)
{
    struct Case
    {
        const char *description;
        DownloadStatus status;
        qint64 downloaded;
        std::optional<qint64> total;
        bool video;
        std::optional<VideoProgress> videoProgress;
        double expected;
    };
    VideoStreamProgress halfwayStream;
    halfwayStream.downloadedBytes = 50;
    halfwayStream.totalBytes = 100;
    VideoProgress halfway;
    halfway.streams = {halfwayStream};
    VideoStreamProgress unknownSizeStream = halfwayStream;
    unknownSizeStream.totalBytes.reset();
    VideoProgress unknownSize;
    unknownSize.streams = {unknownSizeStream};

    const QList<Case> cases = {
        {"completed without sizes", DownloadStatus::completed, 0, std::nullopt, false, std::nullopt, 1},
        {"completed video without progress", DownloadStatus::completed, 0, std::nullopt, true, std::nullopt, 1},
        {"total zero", DownloadStatus::downloading, 0, 0, false, std::nullopt, 0},
        {"total unknown", DownloadStatus::downloading, 10, std::nullopt, false, std::nullopt, 0},
        {"more than the total", DownloadStatus::downloading, 150, 100, false, std::nullopt, 1},
        {"a quarter", DownloadStatus::paused, 25, 100, false, std::nullopt, 0.25},
        {"video without progress", DownloadStatus::downloading, 25, 100, true, std::nullopt, 0},
        {"video halfway", DownloadStatus::downloading, 0, std::nullopt, true, halfway, 0.5},
        {"video of unknown size", DownloadStatus::downloading, 25, 100, true, unknownSize, 0},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.description);
        DownloadItem item;
        item.status = test.status;
        item.downloadedBytes = test.downloaded;
        item.totalBytes = test.total;
        if (test.video)
            item.video = VideoDownload{};
        item.videoProgress = test.videoProgress;
        EXPECT_DOUBLE_EQ(item.progress(), test.expected);
    }
}

} // namespace
