#pragma once

#include <QColor>
#include <QQuickPaintedItem>

/// Draws one capsule progress bar as a single item: the track, the gradient fill and the
/// division markers. A change of the fraction moves the fill linearly over 0.18 s when
/// `animated` is set and motion is not reduced, else at once. The fill's edge is kept on whole device pixels, so a step
/// that moves it by less than a pixel (most steps while a download runs) leaves the scene as it
/// was and draws no frame.
class ProgressBarPainter : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    /// The progress to draw; drawn clamped to 0..1.
    Q_PROPERTY(double fraction READ fraction WRITE setFraction NOTIFY fractionChanged)
    /// The fraction the fill reaches: `fraction` clamped.
    Q_PROPERTY(double fillFraction READ fillFraction NOTIFY fillFractionChanged)
    /// Whether changes of the fraction animate, unless motion is reduced.
    Q_PROPERTY(bool animated READ animated WRITE setAnimated NOTIFY animatedChanged)
    /// The system asks for reduced motion: the fill jumps.
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)
    /// Whether a change of the fraction animates: animated and motion not reduced.
    Q_PROPERTY(bool animates READ animates NOTIFY animatesChanged)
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

    [[nodiscard]] double fraction() const { return m_fraction; }
    void setFraction(double fraction);
    [[nodiscard]] double fillFraction() const { return m_target; }
    [[nodiscard]] bool animated() const { return m_animated; }
    void setAnimated(bool animated);
    [[nodiscard]] bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduceMotion);
    [[nodiscard]] bool animates() const { return m_animated && !m_reduceMotion; }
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
    void fractionChanged();
    void fillFractionChanged();
    void animatedChanged();
    void reduceMotionChanged();
    void animatesChanged();
    void colorChanged();
    void markerColorChanged();
    void divisionsChanged();
    void fillWidthChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    /// Tells a change of `animates` after `animated` or `reduceMotion` changed; a bar that
    /// stops animating jumps to its target.
    void settleMotion(bool animatedBefore);
    /// Ends any animation with the fill at the target.
    void jumpToTarget();
    /// Repaints when the drawn width moves.
    void updateFillWidth();
    [[nodiscard]] double pixelRatio() const;
    [[nodiscard]] QColor faded(double opacity) const;

    double m_fraction = 0;
    double m_target = 0;
    double m_drawn = 0;
    double m_from = 0;
    double m_startMs = 0;
    bool m_running = false;
    bool m_animated = false;
    bool m_reduceMotion = false;
    QColor m_color = Qt::black;
    QColor m_markerColor = Qt::white;
    int m_divisions = 1;
    double m_fillWidth = 0;
};
