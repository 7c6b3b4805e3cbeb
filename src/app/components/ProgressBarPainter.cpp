#include "ProgressBarPainter.h"

#include "ProgressBarLayout.h"

#include <QLinearGradient>
#include <QPainter>
#include <QQuickWindow>

#include <cmath>

ProgressBarPainter::ProgressBarPainter(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

double ProgressBarPainter::snappedWidth(double width, double fraction, double pixelRatio)
{
    return std::round(width * fraction * pixelRatio) / pixelRatio;
}

void ProgressBarPainter::setDrawnFraction(double fraction)
{
    if (fraction == m_drawnFraction)
        return;
    m_drawnFraction = fraction;
    emit drawnFractionChanged();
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
    if (newGeometry.size() != oldGeometry.size())
        updateFillWidth();
}

void ProgressBarPainter::updateFillWidth()
{
    const double ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const double drawn = snappedWidth(width(), m_drawnFraction, ratio);
    if (drawn == m_fillWidth)
        return;
    m_fillWidth = drawn;
    update();
    emit fillWidthChanged();
}

QColor ProgressBarPainter::faded(double opacity) const
{
    QColor color = m_color;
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
