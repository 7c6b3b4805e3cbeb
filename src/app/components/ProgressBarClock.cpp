/*
 * One single-shot precise timer advances every animating bar. Bars join through start and leave
 * through stop, or by returning false from advance. Each tick re-arms the timer for the fastest
 * bar still running, and the timer stays idle once the list is empty.
 */
#include "ProgressBarClock.h"

#include "ProgressBarPainter.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace {

constexpr int frameMs = 16;
// Three frames is the longest gap between ticks, and also the interval used when no bar moves.
constexpr int slowestTickMs = 3 * frameMs;

} // namespace

QPointer<ProgressBarClock> ProgressBarClock::s_clock;

ProgressBarClock &ProgressBarClock::instance()
{
    // The QPointer turns null when the application object deletes the clock, so a later call makes
    // a new one.
    if (!s_clock)
        s_clock = new ProgressBarClock(QCoreApplication::instance());
    return *s_clock;
}

ProgressBarClock *ProgressBarClock::existing()
{
    return s_clock;
}

ProgressBarClock::ProgressBarClock(QObject *parent)
    : QObject(parent)
{
    m_time.start();
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &ProgressBarClock::tick);
}

int ProgressBarClock::interval(double pixelsPerMs)
{
    if (!(pixelsPerMs > 0))
        return slowestTickMs;
    // For example, 0.05 px/ms gives floor(20) = 20 ms; 0.01 px/ms gives 100, cut to 48; 2 px/ms
    // gives 0, raised to 16. Zero, negative or NaN speeds take 48 at once.
    return std::clamp(int(std::floor(1 / pixelsPerMs)), frameMs, slowestTickMs);
}

void ProgressBarClock::start(ProgressBarPainter *painter)
{
    if (!m_running.contains(painter))
        m_running.append(painter);
    // A new or faster bar may need the next tick sooner than planned.
    const int wanted = interval(painter->pixelsPerMs());
    // An earlier planned tick is kept, so a call to start never postpones the next tick.
    if (!m_timer.isActive() || m_timer.remainingTime() > wanted)
        m_timer.start(wanted);
}

void ProgressBarClock::stop(ProgressBarPainter *painter)
{
    m_running.removeOne(painter);
    if (m_running.isEmpty())
        m_timer.stop();
}

void ProgressBarClock::tick()
{
    const double at = now();
    double fastest = 0;
    // A bar that ends its animation leaves the list; iterate over a copy.
    const QList<ProgressBarPainter *> running = m_running;
    for (ProgressBarPainter *painter : running) {
        if (painter->advance(at))
            fastest = std::max(fastest, painter->pixelsPerMs());
        else
            m_running.removeOne(painter);
    }
    // Only bars that are still running count toward the next interval.
    if (!m_running.isEmpty())
        m_timer.start(interval(fastest));
}
