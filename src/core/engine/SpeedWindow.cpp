#include "engine/SpeedWindow.h"

void SpeedWindow::restart(Clock::time_point time, qint64 bytes)
{
    m_samples = {Sample{time, bytes}};
}

std::optional<double> SpeedWindow::add(Clock::time_point time, qint64 bytes)
{
    if (m_samples.isEmpty()) {
        restart(time, bytes);
        return std::nullopt;
    }
    if (bytes < m_samples.constLast().bytes) {
        restart(time, bytes);
        return 0.0;
    }
    m_samples.append(Sample{time, bytes});
    // The base is the newest count that is at least a whole span old, so the speed covers the span.
    while (m_samples.size() > 2 && m_samples.at(1).time <= time - span)
        m_samples.removeFirst();
    const Sample &base = m_samples.constFirst();
    if (time <= base.time)
        return std::nullopt;
    return double(bytes - base.bytes) / std::chrono::duration<double>(time - base.time).count();
}
