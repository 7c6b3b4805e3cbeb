#include "PrivateRuntimeFolder.h"
#include "QmlWarningGuard.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(Orvella_BrandPlugin)

// The views render offscreen with the software renderer, so no display or GPU is needed.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    const PrivateRuntimeFolder runtime;
    QGuiApplication application(argc, argv);
    // A QML warning or error fails the test that raised it.
    const QmlWarningGuard guard(QmlWarningGuard::testFailure());
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
