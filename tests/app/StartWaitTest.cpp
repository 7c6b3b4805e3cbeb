// A start whose running copy holds the folder but never answers.
#include "SingleInstance.h"
#include "StartWait.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLocalServer>
#include <QLockFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

using namespace std::chrono_literals;

namespace {

TEST(StartWaitTest, AWindowSaysTheRunningCopyDoesNotAnswerAndItsQuitEndsTheWait)
{
    QTemporaryDir home;
    const QUrl folder = QUrl::fromLocalFile(home.filePath(QStringLiteral("data")) + u'/');
    // The running copy: it holds the lock and takes connections, but never replies.
    QLockFile held(SingleInstance::lockPath(folder));
    ASSERT_TRUE(held.tryLock(0));
    QLocalServer silent;
    ASSERT_TRUE(silent.listen(SingleInstance::serverName(folder)));

    bool shown = false;
    QTimer quit;
    QObject::connect(&quit, &QTimer::timeout, [&] {
        for (QWindow *window : QGuiApplication::topLevelWindows()) {
            if (window->objectName() == u"busyNotice" && window->isVisible()) {
                shown = true;
                QMetaObject::invokeMethod(window, "quitRequested");
            }
        }
    });
    quit.start(50ms);
    SingleInstance instance(folder);
    EXPECT_EQ(StartWait::claim(instance, 120s, 0ms), SingleInstance::Claim::busy);
    EXPECT_TRUE(shown);
}

} // namespace
