#pragma once

#include <QList>
#include <QObject>
#include <QQmlEngine>

/// The rules of one capsule progress bar: the fraction as drawn (clamped), the x centres
/// of the division markers, and whether a change of the fraction animates.
class ProgressBarLayout : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double fraction READ fraction WRITE setFraction NOTIFY fractionChanged)
    Q_PROPERTY(bool animated READ animated WRITE setAnimated NOTIFY animatedChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)
    Q_PROPERTY(double clampedFraction READ clampedFraction NOTIFY clampedFractionChanged)
    Q_PROPERTY(bool animates READ animates NOTIFY animatesChanged)

public:
    explicit ProgressBarLayout(QObject *parent = nullptr);

    /// 0 for a negative or not-a-number fraction, 1 above 1, else the fraction.
    [[nodiscard]] static double clamped(double fraction);
    /// The x centre of each marker: i × width / divisions for i from 1 to divisions − 1;
    /// none for fewer than 2 divisions.
    [[nodiscard]] static QList<double> markerCentres(int divisions, double width);

    [[nodiscard]] double fraction() const { return m_fraction; }
    void setFraction(double fraction);
    [[nodiscard]] bool animated() const { return m_animated; }
    void setAnimated(bool animated);
    [[nodiscard]] bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduceMotion);

    [[nodiscard]] double clampedFraction() const { return clamped(m_fraction); }
    /// Animated and the system does not ask for reduced motion.
    [[nodiscard]] bool animates() const { return m_animated && !m_reduceMotion; }

signals:
    void fractionChanged();
    void clampedFractionChanged();
    void animatedChanged();
    void reduceMotionChanged();
    void animatesChanged();

private:
    double m_fraction = 0;
    bool m_animated = false;
    bool m_reduceMotion = false;
};
