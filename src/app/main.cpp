#include "AppLauncher.h"
#include "AppShell.h"
#include "AppState.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Orvella_AppPlugin)
Q_IMPORT_QML_PLUGIN(Orvella_ComponentsPlugin)
Q_IMPORT_QML_PLUGIN(Orvella_BrandPlugin)

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    AppLauncher::configure();

    // The engine opens before the window, so the first frame already shows the library.
    AppState state;
    AppShell shell(&state);
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &shell, &AppShell::shutdown);

    QQmlApplicationEngine engine;
    if (!AppLauncher::load(engine, shell))
        return 1;
    return QGuiApplication::exec();
}
