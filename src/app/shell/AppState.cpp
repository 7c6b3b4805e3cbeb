#include "AppState.h"

#include "errors/DescribedError.h"

AppState::AppState(QObject *parent)
    : AppState(QProcessEnvironment::systemEnvironment(), parent)
{
}

AppState::AppState(const QProcessEnvironment &environment, QObject *parent)
    : QObject(parent)
{
    try {
        m_manager = std::make_unique<DownloadManager>(dataFolder(environment));
    } catch (const DescribedError &error) {
        m_startupError = error.description();
    } catch (const std::exception &error) {
        m_startupError = QString::fromLocal8Bit(error.what());
    }
}

AppState::~AppState() = default;

QUrl AppState::dataFolder(const QProcessEnvironment &environment)
{
    static const QString variable = QStringLiteral("DOWNLOAD_MANAGER_DATA_DIR");
    if (environment.contains(variable))
        return QUrl::fromLocalFile(environment.value(variable));
    return DownloadManager::defaultRoot();
}
