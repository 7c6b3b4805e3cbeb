#include "video/VideoEventDecoder.h"

#include <gtest/gtest.h>

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <limits>
#include <optional>

namespace {

class VideoEventDecoderTest : public testing::Test
{
protected:
    void receive(const QStringList &lines)
    {
        for (const QString &line : lines)
            decoder.receive(line);
    }

    /// The streams after `lines`, for checks that need only those.
    QList<VideoStreamProgress> streamsAfter(const QStringList &lines)
    {
        receive(lines);
        return decoder.state().streams;
    }

    QList<VideoProgress> reports;
    VideoEventDecoder decoder{[this](const VideoProgress &progress) { reports.append(progress); }};
};

VideoStreamProgress stream(const char *id, const char *title, std::optional<qint64> total, bool estimated)
{
    VideoStreamProgress result;
    result.id = QString::fromUtf8(id);
    result.title = QString::fromUtf8(title);
    result.totalBytes = total;
    result.estimated = estimated;
    return result;
}

/// A progress line for format 137 (video only) carrying `progress` as its progress object.
QString progressLine(const char *progress)
{
    return QStringLiteral(R"(DM_PROGRESS {"progress":%1,"format_id":"137","vcodec":"avc1","acodec":"none"})")
        .arg(QString::fromUtf8(progress));
}

const QString videoAndAudioPlan =
    QStringLiteral(R"(DM_PLAN {"formats":[{"format_id":"137","vcodec":"avc1.640028","acodec":"none","filesize":1000,)"
                   R"("filesize_approx":null},{"format_id":"140","vcodec":"none","acodec":"mp4a.40.2","filesize":null,)"
                   R"("filesize_approx":500}],"format_id":"137+140","vcodec":"avc1.640028","acodec":"mp4a.40.2",)"
                   R"("filesize":null,"filesize_approx":1500})");

TEST_F(VideoEventDecoderTest, StartsEmpty)
{
    EXPECT_EQ(decoder.state(), VideoProgress());
    EXPECT_EQ(decoder.resultPath(), std::nullopt);
}

TEST_F(VideoEventDecoderTest, PlanAnnouncesOneStreamPerRequestedFormat)
{
    receive({videoAndAudioPlan});

    const QList<VideoStreamProgress> expected = {stream("137", "Video", 1000, false),
                                                 stream("140", "Audio", 500, true)};
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports.at(0).streams, expected);
    EXPECT_EQ(reports.at(0).sequence, 1);
    EXPECT_FALSE(reports.at(0).processing);
    EXPECT_EQ(decoder.state(), reports.at(0));
}

TEST_F(VideoEventDecoderTest, PlanWithoutAFormatListDescribesTheSelectedFormat)
{
    struct Case
    {
        const char *description;
        const char *formats;
    };
    const QList<Case> cases = {
        {"null", "null"},
        {"text", R"("NA")"},
        {"a list holding a non-object", R"([{"format_id":"137"},"140"])"},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.description);
        VideoEventDecoder single([](const VideoProgress &) {});
        single.receive(QStringLiteral(R"(DM_PLAN {"formats":%1,"format_id":"18","vcodec":"avc1","acodec":"mp4a",)"
                                      R"("filesize":3000,"filesize_approx":2900})")
                           .arg(QString::fromUtf8(test.formats)));
        EXPECT_EQ(single.state().streams, QList<VideoStreamProgress>{stream("18", "Video + audio", 3000, false)});
    }
}

TEST_F(VideoEventDecoderTest, EmptyPlanAddsNothingButReports)
{
    receive({QStringLiteral(R"(DM_PLAN {"formats":[],"format_id":"18","vcodec":"avc1","acodec":"mp4a"})")});
    EXPECT_TRUE(decoder.state().streams.isEmpty());
    EXPECT_EQ(reports.size(), 1);
}

TEST_F(VideoEventDecoderTest, StreamsTakeTheirTitleIdAndSizeFromTheFormat)
{
    struct Case
    {
        const char *format;
        VideoStreamProgress expected;
    };
    const QList<Case> cases = {
        {R"({"format_id":"1","vcodec":"vp9","acodec":"opus","filesize":10})", stream("1", "Video + audio", 10, false)},
        {R"({"format_id":"1","vcodec":"vp9","acodec":"none"})", stream("1", "Video", std::nullopt, true)},
        {R"({"format_id":"1","vcodec":"vp9","acodec":"NA"})", stream("1", "Video", std::nullopt, true)},
        {R"({"format_id":"1","vcodec":"vp9"})", stream("1", "Video", std::nullopt, true)},
        {R"({"format_id":"1","vcodec":"none","acodec":"opus"})", stream("1", "Audio", std::nullopt, true)},
        {R"({"format_id":"1","vcodec":"NA","acodec":"NA"})", stream("1", "Audio", std::nullopt, true)},
        {R"({"format_id":"1","vcodec":null,"acodec":null})", stream("1", "Audio", std::nullopt, true)},
        {R"({"format_id":"1","vcodec":1,"acodec":true})", stream("1", "Audio", std::nullopt, true)},
        {R"({"format_id":"NA","filesize":0})", stream("media", "Audio", 0, false)},
        {R"({"format_id":7})", stream("media", "Audio", std::nullopt, true)},
        {R"({})", stream("media", "Audio", std::nullopt, true)},
        {R"({"format_id":"1","filesize":"10","filesize_approx":20.7})", stream("1", "Audio", 20, true)},
        {R"({"format_id":"1","filesize":true})", stream("1", "Audio", 1, false)},
        {R"({"format_id":"1","filesize":1e30})", stream("1", "Audio", std::numeric_limits<qint64>::max(), false)},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.format);
        VideoEventDecoder single([](const VideoProgress &) {});
        single.receive(QStringLiteral(R"(DM_PLAN {"formats":[%1]})").arg(QString::fromUtf8(test.format)));
        EXPECT_EQ(single.state().streams, QList<VideoStreamProgress>{test.expected});
    }
}

TEST_F(VideoEventDecoderTest, LaterPlanFillsMissingSizesOnly)
{
    receive({QStringLiteral(R"(DM_PLAN {"formats":[{"format_id":"137","vcodec":"avc1","acodec":"none"},)"
                            R"({"format_id":"140","vcodec":"none","acodec":"mp4a","filesize_approx":500}]})"),
             QStringLiteral(R"(DM_PLAN {"formats":[{"format_id":"140","vcodec":"none","acodec":"mp4a","filesize":480},)"
                            R"({"format_id":"137","vcodec":"avc1","acodec":"mp4a","filesize":9000}]})")});

    const QList<VideoStreamProgress> expected = {stream("137", "Video", 9000, false),
                                                 stream("140", "Audio", 500, true)};
    EXPECT_EQ(decoder.state().streams, expected);
    EXPECT_EQ(reports.size(), 2);
}

TEST_F(VideoEventDecoderTest, ProgressOfAnUnannouncedFormatAddsItsStream)
{
    const QList<VideoStreamProgress> streams =
        streamsAfter({videoAndAudioPlan,
                      QStringLiteral(R"(DM_PROGRESS {"progress":{"status":"downloading","downloaded_bytes":64},)"
                                     R"("format_id":"251","vcodec":"none","acodec":"opus"})")});

    ASSERT_EQ(streams.size(), 3);
    VideoStreamProgress expected = stream("251", "Audio", std::nullopt, true);
    expected.downloadedBytes = 64;
    EXPECT_EQ(streams.at(2), expected);
}

TEST_F(VideoEventDecoderTest, ProgressWithoutAFormatIdUpdatesTheMediaStream)
{
    const QString line = QStringLiteral(R"(DM_PROGRESS {"progress":{"downloaded_bytes":%1},"format_id":%2})");
    const QList<VideoStreamProgress> streams =
        streamsAfter({line.arg(10).arg(QStringLiteral("null")), line.arg(20).arg(QStringLiteral(R"("NA")")),
                      QStringLiteral(R"(DM_PROGRESS {"progress":{"downloaded_bytes":30}})")});
    ASSERT_EQ(streams.size(), 1);
    EXPECT_EQ(streams.at(0).id, QStringLiteral("media"));
    EXPECT_EQ(streams.at(0).downloadedBytes, 30);
}

TEST_F(VideoEventDecoderTest, ProgressUpdatesSizesFromExactOrEstimatedTotals)
{
    struct Step
    {
        const char *progress;
        qint64 downloaded;
        std::optional<qint64> total;
        bool estimated;
        bool finished;
    };
    const QList<Step> steps = {
        {R"({"status":"downloading","downloaded_bytes":100,"total_bytes":null,"total_bytes_estimate":5000})", 100, 5000,
         true, false},
        {R"({"status":"downloading","downloaded_bytes":200,"total_bytes":4800,"total_bytes_estimate":5000})", 200, 4800,
         false, false},
        {R"({"status":"downloading","downloaded_bytes":300,"total_bytes":null,"total_bytes_estimate":null})", 300, 4800,
         false, false},
        {R"({"status":"downloading","downloaded_bytes":"NA","total_bytes_estimate":6000.9})", 300, 6000, true, false},
        {R"({"status":"downloading","downloaded_bytes":-5})", 0, 6000, true, false},
        {R"({"status":"finished","downloaded_bytes":5900,"total_bytes_estimate":6000})", 5900, 5900, false, true},
        {R"({"status":"downloading","downloaded_bytes":10})", 10, 5900, false, false},
        {R"({"status":"FINISHED","downloaded_bytes":20})", 20, 5900, false, false},
        {R"({"status":"finished","downloaded_bytes":1e30})", std::numeric_limits<qint64>::max(),
         std::numeric_limits<qint64>::max(), false, true},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.progress);
        receive({progressLine(step.progress)});
        ASSERT_EQ(decoder.state().streams.size(), 1);
        const VideoStreamProgress &stream = decoder.state().streams.at(0);
        EXPECT_EQ(stream.downloadedBytes, step.downloaded);
        EXPECT_EQ(stream.totalBytes, step.total);
        EXPECT_EQ(stream.estimated, step.estimated);
        EXPECT_EQ(stream.finished, step.finished);
    }
}

TEST_F(VideoEventDecoderTest, ProgressRewritesFragmentsAndSpeedOnEveryLine)
{
    struct Step
    {
        const char *progress;
        std::optional<qint64> fragmentIndex;
        std::optional<qint64> fragmentCount;
        double speed;
    };
    const QList<Step> steps = {
        {R"({"fragment_index":3,"fragment_count":10,"speed":1500000.5})", 3, 10, 1500000.5},
        {R"({"fragment_index":4,"speed":null})", 4, std::nullopt, 0},
        {R"({"fragment_index":"NA","fragment_count":12,"speed":2048})", std::nullopt, 12, 2048},
        {R"({"speed":"fast"})", std::nullopt, std::nullopt, 0},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.progress);
        receive({progressLine(step.progress)});
        const VideoStreamProgress &stream = decoder.state().streams.at(0);
        EXPECT_EQ(stream.fragmentIndex, step.fragmentIndex);
        EXPECT_EQ(stream.fragmentCount, step.fragmentCount);
        EXPECT_EQ(decoder.state().speed, step.speed);
    }
}

TEST_F(VideoEventDecoderTest, ProgressWithoutAProgressObjectReportsTheUnchangedState)
{
    receive({videoAndAudioPlan});
    const VideoProgress before = decoder.state();

    receive({QStringLiteral(R"(DM_PROGRESS {"progress":null,"format_id":"999"})"),
             QStringLiteral(R"(DM_PROGRESS {"format_id":"137"})")});

    ASSERT_EQ(reports.size(), 3);
    VideoProgress expected = before;
    expected.sequence = 3;
    EXPECT_EQ(reports.at(2), expected);
}

TEST_F(VideoEventDecoderTest, PostProcessingSetsProcessingUntilTheNextProgress)
{
    receive({progressLine(R"({"downloaded_bytes":10,"speed":4000})")});
    EXPECT_EQ(decoder.state().speed, 4000);

    for (const char *line : {"DM_POST true", R"(DM_PROCESS {"status":"started"})", "DM_PROCESS not json"}) {
        SCOPED_TRACE(line);
        const qsizetype before = reports.size();
        decoder.receive(QString::fromUtf8(line));
        ASSERT_EQ(reports.size(), before + 1);
        EXPECT_TRUE(reports.last().processing);
        EXPECT_EQ(reports.last().speed, 0);
    }

    receive({progressLine(R"({"downloaded_bytes":20,"speed":100})")});
    EXPECT_FALSE(decoder.state().processing);
    receive({QStringLiteral("DM_POST true"), videoAndAudioPlan});
    EXPECT_FALSE(decoder.state().processing);
}

TEST_F(VideoEventDecoderTest, ReportsCarryRisingSequenceNumbers)
{
    receive({videoAndAudioPlan, progressLine(R"({"downloaded_bytes":1})"), QStringLiteral("[download] 1% of 10MiB"),
             progressLine("[]"), QStringLiteral("DM_POST true"), QStringLiteral(R"(DM_RESULT "media.mp4")"),
             QStringLiteral("DM_PROCESS {}")});

    ASSERT_EQ(reports.size(), 5);
    for (qsizetype index = 0; index < reports.size(); ++index)
        EXPECT_EQ(reports.at(index).sequence, index + 1);
}

TEST_F(VideoEventDecoderTest, ResultLineSetsOrClearsThePath)
{
    struct Case
    {
        const char *line;
        std::optional<QString> path;
    };
    const QList<Case> cases = {
        {R"(DM_RESULT "/tmp/work/media.mp4")", QStringLiteral("/tmp/work/media.mp4")},
        {R"(DM_RESULT "media.m4a")", QStringLiteral("media.m4a")},
        {R"(DM_RESULT  "with spaces \u00e9\".mp4" )", QString::fromUtf8("with spaces \xC3\xA9\".mp4")},
        {R"(DM_RESULT "")", QString()},
        {"DM_RESULT null", std::nullopt},
        {"DM_RESULT 42", std::nullopt},
        {R"(DM_RESULT ["media.mp4"])", std::nullopt},
        {R"(DM_RESULT "a","b")", std::nullopt},
        {R"(DM_RESULT "a"],["b")", std::nullopt},
        {"DM_RESULT /tmp/work/media.mp4", std::nullopt},
        {"DM_RESULT ", std::nullopt},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.line);
        decoder.receive(QStringLiteral(R"(DM_RESULT "earlier.mp4")"));
        decoder.receive(QString::fromUtf8(test.line));
        EXPECT_EQ(decoder.resultPath(), test.path);
    }
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(VideoEventDecoderTest, IgnoresOtherLines)
{
    receive({videoAndAudioPlan});
    const VideoProgress before = decoder.state();

    receive({QStringLiteral("DM_PLAN not json"), QStringLiteral("DM_PLAN [1,2]"), QStringLiteral("DM_PLAN \"text\""),
             QStringLiteral("DM_PROGRESS {broken"), QStringLiteral("DM_PROGRESS null"),
             QStringLiteral("[youtube] abc: Downloading webpage"), QStringLiteral(R"(DM_PLAN{"formats":[{}]})"),
             QStringLiteral(R"( DM_PLAN {"formats":[{}]})"), QStringLiteral(R"(dm_plan {"formats":[{}]})"),
             QStringLiteral("DM_POSTtrue"), QString()});

    EXPECT_EQ(decoder.state(), before);
    EXPECT_EQ(reports.size(), 1);
    EXPECT_EQ(decoder.resultPath(), std::nullopt);
}

/// What yt-dlp prints for a template once every field is missing: each %(...)j becomes null.
QString printedWithoutValues(const QString &outputTemplate)
{
    static const QRegularExpression field(QStringLiteral(R"(%\(.*?\)j)"));
    QString printed = outputTemplate.section(u':', 1);
    return printed.replace(field, QStringLiteral("null"));
}

TEST_F(VideoEventDecoderTest, TemplatesPrintLinesItReads)
{
    receive({printedWithoutValues(VideoEventDecoder::planTemplate)});
    EXPECT_EQ(decoder.state().streams, QList<VideoStreamProgress>{stream("media", "Audio", std::nullopt, true)});

    receive({printedWithoutValues(VideoEventDecoder::downloadProgressTemplate)});
    EXPECT_EQ(reports.size(), 2);

    for (const QString &outputTemplate :
         {VideoEventDecoder::postProcessingProgressTemplate, VideoEventDecoder::postProcessingMarkerTemplate}) {
        receive({progressLine("{}"), printedWithoutValues(outputTemplate)});
        EXPECT_TRUE(decoder.state().processing) << outputTemplate.toStdString();
    }

    receive({QStringLiteral(R"(DM_RESULT "x.mp4")"), printedWithoutValues(VideoEventDecoder::resultTemplate)});
    EXPECT_EQ(decoder.resultPath(), std::nullopt);
}

} // namespace
