#include "records/VideoOutput.h"
#include "records/VideoPlatform.h"
#include "records/VideoProgress.h"
#include "records/VideoQuality.h"
#include "records/VideoStreamProgress.h"

#include <gtest/gtest.h>

#include <QList>
#include <QString>

#include <limits>
#include <optional>

namespace {

TEST(VideoPlatformTest, RawValuesInDeclarationOrder)
{
    const QList<QString> raw = {QStringLiteral("YouTube"), QStringLiteral("Facebook"), QStringLiteral("TikTok"),
                                QStringLiteral("Instagram"), QStringLiteral("Video")};
    const QList<VideoPlatform> cases = {VideoPlatform::youtube, VideoPlatform::facebook, VideoPlatform::tiktok,
                                        VideoPlatform::instagram, VideoPlatform::generic};
    ASSERT_EQ(VideoPlatform::allCases.size(), std::size_t(cases.size()));
    for (qsizetype index = 0; index < cases.size(); ++index) {
        SCOPED_TRACE(raw.at(index).toStdString());
        EXPECT_EQ(VideoPlatform::allCases.at(index), cases.at(index));
        EXPECT_EQ(cases.at(index).rawValue(), raw.at(index));
        EXPECT_EQ(VideoPlatform::fromRawValue(raw.at(index)), cases.at(index));
    }
    for (const char16_t *text : {u"youtube", u"Vimeo", u"generic", u""})
        EXPECT_EQ(VideoPlatform::fromRawValue(text), std::nullopt);
}

TEST(VideoOutputTest, RawValuesTitlesAndIdentity)
{
    ASSERT_EQ(VideoOutput::allCases.size(), 2u);
    EXPECT_EQ(VideoOutput::allCases.at(0), VideoOutput::mp4);
    EXPECT_EQ(VideoOutput::allCases.at(1), VideoOutput::m4a);

    const VideoOutput mp4 = VideoOutput::mp4;
    const VideoOutput m4a = VideoOutput::m4a;
    EXPECT_EQ(mp4.rawValue(), QStringLiteral("mp4"));
    EXPECT_EQ(m4a.rawValue(), QStringLiteral("m4a"));
    // The separator is the middle dot U+00B7.
    EXPECT_EQ(mp4.title(), QString::fromUtf8("Video \xC2\xB7 MP4"));
    EXPECT_EQ(m4a.title(), QString::fromUtf8("Audio only \xC2\xB7 M4A"));
    EXPECT_EQ(mp4.id(), VideoOutput::mp4);

    EXPECT_EQ(VideoOutput::fromRawValue(u"m4a"), VideoOutput::m4a);
    EXPECT_EQ(VideoOutput::fromRawValue(u"MP4"), std::nullopt);
    EXPECT_EQ(VideoOutput::fromRawValue(u"webm"), std::nullopt);
}

TEST(VideoQualityTest, BestHasNoLimits)
{
    const VideoQuality best = VideoQuality::best();
    EXPECT_EQ(best,
              (VideoQuality{QStringLiteral("best"), QStringLiteral("Best available"), std::nullopt, std::nullopt}));
}

VideoStreamProgress stream(qint64 downloaded, std::optional<qint64> total, bool finished = false)
{
    VideoStreamProgress progress;
    progress.id = QStringLiteral("137");
    progress.title = QStringLiteral("Video");
    progress.downloadedBytes = downloaded;
    progress.totalBytes = total;
    progress.finished = finished;
    return progress;
}

TEST(VideoStreamProgressTest, Fraction)
{
    struct Case
    {
        const char *description;
        VideoStreamProgress stream;
        std::optional<double> expected;
    };
    const QList<Case> cases = {
        {"finished without a size", stream(10, std::nullopt, true), 1.0},
        {"finished short of its size", stream(10, 100, true), 1.0},
        {"unknown size", stream(10, std::nullopt), std::nullopt},
        {"size zero", stream(0, 0), std::nullopt},
        {"negative size", stream(5, -1), std::nullopt},
        {"a quarter", stream(25, 100), 0.25},
        {"more than the size", stream(150, 100), 1.0},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.description);
        EXPECT_EQ(test.stream.fraction(), test.expected);
    }
}

TEST(VideoProgressTest, DerivedValues)
{
    constexpr qint64 most = std::numeric_limits<qint64>::max();
    constexpr qint64 least = std::numeric_limits<qint64>::min();
    struct Case
    {
        const char *description;
        QList<VideoStreamProgress> streams;
        qint64 downloaded;
        std::optional<qint64> total;
        std::optional<double> fraction;
    };
    const QList<Case> cases = {
        {"no streams", {}, 0, std::nullopt, std::nullopt},
        {"one size unknown", {stream(10, 100), stream(5, std::nullopt)}, 15, std::nullopt, std::nullopt},
        {"one size unknown, both finished",
         {stream(10, 100, true), stream(5, std::nullopt, true)},
         15,
         std::nullopt,
         1.0},
        {"only one finished", {stream(100, 100, true), stream(0, 300)}, 100, 400, 0.25},
        {"more than the total", {stream(150, 100)}, 150, 100, 1.0},
        {"totals of zero", {stream(0, 0), stream(0, 0)}, 0, 0, std::nullopt},
        // A tool may report any 64-bit figure: the sums stop at the ends of the range.
        {"sums beyond 64 bits", {stream(most, most), stream(most, most)}, most, most, 1.0},
        {"sums below 64 bits", {stream(least, least), stream(least, least)}, least, least, std::nullopt},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.description);
        VideoProgress progress;
        progress.streams = test.streams;
        EXPECT_EQ(progress.downloadedBytes(), test.downloaded);
        EXPECT_EQ(progress.totalBytes(), test.total);
        EXPECT_EQ(progress.fraction(), test.fraction);
    }
}

TEST(VideoProgressTest, EstimatedSizesCountLikeExactOnes)
{
    VideoProgress progress;
    progress.streams = {stream(10, 100), stream(10, 100)};
    progress.streams[1].estimated = true;
    EXPECT_EQ(progress.totalBytes(), 200);
    EXPECT_EQ(progress.fraction(), 0.1);
}

} // namespace
