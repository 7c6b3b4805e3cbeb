#include "PrivateDesktop.h"
#include "PrivateUserFolders.h"
#include "QmlWarningGuard.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <gmock/gmock.h>

// The screen-reader tests' main(): the window on a desktop of their own, whose accessibility bus
// they read as a screen reader does.
int main(int argc, char **argv)
{
    const PrivateUserFolders folders;
    const PrivateDesktop desktop;
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication application(argc, argv);
    // A QML warning or error fails the test that raised it.
    const QmlWarningGuard guard(QmlWarningGuard::testFailure());
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
