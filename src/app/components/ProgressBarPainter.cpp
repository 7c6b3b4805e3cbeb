/*
 * A painted item that keeps the requested fraction, its clamped target, the animation's start
 * value and the value drawn now. setFraction either jumps to the target or registers with the
 * shared clock. The clock's ticks call advance, which interpolates linearly over durationMs. Each
 * drawn value passes through updateFillWidth, which snaps it to device pixels and repaints only
 * when the snapped width moves. paint then draws from that cached width.
 */
#include "ProgressBarPainter.h"

#include "ProgressBarClock.h"
#include "ProgressBarLayout.h"

#include <QLinearGradient>
#include <QPainter>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>

ProgressBarPainter::ProgressBarPainter(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

double ProgressBarPainter::snappedWidth(double width, double fraction, double pixelRatio)
{
    // For example, width 200 and fraction 0.333 at ratio 2 give 133.2 device pixels, rounded to
    // 133, which is 66.5 logical pixels.
    return std::round(width * fraction * pixelRatio) / pixelRatio;
}

ProgressBarPainter::~ProgressBarPainter()
{
    // existing() is used rather than instance(), so destroying a bar after the clock is gone never
    // makes a new clock.
    if (ProgressBarClock *clock = ProgressBarClock::existing(); clock && m_running)
        clock->stop(this);
}

void ProgressBarPainter::setFraction(double fraction)
{
    // Not-a-number never equals itself; compare the drawn value instead.
    if (fraction == m_fraction || (std::isnan(fraction) && std::isnan(m_fraction)))
        return;
    m_fraction = fraction;
    emit fractionChanged();
    const double target = ProgressBarLayout::clamped(fraction);
    // For example, fractions 1.2 and then 1.5 both clamp to 1, so only fractionChanged is sent and
    // the fill stays where it is.
    if (target == m_target)
        return;
    m_target = target;
    emit fillFractionChanged();
    // The first value of a new bar is drawn at once, as is every value of a still bar.
    if (!animates() || !isComponentComplete()) {
        jumpToTarget();
        return;
    }
    // A new target starts a new animation from where the fill stands.
    m_from = m_drawn;
    m_startMs = ProgressBarClock::instance().now();
    m_running = true;
    // Registering also shortens the clock's pending tick when this bar moves faster than the
    // others.
    ProgressBarClock::instance().start(this);
}

void ProgressBarPainter::setAnimated(bool animated)
{
    if (animated == m_animated)
        return;
    const bool animatedBefore = animates();
    m_animated = animated;
    emit animatedChanged();
    settleMotion(animatedBefore);
}

void ProgressBarPainter::setReduceMotion(bool reduceMotion)
{
    if (reduceMotion == m_reduceMotion)
        return;
    const bool animatedBefore = animates();
    m_reduceMotion = reduceMotion;
    emit reduceMotionChanged();
    settleMotion(animatedBefore);
}

void ProgressBarPainter::settleMotion(bool animatedBefore)
{
    if (animates() == animatedBefore)
        return;
    // A bar that has just started animating needs nothing now; only its next fraction change
    // animates.
    if (!animates())
        jumpToTarget();
    emit animatesChanged();
}

bool ProgressBarPainter::advance(double nowMs)
{
    // Elapsed time over 180 ms. For example, 90 ms after a start from 0.2 toward 0.6 draws 0.4. A
    // time before the start is held at the start value.
    const double progress = (nowMs - m_startMs) / durationMs;
    if (progress >= 1) {
        m_running = false;
        m_drawn = m_target;
    } else {
        m_drawn = m_from + (m_target - m_from) * std::max(progress, 0.0);
    }
    updateFillWidth();
    // False tells the clock to drop this bar; m_running is already false, so no stop call is
    // needed.
    return m_running;
}

double ProgressBarPainter::pixelsPerMs() const
{
    // For example, moving from 0.2 to 0.6 on a 300-point bar at ratio 2 gives 0.4 × 600 / 180 ≈
    // 1.33 device pixels per ms.
    return std::abs(m_target - m_from) * width() * pixelRatio() / durationMs;
}

void ProgressBarPainter::jumpToTarget()
{
    // Only a running bar is unregistered, which keeps the flag and the clock's list in step.
    if (m_running) {
        m_running = false;
        ProgressBarClock::instance().stop(this);
    }
    m_drawn = m_target;
    updateFillWidth();
}

void ProgressBarPainter::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
    emit colorChanged();
}

void ProgressBarPainter::setMarkerColor(const QColor &color)
{
    if (color == m_markerColor)
        return;
    m_markerColor = color;
    update();
    emit markerColorChanged();
}

void ProgressBarPainter::setDivisions(int divisions)
{
    if (divisions == m_divisions)
        return;
    m_divisions = divisions;
    update();
    emit divisionsChanged();
}

void ProgressBarPainter::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    // A new width moves the snapped fill width even when the fraction stays the same.
    if (newGeometry.size() != oldGeometry.size())
        updateFillWidth();
}

double ProgressBarPainter::pixelRatio() const
{
    // Before the item is in a window, one device pixel per point is assumed.
    return window() ? window()->effectiveDevicePixelRatio() : 1.0;
}

void ProgressBarPainter::updateFillWidth()
{
    const double drawn = snappedWidth(width(), m_drawn, pixelRatio());
    // Sub-pixel steps end here, with no repaint and no signal.
    if (drawn == m_fillWidth)
        return;
    m_fillWidth = drawn;
    update();
    emit fillWidthChanged();
}

QColor ProgressBarPainter::faded(double opacity) const
{
    QColor color = m_color;
    // The colour's own alpha is scaled, so a translucent colour stays translucent in both the
    // track and the fill.
    color.setAlphaF(float(m_color.alphaF() * opacity));
    return color;
}

void ProgressBarPainter::paint(QPainter *painter)
{
    const double h = height();
    const double radius = h / 2;
    painter->setPen(Qt::NoPen);
    painter->setBrush(faded(0.12));
    painter->drawRoundedRect(QRectF(0, 0, width(), h), radius, radius);
    if (m_fillWidth > 0) {
        // The gradient spans only the fill, so the faded end stays at the left and the full colour
        // sits at the fill's edge, whatever the progress.
        QLinearGradient gradient(0, 0, m_fillWidth, 0);
        gradient.setColorAt(0, faded(0.65));
        gradient.setColorAt(1, m_color);
        painter->setBrush(gradient);
        // A capsule narrower than its height keeps its ends round, as the track's do.
        const double fillRadius = std::min(radius, m_fillWidth / 2);
        painter->drawRoundedRect(QRectF(0, 0, m_fillWidth, h), fillRadius, fillRadius);
    }
    for (const double centre : ProgressBarLayout::markerCentres(m_divisions, width()))
        painter->fillRect(QRectF(centre - 1, 0, 2, h), m_markerColor);
}
