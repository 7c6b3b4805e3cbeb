// Pictures of Orvella for review: the window, the new-download sheet, the settings window and
// the welcome sheet, light and dark. Writes PNGs into the folder given as the argument. Runs
// from its own application folder, whose helpers it arranges.
#include "AddDownloadModel.h"
#include "AppLauncher.h"
#include "ApplicationFixture.h"
#include "DesktopPalette.h"
#include "LibraryFixture.h"
#include "OpenApplication.h"
#include "PrivateUserFolders.h"
#include "QmlWarningGuard.h"
#include "WaitUntil.h"

#include "TestServer.h"
#include "VisibleItemsModel.h"
#include "engine/DownloadManager.h"
#include "http/ProbeRequest.h"
#include "records/VideoInfo.h"
#include "video/VideoTools.h"

#include <QBuffer>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <cstdio>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

/// Saves pictures of a window into the folder, named after the appearance the application was
/// started in. A window that can be resized is also drawn at its minimum size, where the
/// library's columns must fit and a sheet must scroll.
class Shooter
{
public:
    /// `settle` is how long a window is left to draw before each picture.
    Shooter(const QString &folder, bool dark, std::chrono::milliseconds settle)
        : m_folder(folder)
        , m_dark(dark)
        , m_settle(settle)
    {
    }

    /// Saves `name`-light.png or `name`-dark.png of `window` at its default size, and for a
    /// resizable window the same with "-min" at its minimum size.
    void shoot(QQuickWindow *window, const QString &name)
    {
        const bool resizable = window && window->minimumSize() != window->maximumSize();
        if (resizable)
            window->resize(defaultSize);
        save(window, name + appearance());
        if (resizable) {
            window->resize(window->minimumSize());
            save(window, name + appearance() + u"-min"_s);
            window->resize(defaultSize);
        }
    }

    /// Saves one picture at the window's current size, for a popup that a resize would close.
    void shootAsIs(QQuickWindow *window, const QString &name) { save(window, name + appearance()); }

    [[nodiscard]] bool ok() const { return m_ok; }

    /// The main window's size when it opens.
    static constexpr QSize defaultSize{1120, 740};

private:
    [[nodiscard]] QString appearance() const { return m_dark ? u"-dark"_s : u"-light"_s; }

    void save(QQuickWindow *window, const QString &name)
    {
        QTest::qWait(int(m_settle.count()));
        const QString path = QDir(m_folder).filePath(name + u".png"_s);
        const bool saved = window && window->grabWindow().save(path);
        std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(path));
        m_ok = m_ok && saved;
    }

    QString m_folder;
    bool m_dark;
    std::chrono::milliseconds m_settle;
    bool m_ok = true;
};

/// The open context menu of the first row, a tooltip of its button and the engine's alert.
void shootPopups(Shooter &shooter, OpenApplication &app)
{
    QQuickWindow *window = app.window();
    const QString first = app.engine().items().constFirst().id.toString(QUuid::WithoutBraces).toUpper();
    QQuickItem *row = nullptr;
    QMetaObject::invokeMethod(app.item(u"downloadList"_s), "positionViewAtBeginning");
    if (!waitUntil([&] { return (row = app.item(u"row-"_s + first)) != nullptr; })) {
        std::printf("FAILED no first row for the popups\n");
        return;
    }
    app.click(row, Qt::RightButton);
    shooter.shootAsIs(window, u"context-menu"_s);
    QTest::keyClick(window, Qt::Key_Escape);

    QQuickItem *button = app.item(u"detailsButton"_s, row);
    (void)window->grabWindow();
    QTest::mouseMove(window, QPoint(1, 1));
    QTest::mouseMove(window, button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
    QTest::qWait(1000);
    shooter.shootAsIs(window, u"tooltip"_s);
    QTest::mouseMove(window, QPoint(5, window->height() - 5));

    app.engine().setAlertMessage(u"This file is no longer in its saved location. It may have been moved or deleted."_s);
    shooter.shoot(window, u"alert"_s);
    app.engine().setAlertMessage(std::nullopt);
}

/// The window with the keyboard focus on the control named `name`, brought there by Tab, for
/// its focus mark.
void shootFocus(Shooter &shooter, OpenApplication &app, const QString &name)
{
    QQuickWindow *window = app.window();
    for (int presses = 0; presses < 120; ++presses) {
        const QQuickItem *target = app.item(name);
        if (target && target->hasActiveFocus())
            break;
        QTest::keyClick(window, Qt::Key_Tab);
    }
    shooter.shootAsIs(window, u"focus-"_s + name);
}

void shootLibrary(Shooter &shooter)
{
    LibraryFixture fixture;
    fixture.writeSnapshot();
    OpenApplication app(fixture.dataPath(), OpenApplication::Welcome::done);
    DownloadManager &manager = app.engine();
    fixture.addLiveDownloads(manager);
    // Speeds appear after the engine's second sample of a running download.
    (void)waitUntil([&] {
        const auto &items = manager.items();
        return std::count_if(items.cbegin(), items.cend(),
                             [&](const DownloadItem &item) {
                                 return item.status == DownloadStatus::downloading
                                     && manager.speeds().value(item.id) > 0;
                             })
            >= 2;
    });
    QObject *dashboard = app.dashboard();
    const QString expanded = fixture.expandedId().toString(QUuid::WithoutBraces).toUpper();
    shooter.shoot(app.window(), u"window"_s);

    // Further down the list: the open row, and the saved items below it. Opening a row scrolls
    // its details into view, so the first picture is taken before.
    dashboard->setProperty("expanded", expanded);
    QObject *list = app.item(u"downloadList"_s);
    const int row = app.visibleItems()->rowOf(QUuid(expanded));
    QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, 1));
    shooter.shoot(app.window(), u"window-expanded-row"_s);
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    shooter.shoot(app.window(), u"window-list-end"_s);

    dashboard->setProperty("expanded", QString());
    dashboard->setProperty("filter", u"active"_s);
    QMetaObject::invokeMethod(list, "positionViewAtBeginning");
    shooter.shoot(app.window(), u"window-filter-active"_s);
    dashboard->setProperty("filter", u"all"_s);
    dashboard->setProperty("search", u"no such file"_s);
    shooter.shoot(app.window(), u"empty-search"_s);
    dashboard->setProperty("search", QString());
    for (const QString &name :
         {u"filter-all"_s, u"saveLocation"_s, u"newDownloadButton"_s, u"clearCompleted"_s, u"detailsButton"_s})
        shootFocus(shooter, app, name);
    shootPopups(shooter, app);
}

void shootEmptyLibrary(Shooter &shooter)
{
    QTemporaryDir data;
    OpenApplication app(data.path(), OpenApplication::Welcome::done);
    shooter.shoot(app.window(), u"empty-library"_s);
    for (const char *filter : {"active", "queued", "completed", "paused", "failed"}) {
        app.dashboard()->setProperty("filter", QString::fromLatin1(filter));
        shooter.shoot(app.window(), u"empty-filter-"_s + QString::fromLatin1(filter));
    }
}

void shootStartFailure(Shooter &shooter)
{
    QTemporaryDir data;
    LibraryFixture::writeFutureSnapshot(data.path());
    OpenApplication app(data.path(), OpenApplication::Welcome::done);
    shooter.shoot(app.window(), u"start-failure"_s);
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
    video.qualities = {VideoQuality::best(),
                       {u"size-1080"_s, u"1080p"_s, 1080, std::nullopt},
                       {u"size-720"_s, u"720p"_s, 720, std::nullopt}};
    return video;
}

/// An application with the welcome done and the new-download sheet open.
std::unique_ptr<OpenApplication> openSheet(const QString &data, const QString &downloads)
{
    auto app = std::make_unique<OpenApplication>(data, OpenApplication::Welcome::done);
    app->setDownloadFolder(downloads);
    (void)app->openNewDownloadSheet();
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
    (void)waitUntil([&] { return app->isShown(u"fileCard"_s); });
    shooter.shoot(app->window(), u"sheet-file-card"_s);

    // The folder dialog of desktops without their own, naming a new folder.
    for (const QString &name : {u"Music"_s, u"Podcasts"_s})
        QDir(downloads.path()).mkdir(name);
    (void)app->click(u"sheetChooseButton"_s);
    (void)waitUntil([&] { return app->item(u"folderList"_s)->property("count").toInt() == 2; });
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
    (void)waitUntil([&] {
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
    (void)waitUntil([&] { return app.isShown(u"simultaneousStepper"_s); });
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
        (void)waitUntil([&] { return app.isShown(u"automaticChecksToggle"_s); });
        shooter.shoot(qobject_cast<QQuickWindow *>(app.find(u"preferencesWindow"_s)), u"settings-updates"_s);
    }
    ApplicationFixture::writeInfo({});
}

void shootWelcome(Shooter &shooter)
{
    QSettings().clear();
    QTemporaryDir data;
    OpenApplication app(data.path());
    (void)waitUntil([&] { return app.isShown(u"continueButton"_s); });
    shooter.shoot(app.window(), u"welcome"_s);
}

} // namespace

int main(int argc, char **argv)
{
    // Settings of the pictures' runs stay out of the user's own.
    const PrivateUserFolders folders;
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: orvella-screenshot FOLDER\n");
        return 2;
    }
    AppLauncher::configure();
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    // A picture of a window that raised a QML warning is no proof of anything.
    const QmlWarningGuard guard;

    // Every picture is taken with the application started in its appearance.
    ApplicationFixture applicationFolder;
    bool ok = true;
    for (const bool dark : {false, true}) {
        QGuiApplication::setPalette(DesktopPalette::of(dark));
        // The window waits out its progress bars' short animations; a sheet is caught while
        // it still checks its link.
        Shooter window(folder, dark, 400ms);
        shootLibrary(window);
        shootEmptyLibrary(window);
        shootStartFailure(window);
        Shooter sheets(folder, dark, 50ms);
        shootSheet(sheets);
        shootSettings(sheets);
        shootSettingsWithUpdates(sheets);
        shootWelcome(sheets);
        ok = ok && window.ok() && sheets.ok();
    }
    return ok && guard.faults() == 0 ? 0 : 1;
}
