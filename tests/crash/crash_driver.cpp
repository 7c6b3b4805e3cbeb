// The engine as the crash tests drive it, in a process of its own that a crash point may kill.
//
//   crash_driver DATA open        opens the library and quits
//   crash_driver DATA get URL     adds URL (or resumes its download) and quits once it has ended
//   crash_driver DATA start URL   adds URL (or resumes its download) and quits once it holds bytes
//   crash_driver DATA remove URL  removes the downloads of URL and quits
//
// Quitting is the application's own: the engine's shutdown, then its end. The exit code is 0 when
// the command did what it says, 1 when a download failed and 2 for a wrong command line.

#include "engine/DownloadManager.h"
#include "errors/DescribedError.h"

#include <QCoreApplication>
#include <QTextStream>

#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

std::optional<QUuid> downloadOf(const DownloadManager &engine, const QUrl &link)
{
    for (const DownloadItem &item : engine.items()) {
        if (item.source == link)
            return item.id;
    }
    return std::nullopt;
}

/// The download of `link`: added when the library has none, resumed when it is paused or failed.
QUuid startDownload(DownloadManager &engine, const QString &link)
{
    const std::optional<QUuid> known = downloadOf(engine, QUrl(link, QUrl::StrictMode));
    if (!known)
        return engine.add(link, std::nullopt, std::nullopt, true);
    engine.resume(*known);
    return *known;
}

/// Quits with the exit code that `finished` answers, looking again at every change of the list.
void quitWhen(DownloadManager &engine, const std::function<std::optional<int>()> &finished)
{
    auto quitting = std::make_shared<bool>(false);
    const auto look = [&engine, finished, quitting] {
        const std::optional<int> code = finished();
        if (!code || *quitting)
            return;
        *quitting = true;
        // As the application quits: the engine pauses what runs and saves, and its end waits for its workers.
        engine.shutdown();
        QCoreApplication::exit(*code);
    };
    QObject::connect(&engine, &DownloadManager::itemsChanged, &engine, look, Qt::QueuedConnection);
    QObject::connect(&engine, &DownloadManager::itemChanged, &engine, look, Qt::QueuedConnection);
    QMetaObject::invokeMethod(&engine, look, Qt::QueuedConnection);
}

const DownloadItem *itemOf(const DownloadManager &engine, const QUuid &id)
{
    const auto row = engine.rowOf(id);
    return row ? &engine.items().at(*row) : nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QTextStream err(stderr);
    const QStringList arguments = application.arguments();
    const QString command = arguments.value(2);
    const QString link = arguments.value(3);
    if (arguments.size() != (command == u"open"_s ? 3 : 4)) {
        err << "usage: crash_driver DATA open|get URL|start URL|remove URL" << Qt::endl;
        return 2;
    }
    try {
        DownloadManager engine(QUrl::fromLocalFile(arguments.at(1) + u'/'));
        if (command == u"open"_s) {
            quitWhen(engine, [] { return 0; });
        } else if (command == u"get"_s) {
            const QUuid id = startDownload(engine, link);
            quitWhen(engine, [&engine, id, &err]() -> std::optional<int> {
                const DownloadItem *item = itemOf(engine, id);
                if (item && item->status == DownloadStatus::completed)
                    return 0;
                if (item && item->status != DownloadStatus::failed)
                    return std::nullopt;
                err << "not completed: " << (item ? item->message.value_or(QString()) : u"gone"_s) << Qt::endl;
                return 1;
            });
        } else if (command == u"start"_s) {
            const QUuid id = startDownload(engine, link);
            quitWhen(engine, [&engine, id]() -> std::optional<int> {
                const DownloadItem *item = itemOf(engine, id);
                if (!item || item->status == DownloadStatus::failed)
                    return 1;
                return item->downloadedBytes > 0 ? std::optional(0) : std::nullopt;
            });
        } else if (command == u"remove"_s) {
            while (const std::optional<QUuid> id = downloadOf(engine, QUrl(link, QUrl::StrictMode)))
                engine.remove(*id);
            quitWhen(engine, [] { return 0; });
        } else {
            err << "unknown command " << command << Qt::endl;
            return 2;
        }
        return application.exec();
    } catch (const DescribedError &error) {
        err << "crash_driver: " << error.description() << Qt::endl;
        return 1;
    }
}
