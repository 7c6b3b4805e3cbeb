#pragma once

#include <QList>

/// The rules of one capsule progress bar: the fraction as drawn (clamped) and the x centres
/// of the division markers.
namespace ProgressBarLayout {

/// 0 for a negative or not-a-number fraction, 1 above 1, else the fraction.
[[nodiscard]] double clamped(double fraction);
/// The x centre of each marker: i × width / divisions for i from 1 to divisions − 1;
/// none for fewer than 2 divisions.
[[nodiscard]] QList<double> markerCentres(int divisions, double width);

} // namespace ProgressBarLayout
