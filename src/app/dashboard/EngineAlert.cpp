/*
 * Relays the manager's optional alert text to QML: setManager forwards alertMessageChanged as
 * messageChanged, shown and message read the text on each call, and dismiss clears it in the
 * manager.
 */
#include "EngineAlert.h"

EngineAlert::EngineAlert(QObject *parent)
    : QObject(parent)
{
}

void EngineAlert::setManager(DownloadManager *manager)
{
    if (m_manager == manager)
        return;
    if (m_manager)
        disconnect(m_manager, nullptr, this, nullptr);
    m_manager = manager;
    if (manager)
        connect(manager, &DownloadManager::alertMessageChanged, this, &EngineAlert::messageChanged);
    emit managerChanged();
    // A new manager, or none, may hold other text, so views must read it again.
    emit messageChanged();
}

bool EngineAlert::shown() const
{
    return m_manager && m_manager->alertMessage().has_value();
}

QString EngineAlert::message() const
{
    return m_manager ? m_manager->alertMessage().value_or(QString()) : QString();
}

void EngineAlert::dismiss()
{
    if (m_manager)
        m_manager->setAlertMessage(std::nullopt);
}
