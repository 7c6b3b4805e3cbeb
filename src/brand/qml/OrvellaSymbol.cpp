/*
 * A QML item that paints the mark, fitted into its bounds, in its chosen colour. Each setter
 * ignores an unchanged value; otherwise it emits the notify signal and schedules a repaint.
 */
#include "OrvellaSymbol.h"

#include "OrvellaMark.h"

#include <QPainter>

OrvellaSymbol::OrvellaSymbol(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void OrvellaSymbol::setDetailed(bool detailed)
{
    if (m_detailed == detailed) {
        return;
    }
    m_detailed = detailed;
    emit detailedChanged();
    update();
}

void OrvellaSymbol::setColor(const QColor &color)
{
    if (m_color == color) {
        return;
    }
    m_color = color;
    emit colorChanged();
    update();
}

void OrvellaSymbol::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    // Fitted again at every paint, so the mark follows the item's current size.
    painter->fillPath(OrvellaMark::fittedPath(boundingRect(), m_detailed), m_color);
}
