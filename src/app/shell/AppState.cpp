/*
 * Opens the engine once and turns any failure into startupError instead of letting it escape the
 * constructor. The environment constructors pass a deferred load, so the library is read inside
 * loading.get() on this thread. Callers can instead pass a future that started earlier.
 */
#include "AppState.h"

#include "errors/DescribedError.h"

AppState::AppState(QObject *parent)
    : AppState(QProcessEnvironment::systemEnvironment(), parent)
{
}

AppState::AppState(const QProcessEnvironment &environment, QObject *parent)
    : AppState(dataFolder(environment), loadLibrary(dataFolder(environment), std::launch::deferred), parent)
{
}

AppState::AppState(const QUrl &root, std::future<DownloadManager::Library> loading, QObject *parent)
    : QObject(parent)
{
    try {
        // get rethrows whatever the load threw, so load errors reach the same catch blocks as the
        // engine's own errors.
        m_manager = std::make_unique<DownloadManager>(root, loading.get());
    } catch (const DescribedError &error) {
        m_startupError = error.description();
    } catch (const std::exception &error) {
        m_startupError = QString::fromLocal8Bit(error.what());
    }
}

AppState::~AppState() = default;

std::future<DownloadManager::Library> AppState::loadLibrary(const QUrl &root, std::launch policy)
{
    return std::async(policy, [root] { return DownloadManager::load(root); });
}

QUrl AppState::dataFolder(const QProcessEnvironment &environment)
{
    static const QString variable = QStringLiteral("DOWNLOAD_MANAGER_DATA_DIR");
    if (environment.contains(variable))
        return QUrl::fromLocalFile(environment.value(variable));
    return DownloadManager::defaultRoot();
}
