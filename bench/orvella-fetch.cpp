// A headless driver of the engine for tests and benchmarks: fetches the given links into a
// folder and reports each outcome. Not installed and not part of the application.

#include "errors/DescribedError.h"
#include "engine/DownloadManager.h"
#include "video/VideoService.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QSet>
#include <QSocketNotifier>
#include <QTextStream>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

int signalPipe[2];

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

/// Turns SIGINT and SIGTERM into a call of `stop` on the event loop.
void handleStopSignals(QObject *context, const std::function<void()> &stop)
{
    ::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe);
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, stop);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

QUrl folderUrl(const QString &path)
{
    return QUrl::fromLocalFile(QDir(path).absolutePath() + u'/');
}

struct Options
{
    QString data;
    QString target;
    std::optional<qint64> connections;
    std::optional<qint64> simultaneous;
    bool resume = false;
    QStringList urls;
    QStringList videos;
    VideoOutput videoOutput = VideoOutput::mp4;
};

/// A whole number of at least 1 from the option's text; the tool stops on anything else.
std::optional<qint64> count(const QCommandLineParser &parser, const QString &option)
{
    if (!parser.isSet(option))
        return std::nullopt;
    bool ok = false;
    const qint64 value = parser.value(option).toLongLong(&ok);
    if (!ok || value < 1) {
        QTextStream(stderr) << "orvella-fetch: --" << option << " needs a whole number of at least 1, not \""
                            << parser.value(option) << "\"" << Qt::endl;
        std::exit(2);
    }
    return value;
}

Options parse(const QCoreApplication &application)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(u"Fetches links with the Orvella engine."_s);
    parser.addHelpOption();
    parser.addOptions({
        {u"data"_s, u"The engine's data folder."_s, u"DIR"_s},
        {u"to"_s, u"The folder that receives the files."_s, u"DIR"_s},
        {u"connections"_s, u"Connections per download."_s, u"N"_s},
        {u"simultaneous"_s, u"Downloads at once."_s, u"N"_s},
        {u"resume"_s, u"Resume every paused or failed download first."_s},
        {u"video"_s, u"A video link to fetch at the best quality available."_s, u"URL"_s},
        {u"audio"_s, u"Fetch videos as M4A audio instead of MP4."_s},
    });
    parser.addPositionalArgument(u"url"_s, u"Links to fetch."_s, u"[URL ...]"_s);
    parser.process(application);
    if (!parser.isSet(u"data"_s) || !parser.isSet(u"to"_s))
        parser.showHelp(2);

    Options options;
    options.data = parser.value(u"data"_s);
    options.target = parser.value(u"to"_s);
    options.connections = count(parser, u"connections"_s);
    options.simultaneous = count(parser, u"simultaneous"_s);
    options.resume = parser.isSet(u"resume"_s);
    options.urls = parser.positionalArguments();
    options.videos = parser.values(u"video"_s);
    if (parser.isSet(u"audio"_s))
        options.videoOutput = VideoOutput::m4a;
    return options;
}

bool isWorking(const DownloadItem &item)
{
    return item.status == DownloadStatus::queued || item.status.isActive();
}

/// A link as the tool prints it: never with its password.
QString linkText(const QUrl &link)
{
    return link.toString(QUrl::RemovePassword);
}

/// One run of the tool: what it added, what was refused, and its report at the end.
class Fetch
{
public:
    Fetch(DownloadManager &engine, QTextStream &out)
        : m_engine(engine)
        , m_out(out)
    {
    }

    void resumeAll()
    {
        for (const DownloadItem &item : m_engine.items()) {
            if (item.status == DownloadStatus::paused || item.status == DownloadStatus::failed)
                m_watched.insert(item.id);
        }
        m_engine.resumeAll();
    }

    /// Adds `link`; a refused one is reported and the others still run.
    void add(const QString &link)
    {
        try {
            m_watched.insert(m_engine.add(link, std::nullopt, std::nullopt, true));
        } catch (const DescribedError &error) {
            refuse(link, error.description());
        }
    }

    void addVideo(const QString &link, VideoOutput output)
    {
        try {
            const VideoInfo info = VideoService().inspect(QUrl(link, QUrl::StrictMode), false, {});
            m_watched.insert(m_engine.addVideo(info, VideoQuality::best(), output, std::nullopt, std::nullopt, true));
        } catch (const DescribedError &error) {
            refuse(link, error.description());
        }
    }

    /// Once nothing is left to do: reports, and calls `done` with the exit code after the
    /// last task has ended and the library is on disk.
    void finishIfDone(const std::function<void(int)> &done)
    {
        // Only the tool's own downloads are looked at: a large library would make every change a walk over it.
        if (m_finishing || std::any_of(m_watched.cbegin(), m_watched.cend(), [this](const QUuid &id) {
                const auto row = m_engine.rowOf(id);
                return row && isWorking(m_engine.items().at(*row));
            }))
            return;
        m_finishing = true;
        // A finished item's task still saves the library in its last step: wait for it.
        m_engine.waitForStoppedTransfers([this, done] {
            const bool allCompleted = report();
            m_engine.shutdown();
            done(allCompleted && !m_refused ? 0 : 1);
        });
    }

private:
    void refuse(const QString &link, const QString &reason)
    {
        m_out << "failed " << link << ": " << reason << Qt::endl;
        m_refused = true;
    }

    /// Prints one line per watched item; true when all of them completed.
    bool report()
    {
        bool allCompleted = true;
        for (const DownloadItem &item : m_engine.items()) {
            if (!m_watched.contains(item.id))
                continue;
            if (item.status == DownloadStatus::completed) {
                m_out << "completed " << item.savedPath.value_or(QUrl()).toLocalFile() << Qt::endl;
            } else {
                m_out << "failed " << linkText(item.source) << ": " << item.message.value_or(item.status.title())
                      << Qt::endl;
                allCompleted = false;
            }
        }
        return allCompleted;
    }

    DownloadManager &m_engine;
    QTextStream &m_out;
    QSet<QUuid> m_watched;
    bool m_refused = false;
    bool m_finishing = false;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const Options options = parse(application);
    QTextStream out(stdout);
    QTextStream err(stderr);

    try {
        DownloadManager engine(folderUrl(options.data));
        DownloadSettings settings = engine.settings();
        settings.directory = folderUrl(options.target);
        settings.connectionsPerDownload = options.connections.value_or(settings.connectionsPerDownload);
        settings.simultaneousDownloads = options.simultaneous.value_or(settings.simultaneousDownloads);
        engine.updateSettings(settings);

        Fetch fetch(engine, out);
        if (options.resume)
            fetch.resumeAll();
        for (const QString &url : options.urls)
            fetch.add(url);
        for (const QString &url : options.videos)
            fetch.addVideo(url, options.videoOutput);

        const auto finishIfDone = [&] { fetch.finishIfDone([&](int code) { application.exit(code); }); };
        QObject::connect(&engine, &DownloadManager::itemsChanged, &application, finishIfDone, Qt::QueuedConnection);
        QMetaObject::invokeMethod(&application, finishIfDone, Qt::QueuedConnection);
        handleStopSignals(&application, [&] {
            engine.shutdown();
            out << "stopped: the parts downloaded so far were kept; run again with --resume --data " << options.data
                << " to continue" << Qt::endl;
            application.exit(130);
        });
        return application.exec();
    } catch (const DescribedError &error) {
        err << "orvella-fetch: " << error.description() << Qt::endl;
        return 2;
    }
}
