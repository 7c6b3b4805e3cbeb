#pragma once

#include <QColor>
#include <QQuickPaintedItem>

/// Draws one capsule progress bar as a single item: the track, the gradient fill and the
/// division markers. The fill's edge is kept on whole device pixels, so a fraction that moves
/// by less than a pixel (most steps of the fill's animation) leaves the scene as it was and
/// draws no frame.
class ProgressBarPainter : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    /// The fraction to draw, already clamped to 0..1; the bar animates this value.
    Q_PROPERTY(double drawnFraction READ drawnFraction WRITE setDrawnFraction NOTIFY drawnFractionChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(QColor markerColor READ markerColor WRITE setMarkerColor NOTIFY markerColorChanged)
    Q_PROPERTY(int divisions READ divisions WRITE setDivisions NOTIFY divisionsChanged)
    /// The fill's drawn width in logical pixels.
    Q_PROPERTY(double fillWidth READ fillWidth NOTIFY fillWidthChanged)

public:
    explicit ProgressBarPainter(QQuickItem *parent = nullptr);

    /// `width` × `fraction` rounded to whole pixels at `pixelRatio` device pixels per point.
    [[nodiscard]] static double snappedWidth(double width, double fraction, double pixelRatio);

    [[nodiscard]] double drawnFraction() const { return m_drawnFraction; }
    void setDrawnFraction(double fraction);
    [[nodiscard]] QColor color() const { return m_color; }
    void setColor(const QColor &color);
    [[nodiscard]] QColor markerColor() const { return m_markerColor; }
    void setMarkerColor(const QColor &color);
    [[nodiscard]] int divisions() const { return m_divisions; }
    void setDivisions(int divisions);
    [[nodiscard]] double fillWidth() const { return m_fillWidth; }

    void paint(QPainter *painter) override;

signals:
    void drawnFractionChanged();
    void colorChanged();
    void markerColorChanged();
    void divisionsChanged();
    void fillWidthChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    /// Follows the fraction and the size; repaints only when the drawn width moves.
    void updateFillWidth();
    [[nodiscard]] QColor faded(double opacity) const;

    double m_drawnFraction = 0;
    QColor m_color = Qt::black;
    QColor m_markerColor = Qt::white;
    int m_divisions = 1;
    double m_fillWidth = 0;
};
