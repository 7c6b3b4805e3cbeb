#include "AppLauncher.h"
#include "PrivateRuntimeFolder.h"
#include "QmlWarningGuard.h"

#include <QGuiApplication>
#include <QStandardPaths>
#include <QtQml/qqmlextensionplugin.h>
#include <gmock/gmock.h>

Q_IMPORT_QML_PLUGIN(Orvella_AppPlugin)
Q_IMPORT_QML_PLUGIN(Orvella_ComponentsPlugin)
Q_IMPORT_QML_PLUGIN(Orvella_BrandPlugin)

// The window's objects need a GUI application; it draws offscreen when no display is named.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    const PrivateRuntimeFolder runtime;
    QGuiApplication application(argc, argv);
    // The tests' settings stay out of the user's own.
    QStandardPaths::setTestModeEnabled(true);
    AppLauncher::configure();
    // A QML warning or error fails the test that raised it.
    const QmlWarningGuard guard(QmlWarningGuard::testFailure());
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
