// Pictures of Orvella's window for review: writes PNGs into the folder given as the argument.
#include "AppLauncher.h"
#include "AppSession.h"
#include "LibraryFixture.h"
#include "QmlWarningGuard.h"

#include "VisibleItemsModel.h"
#include "engine/DownloadManager.h"

#include <QDir>
#include <QQuickItem>
#include <QGuiApplication>
#include <QPalette>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>

Q_IMPORT_QML_PLUGIN(Orvella_AppPlugin)
Q_IMPORT_QML_PLUGIN(Orvella_ComponentsPlugin)
Q_IMPORT_QML_PLUGIN(Orvella_BrandPlugin)

namespace {

QPalette lightPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0xEC, 0xEC, 0xEC));
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::AlternateBase, QColor(0xF5, 0xF5, 0xF5));
    palette.setColor(QPalette::Button, QColor(0xF6, 0xF6, 0xF6));
    palette.setColor(QPalette::WindowText, QColor(0x1D, 0x1D, 0x1F));
    palette.setColor(QPalette::Text, QColor(0x1D, 0x1D, 0x1F));
    palette.setColor(QPalette::ButtonText, QColor(0x1D, 0x1D, 0x1F));
    palette.setColor(QPalette::PlaceholderText, QColor(0x8A, 0x8A, 0x8E));
    palette.setColor(QPalette::Highlight, QColor::fromRgbF(0.06f, 0.55f, 0.47f));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Mid, QColor(0xC8, 0xC8, 0xC8));
    return palette;
}

QPalette darkPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x26, 0x26, 0x28));
    palette.setColor(QPalette::Base, QColor(0x1E, 0x1E, 0x1F));
    palette.setColor(QPalette::AlternateBase, QColor(0x2A, 0x2A, 0x2C));
    palette.setColor(QPalette::Button, QColor(0x3A, 0x3A, 0x3C));
    palette.setColor(QPalette::WindowText, QColor(0xF2, 0xF2, 0xF4));
    palette.setColor(QPalette::Text, QColor(0xF2, 0xF2, 0xF4));
    palette.setColor(QPalette::ButtonText, QColor(0xF2, 0xF2, 0xF4));
    palette.setColor(QPalette::PlaceholderText, QColor(0x8E, 0x8E, 0x93));
    palette.setColor(QPalette::Highlight, QColor::fromRgbF(0.06f, 0.55f, 0.47f));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Mid, QColor(0x48, 0x48, 0x4A));
    return palette;
}

class Shooter
{
public:
    explicit Shooter(const QString &folder) : m_folder(folder) {}

    /// Saves `name`-light.png and `name`-dark.png of the session's window.
    void both(AppSession &session, const QString &name)
    {
        for (const bool dark : {false, true}) {
            QGuiApplication::setPalette(dark ? darkPalette() : lightPalette());
            save(session, name + (dark ? QStringLiteral("-dark") : QStringLiteral("-light")));
        }
        QGuiApplication::setPalette(lightPalette());
    }

    [[nodiscard]] bool ok() const { return m_ok; }

private:
    void save(AppSession &session, const QString &name)
    {
        const QString path = QDir(m_folder).filePath(name + QStringLiteral(".png"));
        const bool saved = session.window() && session.grab().save(path);
        std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(path));
        m_ok = m_ok && saved;
    }

    QString m_folder;
    bool m_ok = true;
};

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
    shooter.both(session, QStringLiteral("window"));

    // Further down the list: the open row, and the saved items below it.
    QObject *list = session.item(QStringLiteral("downloadList"));
    const int row = session.visibleItems()->rowOf(QUuid(expanded));
    QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, 1));
    shooter.both(session, QStringLiteral("window-expanded-row"));
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    shooter.both(session, QStringLiteral("window-list-end"));

    dashboard->setProperty("expanded", QString());
    dashboard->setProperty("filter", QStringLiteral("active"));
    QMetaObject::invokeMethod(list, "positionViewAtBeginning");
    shooter.both(session, QStringLiteral("window-filter-active"));
    dashboard->setProperty("filter", QStringLiteral("all"));
    dashboard->setProperty("search", QStringLiteral("no such file"));
    shooter.both(session, QStringLiteral("empty-search"));
}

void shootEmptyLibrary(Shooter &shooter)
{
    QTemporaryDir data;
    AppSession session(data.path());
    shooter.both(session, QStringLiteral("empty-library"));
    for (const char *filter : {"active", "queued", "completed", "paused", "failed"}) {
        session.dashboard()->setProperty("filter", QString::fromLatin1(filter));
        shooter.both(session, QStringLiteral("empty-filter-") + QString::fromLatin1(filter));
    }
}

void shootStartFailure(Shooter &shooter)
{
    QTemporaryDir data;
    LibraryFixture::writeFutureSnapshot(data.path());
    AppSession session(data.path());
    shooter.both(session, QStringLiteral("start-failure"));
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
    QGuiApplication::setPalette(lightPalette());
    QDir().mkpath(QString::fromLocal8Bit(argv[1]));
    // A picture of a window that raised a QML warning is no proof of anything.
    const QmlWarningGuard guard;

    Shooter shooter(QString::fromLocal8Bit(argv[1]));
    shootLibrary(shooter);
    shootEmptyLibrary(shooter);
    shootStartFailure(shooter);
    return shooter.ok() && guard.faults() == 0 ? 0 : 1;
}
