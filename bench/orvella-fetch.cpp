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
    if (parser.isSet(u"connections"_s))
        options.connections = parser.value(u"connections"_s).toLongLong();
    if (parser.isSet(u"simultaneous"_s))
        options.simultaneous = parser.value(u"simultaneous"_s).toLongLong();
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

        QSet<QUuid> watched;
        if (options.resume) {
            for (const DownloadItem &item : engine.items()) {
                if (item.status == DownloadStatus::paused || item.status == DownloadStatus::failed)
                    watched.insert(item.id);
            }
            engine.resumeAll();
        }
        for (const QString &url : options.urls)
            watched.insert(engine.add(url, std::nullopt, std::nullopt, true));
        bool inspectionFailed = false;
        for (const QString &url : options.videos) {
            try {
                const VideoInfo info = VideoService().inspect(QUrl(url, QUrl::StrictMode), false, {});
                watched.insert(engine.addVideo(info, VideoQuality::best(), options.videoOutput, std::nullopt,
                                               std::nullopt, true));
            } catch (const DescribedError &error) {
                out << "failed " << error.description() << Qt::endl;
                inspectionFailed = true;
            }
        }

        bool reported = false;
        const auto finishIfDone = [&] {
            const auto &items = engine.items();
            if (reported || std::any_of(items.cbegin(), items.cend(), isWorking))
                return;
            reported = true;
            bool allCompleted = true;
            for (const DownloadItem &item : items) {
                if (!watched.contains(item.id))
                    continue;
                if (item.status == DownloadStatus::completed) {
                    out << "completed " << item.savedPath.value_or(QUrl()).toLocalFile() << Qt::endl;
                } else {
                    out << "failed " << item.message.value_or(item.status.title()) << Qt::endl;
                    allCompleted = false;
                }
            }
            application.exit(allCompleted && !inspectionFailed ? 0 : 1);
        };
        QObject::connect(&engine, &DownloadManager::itemsChanged, &application, finishIfDone, Qt::QueuedConnection);
        QMetaObject::invokeMethod(&application, finishIfDone, Qt::QueuedConnection);
        handleStopSignals(&application, [&] {
            engine.shutdown();
            application.exit(130);
        });
        return application.exec();
    } catch (const DescribedError &error) {
        err << "orvella-fetch: " << error.description() << Qt::endl;
        return 2;
    }
}
