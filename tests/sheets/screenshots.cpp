// Pictures of the sheets and the settings window for review: writes PNGs into the folder
// given as the argument. Runs from the tests' application folder, whose helpers it arranges.
#include "AddDownloadModel.h"
#include "AppLauncher.h"
#include "ApplicationFixture.h"
#include "DesktopPalette.h"
#include "OpenApplication.h"
#include "QmlWarningGuard.h"

#include "TestServer.h"
#include "http/ProbeRequest.h"
#include "records/VideoInfo.h"
#include "video/VideoTools.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>

Q_IMPORT_QML_PLUGIN(Orvella_AppPlugin)
Q_IMPORT_QML_PLUGIN(Orvella_ComponentsPlugin)

using namespace Qt::StringLiterals;

namespace {

/// A preview picture for the video card: a dusk sky over dark hills.
QByteArray thumbnailPng()
{
    QImage image(320, 180, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 180);
    sky.setColorAt(0, QColor(0x1B, 0x3A, 0x6B));
    sky.setColorAt(0.6, QColor(0xE0, 0x8A, 0x5A));
    sky.setColorAt(1, QColor(0xF5, 0xC8, 0x7A));
    painter.fillRect(image.rect(), sky);
    painter.setBrush(QColor(0x1E, 0x2A, 0x2A));
    painter.setPen(Qt::NoPen);
    painter.drawPolygon(QPolygon({{0, 180}, {0, 120}, {70, 95}, {140, 130}, {220, 85}, {320, 125}, {320, 180}}));
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

VideoInfo sampleVideo(const QUrl &thumbnail)
{
    VideoInfo video;
    video.id = u"aurora"_s;
    video.source = QUrl(u"https://www.youtube.com/watch?v=aurora"_s);
    video.platform = VideoPlatform::youtube;
    video.title = u"Aurora timelapse over the fjord"_s;
    video.thumbnail = thumbnail;
    video.uploader = u"Nordic Skies"_s;
    video.duration = 754;
    video.qualities = {VideoQuality::best(), {u"size-1080"_s, u"1080p"_s, 1080, std::nullopt},
                       {u"size-720"_s, u"720p"_s, 720, std::nullopt}};
    return video;
}

/// Saves pictures of a window into the folder, named after the appearance the application was
/// started in. The main window is also drawn at its minimum size, where a sheet must scroll.
class Shooter
{
public:
    Shooter(const QString &folder, bool dark) : m_folder(folder), m_dark(dark) {}

    /// Saves `name`-light.png or `name`-dark.png of `window`, and for a resizable window the
    /// same with "-min" at its minimum size.
    void shoot(QQuickWindow *window, const QString &name)
    {
        const QString appearance = m_dark ? u"-dark"_s : u"-light"_s;
        const QSize size = window ? window->size() : QSize();
        save(window, name + appearance);
        if (window && window->minimumSize() != window->maximumSize()) {
            window->resize(window->minimumSize());
            save(window, name + appearance + u"-min"_s);
            window->resize(size);
        }
    }

    [[nodiscard]] bool ok() const { return m_ok; }

private:
    void save(QQuickWindow *window, const QString &name)
    {
        QTest::qWait(50);
        const QString path = QDir(m_folder).filePath(name + u".png"_s);
        const bool saved = window && window->grabWindow().save(path);
        std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(path));
        m_ok = m_ok && saved;
    }

    QString m_folder;
    bool m_dark;
    bool m_ok = true;
};

/// An application with the welcome done and the new-download sheet open.
std::unique_ptr<OpenApplication> openSheet(const QString &data, const QString &downloads)
{
    auto app = std::make_unique<OpenApplication>(data);
    DownloadSettings settings = app->engine().settings();
    settings.directory = QUrl::fromLocalFile(downloads);
    app->engine().updateSettings(settings);
    app->shell().finishWelcome();
    app->shell().requestNewDownload();
    (void)OpenApplication::waitUntil([&] { return app->isShown(u"linkField"_s); });
    return app;
}

void shootSheet(Shooter &shooter)
{
    TestServer server;
    ServedFile archive;
    archive.body = TestServer::patternBody(48'300'000);
    archive.contentDisposition = "attachment; filename=\"orvella-sample-photos.zip\"";
    server.serve(u"/downloads/photos.zip"_s, archive);
    ServedFile thumbnail;
    thumbnail.body = thumbnailPng();
    thumbnail.contentType = "image/png";
    server.serve(u"/thumbnail.png"_s, thumbnail);
    QTemporaryDir data;
    QTemporaryDir downloads;

    auto app = openSheet(data.path(), downloads.path());
    shooter.shoot(app->window(), u"sheet-empty"_s);

    app->type(u"linkField"_s, server.url(u"/downloads/photos.zip"_s).toString());
    shooter.shoot(app->window(), u"sheet-checking"_s);
    (void)OpenApplication::waitUntil([&] { return app->isShown(u"fileCard"_s); });
    shooter.shoot(app->window(), u"sheet-file-card"_s);

    // The folder dialog of desktops without their own, naming a new folder.
    for (const QString &name : {u"Music"_s, u"Podcasts"_s})
        QDir(downloads.path()).mkdir(name);
    (void)app->click(u"sheetChooseButton"_s);
    (void)OpenApplication::waitUntil([&] { return app->item(u"folderList"_s)->property("count").toInt() == 2; });
    (void)app->click(u"newFolderButton"_s);
    app->type(u"newFolderName"_s, u"Travel"_s);
    shooter.shoot(app->window(), u"sheet-folder-dialog"_s);

    app = openSheet(data.path(), downloads.path());
    app->type(u"linkField"_s, u"ftp://files.example.com/photos.zip"_s);
    shooter.shoot(app->window(), u"sheet-failure"_s);

    app = openSheet(data.path(), downloads.path());
    const VideoInfo video = sampleVideo(server.url(u"/thumbnail.png"_s));
    qobject_cast<AddDownloadModel *>(app->find(u"addDownloadModel"_s))
        ->setResolver(DownloadLinkResolver(
            [](const QUrl &url, std::stop_token stop) { return ProbeRequest().run(url, std::move(stop)); },
            [video](const QUrl &, std::stop_token) { return video; }));
    app->type(u"linkField"_s, video.source.toString());
    (void)OpenApplication::waitUntil([&] {
        const QObject *picture = app->find(u"thumbnail"_s);
        return picture && picture->property("status").toInt() == 1;
    });
    shooter.shoot(app->window(), u"sheet-video-card"_s);
}

void shootSettings(Shooter &shooter)
{
    QTemporaryDir data;
    OpenApplication app(data.path());
    app.shell().finishWelcome();
    ApplicationFixture::provideHelpers(VideoTools::toolNames());
    app.shell().requestSettings();
    (void)OpenApplication::waitUntil([&] { return app.isShown(u"simultaneousStepper"_s); });
    auto *window = qobject_cast<QQuickWindow *>(app.find(u"preferencesWindow"_s));
    shooter.shoot(window, u"settings-ready"_s);

    ApplicationFixture::provideHelpers({u"yt-dlp"_s, u"ffmpeg"_s, u"node"_s});
    app.activate(u"checkToolsButton"_s, "clicked");
    shooter.shoot(window, u"settings-setup-needed"_s);
}

void shootSettingsWithUpdates(Shooter &shooter)
{
    // A feed nobody serves: the check fails quietly, the controls show.
    ApplicationFixture::writeInfo({{u"OVUpdatesEnabled"_s, true},
                                   {u"OVUpdateFeedURL"_s, u"http://127.0.0.1:9/appcast.json"_s},
                                   {u"CFBundleShortVersionString"_s, u"1.0"_s}});
    ApplicationFixture::provideHelpers(VideoTools::toolNames());
    {
        QTemporaryDir data;
        OpenApplication app(data.path());
        app.shell().finishWelcome();
        app.shell().requestSettings();
        (void)OpenApplication::waitUntil([&] { return app.isShown(u"automaticChecksToggle"_s); });
        shooter.shoot(qobject_cast<QQuickWindow *>(app.find(u"preferencesWindow"_s)), u"settings-updates"_s);
    }
    ApplicationFixture::writeInfo({});
}

void shootWelcome(Shooter &shooter)
{
    QSettings().clear();
    QTemporaryDir data;
    OpenApplication app(data.path());
    (void)OpenApplication::waitUntil([&] { return app.isShown(u"continueButton"_s); });
    shooter.shoot(app.window(), u"welcome"_s);
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: orvella-sheet-screenshots FOLDER\n");
        return 2;
    }
    // Settings of the pictures' runs stay out of the user's own.
    QStandardPaths::setTestModeEnabled(true);
    AppLauncher::configure();
    QDir().mkpath(QString::fromLocal8Bit(argv[1]));
    // A picture of a window that raised a QML warning is no proof of anything.
    const QmlWarningGuard guard;

    // Every picture is taken with the application started in its appearance.
    ApplicationFixture folder;
    bool ok = true;
    for (const bool dark : {false, true}) {
        QGuiApplication::setPalette(DesktopPalette::of(dark));
        Shooter shooter(QString::fromLocal8Bit(argv[1]), dark);
        shootSheet(shooter);
        shootSettings(shooter);
        shootSettingsWithUpdates(shooter);
        shootWelcome(shooter);
        ok = ok && shooter.ok();
    }
    return ok && guard.faults() == 0 ? 0 : 1;
}
