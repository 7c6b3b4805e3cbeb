// Pictures of the sheets and the settings window for review: writes PNGs into the folder
// given as the argument. Runs from the tests' application folder, whose helpers it arranges.
#include "AddDownloadModel.h"
#include "AppLauncher.h"
#include "ApplicationFixture.h"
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
#include <QPalette>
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

QPalette palette(bool dark)
{
    const QColor text = dark ? QColor(0xF2, 0xF2, 0xF4) : QColor(0x1D, 0x1D, 0x1F);
    QPalette palette;
    palette.setColor(QPalette::Window, dark ? QColor(0x26, 0x26, 0x28) : QColor(0xEC, 0xEC, 0xEC));
    palette.setColor(QPalette::Base, dark ? QColor(0x1E, 0x1E, 0x1F) : Qt::white);
    palette.setColor(QPalette::Button, dark ? QColor(0x3A, 0x3A, 0x3C) : QColor(0xF6, 0xF6, 0xF6));
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::PlaceholderText, QColor(0x8A, 0x8A, 0x8E));
    palette.setColor(QPalette::Highlight, QColor::fromRgbF(0.06f, 0.55f, 0.47f));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Mid, dark ? QColor(0x48, 0x48, 0x4A) : QColor(0xC8, 0xC8, 0xC8));
    return palette;
}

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

class Shooter
{
public:
    explicit Shooter(const QString &folder) : m_folder(folder) {}

    /// Saves `name`-light.png and `name`-dark.png of `window`.
    void both(QQuickWindow *window, const QString &name)
    {
        for (const bool dark : {false, true}) {
            QGuiApplication::setPalette(palette(dark));
            QTest::qWait(50);
            const QString path = QDir(m_folder).filePath(name + (dark ? u"-dark.png"_s : u"-light.png"_s));
            const bool saved = window && window->grabWindow().save(path);
            std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(path));
            m_ok = m_ok && saved;
        }
        QGuiApplication::setPalette(palette(false));
    }

    [[nodiscard]] bool ok() const { return m_ok; }

private:
    QString m_folder;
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
    shooter.both(app->window(), u"sheet-empty"_s);

    app->type(u"linkField"_s, server.url(u"/downloads/photos.zip"_s).toString());
    shooter.both(app->window(), u"sheet-checking"_s);
    (void)OpenApplication::waitUntil([&] { return app->isShown(u"fileCard"_s); });
    shooter.both(app->window(), u"sheet-file-card"_s);

    app = openSheet(data.path(), downloads.path());
    app->type(u"linkField"_s, u"ftp://files.example.com/photos.zip"_s);
    shooter.both(app->window(), u"sheet-failure"_s);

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
    shooter.both(app->window(), u"sheet-video-card"_s);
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
    shooter.both(window, u"settings-ready"_s);

    ApplicationFixture::provideHelpers({u"yt-dlp"_s, u"ffmpeg"_s, u"node"_s});
    app.activate(u"checkToolsButton"_s, "clicked");
    shooter.both(window, u"settings-setup-needed"_s);
}

void shootWelcome(Shooter &shooter)
{
    QSettings().clear();
    QTemporaryDir data;
    OpenApplication app(data.path());
    (void)OpenApplication::waitUntil([&] { return app.isShown(u"continueButton"_s); });
    shooter.both(app.window(), u"welcome"_s);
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
    QGuiApplication::setPalette(palette(false));
    QDir().mkpath(QString::fromLocal8Bit(argv[1]));
    // A picture of a window that raised a QML warning is no proof of anything.
    const QmlWarningGuard guard;

    ApplicationFixture folder;
    Shooter shooter(QString::fromLocal8Bit(argv[1]));
    shootSheet(shooter);
    shootSettings(shooter);
    shootWelcome(shooter);
    return shooter.ok() && guard.faults() == 0 ? 0 : 1;
}
