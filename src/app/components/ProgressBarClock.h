#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

class ProgressBarPainter;

/// Drives the fill animations of all progress bars from one timer. It runs only while a bar
/// animates, and it ticks only as often as the fastest bar needs: at the frame rate while some
/// fill crosses a pixel per frame, and less often while every fill creeps (a running download
/// moves its bars by a pixel or two per progress notice), since between two pixels there is
/// nothing new to draw.
class ProgressBarClock : public QObject
{
public:
    /// The application's clock, made on first use; only the GUI thread uses it.
    static ProgressBarClock &instance();
    /// The clock when it has been made and the application still runs, else none.
    static ProgressBarClock *existing();

    /// Milliseconds on the clock's monotonic time line.
    [[nodiscard]] double now() const { return double(m_time.nsecsElapsed()) / 1e6; }
    void start(ProgressBarPainter *painter);
    void stop(ProgressBarPainter *painter);

    /// The interval to the next tick for bars whose fastest moves `pixelsPerMs`: the time that
    /// fill takes for one pixel, kept between one frame and three.
    [[nodiscard]] static int interval(double pixelsPerMs);

private:
    explicit ProgressBarClock(QObject *parent);
    void tick();

    static QPointer<ProgressBarClock> s_clock;

    QElapsedTimer m_time;
    QTimer m_timer;
    QList<ProgressBarPainter *> m_running;
};
