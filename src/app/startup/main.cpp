#include "AppLauncher.h"
#include "AppShell.h"
#include "AppState.h"
#include "SingleInstance.h"
#include "TerminationSignals.h"
#include "Wordmark.h"

#include <QGuiApplication>
#include <QProcessEnvironment>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <future>
#include <memory>

Q_IMPORT_QML_PLUGIN(Orvella_AppPlugin)
Q_IMPORT_QML_PLUGIN(Orvella_ComponentsPlugin)
Q_IMPORT_QML_PLUGIN(Orvella_BrandPlugin)

namespace {

void bringForward(QQuickWindow *window)
{
    window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->requestActivate();
}

} // namespace

int main(int argc, char **argv)
{
    // The library is read and decoded on a thread of its own while the application and the
    // window's QML are set up; the engine opens on it before the window is built.
    const QUrl dataFolder = AppState::dataFolder(QProcessEnvironment::systemEnvironment());
    std::future<DownloadManager::Library> library = AppState::loadLibrary(dataFolder);
    QGuiApplication application(argc, argv);
    // The sidebar's wordmark is rendered from its artwork while the window's QML compiles.
    const std::future<void> wordmark = Wordmark::prepare();
    AppLauncher::configure();

    // A logout or Ctrl+C quits like the Quit command, through the same shutdown; one that comes
    // while this start waits for the folder is taken up once the event loop runs.
    TerminationSignals termination;

    // Never two engines on one library: a second start hands over to the first.
    SingleInstance instance(dataFolder);
    switch (instance.claim()) {
    case SingleInstance::Claim::handedOver:
        return 0;
    case SingleInstance::Claim::busy:
        std::fputs("Orvella is already running on this data folder and does not answer.\n", stderr);
        return 1;
    case SingleInstance::Claim::owner:
        break;
    }
    auto engine = AppLauncher::createEngine();
    AppLauncher::compile(*engine);
    // The engine opens before the window, so the first frame already shows the library.
    AppState state(dataFolder, std::move(library));
    AppShell shell(&state);
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &instance, &SingleInstance::stopListening);
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &shell, &AppShell::shutdown);

    QQuickWindow *window = AppLauncher::load(*engine, shell);
    if (!window)
        return 1;
    QObject::connect(&instance, &SingleInstance::activationRequested, window, [window] { bringForward(window); });
    const int result = QGuiApplication::exec();
    // The window goes before the shell and the state it shows.
    engine.reset();
    return result;
}
