#pragma once

#include <QPainterPath>
#include <QRectF>

/// The product's mark: a downward arrow with rounded corners and tip, optionally with two
/// motion streaks standing left of its shaft. Every caller draws it through `fittedPath`, so
/// the design coordinates below are free to change with the artwork.
class OrvellaMark
{
public:
    OrvellaMark() = delete;

    /// A new path of the mark in its own design coordinates (y grows downwards);
    /// `detailed` adds the motion streaks.
    [[nodiscard]] static QPainterPath path(bool detailed);

    /// The mark scaled uniformly and centred in `rect`. An empty rectangle gives a path
    /// collapsed onto its centre.
    [[nodiscard]] static QPainterPath fittedPath(const QRectF &rect, bool detailed);
};
