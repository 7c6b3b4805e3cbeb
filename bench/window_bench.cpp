// Orvella's window under load: a library of 10,000 items and six downloads at eight
// connections each from 127.0.0.1 for 20 s. Prints the time to the first frame after launch,
// the main thread's time for the six additions, its CPU share, and the longest main-thread stall
// (with when it came) and frame. See README.md.
//
// `window_bench scale`: a library of 50,000 items instead, and what the user does to it:
// scrolling to the end, typing a search, one status change, Resume All, Pause All and Clear
// Completed, each with the main thread's time and the memory before and after.
//
// `window_bench display`: the same library in the program itself on a virtual X display of its
// own (Xvfb), typing the search key by key as a person does and timing, from the screen, when
// each key's letter and the list under it are drawn.
//
// The parent prepares the data folder and serves the files; the window runs in a child
// process in a session of its own, so that "launch" is a real process start.
#include "DisplaySearch.h"
#include "PrivateUserFolders.h"
#include "TestServer.h"
#include "XvfbServer.h"

#include "files/DownloadRepository.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>

#include <unistd.h>

namespace {

constexpr int libraryItems = 10'000;
constexpr int scaleItems = 50'000;
constexpr int downloads = 6;
constexpr int connections = 8;
// Each connection gets 64 KiB every 40 ms (1.6 MB/s), so no file ends within the run.
constexpr qint64 fileSize = 400'000'000;

/// Three of four items completed, the others paused; their links lead to `site`. With `planned`,
/// each paused item has planned four connections, whose per-connection view its row then shows.
QList<DownloadItem> library(const QString &target, int count, const QString &site, bool planned = false)
{
    QList<DownloadItem> items;
    items.reserve(count);
    const QUrl folder = QUrl::fromLocalFile(target + u'/');
    for (int index = 0; index < count; ++index) {
        const QString name = QStringLiteral("archive-%1.zip").arg(index, 5, 10, QLatin1Char('0'));
        DownloadItem item = DownloadItem::create(QUrl(site + name), name, folder, true);
        const bool completed = index % 4 != 0;
        item.status = completed ? DownloadStatus::completed : DownloadStatus::paused;
        item.totalBytes = 10'000'000 + index;
        // A paused item without segments holds no bytes yet.
        item.downloadedBytes = completed ? *item.totalBytes : 0;
        if (completed)
            item.savedPath = QUrl::fromLocalFile(target + u'/' + name);
        if (planned && !completed) {
            item.supportsRanges = true;
            item.etag = QStringLiteral("\"bench\"");
            item.segments = DownloadSegment::plan(item.totalBytes, true, 4);
        }
        items.append(item);
    }
    return items;
}

QString scratchBase()
{
    return QDir(QStringLiteral("/var/tmp")).exists() ? QStringLiteral("/var/tmp") : QDir::tempPath();
}

/// Runs this program's window side on `data` with `arguments`.
int runChild(const QString &program, const QString &data, const QStringList &arguments)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DOWNLOAD_MANAGER_DATA_DIR"), data);
    if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")) && !environment.contains(QStringLiteral("DISPLAY")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    // A session of its own, as a desktop's launcher starts an application: the kernel shares
    // the processor between sessions first, and the test servers are not the window's.
    // ORVELLA_BENCH_SAME_SESSION keeps it in this one, as figures before that change were taken.
    if (!qEnvironmentVariableIsSet("ORVELLA_BENCH_SAME_SESSION"))
        child.setChildProcessModifier([] { ::setsid(); });
    child.start(program, arguments);
    child.waitForFinished(-1);
    return child.exitCode();
}

int runScaleParent(const QString &program)
{
    QTemporaryDir data(scratchBase() + QStringLiteral("/orvella-window-bench-XXXXXX"));
    QTemporaryDir target(scratchBase() + QStringLiteral("/orvella-window-bench-files-XXXXXX"));
    // A port nobody listens on: resumed items fail at once, and nothing leaves the machine.
    DownloadRepository(QUrl::fromLocalFile(data.path() + u'/'))
        .save({QUrl::fromLocalFile(target.path() + u'/'), downloads, connections},
              library(target.path(), scaleItems, QStringLiteral("http://127.0.0.1:9/files/"), true));
    return runChild(program, data.path(), {QStringLiteral("--scale-window")});
}

/// The load average over the last minute, as /proc/loadavg tells it.
QString loadAverage()
{
    QFile load(QStringLiteral("/proc/loadavg"));
    return load.open(QIODevice::ReadOnly) ? QString::fromLatin1(load.readAll().split(' ').value(0)) : QString();
}

int runDisplayParent()
{
    // Each key's figures reach the output as soon as they are known.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // Settings of its own, where the welcome has been seen, and sockets of its own, so that the
    // program never hands over to a copy running elsewhere.
    const PrivateUserFolders folders;
    QSettings(QStringLiteral("Orvella"), QStringLiteral("Orvella"))
        .setValue(QStringLiteral("OrvellaWelcomeCompleted"), true);
    QTemporaryDir data(scratchBase() + QStringLiteral("/orvella-window-bench-XXXXXX"));
    QTemporaryDir target(scratchBase() + QStringLiteral("/orvella-window-bench-files-XXXXXX"));
    DownloadRepository(QUrl::fromLocalFile(data.path() + u'/'))
        .save({QUrl::fromLocalFile(target.path() + u'/'), downloads, connections},
              library(target.path(), scaleItems, QStringLiteral("http://127.0.0.1:9/files/"), true));
    const XvfbServer server(1280, 800);
    if (server.display().isEmpty()) {
        std::fprintf(stderr, "Xvfb did not start (scripts/setup --bench installs it)\n");
        return 1;
    }
    QProcess app;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), server.display());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DOWNLOAD_MANAGER_DATA_DIR"), data.path());
    app.setProcessEnvironment(environment);
    app.setProcessChannelMode(QProcess::ForwardedChannels);
    std::printf("library: %d items; load average %s at the start\n", scaleItems, qPrintable(loadAverage()));
    app.start(QStringLiteral(ORVELLA_APP), {});
    const int result = DisplaySearch(server.display()).run();
    std::printf("load average %s at the end\n", qPrintable(loadAverage()));
    app.terminate();
    app.waitForFinished(30'000);
    return result;
}

int runParent(const QString &program)
{
    QTemporaryDir data(scratchBase() + QStringLiteral("/orvella-window-bench-XXXXXX"));
    QTemporaryDir target(scratchBase() + QStringLiteral("/orvella-window-bench-files-XXXXXX"));
    DownloadRepository(QUrl::fromLocalFile(data.path() + u'/'))
        .save({QUrl::fromLocalFile(target.path() + u'/'), downloads, connections},
              library(target.path(), libraryItems, QStringLiteral("https://files.example.com/")));

    ServedFile file;
    file.body = TestServer::patternBody(fileSize);
    file.etag = "\"bench\"";
    file.chunkSize = 64 * 1024;
    file.chunkDelay = std::chrono::milliseconds(40);
    // One server's workers serve 32 connections at a time: three downloads each.
    TestServer first;
    TestServer second;
    QStringList links;
    for (int index = 0; index < downloads; ++index) {
        TestServer &server = index % 2 == 0 ? first : second;
        const QString path = QStringLiteral("/bench/video-%1.mkv").arg(index);
        server.serve(path, file);
        links.append(server.url(path).toString());
    }
    return runChild(program, data.path(), QStringList{QStringLiteral("--window")} + links);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QString window = QCoreApplication::applicationDirPath() + QStringLiteral("/window_bench_window");
    if (argc > 1 && qstrcmp(argv[1], "scale") == 0)
        return runScaleParent(window);
    if (argc > 1 && qstrcmp(argv[1], "display") == 0)
        return runDisplayParent();
    return runParent(window);
}
