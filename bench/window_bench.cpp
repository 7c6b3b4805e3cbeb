// Orvella's window under load: a library of 10,000 items and six downloads at eight
// connections each from 127.0.0.1 for 20 s. Prints the time to the first frame after launch,
// the main thread's CPU share, and the longest main-thread stall and frame. See README.md.
//
// The parent prepares the data folder and serves the files; the window runs in a child
// process, so that "launch" is a real process start.
#include "AppLauncher.h"
#include "AppShell.h"
#include "AppState.h"
#include "TestServer.h"

#include "files/DownloadRepository.h"
#include "engine/DownloadManager.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <unistd.h>

Q_IMPORT_QML_PLUGIN(Orvella_AppPlugin)
Q_IMPORT_QML_PLUGIN(Orvella_ComponentsPlugin)
Q_IMPORT_QML_PLUGIN(Orvella_BrandPlugin)

namespace {

constexpr int libraryItems = 10'000;
constexpr int downloads = 6;
constexpr int connections = 8;
constexpr int runSeconds = 20;
// Each connection gets 64 KiB every 40 ms (1.6 MB/s), so no file ends within the run.
constexpr qint64 fileSize = 400'000'000;

double seconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

/// Seconds since this process was started, from its start time in /proc.
double sinceLaunch()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // Fields after the command name (which may hold spaces) start after the last ')'.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    const double started = fields.value(19).toDouble() / double(sysconf(_SC_CLK_TCK));
    return seconds(CLOCK_BOOTTIME) - started;
}

QList<DownloadItem> library(const QString &target)
{
    QList<DownloadItem> items;
    items.reserve(libraryItems);
    const QUrl folder = QUrl::fromLocalFile(target + u'/');
    for (int index = 0; index < libraryItems; ++index) {
        const QString name = QStringLiteral("archive-%1.zip").arg(index, 5, 10, QLatin1Char('0'));
        DownloadItem item = DownloadItem::create(QUrl(QStringLiteral("https://files.example.com/") + name),
                                                 name, folder, true);
        const bool completed = index % 4 != 0;
        item.status = completed ? DownloadStatus::completed : DownloadStatus::paused;
        item.totalBytes = 10'000'000 + index;
        item.downloadedBytes = completed ? *item.totalBytes : index * 700;
        if (completed)
            item.savedPath = QUrl::fromLocalFile(target + u'/' + name);
        items.append(item);
    }
    return items;
}

int runParent(const QString &program)
{
    const QString base = QDir(QStringLiteral("/var/tmp")).exists() ? QStringLiteral("/var/tmp") : QDir::tempPath();
    QTemporaryDir data(base + QStringLiteral("/orvella-window-bench-XXXXXX"));
    QTemporaryDir target(base + QStringLiteral("/orvella-window-bench-files-XXXXXX"));
    DownloadRepository(QUrl::fromLocalFile(data.path() + u'/'))
        .save({QUrl::fromLocalFile(target.path() + u'/'), downloads, connections}, library(target.path()));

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

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DOWNLOAD_MANAGER_DATA_DIR"), data.path());
    if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")) && !environment.contains(QStringLiteral("DISPLAY")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(program, QStringList{QStringLiteral("--window")} + links);
    child.waitForFinished(-1);
    return child.exitCode();
}

/// The window's side: measures while the engine downloads.
class Probe : public QObject
{
public:
    Probe(QQuickWindow *window, DownloadManager *manager, const QStringList &links)
        : m_window(window)
        , m_manager(manager)
        , m_links(links)
    {
        connect(window, &QQuickWindow::beforeSynchronizing, this, [this] { m_frame.start(); }, Qt::DirectConnection);
        connect(window, &QQuickWindow::frameSwapped, this, &Probe::frameDone, Qt::DirectConnection);
        m_ticker.setTimerType(Qt::PreciseTimer);
        m_ticker.setInterval(5);
        connect(&m_ticker, &QTimer::timeout, this, &Probe::tick);
    }

private:
    void frameDone()
    {
        if (m_frame.isValid())
            m_longestFrame = std::max(m_longestFrame, m_frame.nsecsElapsed() / 1e6);
        ++m_frames;
        if (m_firstFrame < 0) {
            m_firstFrame = sinceLaunch();
            QTimer::singleShot(0, this, &Probe::startDownloads);
        }
    }

    void startDownloads()
    {
        for (const QString &link : std::as_const(m_links))
            m_manager->add(link, std::nullopt, std::nullopt, true);
        m_frames = 0;
        m_longestFrame = 0;
        m_cpuAtStart = seconds(CLOCK_THREAD_CPUTIME_ID);
        m_run.start();
        m_lastTick.start();
        m_ticker.start();
        QTimer::singleShot(runSeconds * 1000, this, &Probe::finish);
    }

    void tick()
    {
        m_longestStall = std::max(m_longestStall, m_lastTick.nsecsElapsed() / 1e6 - 5);
        m_lastTick.start();
    }

    void finish()
    {
        const double cpu = seconds(CLOCK_THREAD_CPUTIME_ID) - m_cpuAtStart;
        const double wall = m_run.nsecsElapsed() / 1e9;
        qint64 bytes = 0;
        qint64 running = 0;
        for (const DownloadItem &item : m_manager->items()) {
            if (item.status == DownloadStatus::downloading) {
                bytes += item.downloadedBytes;
                ++running;
            }
        }
        std::printf("library: %lld items; %lld downloads running at the end, %.0f MB received, %.1f MB/s in all\n",
                    qlonglong(m_manager->items().size()), qlonglong(running), bytes / 1e6, m_manager->totalSpeed() / 1e6);
        std::printf("first frame: %.2f s after launch (goal 1.5 s or less)\n", m_firstFrame);
        std::printf("main thread: %.1f%% of one core over %.1f s (goal below 25%%)\n", 100 * cpu / wall, wall);
        std::printf("frames: %lld in %.1f s; longest frame %.1f ms; longest main-thread stall %.1f ms (goal 50 ms or less)\n",
                    qlonglong(m_frames), wall, m_longestFrame, m_longestStall);
        QCoreApplication::quit();
    }

    QQuickWindow *m_window;
    DownloadManager *m_manager;
    QStringList m_links;
    QElapsedTimer m_frame;
    QElapsedTimer m_run;
    QElapsedTimer m_lastTick;
    QTimer m_ticker;
    double m_firstFrame = -1;
    double m_cpuAtStart = 0;
    double m_longestFrame = 0;
    double m_longestStall = 0;
    qint64 m_frames = 0;
};

int runWindow(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    AppLauncher::configure();
    AppState state;
    AppShell shell(&state);
    if (!state.manager()) {
        std::fprintf(stderr, "the engine did not open: %s\n", qPrintable(state.startupError()));
        return 1;
    }
    QQmlApplicationEngine engine;
    QQuickWindow *window = AppLauncher::load(engine, shell);
    if (!window)
        return 1;
    Probe probe(window, state.manager(), QCoreApplication::arguments().mid(2));
    const int result = QGuiApplication::exec();
    state.manager()->shutdown();
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--window") == 0)
        return runWindow(argc, argv);
    QCoreApplication application(argc, argv);
    return runParent(QCoreApplication::applicationFilePath());
}
