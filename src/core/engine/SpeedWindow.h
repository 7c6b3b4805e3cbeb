#pragma once

#include <QList>
#include <QtGlobal>

#include <chrono>
#include <optional>

/// An item's speed over the last few seconds rather than one timer tick: bytes that arrive in
/// bursts, as from a throttled or shaped connection, read as the steady rate they average to,
/// never as zero between two bursts.
class SpeedWindow
{
public:
    using Clock = std::chrono::steady_clock;

    /// How far back the speed looks.
    static constexpr std::chrono::milliseconds span{2500};

    /// Forgets every count and starts from `bytes` held at `time`.
    void restart(Clock::time_point time, qint64 bytes);
    /// Adds the count held at `time` and returns the speed in bytes per second over the span
    /// that ends there; none while there is no earlier count. A count that fell (the bytes
    /// started over) restarts the window and reads 0.
    [[nodiscard]] std::optional<double> add(Clock::time_point time, qint64 bytes);
    void clear() { m_samples.clear(); }
    [[nodiscard]] bool isEmpty() const { return m_samples.isEmpty(); }

private:
    struct Sample
    {
        Clock::time_point time;
        qint64 bytes = 0;
    };

    /// Oldest first: the newest count at or before the span's start, then every later one.
    QList<Sample> m_samples;
};
