#pragma once

#include <QColor>
#include <QQuickPaintedItem>

/// Draws one capsule progress bar as a single item: the track, the gradient fill and the
/// division markers. A change of the fraction moves the fill linearly over 0.18 s when
/// `animates` is set, else at once. The fill's edge is kept on whole device pixels, so a step
/// that moves it by less than a pixel (most steps while a download runs) leaves the scene as it
/// was and draws no frame.
class ProgressBarPainter : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    /// The fraction the fill reaches, already clamped to 0..1.
    Q_PROPERTY(double fillFraction READ fillFraction WRITE setFillFraction NOTIFY fillFractionChanged)
    /// Whether a change of `fillFraction` animates.
    Q_PROPERTY(bool animates READ animates WRITE setAnimates NOTIFY animatesChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(QColor markerColor READ markerColor WRITE setMarkerColor NOTIFY markerColorChanged)
    Q_PROPERTY(int divisions READ divisions WRITE setDivisions NOTIFY divisionsChanged)
    /// The fill's drawn width in logical pixels.
    Q_PROPERTY(double fillWidth READ fillWidth NOTIFY fillWidthChanged)

public:
    static constexpr double durationMs = 180;

    explicit ProgressBarPainter(QQuickItem *parent = nullptr);
    ~ProgressBarPainter() override;

    /// `width` × `fraction` rounded to whole pixels at `pixelRatio` device pixels per point.
    [[nodiscard]] static double snappedWidth(double width, double fraction, double pixelRatio);

    [[nodiscard]] double fillFraction() const { return m_target; }
    void setFillFraction(double fraction);
    [[nodiscard]] bool animates() const { return m_animates; }
    void setAnimates(bool animates);
    [[nodiscard]] QColor color() const { return m_color; }
    void setColor(const QColor &color);
    [[nodiscard]] QColor markerColor() const { return m_markerColor; }
    void setMarkerColor(const QColor &color);
    [[nodiscard]] int divisions() const { return m_divisions; }
    void setDivisions(int divisions);
    [[nodiscard]] double fillWidth() const { return m_fillWidth; }

    /// Moves the running animation to `nowMs` on the clock; false once it has ended.
    bool advance(double nowMs);
    /// How fast the running animation moves the fill's edge, in device pixels per millisecond.
    [[nodiscard]] double pixelsPerMs() const;

    void paint(QPainter *painter) override;

signals:
    void fillFractionChanged();
    void animatesChanged();
    void colorChanged();
    void markerColorChanged();
    void divisionsChanged();
    void fillWidthChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    /// Ends any animation with the fill at the target.
    void jumpToTarget();
    /// Repaints when the drawn width moves.
    void updateFillWidth();
    [[nodiscard]] double pixelRatio() const;
    [[nodiscard]] QColor faded(double opacity) const;

    double m_target = 0;
    double m_drawn = 0;
    double m_from = 0;
    double m_startMs = 0;
    bool m_running = false;
    bool m_animates = false;
    QColor m_color = Qt::black;
    QColor m_markerColor = Qt::white;
    int m_divisions = 1;
    double m_fillWidth = 0;
};
