/*
 * Table-driven checks of the text formatters in Display: byteCount for sizes, speed for rates,
 * remaining for the time left on a DownloadItem, and symbol for the icon name of a file. Each row
 * pairs one input with the exact string expected, so the tables spell out the rounding, clamping
 * and fallback rules.
 */
#include "Display.h"

#include "records/DownloadItem.h"

#include <gmock/gmock.h>

#include <cmath>
#include <limits>

namespace {

struct ByteCountCase
{
    qint64 bytes;
    const char *text;
};

class ByteCountTest : public testing::TestWithParam<ByteCountCase>
{
};

TEST_P(ByteCountTest, ReadsAsAFileStyleCount)
{
    EXPECT_EQ(Display::byteCount(GetParam().bytes), QString::fromUtf8(GetParam().text));
}

// Units are decimal: 1000 is 1 KB and 1024 still reads 1 KB. Below 1000 it counts bytes, singular
// for 1 and "Zero KB" for 0. KB rounds to whole numbers (1499 is 1 KB, 1500 is 2 KB), MB to one
// decimal, GB and above to two, dropping trailing zeros. A value that rounds up to 1000 of a unit
// moves up: 999,500 is 1 MB. Negatives keep their sign.
INSTANTIATE_TEST_SUITE_P(
    Table, ByteCountTest,
    testing::Values(ByteCountCase{0, "Zero KB"}, ByteCountCase{1, "1 byte"}, ByteCountCase{2, "2 bytes"},
                    ByteCountCase{999, "999 bytes"}, ByteCountCase{1000, "1 KB"}, ByteCountCase{1499, "1 KB"},
                    ByteCountCase{1500, "2 KB"}, ByteCountCase{1024, "1 KB"}, ByteCountCase{999'499, "999 KB"},
                    ByteCountCase{999'500, "1 MB"}, ByteCountCase{1'000'000, "1 MB"}, ByteCountCase{1'049'999, "1 MB"},
                    ByteCountCase{1'050'000, "1.1 MB"}, ByteCountCase{1'234'567, "1.2 MB"},
                    ByteCountCase{2'097'152, "2.1 MB"}, ByteCountCase{999'949'999, "999.9 MB"},
                    ByteCountCase{999'950'000, "1 GB"}, ByteCountCase{1'000'000'000, "1 GB"},
                    ByteCountCase{1'500'000'000, "1.5 GB"}, ByteCountCase{1'234'567'890, "1.23 GB"},
                    ByteCountCase{1'999'999'999, "2 GB"}, ByteCountCase{1'230'000'000'000, "1.23 TB"},
                    ByteCountCase{5'000'000'000'000'000, "5 PB"},
                    ByteCountCase{std::numeric_limits<qint64>::max(), "9.22 EB"}, ByteCountCase{-1500, "-2 KB"}));

struct SpeedCase
{
    double bytesPerSecond;
    const char *text;
};

class SpeedTest : public testing::TestWithParam<SpeedCase>
{
};

TEST_P(SpeedTest, TruncatesToWholeBytesPerSecond)
{
    EXPECT_EQ(Display::speed(GetParam().bytesPerSecond), QString::fromUtf8(GetParam().text));
}

// Zero, negative, NaN and minus infinity give "0 KB/s", unlike the "Zero KB/s" that 0.4 gives
// after truncation to 0 bytes. 1.9 truncates to 1 byte/s; 1500.9 becomes 1500 and then rounds to 2
// KB/s as in byteCount. Infinity and 1e300 clamp to the qint64 maximum, 9.22 EB/s.
INSTANTIATE_TEST_SUITE_P(
    Table, SpeedTest,
    testing::Values(SpeedCase{0, "0 KB/s"}, SpeedCase{-5, "0 KB/s"}, SpeedCase{std::nan(""), "0 KB/s"},
                    SpeedCase{-std::numeric_limits<double>::infinity(), "0 KB/s"}, SpeedCase{0.4, "Zero KB/s"},
                    SpeedCase{1.9, "1 byte/s"}, SpeedCase{1500.9, "2 KB/s"}, SpeedCase{2'400'000, "2.4 MB/s"},
                    SpeedCase{std::numeric_limits<double>::infinity(), "9.22 EB/s"}, SpeedCase{1e300, "9.22 EB/s"}));

struct RemainingCase
{
    std::optional<qint64> totalBytes;
    qint64 downloadedBytes;
    double bytesPerSecond;
    std::optional<const char *> text;
};

class RemainingTest : public testing::TestWithParam<RemainingCase>
{
};

TEST_P(RemainingTest, ReadsTheWholeTimeLeft)
{
    DownloadItem item;
    item.totalBytes = GetParam().totalBytes;
    item.downloadedBytes = GetParam().downloadedBytes;
    // The result is empty when no time can be given, so the row's optional text must match in
    // presence before the text is compared.
    const std::optional<QString> text = Display::remaining(item, GetParam().bytesPerSecond);
    ASSERT_EQ(text.has_value(), GetParam().text.has_value());
    if (text) {
        EXPECT_EQ(*text, QString::fromUtf8(*GetParam().text));
    }
}

// No text for a speed that is zero, negative or NaN, or for an unknown total. The time is (total −
// downloaded) / speed, rounded down to whole seconds: 999 bytes at 1000/s gives 0s. Over a minute
// it shows minutes and seconds, from an hour hours and minutes, with no day unit (108,300 s is 30h
// 5m). More downloaded than the total gives 0s. The last row clamps at the qint64 maximum of
// seconds: 2,562,047,788,015,215 h plus 1807 s, shown as 30m.
INSTANTIATE_TEST_SUITE_P(
    Table, RemainingTest,
    testing::Values(RemainingCase{1000, 0, 0, std::nullopt}, RemainingCase{1000, 0, -1, std::nullopt},
                    RemainingCase{1000, 0, std::nan(""), std::nullopt},
                    RemainingCase{std::nullopt, 0, 1000, std::nullopt}, RemainingCase{1000, 0, 1000, "1s left"},
                    RemainingCase{999, 0, 1000, "0s left"}, RemainingCase{599, 0, 10, "59s left"},
                    RemainingCase{42, 0, 1, "42s left"}, RemainingCase{60, 0, 1, "1m 0s left"},
                    RemainingCase{3599, 0, 1, "59m 59s left"}, RemainingCase{3600, 0, 1, "1h 0m left"},
                    RemainingCase{7199, 0, 1, "1h 59m left"}, RemainingCase{108'300, 0, 1, "30h 5m left"},
                    RemainingCase{1000, 1500, 10, "0s left"}, RemainingCase{2000, 1000, 1000, "1s left"},
                    RemainingCase{std::numeric_limits<qint64>::max(), 0, 1e-300, "2562047788015215h 30m left"}));

struct SymbolCase
{
    const char *filename;
    const char *symbol;
};

class SymbolTest : public testing::TestWithParam<SymbolCase>
{
};

TEST_P(SymbolTest, FollowsTheLastExtension)
{
    EXPECT_EQ(Display::symbol(QString::fromUtf8(GetParam().filename)), QString::fromUtf8(GetParam().symbol));
}

// Only the extension of the last path part counts, case-insensitively: backup.tar.gz is an archive
// by gz, and folder.zip/inner has no extension. No extension, a trailing dot, an empty name or an
// unlisted type such as tiff all give doc.
INSTANTIATE_TEST_SUITE_P(
    Table, SymbolTest,
    testing::Values(SymbolCase{"Movie.MKV", "film"}, SymbolCase{"clip.webm", "film"},
                    SymbolCase{"notes.TXT", "doc.text"}, SymbolCase{"report.docx", "doc.text"},
                    SymbolCase{"song.flac", "music.note"}, SymbolCase{"installer.pkg", "opticaldiscdrive"},
                    SymbolCase{"disk.iso", "opticaldiscdrive"}, SymbolCase{"backup.tar.gz", "doc.zipper"},
                    SymbolCase{"archive.7z", "doc.zipper"}, SymbolCase{"photo.HEIC", "photo"},
                    SymbolCase{"README", "doc"}, SymbolCase{"name.", "doc"}, SymbolCase{"picture.tiff", "doc"},
                    SymbolCase{"", "doc"}, SymbolCase{"folder.zip/inner", "doc"},
                    SymbolCase{"folder/inner.mp3", "music.note"}, SymbolCase{"Ünïcode.PNG", "photo"}));

} // namespace
