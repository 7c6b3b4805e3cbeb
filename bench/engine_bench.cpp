// Main-thread costs of the engine with a large library: start-up, one save, deleting the parts
// of a large download, and the main thread's stalls and processor time during a download.
// See README.md; bench/compare runs it.

#include "ProcessStatus.h"

#include "engine/DownloadManager.h"
#include "engine/SnapshotWriter.h"
#include "errors/DescribedError.h"
#include "files/DownloadRepository.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <tuple>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using Clock = std::chrono::steady_clock;
constexpr qint64 MiB = 1024 * 1024;

double milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

/// Processor time of the calling thread.
double threadCpuSeconds()
{
    timespec now = {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

QUrl folderUrl(const QString &path)
{
    return QUrl::fromLocalFile(QDir(path).absolutePath() + u'/');
}

/// A finished download as a grown library holds thousands of them.
DownloadItem finishedItem(int number, const QUrl &target)
{
    const QString name = u"archive-%1.tar.gz"_s.arg(number);
    DownloadItem item =
        DownloadItem::create(QUrl(u"https://downloads.example.com/releases/%1/%2?token=%3"_s.arg(number).arg(
                                 name, QUuid::createUuid().toString(QUuid::Id128))),
                             std::nullopt, target, false);
    const qint64 size = 64 * MiB + number;
    item.status = DownloadStatus::completed;
    item.completedAt = item.createdAt.addSecs(30);
    item.totalBytes = size;
    item.downloadedBytes = size;
    item.supportsRanges = true;
    item.etag = u"\"%1\""_s.arg(number, 16, 16, QChar(u'0'));
    item.lastModified = u"Wed, 21 Oct 2026 07:28:00 GMT"_s;
    item.segments = DownloadSegment::plan(size, true, 4);
    item.savedPath = QUrl::fromLocalFile(target.toLocalFile() + name);
    return item;
}

QList<DownloadItem> library(int count, const QUrl &target)
{
    QList<DownloadItem> items;
    for (int number = 0; number < count; ++number)
        items.append(finishedItem(number, target));
    return items;
}

/// Writes a library of `count` finished items into the data folder.
void makeLibrary(const QString &data, int count, const QString &target)
{
    DownloadRepository(folderUrl(data))
        .save(DownloadSettings::forDirectory(folderUrl(target)), library(count, folderUrl(target)));
    std::printf("library of %d items in %s\n", count, qPrintable(data));
}

/// Builds the engine on the data folder `runs` times and prints the first time, the median and the fastest.
/// The first build in a process touches every page of its memory for the first time, as a user's start
/// does; later ones reuse the pages the one before gave back to the allocator.
void timeStart(const QString &data, int runs)
{
    std::vector<double> times;
    qsizetype count = 0;
    double resident = 0;
    double peak = 0;
    for (int run = 0; run < runs; ++run) {
        const auto started = Clock::now();
        DownloadManager engine(folderUrl(data));
        times.push_back(milliseconds(Clock::now() - started));
        count = engine.items().size();
        if (run == 0) {
            resident = statusMiB("VmRSS");
            peak = statusMiB("VmHWM");
        }
    }
    std::vector<double> loads;
    for (int run = 0; run < runs; ++run) {
        const auto started = Clock::now();
        std::ignore = DownloadRepository(folderUrl(data)).load();
        loads.push_back(milliseconds(Clock::now() - started));
    }
    std::printf(
        "engine start with %lld items: first in the process %.1f ms; median %.1f ms, fastest %.1f ms (%d runs); "
        "of which loading the snapshot alone: median %.1f ms; resident after the first start %.1f MiB (at most %.1f)\n",
        qlonglong(count), times.front(), median(times), *std::min_element(times.begin(), times.end()), runs,
        median(loads), resident, peak);
}

/// The first save after a start, as a user's first change makes it: from the hand-over until the
/// snapshot is on disk, on the writer thread.
void timeFirstSave(const QString &data)
{
    const auto started = Clock::now();
    DownloadManager engine(folderUrl(data));
    const double opening = milliseconds(Clock::now() - started);
    const auto saved = Clock::now();
    engine.updateSettings(engine.settings());
    engine.shutdown(); // returns once the snapshot is on disk
    std::printf("first save after start with %lld items: %.1f ms from the hand-over to the disk (start, the first in "
                "the process, took %.1f ms)\n",
                qlonglong(engine.items().size()), milliseconds(Clock::now() - saved), opening);
}

/// One save: what the main thread spends, and what the writer spends encoding and writing.
void timeSave(const QString &data, int runs)
{
    timeFirstSave(data);
    DownloadManager engine(folderUrl(data));
    std::vector<double> mainThread;
    for (int run = 0; run < runs; ++run) {
        const auto started = Clock::now();
        engine.updateSettings(engine.settings()); // saves once, starts nothing
        mainThread.push_back(milliseconds(Clock::now() - started));
        // An edit after the save: the list's copy handed to the writer must detach here.
        const auto edited = Clock::now();
        engine.pause(QUuid::createUuid());
        mainThread.back() += milliseconds(Clock::now() - edited);
    }
    std::vector<double> adds;
    std::vector<double> removals;
    for (int run = 0; run < runs; ++run) {
        const auto started = Clock::now();
        const QUuid id = engine.add(u"https://downloads.example.com/new.bin"_s, std::nullopt, std::nullopt, false);
        adds.push_back(milliseconds(Clock::now() - started));
        // The first change after a save that waits while the writer writes the one before: the waiting
        // snapshot holds the engine's rows as they were.
        engine.updateSettings(engine.settings());
        engine.updateSettings(engine.settings());
        const auto removing = Clock::now();
        engine.remove(id);
        removals.push_back(milliseconds(Clock::now() - removing));
    }
    std::printf("adding a download to %lld items: main thread median %.2f ms; removing it while a save waits (the "
                "first change after that save) %.2f ms, the first time in the process %.2f ms\n",
                qlonglong(engine.items().size()), median(adds), median(removals), removals.front());
    // The writer's own time: a first write without primed texts encodes every item, later ones only
    // the changed item.
    SnapshotWriter writer(DownloadRepository(folderUrl(data)), [](const SnapshotWriter::Outcome &) {});
    SnapshotWriter::Items items;
    for (const DownloadItem &item : engine.items())
        items.append({std::make_shared<const DownloadItem>(item)});
    std::vector<double> writes;
    for (int run = 0; run <= runs; ++run) {
        DownloadItem changed = *items.at(run % items.size()).item;
        changed.message = u"changed"_s;
        items.set(run % items.size(), {std::make_shared<const DownloadItem>(changed)});
        const auto started = Clock::now();
        writer.submit({engine.settings(), items, Clock::now(), false, std::nullopt, false, {}});
        writer.waitUntilWritten();
        writes.push_back(milliseconds(Clock::now() - started));
    }
    const double first = writes.front();
    writes.erase(writes.begin());
    std::printf("one save with %lld items: main thread median %.2f ms; writer thread (encode + write + fdatasync) "
                "%.1f ms for an unprimed first, median %.1f ms for a later one with one item changed\n",
                qlonglong(engine.items().size()), median(mainThread), first, median(writes));
}

void writePart(const QString &path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    const QByteArray chunk(MiB, 'p');
    for (qint64 written = 0; written < size; written += chunk.size())
        file.write(chunk);
    file.flush();
    ::fdatasync(file.handle());
}

/// Removes a paused item that holds `mib` MiB in eight part files.
void timeDelete(const QString &data, qint64 mib, const QString &target)
{
    const qint64 size = mib * MiB;
    DownloadItem item =
        DownloadItem::create(QUrl(u"https://downloads.example.com/big.iso"_s), std::nullopt, folderUrl(target), false);
    item.totalBytes = size;
    item.supportsRanges = true;
    item.segments = DownloadSegment::plan(size, true, 8);
    const DownloadRepository repository(folderUrl(data));
    QList<DownloadItem> items = repository.load() ? repository.load()->items : QList<DownloadItem>();
    items.prepend(item);
    repository.save(DownloadSettings::forDirectory(folderUrl(target)), items);
    repository.prepare(item.id);
    for (const DownloadSegment &segment : std::as_const(item.segments))
        writePart(repository.part(item.id, segment.index).toLocalFile(), *segment.expectedBytes());

    DownloadManager engine(folderUrl(data));
    const auto started = Clock::now();
    engine.remove(item.id);
    const double mainThread = milliseconds(Clock::now() - started);
    while (!repository.setAsideFolders().isEmpty())
        QThread::msleep(5);
    std::printf("deleting the parts of %lld MiB: main thread %.2f ms; gone from the disk after %.0f ms\n",
                qlonglong(mib), mainThread, milliseconds(Clock::now() - started));
}

/// Downloads `url` with eight connections while a main-thread timer measures how late it fires,
/// and prints the longest stall and the main thread's processor time.
int timeStalls(QCoreApplication &application, const QString &data, const QString &target, const QString &url)
{
    DownloadManager engine(folderUrl(data));
    DownloadSettings settings = engine.settings();
    settings.directory = folderUrl(target);
    settings.connectionsPerDownload = 8;
    engine.updateSettings(settings);

    constexpr auto interval = std::chrono::milliseconds(2);
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(interval);
    std::vector<double> lateness;
    auto last = Clock::now();
    Clock::time_point started;
    double worstAt = 0;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const auto now = Clock::now();
        lateness.push_back(std::max(0.0, milliseconds(now - last - interval)));
        if (lateness.back() >= *std::max_element(lateness.begin(), lateness.end()))
            worstAt = std::chrono::duration<double>(last - started).count();
        last = now;
    });
    double busiestSecond = 0;
    double secondStart = threadCpuSeconds();
    QTimer seconds;
    seconds.setInterval(1000);
    QObject::connect(&seconds, &QTimer::timeout, [&] {
        const double now = threadCpuSeconds();
        busiestSecond = std::max(busiestSecond, now - secondStart);
        secondStart = now;
    });

    const double cpuStart = threadCpuSeconds();
    started = Clock::now();
    last = started;
    probe.start();
    seconds.start();
    engine.add(url, std::nullopt, std::nullopt, true);
    bool finishing = false;
    QObject::connect(&engine, &DownloadManager::itemsChanged, &application, [&] {
        const DownloadStatus status = engine.items().first().status;
        if (finishing || status.isActive() || status == DownloadStatus::queued)
            return;
        finishing = true;
        engine.waitForStoppedTransfers(
            [&, completed = status == DownloadStatus::completed] { application.exit(completed ? 0 : 1); });
    });
    const int result = application.exec();
    const double wall = std::chrono::duration<double>(Clock::now() - started).count();
    const double cpu = threadCpuSeconds() - cpuStart;
    std::sort(lateness.begin(), lateness.end());
    std::printf("download with %lld items: %.2f s; main thread %.1f%% of a core (busiest second %.0f%%); "
                "longest stall %.1f ms (from %.2f s on), 99th percentile %.2f ms\n",
                qlonglong(engine.items().size() - 1), wall, 100 * cpu / wall, 100 * busiestSecond,
                lateness.empty() ? 0.0 : lateness.back(), worstAt,
                lateness.empty() ? 0.0 : lateness.at(lateness.size() * 99 / 100));
    return result;
}

void usage()
{
    std::fprintf(stderr,
                 "usage: engine_bench library N DATA TARGET | start DATA [RUNS] | save DATA [RUNS]\n"
                 "       | delete DATA MIB TARGET | stalls DATA TARGET URL\n");
    std::exit(2);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments().mid(1);
    if (arguments.size() < 2)
        usage();
    const QString mode = arguments.at(0);
    const QString data = arguments.at(1);
    try {
        if (mode == u"library"_s && arguments.size() == 4)
            makeLibrary(arguments.at(2), arguments.at(1).toInt(), arguments.at(3));
        else if (mode == u"start"_s)
            timeStart(data, arguments.value(2, u"7"_s).toInt());
        else if (mode == u"save"_s)
            timeSave(data, arguments.value(2, u"21"_s).toInt());
        else if (mode == u"delete"_s && arguments.size() == 4)
            timeDelete(data, arguments.at(2).toLongLong(), arguments.at(3));
        else if (mode == u"stalls"_s && arguments.size() == 4)
            return timeStalls(application, data, arguments.at(2), arguments.at(3));
        else
            usage();
    } catch (const DescribedError &error) {
        std::fprintf(stderr, "engine_bench: %s\n", qPrintable(error.description()));
        return 1;
    }
    return 0;
}
