#include "AppLauncher.h"
#include "AppLog.h"
#include "AppShell.h"
#include "AppState.h"
#include "ApplicationFolder.h"
#include "CommandLine.h"
#include "GraphicalSession.h"
#include "SingleInstance.h"
#include "StartWait.h"
#include "TerminationSignals.h"
#include "Wordmark.h"

#include "video/VideoTools.h"

#include <QDir>
#include <QGuiApplication>
#include <QProcessEnvironment>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <future>
#include <memory>
#include <optional>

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

QStringList arguments(int argc, char **argv)
{
    QStringList list;
    for (int index = 1; index < argc; ++index)
        list.append(QString::fromLocal8Bit(argv[index]));
    return list;
}

/// What `--help` and `--version` ask, answered before Qt needs a display; else nothing.
std::optional<int> answerInTerminal(const CommandLine &command)
{
    switch (command.action) {
    case CommandLine::Action::help:
        std::fputs(qPrintable(CommandLine::usage()), stdout);
        return 0;
    case CommandLine::Action::version:
        std::printf("Orvella %s\n", qPrintable(ApplicationFolder::version(ApplicationFolder::info())));
        return 0;
    case CommandLine::Action::invalid:
        std::fprintf(stderr, "orvella: %s\nTry 'orvella --help' for more information.\n", qPrintable(command.error));
        return 2;
    case CommandLine::Action::run:
        break;
    }
    return std::nullopt;
}

/// Where the program finds what its folder holds, for a debugging log of "orvella.app".
void logApplicationFolder()
{
    if (!appLog().isDebugEnabled())
        return;
    const QString root = ApplicationFolder::root();
    qCDebug(appLog) << "application folder" << root << "version"
                    << ApplicationFolder::version(ApplicationFolder::info()) << "on an installer"
                    << ApplicationFolder::isOnInstaller(root);
    const QDir licences(ApplicationFolder::resource(QStringLiteral("Licenses")));
    qCDebug(appLog) << "licences" << licences.path() << licences.entryList(QDir::Files);
    const QMap<QString, QUrl> tools = VideoTools::locations(VideoTools::SearchContext::current());
    for (auto tool = tools.cbegin(); tool != tools.cend(); ++tool)
        qCDebug(appLog) << "helper" << tool.key() << tool.value().toLocalFile();
}

} // namespace

int main(int argc, char **argv)
{
    // --help and --version answer in the terminal, with or without a display.
    const QStringList given = arguments(argc, argv);
    if (const CommandLine early = CommandLine::parse(given); early.action != CommandLine::Action::invalid) {
        if (const std::optional<int> answered = answerInTerminal(early))
            return *answered;
    }
    if (!GraphicalSession::available(given)) {
        std::fputs("orvella: Orvella needs a graphical session, and no display was found.\n", stderr);
        return 1;
    }
    // The library is read and decoded on a thread of its own while the application and the
    // window's QML are set up; the engine opens on it before the window is built.
    const QUrl dataFolder = AppState::dataFolder(QProcessEnvironment::systemEnvironment());
    std::future<DownloadManager::Library> library = AppState::loadLibrary(dataFolder);
    QGuiApplication application(argc, argv);
    // Qt has taken its own options out of the arguments by now.
    const CommandLine command = CommandLine::parse(arguments(argc, argv));
    if (const std::optional<int> answered = answerInTerminal(command))
        return *answered;
    // The sidebar's wordmark is rendered from its artwork while the window's QML compiles.
    const std::future<void> wordmark = Wordmark::prepare();
    AppLauncher::configure();

    // A logout or Ctrl+C quits like the Quit command, through the same shutdown; one that comes
    // while this start waits for the folder is taken up once the event loop runs.
    TerminationSignals termination;

    // Never two engines on one library: a second start hands over to the first.
    SingleInstance instance(dataFolder, command.links);
    switch (StartWait::claim(instance)) {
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
    shell.handLinks(command.links);
    QObject::connect(&instance, &SingleInstance::linksHanded, &shell, &AppShell::handLinks);
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &instance, &SingleInstance::stopListening);
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &shell, &AppShell::shutdown);

    QQuickWindow *window = AppLauncher::load(*engine, shell);
    if (!window)
        return 1;
    logApplicationFolder();
    QObject::connect(&instance, &SingleInstance::activationRequested, window, [window] { bringForward(window); });
    const int result = QGuiApplication::exec();
    // The window goes before the shell and the state it shows.
    engine.reset();
    return result;
}
