#include "Icon.h"

#include "IconTable.h"

#include <QCache>
#include <QFile>
#include <QImage>
#include <QMutex>
#include <QPainter>
#include <QQuickWindow>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>

namespace {

/// The symbol `name` as a square of `pixels` at the device pixel ratio `ratio`, filled with
/// `color`; a null image for a name without an icon.
QImage drawnMask(const QString &name, int pixels, qreal ratio, const QColor &color)
{
    const QString path = IconTable::resourcePath(name);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    // The renderer lives only for this call: painting may run on the render thread.
    QSvgRenderer renderer(file.readAll());
    QImage mask(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter maskPainter(&mask);
        renderer.render(&maskPainter);
        maskPainter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        maskPainter.fillRect(mask.rect(), color);
    }
    mask.setDevicePixelRatio(ratio);
    return mask;
}

/// `drawnMask`, kept: every row shows the same few symbols in the same colours, and parsing
/// and rasterising the SVG for each was much of the time a new row took to appear.
QImage mask(const QString &name, int pixels, qreal ratio, const QColor &color)
{
    static QMutex lock;
    // Cost in bytes: a few hundred masks of the sizes the window uses.
    static QCache<QString, QImage> masks(4 * 1024 * 1024);
    const QString key =
        name + u'/' + QString::number(pixels) + u'/' + QString::number(ratio) + u'/' + color.name(QColor::HexArgb);
    QMutexLocker locker(&lock);
    if (const QImage *kept = masks.object(key))
        return *kept;
    const QImage drawn = drawnMask(name, pixels, ratio, color);
    masks.insert(key, new QImage(drawn), std::max<qsizetype>(1, drawn.sizeInBytes()));
    return drawn;
}

} // namespace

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
    if (m_name.isEmpty() || side <= 0)
        return;
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QImage image = mask(m_name, int(std::ceil(side * ratio)), ratio, m_color);
    if (image.isNull())
        return;
    const QPointF origin((width() - side) / 2, (height() - side) / 2);
    painter->drawImage(QRectF(origin, QSizeF(side, side)), image);
}
