/*
 * Builds a data folder for the window tests. savedItems describes six downloads in fixed states,
 * and writeSnapshot saves them through DownloadRepository, then writes the files and part files
 * those states point at. addLiveDownloads adds four downloads that come from the fixture's test
 * server and its silent listener. The two temporary folders and both servers are members of the
 * fixture, so they all live exactly as long as it does.
 */
#include "LibraryFixture.h"

#include "engine/DownloadManager.h"
#include "files/DownloadRepository.h"

#include <QDir>
#include <QFile>

namespace {

// The paused ISO's fixed id, so that expandedId and the part files written by writeSnapshot name
// the same item on every run.
const QUuid pausedIso = QUuid::fromString(QStringLiteral("0F9A0C55-4C1E-4B39-9D4B-1C1A4A0E0001"));

// Measured from the current UTC time, so createdAt stays relative to the run: minutesAgo(90)
// subtracts 5400 seconds.
QDateTime minutesAgo(int minutes)
{
    return QDateTime::currentDateTimeUtc().addSecs(-60 * minutes);
}

DownloadItem fileItem(const QString &link, const QString &name, const QString &target)
{
    // The target gets a trailing slash so its URL names a folder; every item built here is created
    // 90 minutes ago.
    DownloadItem item = DownloadItem::create(QUrl(link), name, QUrl::fromLocalFile(target + u'/'), true);
    item.createdAt = minutesAgo(90);
    return item;
}

// Splits total bytes into count inclusive ranges of total / count bytes each, and the last range
// takes the remainder. With 80'000'000 and 8, each range holds 10'000'000 bytes and the last runs
// from 70'000'000 to 79'999'999; with 734'003'200 and 4, each holds 183'500'800 and the last ends
// at 734'003'199.
QList<DownloadSegment> segments(qint64 total, int count)
{
    QList<DownloadSegment> planned;
    const qint64 size = total / count;
    for (int index = 0; index < count; ++index) {
        const qint64 start = index * size;
        // The last end is pinned to total - 1, so bytes lost to the integer division still belong
        // to a segment.
        const qint64 end = index == count - 1 ? total - 1 : start + size - 1;
        planned.append({index, start, end});
    }
    return planned;
}

void writeFile(const QString &path, qint64 size)
{
    // The parent folder is created first, because part files can sit in folders that do not exist
    // yet; a file that fails to open is left unwritten with no error.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(TestServer::patternBody(size));
}

// An mp4 asks for a fixed 1080p quality; every other output asks for VideoQuality::best().
VideoDownload video(const QString &title, VideoOutput output)
{
    return VideoDownload{QStringLiteral("dQw4w9WgXcQ"),
                         title,
                         VideoPlatform::youtube,
                         std::nullopt,
                         754,
                         output == VideoOutput::mp4
                             ? VideoQuality{QStringLiteral("size-1080"), QStringLiteral("1080p"), 1080, 1920}
                             : VideoQuality::best(),
                         output};
}

} // namespace

LibraryFixture::LibraryFixture() = default;

// The ISO's id, the same one writeSnapshot writes part files for.
QUuid LibraryFixture::expandedId() const
{
    return pausedIso;
}

QList<DownloadItem> LibraryFixture::savedItems() const
{
    // Every item's folder and saved path point into m_target, so the completed items name files
    // that writeSnapshot then creates.
    const QString target = m_target.path();
    QList<DownloadItem> items;

    DownloadItem trail = fileItem(QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ"),
                                  QStringLiteral("Mountain Trail Timelapse.mp4"), target);
    trail.video = video(QStringLiteral("Mountain Trail Timelapse"), VideoOutput::mp4);
    trail.status = DownloadStatus::completed;
    // A finished mp4 whose video and audio streams both report their full sizes, which add up to
    // totalBytes: 41'000'000 + 7'300'000 = 48'300'000.
    trail.totalBytes = trail.downloadedBytes = 48'300'000;
    trail.videoProgress = VideoProgress{{{QStringLiteral("137"), QStringLiteral("Video"), 41'000'000, 41'000'000, false,
                                          true, std::nullopt, std::nullopt},
                                         {QStringLiteral("140"), QStringLiteral("Audio"), 7'300'000, 7'300'000, false,
                                          true, std::nullopt, std::nullopt}},
                                        false,
                                        80,
                                        0};
    trail.savedPath = QUrl::fromLocalFile(target + QStringLiteral("/Mountain Trail Timelapse.mp4"));
    items.append(trail);

    DownloadItem dataset = fileItem(QStringLiteral("https://data.example.org/exports/dataset-2026.tar.gz"),
                                    QStringLiteral("dataset-2026.tar.gz"), target);
    // A failed item with range support, an ETag and four planned segments, but with no bytes
    // received.
    dataset.status = DownloadStatus::failed;
    dataset.totalBytes = 734'003'200;
    dataset.downloadedBytes = 0;
    dataset.supportsRanges = true;
    dataset.etag = QStringLiteral("\"d26\"");
    dataset.segments = segments(*dataset.totalBytes, 4);
    dataset.message = QStringLiteral("The server answered with status 503 (Service Unavailable).");
    items.append(dataset);

    DownloadItem iso = fileItem(QStringLiteral("https://releases.example.com/24.04/ubuntu-24.04-desktop-amd64.iso"),
                                QStringLiteral("ubuntu-24.04-desktop-amd64.iso"), target);
    iso.id = pausedIso;
    iso.status = DownloadStatus::paused;
    // downloadedBytes stays unset here; the part files written in writeSnapshot hold 53'000'000 of
    // its 80'000'000 bytes.
    iso.totalBytes = 80'000'000;
    iso.supportsRanges = true;
    iso.etag = QStringLiteral("\"iso-2404\"");
    iso.segments = segments(*iso.totalBytes, 8);
    iso.message = QStringLiteral("Ready to resume after restarting the app.");
    items.append(iso);

    DownloadItem podcast = fileItem(QStringLiteral("https://www.youtube.com/watch?v=pod42"),
                                    QStringLiteral("Podcast Episode 42.m4a"), target);
    // A paused m4a with no totalBytes; its single audio stream has 12'400'000 of 30'100'000 bytes,
    // which matches downloadedBytes.
    podcast.video = video(QStringLiteral("Podcast Episode 42"), VideoOutput::m4a);
    podcast.status = DownloadStatus::paused;
    podcast.downloadedBytes = 12'400'000;
    podcast.videoProgress = VideoProgress{
        {{QStringLiteral("140"), QStringLiteral("Audio"), 12'400'000, 30'100'000, true, false, 31, 74}}, false, 31, 0};
    items.append(podcast);

    DownloadItem report = fileItem(QStringLiteral("https://cdn.example.com/reports/Quarterly%20report.pdf"),
                                   QStringLiteral("Quarterly report.pdf"), target);
    report.status = DownloadStatus::completed;
    report.totalBytes = report.downloadedBytes = 2'480'000;
    // One segment covers the whole report, from 0 to 2'479'999.
    report.segments = segments(*report.totalBytes, 1);
    report.savedPath = QUrl::fromLocalFile(target + QStringLiteral("/Quarterly report.pdf"));
    items.append(report);

    DownloadItem photos = fileItem(QStringLiteral("https://files.example.net/share/holiday-photos.zip"),
                                   QStringLiteral("holiday-photos.zip"), target);
    photos.status = DownloadStatus::completed;
    photos.totalBytes = photos.downloadedBytes = 1'250'000'000;
    // 1'250'000'000 bytes split into eight segments of 156'250'000 bytes each.
    photos.segments = segments(*photos.totalBytes, 8);
    photos.savedPath = QUrl::fromLocalFile(target + QStringLiteral("/holiday-photos.zip"));
    items.append(photos);
    return items;
}

void LibraryFixture::writeSnapshot()
{
    // The repository is rooted at m_data, so the snapshot and the part files land under dataPath.
    const DownloadRepository repository(QUrl::fromLocalFile(m_data.path() + u'/'));
    const QList<DownloadItem> items = savedItems();
    // The items are saved with settings whose folder is m_target. Each item with a saved path then
    // gets a 1024-byte file there: the three completed items have one, and the paused and failed
    // ones do not.
    repository.save({QUrl::fromLocalFile(m_target.path() + u'/'), 3, 8}, items);
    for (const DownloadItem &item : items) {
        if (item.savedPath)
            writeFile(item.savedPath->toLocalFile(), 1024);
    }
    // The paused ISO holds part of each segment, so its connections show progress.
    const QList<qint64> held{10'000'000, 7'400'000, 9'100'000, 3'000'000, 10'000'000, 5'500'000, 6'800'000, 1'200'000};
    // One part file for each of the ISO's eight segments, index 0 to 7; no value exceeds the
    // 10'000'000-byte segment size.
    for (qsizetype index = 0; index < held.size(); ++index)
        writeFile(repository.part(pausedIso, index).toLocalFile(), held.at(index));
}

void LibraryFixture::addLiveDownloads(DownloadManager &manager)
{
    // The installer's 96'000'000 bytes go out in 64 KiB chunks every 100 ms, about 655'360 bytes a
    // second. The body therefore takes roughly 146 seconds to send in full.
    ServedFile installer;
    installer.body = TestServer::patternBody(96'000'000);
    installer.etag = "\"setup-3\"";
    installer.chunkSize = 64 * 1024;
    installer.chunkDelay = std::chrono::milliseconds(100);
    m_server.serve(QStringLiteral("/downloads/Orvella-Setup-3.2.pkg"), installer);

    // The album copies the installer's pacing but drops range support and the ETag; at the same
    // chunk rate its 24'000'000 bytes take about 37 seconds.
    ServedFile album = installer;
    album.body = TestServer::patternBody(24'000'000);
    album.ranges = false;
    album.etag.clear();
    m_server.serve(QStringLiteral("/music/symphony-no-9.flac"), album);
    // The handbook reuses the installer's whole setup, body and ETag included.
    m_server.serve(QStringLiteral("/docs/handbook.pdf"), installer);

    const QUrl target = QUrl::fromLocalFile(m_target.path() + u'/');
    // The first link points at the silent listener instead of the test server; the other three
    // point at m_server paths set up above.
    manager.add(m_silent.url(QStringLiteral("/stream/live-session.mkv")).toString(), std::nullopt, target, true);
    manager.add(m_server.url(QStringLiteral("/music/symphony-no-9.flac")).toString(), std::nullopt, target, true);
    manager.add(m_server.url(QStringLiteral("/downloads/Orvella-Setup-3.2.pkg")).toString(), std::nullopt, target,
                true);
    manager.add(m_server.url(QStringLiteral("/docs/handbook.pdf")).toString(), std::nullopt, target, true);
}

void LibraryFixture::writeFutureSnapshot(const QString &dataPath)
{
    // Writes the snapshot file directly, with a version field of 2 and no items. Opening for
    // writing truncates any existing state.json, and a failed open leaves the folder untouched.
    QFile file(dataPath + QStringLiteral("/state.json"));
    if (file.open(QIODevice::WriteOnly))
        file.write(
            R"({"version":2,"settings":{"directory":"file:///tmp/","simultaneousDownloads":2,"connectionsPerDownload":4},"items":[]})");
}
