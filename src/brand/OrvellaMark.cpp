#include "OrvellaMark.h"

#include <QTransform>

#include <array>
#include <optional>

namespace {

/// One step of the arrow's outline: a straight line, or a quadratic curve when it has a
/// control point.
struct Segment
{
    std::optional<QPointF> control;
    QPointF end;
};

// The arrow in design units: 80 wide and 100 tall, shaft 24 wide, its axis at x = 0.
// Every rounded corner is a quadratic curve whose control point is the sharp corner it
// replaces; the wing tips are bevelled with two short straight edges.
constexpr QPointF arrowStart{0, 0};
const std::array<Segment, 18> arrowSegments{{
    {{}, {6, 0}},
    {QPointF(12, 0), {12, 6}},
    {{}, {12, 44}},
    {QPointF(12, 50), {18, 50}},
    {{}, {35, 50}},
    {{}, {40, 55}},
    {{}, {40, 58}},
    {QPointF(40, 62), {37, 65}},
    {{}, {4, 98}},
    {QPointF(0, 102), {-4, 98}},
    {{}, {-37, 65}},
    {QPointF(-40, 62), {-40, 58}},
    {{}, {-40, 55}},
    {{}, {-35, 50}},
    {{}, {-18, 50}},
    {QPointF(-12, 50), {-12, 44}},
    {{}, {-12, 6}},
    {QPointF(-12, 0), {-6, 0}},
}};

// The motion streaks: thin bands on one slanted line left of the shaft, the lower one
// shorter and clear of the arrow's wing. Each lists its top-left, top-right, bottom-right
// and bottom-left corners.
const std::array<std::array<QPointF, 4>, 2> streaks{{
    {{{-32, 4}, {-26, 4}, {-32.5, 30}, {-38.5, 30}}},
    {{{-39.75, 35}, {-33.75, 35}, {-36, 44}, {-42, 44}}},
}};

void addArrow(QPainterPath &path)
{
    path.moveTo(arrowStart);
    for (const Segment &segment : arrowSegments) {
        if (segment.control) {
            path.quadTo(*segment.control, segment.end);
        } else {
            path.lineTo(segment.end);
        }
    }
    path.closeSubpath();
}

void addStreaks(QPainterPath &path)
{
    for (const auto &corners : streaks) {
        path.moveTo(corners[0]);
        for (std::size_t i = 1; i < corners.size(); ++i) {
            path.lineTo(corners[i]);
        }
        path.closeSubpath();
    }
}

} // namespace

QPainterPath OrvellaMark::path(bool detailed)
{
    QPainterPath path;
    addArrow(path);
    if (detailed) {
        addStreaks(path);
    }
    return path;
}

QPainterPath OrvellaMark::fittedPath(const QRectF &rect, bool detailed)
{
    const QPainterPath mark = path(detailed);
    // boundingRect() follows the curves themselves, so the rounded tip's apex, not its
    // control point, decides the fit.
    const QRectF box = mark.boundingRect();
    const qreal scale = std::min(rect.width() / box.width(), rect.height() / box.height());
    const QPointF centre = rect.center();
    const QTransform fit(scale, 0, 0, scale, centre.x() - box.center().x() * scale,
                         centre.y() - box.center().y() * scale);
    return fit.map(mark);
}
