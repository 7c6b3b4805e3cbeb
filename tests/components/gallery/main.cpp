// Draws every shared component with sample records into light.png and dark.png, offscreen,
// for a person to look at. Usage: components_gallery OUTPUT_FOLDER
#include "IconTable.h"

#include "records/ConnectionProgress.h"
#include "records/DownloadItem.h"
#include "records/VideoProgress.h"

#include <QDir>
#include <QGuiApplication>
#include <QPalette>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <memory>

// Links the component module in statically, so Orvella.Components can be imported without a plugin
// on disk.
Q_IMPORT_QML_PLUGIN(Orvella_ComponentsPlugin)

namespace {

// Ids start at 0, and connection n has received 180,000·(n+1) bytes, so with three connections the
// cells hold 180,000, 360,000 and 540,000 bytes.
QList<ConnectionProgress> connections(int count, std::optional<qint64> total)
{
    QList<ConnectionProgress> list;
    for (int id = 0; id < count; ++id)
        list.append({id, 180'000 * (id + 1), total});
    return list;
}

// Creates a download the normal way, then overwrites its status and byte counts to show the chosen
// state.
DownloadItem item(const char *name, DownloadStatus status, qint64 downloaded, std::optional<qint64> total)
{
    DownloadItem item = DownloadItem::create(QUrl(QStringLiteral("http://127.0.0.1/file")), QString::fromUtf8(name),
                                             QUrl::fromLocalFile(QDir::tempPath()), true);
    item.status = status;
    item.downloadedBytes = downloaded;
    item.totalBytes = total;
    return item;
}

VideoStreamProgress stream(const char *id, const char *title, qint64 downloaded, std::optional<qint64> total,
                           bool estimated)
{
    VideoStreamProgress stream;
    stream.id = QString::fromLatin1(id);
    stream.title = QString::fromLatin1(title);
    stream.downloadedBytes = downloaded;
    stream.totalBytes = total;
    stream.estimated = estimated;
    return stream;
}

// The keys become initial properties of the gallery's root item.
QVariantMap samples()
{
    VideoProgress video;
    video.streams = {stream("137", "Video", 42'000'000, 100'000'000, true),
                     stream("140", "Audio", 3'100'000, 4'000'000, false)};
    // Only the video stream gets fragment counters, so only its column shows a fragment line.
    video.streams[0].fragmentIndex = 3;
    video.streams[0].fragmentCount = 120;
    VideoProgress audio;
    audio.streams = {stream("140", "Audio", 2'300'000, std::nullopt, false)};
    const QList<DownloadItem> slotItems{
        item("ubuntu-24.04-desktop-amd64.iso", DownloadStatus::downloading, 2'400'000'000, 6'100'000'000),
        item("lecture.mp4", DownloadStatus::downloading, 80, 100),
        item("stream.bin", DownloadStatus::connecting, 0, std::nullopt)};
    return {
        {"threeConnections", QVariant::fromValue(connections(3, 1'000'000))},
        {"eightConnections", QVariant::fromValue(connections(8, 1'200'000))},
        {"unknownConnections", QVariant::fromValue(connections(2, std::nullopt))},
        {"slotItems", QVariant::fromValue(slotItems)},
        {"oneSlotItem", QVariant::fromValue(slotItems.mid(0, 1))},
        {"videoProgress", QVariant::fromValue(video)},
        {"audioOnlyProgress", QVariant::fromValue(audio)},
        {"symbols", IconTable::symbols()},
    };
}

QPalette darkPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(50, 50, 50));
    palette.setColor(QPalette::Base, QColor(30, 30, 30));
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Text, Qt::white);
    return palette;
}

bool render(QQmlEngine &engine, const QString &path)
{
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/gallery/Gallery.qml")));
    std::unique_ptr<QQuickItem> root(qobject_cast<QQuickItem *>(component.createWithInitialProperties(samples())));
    // If creation fails, the QML errors go to stderr and no image is written.
    if (!root) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return false;
    }
    QQuickWindow window;
    root->setParentItem(window.contentItem());
    // The root sits at the window's origin, so a window of the root's size frames exactly the
    // gallery.
    window.resize(int(root->width()), int(root->height()));
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    // The layouts settle over a few frames; the window then takes the gallery's full height.
    QTest::qWait(300);
    window.resize(int(root->width()), int(root->height()));
    QTest::qWait(300);
    // save returns false if the image cannot be written, and main turns that into exit status 1.
    return window.grabWindow().save(path);
}

} // namespace

int main(int argc, char **argv)
{
    // Both are set before the application exists so the offscreen platform and the scale factor
    // take effect; at scale 2 each image has twice the pixels in each direction.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_SCALE_FACTOR", "2");
    QGuiApplication application(argc, argv);
    // The application is built first so Qt can remove its own options from argv before the count
    // is checked.
    if (argc != 2) {
        std::fprintf(stderr, "usage: components_gallery OUTPUT_FOLDER\n");
        return 2;
    }
    const QDir output(QString::fromLocal8Bit(argv[1]));
    // mkpath also succeeds when the folder already exists; its result is not checked, so a bad
    // folder shows up as a failed save.
    QDir().mkpath(output.path());
    QQmlEngine engine;
    if (!render(engine, output.filePath(QStringLiteral("light.png"))))
        return 1;
    // The same engine renders both images; only the application palette changes between them, and
    // that switch is what makes the second image dark.
    QGuiApplication::setPalette(darkPalette());
    return render(engine, output.filePath(QStringLiteral("dark.png"))) ? 0 : 1;
}
