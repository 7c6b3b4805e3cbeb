/*
 * A QML item that shows one appearance's wordmark, fitted and centred, at the window's pixel
 * density. It keeps the last scaled copy, and changing the appearance clears that copy.
 */
#include "WordmarkImage.h"

#include "Wordmark.h"

#include <QPainter>
#include <QQuickWindow>

WordmarkImage::WordmarkImage(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void WordmarkImage::setDark(bool dark)
{
    if (m_dark == dark) {
        return;
    }
    m_dark = dark;
    // Clears the cached copy, which was scaled from the other appearance's artwork.
    m_scaled = {};
    emit darkChanged();
    update();
}

bool WordmarkImage::isAvailable() const
{
    return Wordmark::forAppearance(m_dark).has_value();
}

void WordmarkImage::paint(QPainter *painter)
{
    // Draws nothing while the artwork is missing or the item has no area.
    if (!isAvailable() || width() <= 0 || height() <= 0) {
        return;
    }
    // For example, a 200 by 40 item at ratio 2 asks for 400 by 80 pixels.
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QImage &artwork = scaledArtwork((size() * ratio).toSize());
    // Scaled to fit: the whole artwork shows, centred, with its proportions kept.
    const QSizeF shown = QSizeF(artwork.size()) / ratio;
    painter->drawImage(QRectF(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown), artwork);
}

const QImage &WordmarkImage::scaledArtwork(const QSize &pixels)
{
    // paint() calls this only after isAvailable() has found the artwork.
    const QImage &source = *Wordmark::forAppearance(m_dark);
    const QSize fitted = source.size().scaled(pixels, Qt::KeepAspectRatio);
    // The size alone decides whether the copy is reused; setDark clears it beforehand.
    if (m_scaled.size() != fitted) {
        // An area-averaging scale from the large rendering keeps the letters' edges smooth.
        m_scaled = source.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return m_scaled;
}
