// Pictures of Orvella's window for review: writes PNGs into the folder given as the argument.
#include "AppLauncher.h"
#include "AppSession.h"
#include "DesktopPalette.h"
#include "LibraryFixture.h"
#include "QmlWarningGuard.h"

#include "VisibleItemsModel.h"
#include "engine/DownloadManager.h"

#include <QDir>
#include <QQuickItem>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTest>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>

Q_IMPORT_QML_PLUGIN(Orvella_AppPlugin)
Q_IMPORT_QML_PLUGIN(Orvella_ComponentsPlugin)
Q_IMPORT_QML_PLUGIN(Orvella_BrandPlugin)

namespace {

/// Saves pictures of a session's window into the folder, named after the appearance the
/// application was started in, at the window's default size and at its minimum size.
class Shooter
{
public:
    Shooter(const QString &folder, bool dark) : m_folder(folder), m_dark(dark) {}

    /// Saves `name`-light.png or `name`-dark.png, and the same with "-min" at the minimum size.
    void shoot(AppSession &session, const QString &name)
    {
        const QString appearance = m_dark ? QStringLiteral("-dark") : QStringLiteral("-light");
        QQuickWindow *window = session.window();
        for (const bool minimum : {false, true}) {
            if (window)
                window->resize(minimum ? window->minimumSize() : defaultSize);
            save(session, name + appearance + (minimum ? QStringLiteral("-min") : QString()));
        }
    }

    /// Saves one picture at the window's current size, for a popup that a resize would close.
    void shootAsIs(AppSession &session, const QString &name)
    {
        save(session, name + (m_dark ? QStringLiteral("-dark") : QStringLiteral("-light")));
    }

    [[nodiscard]] bool ok() const { return m_ok; }

    static constexpr QSize defaultSize{1120, 740};

private:
    void save(AppSession &session, const QString &name)
    {
        const QString path = QDir(m_folder).filePath(name + QStringLiteral(".png"));
        const bool saved = session.window() && session.grab().save(path);
        std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(path));
        m_ok = m_ok && saved;
    }

    QString m_folder;
    bool m_dark;
    bool m_ok = true;
};

/// The open context menu of the first row, a tooltip of its button and the engine's alert.
void shootPopups(Shooter &shooter, AppSession &session)
{
    QQuickWindow *window = session.window();
    window->resize(Shooter::defaultSize);
    const QString first = session.state().manager()->items().constFirst().id.toString(QUuid::WithoutBraces).toUpper();
    QQuickItem *row = nullptr;
    QMetaObject::invokeMethod(session.item(QStringLiteral("downloadList")), "positionViewAtBeginning");
    if (!AppSession::waitUntil([&] { return (row = session.item(QStringLiteral("row-") + first)) != nullptr; })) {
        std::printf("FAILED no first row for the popups\n");
        return;
    }
    session.click(row, Qt::RightButton);
    shooter.shootAsIs(session, QStringLiteral("context-menu"));
    QTest::keyClick(window, Qt::Key_Escape);

    QQuickItem *button = session.item(QStringLiteral("detailsButton"), row);
    (void)window->grabWindow();
    QTest::mouseMove(window, QPoint(1, 1));
    QTest::mouseMove(window, button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
    QTest::qWait(1000);
    shooter.shootAsIs(session, QStringLiteral("tooltip"));
    QTest::mouseMove(window, QPoint(5, window->height() - 5));

    session.state().manager()->setAlertMessage(
        QStringLiteral("This file is no longer in its saved location. It may have been moved or deleted."));
    shooter.shoot(session, QStringLiteral("alert"));
    session.state().manager()->setAlertMessage(std::nullopt);
}

void shootLibrary(Shooter &shooter)
{
    LibraryFixture fixture;
    fixture.writeSnapshot();
    AppSession session(fixture.dataPath());
    DownloadManager *manager = session.state().manager();
    fixture.addLiveDownloads(*manager);
    // Speeds appear after the engine's second sample of a running download.
    (void)AppSession::waitUntil([&] {
        const auto &items = manager->items();
        return std::count_if(items.cbegin(), items.cend(), [&](const DownloadItem &item) {
                   return item.status == DownloadStatus::downloading && manager->speeds().value(item.id) > 0;
               }) >= 2;
    });
    QObject *dashboard = session.dashboard();
    const QString expanded = fixture.expandedId().toString(QUuid::WithoutBraces).toUpper();
    dashboard->setProperty("expanded", expanded);
    shooter.shoot(session, QStringLiteral("window"));

    // Further down the list: the open row, and the saved items below it.
    QObject *list = session.item(QStringLiteral("downloadList"));
    const int row = session.visibleItems()->rowOf(QUuid(expanded));
    QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, 1));
    shooter.shoot(session, QStringLiteral("window-expanded-row"));
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    shooter.shoot(session, QStringLiteral("window-list-end"));

    dashboard->setProperty("expanded", QString());
    dashboard->setProperty("filter", QStringLiteral("active"));
    QMetaObject::invokeMethod(list, "positionViewAtBeginning");
    shooter.shoot(session, QStringLiteral("window-filter-active"));
    dashboard->setProperty("filter", QStringLiteral("all"));
    dashboard->setProperty("search", QStringLiteral("no such file"));
    shooter.shoot(session, QStringLiteral("empty-search"));
    dashboard->setProperty("search", QString());
    shootPopups(shooter, session);
}

void shootEmptyLibrary(Shooter &shooter)
{
    QTemporaryDir data;
    AppSession session(data.path());
    shooter.shoot(session, QStringLiteral("empty-library"));
    for (const char *filter : {"active", "queued", "completed", "paused", "failed"}) {
        session.dashboard()->setProperty("filter", QString::fromLatin1(filter));
        shooter.shoot(session, QStringLiteral("empty-filter-") + QString::fromLatin1(filter));
    }
}

void shootStartFailure(Shooter &shooter)
{
    QTemporaryDir data;
    LibraryFixture::writeFutureSnapshot(data.path());
    AppSession session(data.path());
    shooter.shoot(session, QStringLiteral("start-failure"));
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: orvella-screenshot FOLDER\n");
        return 2;
    }
    // Settings of the pictures' runs stay out of the user's own.
    QStandardPaths::setTestModeEnabled(true);
    AppLauncher::configure();
    QDir().mkpath(QString::fromLocal8Bit(argv[1]));
    // A picture of a window that raised a QML warning is no proof of anything.
    const QmlWarningGuard guard;

    // Every picture is taken with the application started in its appearance.
    bool ok = true;
    for (const bool dark : {false, true}) {
        QGuiApplication::setPalette(DesktopPalette::of(dark));
        Shooter shooter(QString::fromLocal8Bit(argv[1]), dark);
        shootLibrary(shooter);
        shootEmptyLibrary(shooter);
        shootStartFailure(shooter);
        ok = ok && shooter.ok();
    }
    return ok && guard.faults() == 0 ? 0 : 1;
}
