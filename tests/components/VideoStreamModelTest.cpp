/*
 * Tests VideoStreamModel in two parts. The first is the static column, which turns one stream's
 * progress and the download status into a symbol, texts, fraction and tint. The second is the list
 * model, which holds one row per stream of a VideoProgress. The stream helper gives every stream
 * the same id, so the cases differ only in title, byte counts, estimated and finished flags and
 * fragment counters.
 */
#include "VideoStreamModel.h"

#include "Palette.h"

#include <gmock/gmock.h>

namespace {

// The defaults describe an unfinished stream with an exact total and no fragment counters.
VideoStreamProgress stream(const char *title, qint64 downloaded, std::optional<qint64> total, bool estimated = false,
                           bool finished = false, std::optional<qint64> fragmentIndex = std::nullopt,
                           std::optional<qint64> fragmentCount = std::nullopt)
{
    VideoStreamProgress stream;
    stream.id = QStringLiteral("137");
    stream.title = QString::fromUtf8(title);
    stream.downloadedBytes = downloaded;
    stream.totalBytes = total;
    stream.estimated = estimated;
    stream.finished = finished;
    stream.fragmentIndex = fragmentIndex;
    stream.fragmentCount = fragmentCount;
    return stream;
}

struct ColumnCase
{
    VideoStreamProgress stream;
    DownloadStatus status;
    const char *symbol;
    const char *percentText;
    std::optional<double> fraction;
    const char *fragmentText;
    const char *helpText;
};

class VideoColumnTest : public testing::TestWithParam<ColumnCase>
{
};

TEST_P(VideoColumnTest, ReadsTheStream)
{
    const ColumnCase &expected = GetParam();
    const auto column = VideoStreamModel::column(expected.stream, expected.status);
    EXPECT_EQ(column.symbol, QString::fromUtf8(expected.symbol));
    EXPECT_EQ(column.percentText, QString::fromUtf8(expected.percentText));
    // The fraction is optional: a stream with no usable total must give no value at all, not zero.
    EXPECT_EQ(column.fraction, expected.fraction);
    EXPECT_EQ(column.fragmentText, QString::fromUtf8(expected.fragmentText));
    EXPECT_EQ(column.helpText, QString::fromUtf8(expected.helpText));
}

// Audio gets waveform and the rest film. An estimated total adds ≈, even at 900 of 1000 once
// finished. More bytes than the total clamp to 100%. A missing or zero total shows the byte count
// and no fraction. A completed status reads 100% whatever was received, and no ≈ is added. The
// fragment line needs both index and count.
INSTANTIATE_TEST_SUITE_P(
    Table, VideoColumnTest,
    testing::Values(ColumnCase{stream("Audio", 500, 1000), DownloadStatus::downloading, "waveform", "50%", 0.5, "",
                               "Audio: 500 bytes of 1 KB"},
                    ColumnCase{stream("Video + audio", 500, 1000, true), DownloadStatus::downloading, "film", "≈50%",
                               0.5, "", "Video + audio: 500 bytes of 1 KB"},
                    ColumnCase{stream("Video", 900, 1000, true, true), DownloadStatus::downloading, "film", "≈100%",
                               1.0, "", "Video: 900 bytes of 1 KB"},
                    ColumnCase{stream("Video", 1500, 1000), DownloadStatus::downloading, "film", "100%", 1.0, "",
                               "Video: 2 KB of 1 KB"},
                    ColumnCase{stream("Video", 2'000'000, std::nullopt), DownloadStatus::downloading, "film", "2 MB",
                               std::nullopt, "", "Video: 2 MB received"},
                    ColumnCase{stream("Video", 2'000'000, 0), DownloadStatus::downloading, "film", "2 MB", std::nullopt,
                               "", "Video: 2 MB of Zero KB"},
                    ColumnCase{stream("Video", 300, 1000, true), DownloadStatus::completed, "film", "100%", 1.0, "",
                               "Video: 300 bytes of 1 KB"},
                    ColumnCase{stream("Audio", 300, std::nullopt), DownloadStatus::completed, "waveform", "100%",
                               std::nullopt, "", "Audio: 300 bytes received"},
                    ColumnCase{stream("Video", 10, 1000, false, false, 3, 120), DownloadStatus::downloading, "film",
                               "1%", 0.01, "Fragment 3 of 120", "Video: 10 bytes of 1 KB"},
                    ColumnCase{stream("Video", 10, 1000, false, false, 3, std::nullopt), DownloadStatus::downloading,
                               "film", "1%", 0.01, "", "Video: 10 bytes of 1 KB"},
                    ColumnCase{stream("Video", 10, 1000, false, false, std::nullopt, 120), DownloadStatus::paused,
                               "film", "1%", 0.01, "", "Video: 10 bytes of 1 KB"}));

// Downloading, assembling and completed use the accent; paused uses orange, failed red, and queued
// and connecting the secondary colour.
TEST(VideoStreamModelTest, ColoursFollowTheStatus)
{
    const Palette *palette = Palette::instance();
    const VideoStreamProgress half = stream("Video", 5, 10);
    EXPECT_EQ(VideoStreamModel::column(half, DownloadStatus::downloading).tint, Palette::accent());
    EXPECT_EQ(VideoStreamModel::column(half, DownloadStatus::assembling).tint, Palette::accent());
    EXPECT_EQ(VideoStreamModel::column(half, DownloadStatus::completed).tint, Palette::accent());
    EXPECT_EQ(VideoStreamModel::column(half, DownloadStatus::paused).tint, palette->orange());
    EXPECT_EQ(VideoStreamModel::column(half, DownloadStatus::failed).tint, palette->red());
    EXPECT_EQ(VideoStreamModel::column(half, DownloadStatus::queued).tint, palette->secondary());
    EXPECT_EQ(VideoStreamModel::column(half, DownloadStatus::connecting).tint, palette->secondary());
}

TEST(VideoStreamModelTest, OneColumnPerStreamInOrder)
{
    VideoProgress progress;
    progress.streams = {stream("Video", 5, 10), stream("Audio", 1, 10)};
    // The second stream gets its own id, since the helper gives every stream the same one.
    progress.streams[1].id = QStringLiteral("140");
    VideoStreamModel model;
    // With progress and status set, the model holds one row per stream in order: the audio row
    // gets waveform, and a downloading status makes the model animated.
    model.setProgressValue(QVariant::fromValue(progress));
    model.setStatusValue(int(DownloadStatus::downloading));
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.data(model.index(0), VideoStreamModel::TitleRole).toString(), QStringLiteral("Video"));
    EXPECT_EQ(model.data(model.index(1), VideoStreamModel::SymbolRole).toString(), QStringLiteral("waveform"));
    EXPECT_TRUE(model.animated());
}

} // namespace
