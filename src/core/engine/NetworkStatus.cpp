/*
 * Keeps one process-wide online flag, fed by the system's reachability once following starts, and
 * lets runs wait on it. A timed pause ends early when the machine goes offline, and an offline
 * stretch ends as soon as it returns, with the offline time reported.
 */
#include "engine/NetworkStatus.h"

#include <QNetworkInformation>
#include <QObject>

#include <utility>

namespace {

bool isReachable(QNetworkInformation::Reachability reachability)
{
    return reachability != QNetworkInformation::Reachability::Disconnected;
}

} // namespace

NetworkStatus &NetworkStatus::shared()
{
    static NetworkStatus status;
    return status;
}

void NetworkStatus::followSystem()
{
    {
        const std::lock_guard guard(m_mutex);
        // Only the first call goes on; the lock is released before the backend loads.
        if (std::exchange(m_following, true))
            return;
    }
    // Without a backend the flag keeps its default of online.
    if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return;
    const QNetworkInformation *information = QNetworkInformation::instance();
    QObject::connect(
        information, &QNetworkInformation::reachabilityChanged, information,
        [](QNetworkInformation::Reachability reachability) { shared().setOnline(isReachable(reachability)); });
    setOnline(isReachable(information->reachability()));
}

void NetworkStatus::setOnline(bool online)
{
    {
        const std::lock_guard guard(m_mutex);
        m_online = online;
    }
    m_changed.notify_all();
}

bool NetworkStatus::isOnline() const
{
    const std::lock_guard guard(m_mutex);
    return m_online;
}

NetworkStatus::Pause NetworkStatus::wait(std::chrono::milliseconds pause, std::stop_token stop)
{
    const Clock::time_point end = Clock::now() + pause;
    std::unique_lock lock(m_mutex);
    Pause result;
    for (;;) {
        if (!m_online) {
            const Clock::time_point since = Clock::now();
            m_changed.wait(lock, stop, [this] { return m_online; });
            result.offline += Clock::now() - since;
            break;
        }
        // Wakes early only when the machine goes offline meanwhile.
        if (!m_changed.wait_until(lock, stop, end, [this] { return !m_online; }))
            break;
    }
    result.stopped = stop.stop_requested();
    return result;
}
