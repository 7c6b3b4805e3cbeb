#include "Icon.h"

#include "IconTable.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>

Icon::Icon(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setImplicitSize(16, 16);
    setAntialiasing(true);
}

void Icon::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    QFile file(IconTable::resourcePath(name));
    m_svg = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    update();
    emit nameChanged();
}

void Icon::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
    emit colorChanged();
}

void Icon::paint(QPainter *painter)
{
    const qreal side = std::min(width(), height());
    if (m_svg.isEmpty() || side <= 0)
        return;
    // The renderer lives only for this call: painting may run on the render thread.
    QSvgRenderer renderer(m_svg);
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const int pixels = int(std::ceil(side * ratio));
    QImage mask(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter maskPainter(&mask);
        renderer.render(&maskPainter);
        maskPainter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        maskPainter.fillRect(mask.rect(), m_color);
    }
    mask.setDevicePixelRatio(ratio);
    const QPointF origin((width() - side) / 2, (height() - side) / 2);
    painter->drawImage(QRectF(origin, QSizeF(side, side)), mask);
}
