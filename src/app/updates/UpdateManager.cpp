/*
 * Creates the updater only when the description enables updates, and otherwise leaves every method
 * a no-op and both flags false. The updater's two flags are mirrored into cached members through
 * queued connections, so QML sees each change one event-loop turn later. Each report carries the
 * origin of the last manual check, and that origin is consumed by the report.
 */
#include "UpdateManager.h"

#include "ApplicationFolder.h"
#include "Updater.h"

#include <utility>

using namespace Qt::StringLiterals;

UpdateManager::UpdateManager(QObject *parent)
    : UpdateManager(ApplicationFolder::info(), parent)
{
}

UpdateManager::UpdateManager(const QJsonObject &info, QObject *parent)
    : QObject(parent)
{
    if (!isConfigured(info))
        return;
    // A missing feed key gives an empty URL, which has no host; every check then fails on the
    // refused address, and only user checks report that failure.
    m_controller = std::make_unique<Updater>(QUrl(info.value(u"OVUpdateFeedURL").toString(), QUrl::StrictMode),
                                             ApplicationFolder::version(info));
    // The flags follow the updater a turn of the event loop later, as observed properties do.
    connect(m_controller.get(), &Updater::canCheckForUpdatesChanged, this, &UpdateManager::setCanCheck,
            Qt::QueuedConnection);
    connect(m_controller.get(), &Updater::automaticallyChecksForUpdatesChanged, this,
            &UpdateManager::setAutomaticallyChecksFlag, Qt::QueuedConnection);
    connect(m_controller.get(), &Updater::reported, this,
            [this](const QString &title, const QString &message, const QUrl &page) {
                // `exchange` hands the origin to the first report and clears it, so a later report
                // from an automatic check goes to the main window.
                emit reported(title, message, page, std::exchange(m_checkOrigin, QString()));
            });
    // The flags are read directly after `start` so the first reads are right. `start` may already
    // have begun an automatic check, which makes `canCheck` false. The queued signals that follow
    // then match and emit nothing.
    m_controller->start();
    m_canCheck = m_controller->canCheckForUpdates();
    m_automaticallyChecks = m_controller->automaticallyChecksForUpdates();
}

UpdateManager::~UpdateManager() = default;

bool UpdateManager::isConfigured(const QJsonObject &info)
{
    const QJsonValue value = info.value(u"OVUpdatesEnabled");
    return value.isBool() && value.toBool();
}

void UpdateManager::checkNow(const QString &origin)
{
    // This also refuses a check while one is running, so a running check's origin is never
    // overwritten.
    if (!m_controller || !m_controller->canCheckForUpdates())
        return;
    m_checkOrigin = origin;
    m_controller->checkForUpdates();
}

void UpdateManager::setAutomaticallyChecks(bool checks)
{
    if (m_controller)
        m_controller->setAutomaticallyChecksForUpdates(checks);
}

void UpdateManager::setCanCheck(bool canCheck)
{
    // A queued value that equals the one read at construction emits no change signal.
    if (m_canCheck == canCheck)
        return;
    m_canCheck = canCheck;
    emit canCheckChanged();
}

void UpdateManager::setAutomaticallyChecksFlag(bool checks)
{
    if (m_automaticallyChecks == checks)
        return;
    m_automaticallyChecks = checks;
    emit automaticallyChecksChanged();
}
