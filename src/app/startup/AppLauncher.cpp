#include "AppLauncher.h"

#include "AppIcon.h"
#include "AppShell.h"
#include "ButtonKeys.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

// The window's features and the controls' style open with every window, whichever program loads it.
Q_IMPORT_QML_PLUGIN(Orvella_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Orvella_DashboardPlugin)
Q_IMPORT_QML_PLUGIN(Orvella_SheetsPlugin)
Q_IMPORT_QML_PLUGIN(Orvella_UpdatesPlugin)
Q_IMPORT_QML_PLUGIN(Orvella_StylePlugin)

namespace {

QUrl mainWindow()
{
    return QUrl(QStringLiteral("qrc:/qt-project.org/imports/Orvella/App/qml/Main.qml"));
}

} // namespace

namespace AppLauncher {

void configure()
{
    // The identifier names the desktop entry, the icon and the window: X11 takes the window's
    // class from the application name, Wayland its app id from the desktop file name.
    QCoreApplication::setOrganizationName(QStringLiteral("Orvella"));
    QCoreApplication::setApplicationName(QStringLiteral("app.orvella.Orvella"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Orvella"));
    QGuiApplication::setDesktopFileName(QStringLiteral("app.orvella.Orvella"));
    QGuiApplication::setWindowIcon(AppIcon::icon());
    // The window draws its controls in its own palette and type, light or dark, whatever the
    // desktop's theme; the Basic style stands in for the controls the style leaves out.
    QQuickStyle::setStyle(QStringLiteral("Orvella.Style"));
    ButtonKeys::install();
    for (const char *weight : {"Regular", "Medium", "SemiBold"})
        QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/InterTabular-%1.otf").arg(QLatin1String(weight)));
    if (QFontDatabase::families().contains(QStringLiteral("Inter"))) {
        QFont font(QStringLiteral("Inter"));
        font.setPixelSize(13);
        QGuiApplication::setFont(font);
    }
}

std::unique_ptr<QQmlApplicationEngine> createEngine()
{
    return std::make_unique<QQmlApplicationEngine>();
}

void compile(QQmlEngine &engine)
{
    // The component holds the compiled window in the engine's cache for as long as the engine lives.
    new QQmlComponent(&engine, mainWindow(), &engine);
}

QQuickWindow *load(QQmlApplicationEngine &engine, AppShell &shell)
{
    engine.setInitialProperties({{QStringLiteral("shell"), QVariant::fromValue(&shell)}});
    engine.load(mainWindow());
    if (engine.rootObjects().isEmpty())
        return nullptr;
    return qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
}

} // namespace AppLauncher
