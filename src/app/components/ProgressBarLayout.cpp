#include "ProgressBarLayout.h"

#include <cmath>

ProgressBarLayout::ProgressBarLayout(QObject *parent)
    : QObject(parent)
{
}

double ProgressBarLayout::clamped(double fraction)
{
    if (!(fraction > 0))
        return 0;
    return fraction > 1 ? 1 : fraction;
}

QList<double> ProgressBarLayout::markerCentres(int divisions, double width)
{
    QList<double> centres;
    for (int index = 1; index < divisions; ++index)
        centres.append(index * width / divisions);
    return centres;
}

void ProgressBarLayout::setFraction(double fraction)
{
    // Not-a-number never equals itself; compare the drawn value instead.
    if (fraction == m_fraction || (std::isnan(fraction) && std::isnan(m_fraction)))
        return;
    const double oldClamped = clampedFraction();
    m_fraction = fraction;
    emit fractionChanged();
    if (clampedFraction() != oldClamped)
        emit clampedFractionChanged();
}

void ProgressBarLayout::setAnimated(bool animated)
{
    if (animated == m_animated)
        return;
    const bool oldAnimates = animates();
    m_animated = animated;
    emit animatedChanged();
    if (animates() != oldAnimates)
        emit animatesChanged();
}

void ProgressBarLayout::setReduceMotion(bool reduceMotion)
{
    if (reduceMotion == m_reduceMotion)
        return;
    const bool oldAnimates = animates();
    m_reduceMotion = reduceMotion;
    emit reduceMotionChanged();
    if (animates() != oldAnimates)
        emit animatesChanged();
}
