// The window side of `window_bench`: Orvella's own start and window on the data folder the
// parent prepared, measured from inside. It links what the application links and nothing of the
// parent's test server, so that its start loads the application's libraries only.
#include "AppLauncher.h"
#include "AppShell.h"
#include "AppState.h"
#include "ProcessStatus.h"
#include "SearchKeys.h"
#include "VisibleItemsModel.h"
#include "Wordmark.h"

#include "engine/DownloadManager.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QProcessEnvironment>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <ctime>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

Q_IMPORT_QML_PLUGIN(Orvella_AppPlugin)
Q_IMPORT_QML_PLUGIN(Orvella_ComponentsPlugin)
Q_IMPORT_QML_PLUGIN(Orvella_BrandPlugin)

namespace {

constexpr int runSeconds = 20;
// The stretch after the additions in which the window builds their rows.
constexpr double earlySeconds = 0.5;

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

/// Seconds the calling thread has spent runnable but waiting for a core, from the kernel's
/// scheduler statistics; 0 where the kernel keeps none.
double runQueueWait()
{
    QFile stat(QStringLiteral("/proc/thread-self/schedstat"));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    return stat.readAll().split(' ').value(1).toDouble() / 1e9;
}

/// Page faults the calling thread has taken that needed no disk: mostly fresh memory touched for
/// the first time, which the kernel fills a page at a time.
long minorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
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
        connect(
            window, &QQuickWindow::beforeSynchronizing, this, [this] { m_frame.start(); }, Qt::DirectConnection);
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
        const double cpu = seconds(CLOCK_THREAD_CPUTIME_ID);
        for (const QString &link : std::as_const(m_links))
            m_manager->add(link, std::nullopt, std::nullopt, true);
        m_addCpu = seconds(CLOCK_THREAD_CPUTIME_ID) - cpu;
        m_frames = 0;
        m_longestFrame = 0;
        m_cpuAtStart = seconds(CLOCK_THREAD_CPUTIME_ID);
        m_waitAtStart = runQueueWait();
        m_faultsAtStart = minorFaults();
        m_run.start();
        m_lastTick.start();
        m_ticker.start();
        QTimer::singleShot(runSeconds * 1000, this, &Probe::finish);
    }

    void tick()
    {
        const double late = m_lastTick.nsecsElapsed() / 1e6 - 5;
        if (late > m_longestStall) {
            m_longestStall = late;
            m_longestStallAt = m_run.nsecsElapsed() / 1e9;
        }
        m_lastTick.start();
        // The CPU spent building the new rows and hearing the engine's first notices of them:
        // less swayed by other processes than the stall, which counts time the thread waited.
        if (m_earlyCpu < 0 && m_run.nsecsElapsed() >= qint64(earlySeconds * 1e9)) {
            m_earlyCpu = seconds(CLOCK_THREAD_CPUTIME_ID) - m_cpuAtStart;
            m_earlyWait = runQueueWait() - m_waitAtStart;
            m_earlyFaults = minorFaults() - m_faultsAtStart;
        }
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
                    qlonglong(m_manager->items().size()), qlonglong(running), bytes / 1e6,
                    m_manager->totalSpeed() / 1e6);
        std::printf("first frame: %.2f s after launch (goal 0.25 s or less)\n", m_firstFrame);
        std::printf("six downloads added: %.1f ms of main-thread CPU\n", 1000 * m_addCpu);
        std::printf("main thread: %.1f%% of one core over %.1f s (goal 8%% or less)\n", 100 * cpu / wall, wall);
        // What is neither running nor waiting for a core is the thread blocked (a lock, the memory
        // map) or idle between events.
        std::printf(
            "first %.1f s after the additions: %.1f ms of main-thread CPU, %.1f ms waiting for a core, %ld page "
            "faults\n",
            earlySeconds, 1000 * m_earlyCpu, 1000 * m_earlyWait, m_earlyFaults);
        std::printf("main thread waiting for a core: %.1f ms over the run\n", 1000 * (runQueueWait() - m_waitAtStart));
        std::printf("frames: %lld in %.1f s; longest frame %.1f ms; longest main-thread stall %.1f ms, %.2f s into the "
                    "run (goal 16 ms or less)\n",
                    qlonglong(m_frames), wall, m_longestFrame, m_longestStall, m_longestStallAt);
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
    double m_longestStallAt = 0;
    double m_addCpu = 0;
    double m_earlyCpu = -1;
    double m_waitAtStart = 0;
    double m_earlyWait = 0;
    long m_faultsAtStart = 0;
    long m_earlyFaults = 0;
    qint64 m_frames = 0;
};

/// The window's side of the scale run: each step is timed from the call to the frame that
/// shows it.
class ScaleProbe : public QObject
{
public:
    ScaleProbe(QQuickWindow *window, DownloadManager *manager)
        : m_window(window)
        , m_manager(manager)
    {
        // Queued: the frame may be swapped on the render thread; the figures are the main thread's.
        connect(window, &QQuickWindow::frameSwapped, this, &ScaleProbe::frameDone, Qt::QueuedConnection);
        m_list = find(window->contentItem(), QStringLiteral("downloadList"));
        m_search = find(window->contentItem(), QStringLiteral("searchField"));
        m_visible = find(window->contentItem(), QStringLiteral("dashboard"))
                        ->property("visibleItems")
                        .value<VisibleItemsModel *>();
        plan();
    }

private:
    using Step = std::function<void()>;

    /// The item named `name` in the visual tree under `root`, where the window's QML puts it.
    static QQuickItem *find(QQuickItem *root, const QString &name)
    {
        if (root->objectName() == name)
            return root;
        for (QQuickItem *child : root->childItems()) {
            if (QQuickItem *found = find(child, name))
                return found;
        }
        return nullptr;
    }

    void plan()
    {
        m_steps.push_back(
            [this] { timed("scroll to the end", [this] { QMetaObject::invokeMethod(m_list, "positionViewAtEnd"); }); });
        m_steps.push_back([this] {
            QMetaObject::invokeMethod(m_search, "forceActiveFocus");
            next();
        });
        for (const QChar key : searchKeys)
            m_steps.push_back([this, key] { typed(key); });
        m_steps.push_back([this] { countIdleFrames(); });
        m_steps.push_back([this] {
            timed("clear the search", [this] {
                m_search->setProperty("text", QString());
                QMetaObject::invokeMethod(m_search, "textEdited");
            });
        });
        m_steps.push_back(
            [this] { timed("one item resumed (counts)", [this] { m_manager->resume(m_manager->items().at(0).id); }); });
        m_steps.push_back([this] { bulk("Resume All", [this] { m_manager->resumeAll(); }); });
        m_steps.push_back([this] { bulk("Pause All", [this] { m_manager->pauseAll(); }); });
        m_steps.push_back([this] { bulk("Clear Completed", [this] { m_manager->clearCompleted(); }); });
        m_steps.push_back([] { QCoreApplication::quit(); });
    }

    void frameDone()
    {
        if (m_firstFrame < 0) {
            m_firstFrame = sinceLaunch();
            std::printf("library: %lld items\n", qlonglong(m_manager->items().size()));
            std::printf("first frame: %.2f s after launch; main thread %.2f s of CPU; %.0f MiB resident\n",
                        m_firstFrame, seconds(CLOCK_THREAD_CPUTIME_ID), statusMiB("VmRSS"));
            QTimer::singleShot(1000, this, &ScaleProbe::next);
            return;
        }
        ++m_frames;
        if (m_pending) {
            auto report = std::exchange(m_pending, {});
            report();
        }
    }

    void next()
    {
        if (m_steps.empty())
            return;
        Step step = std::move(m_steps.front());
        m_steps.pop_front();
        step();
    }

    /// Runs `action` and reports the main thread's time until the next frame is swapped.
    void timed(const QString &name, const std::function<void()> &action, const std::function<void()> &then = {})
    {
        const double cpu = seconds(CLOCK_THREAD_CPUTIME_ID);
        const double wall = seconds(CLOCK_MONOTONIC);
        action();
        const double callCpu = seconds(CLOCK_THREAD_CPUTIME_ID) - cpu;
        m_window->update();
        m_pending = [=, this] {
            std::printf("%-28s %7.1f ms main-thread CPU (%.1f ms in the call), %7.1f ms to the frame\n",
                        qPrintable(name), 1000 * (seconds(CLOCK_THREAD_CPUTIME_ID) - cpu), 1000 * callCpu,
                        1000 * (seconds(CLOCK_MONOTONIC) - wall));
            // Lets the window settle before the next step.
            QTimer::singleShot(300, this, then ? then : std::function<void()>([this] { next(); }));
        };
    }

    /// A key typed into the search field: the main thread's time and the wall time to the frame
    /// that shows its letter, and to the first frame that shows the rows it leaves.
    void typed(QChar key)
    {
        const double cpu = seconds(CLOCK_THREAD_CPUTIME_ID);
        const double wall = seconds(CLOCK_MONOTONIC);
        type(key);
        m_window->update();
        m_pending = [=, this] {
            const double letter = 1000 * (seconds(CLOCK_MONOTONIC) - wall);
            const auto report = [=, this] {
                std::printf("%-28s %7.1f ms main-thread CPU, letter drawn %7.1f ms, list drawn %7.1f ms\n",
                            qPrintable(QStringLiteral("search key '%1'").arg(keyName(key))),
                            1000 * (seconds(CLOCK_THREAD_CPUTIME_ID) - cpu), letter,
                            1000 * (seconds(CLOCK_MONOTONIC) - wall));
                QTimer::singleShot(300, this, [this] { next(); });
            };
            if (!m_visible->searching()) {
                report();
                return;
            }
            // The rows land once the worker's search is done and the next frame draws them; a
            // search that leaves the same rows changes nothing to draw.
            auto reset = std::make_shared<QMetaObject::Connection>(connect(
                m_visible, &QAbstractItemModel::modelReset, this, [this] { m_window->update(); },
                Qt::SingleShotConnection));
            connect(
                m_visible, &VisibleItemsModel::searchingChanged, this,
                [=, this] {
                    if (disconnect(*reset))
                        report();
                    else
                        m_pending = report;
                },
                Qt::SingleShotConnection);
        };
    }

    /// A bulk operation, with the memory before it and once the saves have settled.
    void bulk(const QString &name, const std::function<void()> &action)
    {
        const double before = statusMiB("VmRSS");
        timed(name, action, [=, this] {
            QTimer::singleShot(3000, this, [=, this] {
                std::printf("%-28s %7.0f MiB resident before, %.0f MiB after\n", qPrintable(name), before,
                            statusMiB("VmRSS"));
                next();
            });
        });
    }

    void type(QChar key)
    {
        const auto code = key.isDigit() ? Qt::Key(Qt::Key_0 + key.digitValue())
            : key == u'-'               ? Qt::Key_Minus
            : key == u'\b'              ? Qt::Key_Backspace
                                        : Qt::Key(Qt::Key_A + (key.toLower().unicode() - u'a'));
        const QString text = key == u'\b' ? QString() : QString(key);
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
        QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, text);
        QCoreApplication::sendEvent(m_window, &press);
        QCoreApplication::sendEvent(m_window, &release);
    }

    /// Frames drawn while nothing changes: the second that starts 1 s after the last key.
    void countIdleFrames()
    {
        QTimer::singleShot(1000, this, [this] {
            const qint64 start = m_frames;
            QTimer::singleShot(1000, this, [this, start] {
                std::printf("%-28s %7lld frames drawn in an idle second after the search\n", "idle",
                            qlonglong(m_frames - start));
                next();
            });
        });
    }

    QQuickWindow *m_window;
    DownloadManager *m_manager;
    QQuickItem *m_list = nullptr;
    QQuickItem *m_search = nullptr;
    VisibleItemsModel *m_visible = nullptr;
    std::deque<Step> m_steps;
    std::function<void()> m_pending;
    double m_firstFrame = -1;
    qint64 m_frames = 0;
};

int runWindow(int argc, char **argv)
{
    // Each figure reaches the parent's output as soon as it is known.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // The program's own start: the library decodes while the application and the window's QML are set up.
    const QUrl dataFolder = AppState::dataFolder(QProcessEnvironment::systemEnvironment());
    std::future<DownloadManager::Library> library = AppState::loadLibrary(dataFolder);
    QGuiApplication application(argc, argv);
    const std::future<void> wordmark = Wordmark::prepare();
    AppLauncher::configure();
    auto engine = AppLauncher::createEngine();
    AppLauncher::compile(*engine);
    AppState state(dataFolder, std::move(library));
    AppShell shell(&state);
    if (!state.manager()) {
        std::fprintf(stderr, "the engine did not open: %s\n", qPrintable(state.startupError()));
        return 1;
    }
    QQuickWindow *window = AppLauncher::load(*engine, shell);
    if (!window)
        return 1;
    std::unique_ptr<QObject> probe;
    if (qstrcmp(argv[1], "--scale-window") == 0)
        probe = std::make_unique<ScaleProbe>(window, state.manager());
    else
        probe = std::make_unique<Probe>(window, state.manager(), QCoreApplication::arguments().mid(2));
    const int result = QGuiApplication::exec();
    state.manager()->shutdown();
    probe.reset();
    engine.reset();
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2 || (qstrcmp(argv[1], "--window") != 0 && qstrcmp(argv[1], "--scale-window") != 0)) {
        std::fprintf(stderr, "window_bench starts this program; run window_bench\n");
        return 2;
    }
    return runWindow(argc, argv);
}
