/*
 * Pure geometry helpers for one capsule bar, with no state; the painter calls them while drawing.
 */
#include "ProgressBarLayout.h"

namespace ProgressBarLayout {

double clamped(double fraction)
{
    if (!(fraction > 0))
        return 0;
    return fraction > 1 ? 1 : fraction;
}

QList<double> markerCentres(int divisions, double width)
{
    QList<double> centres;
    for (int index = 1; index < divisions; ++index)
        centres.append(index * width / divisions);
    return centres;
}

} // namespace ProgressBarLayout
