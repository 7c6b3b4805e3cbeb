/*
 * Builds download records and settings with fixed, known contents for tests of their saved form.
 * Each function returns a new value. videoItem starts from bareHttpItem and overrides its
 * identity, source, filename and status, then adds a video choice and the progress of two streams.
 * fullHttpItem fills every field with values that are hard to carry: percent-escapes and non-ASCII
 * text in the URL and file name, a quote in the file name, a space in the directory, millisecond
 * timestamps and 64-bit extremes.
 */
#include "SampleItems.h"

#include <limits>

namespace SampleItems {

DownloadItem fullHttpItem()
{
    DownloadItem item;
    item.id = QUuid::fromString(QStringLiteral("6ba7b810-9dad-11d1-80b4-00c04fd430c8"));
    item.source = QUrl(QStringLiteral("https://example.com/a%20b/r\u00E9sum\u00E9.zip?x=1&y=%26"));
    item.filename = QStringLiteral("r\u00E9sum\u00E9 \"final\".zip");
    item.customFilename = true;
    item.directory = QUrl::fromLocalFile(QStringLiteral("/tmp/My Downloads/"));
    item.status = DownloadStatus::completed;
    item.createdAt = QDateTime::fromString(QStringLiteral("2024-03-05T10:20:30.456Z"), Qt::ISODateWithMs);
    item.completedAt = QDateTime::fromString(QStringLiteral("1999-12-31T23:59:59.001Z"), Qt::ISODateWithMs);
    // totalBytes is the largest qint64. downloadedBytes is 2^53 + 1 = 9,007,199,254,740,993, the
    // first integer a double cannot hold exactly, so a saved form that passes numbers through a
    // double would change it.
    item.totalBytes = std::numeric_limits<qint64>::max();
    item.downloadedBytes = (qint64(1) << 53) + 1;
    item.supportsRanges = true;
    item.etag = QStringLiteral("\"abc\"");
    item.lastModified = QStringLiteral("Wed, 21 Oct 2015 07:28:00 GMT");
    // The second segment's middle value, 2,097,152, is one past the first's last value, 2,097,151.
    // The second's last value is one below the largest qint64.
    item.segments = {{0, 0, 2'097'151}, {1, 2'097'152, std::numeric_limits<qint64>::max() - 1}};
    // The saved path's name carries a " (1)" suffix and no quotes, so it is not simply directory
    // plus filename.
    item.savedPath = QUrl::fromLocalFile(QStringLiteral("/tmp/My Downloads/r\u00E9sum\u00E9 (1).zip"));
    item.message = QStringLiteral("Saved.");
    return item;
}

// Only identity, source, filename, directory and a whole-second creation time are set; every other
// field keeps DownloadItem's defaults.
DownloadItem bareHttpItem()
{
    DownloadItem item;
    item.id = QUuid::fromString(QStringLiteral("00000000-0000-4000-8000-00000000000A"));
    item.source = QUrl(QStringLiteral("http://127.0.0.1:8080/file.bin"));
    item.filename = QStringLiteral("file.bin");
    item.directory = QUrl::fromLocalFile(QStringLiteral("/tmp/"));
    item.createdAt = QDateTime::fromString(QStringLiteral("2001-01-01T00:00:00Z"), Qt::ISODate);
    return item;
}

DownloadItem videoItem()
{
    DownloadItem item = bareHttpItem();
    item.id = QUuid::fromString(QStringLiteral("F81D4FAE-7DEC-11D0-A765-00A0C91E6BF6"));
    item.source = QUrl(QStringLiteral("https://www.youtube.com/watch?v=abc"));
    item.filename = QStringLiteral("Clip.mp4");
    item.status = DownloadStatus::downloading;
    item.video = VideoDownload{QStringLiteral("abc"),
                               QStringLiteral("Clip"),
                               VideoPlatform::youtube,
                               QUrl(QStringLiteral("https://i.example.com/vi/abc/hq.jpg")),
                               212.5,
                               VideoQuality{QStringLiteral("size-720"), QStringLiteral("720p"), 720, 1280},
                               VideoOutput::m4a};
    VideoProgress progress;
    // The first stream fills every optional value and the second leaves each of its std::optional
    // fields empty, so both cases are present.
    progress.streams = {
        {QStringLiteral("137"), QStringLiteral("Video"), 1'000, 5'000, true, false, 3, 10},
        {QStringLiteral("140"), QStringLiteral("Audio"), 700, std::nullopt, false, true, std::nullopt, std::nullopt},
    };
    progress.processing = true;
    progress.sequence = 42;
    // 0.75 is exact in binary, so this speed can round-trip without rounding.
    progress.speed = 123456.75;
    item.videoProgress = progress;
    return item;
}

DownloadSettings settings()
{
    // The braced values follow DownloadSettings' member order; the directory is the same one
    // fullHttpItem uses.
    return {QUrl::fromLocalFile(QStringLiteral("/tmp/My Downloads/")), 3, 6};
}

} // namespace SampleItems
