#include "PrivateRuntimeFolder.h"
#include "QmlWarningGuard.h"

#include <QGuiApplication>
#include <QtQml/qqmlextensionplugin.h>
#include <gmock/gmock.h>

Q_IMPORT_QML_PLUGIN(Orvella_ComponentsPlugin)

// The components need a GUI application: palettes, fonts and the offscreen scene graph.
int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const PrivateRuntimeFolder runtime;
    QGuiApplication application(argc, argv);
    // A QML warning or error fails the test that raised it.
    const QmlWarningGuard guard(QmlWarningGuard::testFailure());
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
