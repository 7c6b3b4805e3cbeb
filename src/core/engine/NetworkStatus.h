#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>

/// Whether the machine is online, as the system's network information tells it, and the pauses
/// of runs that wait for the network: a pause while the machine is offline lasts until the
/// network returns and then ends at once. One for the process, as the network is; thread-safe.
class NetworkStatus
{
public:
    using Clock = std::chrono::steady_clock;

    struct Pause
    {
        /// The pause ended because its run was stopped.
        bool stopped = false;
        /// How long of it the machine was offline.
        Clock::duration offline{};
    };

    [[nodiscard]] static NetworkStatus &shared();

    /// Starts following the system's network information, on the main thread; later calls do
    /// nothing. Where the system tells nothing, the machine counts as online.
    void followSystem();
    /// What the system tells (or a test that plays the system).
    void setOnline(bool online);
    [[nodiscard]] bool isOnline() const;

    /// Waits `pause`; while the machine is offline, until it is back online instead. Ends at once
    /// on `stop`.
    [[nodiscard]] Pause wait(std::chrono::milliseconds pause, std::stop_token stop);

private:
    NetworkStatus() = default;

    mutable std::mutex m_mutex;
    std::condition_variable_any m_changed;
    bool m_online = true;
    bool m_following = false;
};
