#include "AppLauncher.h"
#include "PrivateRuntimeFolder.h"
#include "QmlWarningGuard.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <gmock/gmock.h>

Q_IMPORT_QML_PLUGIN(Orvella_AppPlugin)
Q_IMPORT_QML_PLUGIN(Orvella_ComponentsPlugin)
Q_IMPORT_QML_PLUGIN(Orvella_BrandPlugin)

// The sheets need a GUI application; the user's settings go to a folder of this run alone.
int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir configuration;
    qputenv("XDG_CONFIG_HOME", configuration.path().toUtf8());
    const PrivateRuntimeFolder runtime;
    QGuiApplication application(argc, argv);
    AppLauncher::configure();
    // A QML warning or error fails the test that raised it.
    const QmlWarningGuard guard(QmlWarningGuard::testFailure());
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
