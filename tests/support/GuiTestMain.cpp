#include "PrivateUserFolders.h"
#include "QmlWarningGuard.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <gmock/gmock.h>

// The main() of every test program that draws: the window, the sheets, the components and the
// brand. They draw offscreen when no display is named, with the software renderer, so no
// display or GPU is needed and every machine draws the same pixels.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    const PrivateUserFolders folders;
    QGuiApplication application(argc, argv);
    // A QML warning or error fails the test that raised it.
    const QmlWarningGuard guard(QmlWarningGuard::testFailure());
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
