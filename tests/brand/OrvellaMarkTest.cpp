/*
 * Checks the shape and the fitting of OrvellaMark paths by reading back their QPainterPath
 * elements. subpaths() splits a path at each move into steps. For each cubic element it tests
 * whether both control points come from one quadratic control point, and it drops the closing line
 * that closeSubpath adds. bounds() boxes a subpath's corners. The tests use these to pin the
 * arrow's order of lines and curves and the detailed variant's two streaks. They also check that
 * path() gives equal results on each call, and how fittedPath() scales, centres and collapses the
 * mark for a rectangle.
 */
#include "OrvellaMark.h"

#include <gtest/gtest.h>

#include <QTransform>

#include <vector>

namespace {

// Absolute bound for coordinates that come from the same arithmetic; the curve reconstruction
// below uses a looser 1e-6.
constexpr double tolerance = 1e-9;

enum class Step { Line, Quad };

/// The subpaths of a path as their steps, with a curve's two stored control points
/// checked to come from one quadratic control point.
struct Subpath
{
    QPointF start;
    std::vector<Step> steps;
    std::vector<QPointF> corners; // the end point of every step
    bool closed = false;
    // Stays true only while every curve so far reconstructs to a single quadratic control point;
    // once one fails it stays false.
    bool quadraticsOnly = true;
};

// Compares each axis separately against an absolute bound, so it is a box test rather than a
// distance.
bool near(const QPointF &a, const QPointF &b, double within = tolerance)
{
    return std::abs(a.x() - b.x()) <= within && std::abs(a.y() - b.y()) <= within;
}

std::vector<Subpath> subpaths(const QPainterPath &path)
{
    std::vector<Subpath> result;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element element = path.elementAt(i);
        if (element.isMoveTo()) {
            // QPainterPath starts every subpath with a move element, so the later branches always
            // have a subpath to extend through back().
            result.push_back({QPointF(element), {}, {}, false, true});
        } else if (element.isLineTo()) {
            result.back().steps.push_back(Step::Line);
            result.back().corners.push_back(QPointF(element));
        } else if (element.isCurveTo()) {
            // A quadratic curve is stored as a cubic one whose control points lie two
            // thirds of the way from each end towards the single quadratic control point.
            const QPointF from = result.back().corners.empty() ? result.back().start : result.back().corners.back();
            // A curve takes three elements: the CurveTo holds the first control point, and the two
            // data elements after it hold the second control point and the end. i skips past them
            // below.
            const QPointF c1 = path.elementAt(i), c2 = path.elementAt(i + 1), to = path.elementAt(i + 2);
            // Reverses the two-thirds rule, since c1 = from + 2/3(q - from) gives from + 1.5(c1 -
            // from) = q. Example: from (0,0), q (3,0), to (6,0) store c1 (2,0) and c2 (4,0), and
            // both reconstructions return (3,0).
            const QPointF fromStart = from + (c1 - from) * 1.5;
            const QPointF fromEnd = to + (c2 - to) * 1.5;
            result.back().quadraticsOnly = result.back().quadraticsOnly && near(fromStart, fromEnd, 1e-6);
            result.back().steps.push_back(Step::Quad);
            result.back().corners.push_back(to);
            i += 2;
        }
    }
    // A subpath counts as closed only if its last step is a line ending on its start; if its last
    // curve returns to the start, it stays open and keeps every step.
    for (Subpath &subpath : result) {
        // closeSubpath() adds the line back to the start; it is not one of the outline's steps.
        subpath.closed = !subpath.corners.empty() && near(subpath.corners.back(), subpath.start)
            && subpath.steps.back() == Step::Line;
        if (subpath.closed) {
            subpath.steps.pop_back();
            subpath.corners.pop_back();
        }
    }
    return result;
}

QRectF bounds(const std::vector<QPointF> &points)
{
    // Seeds both corners from the first point, so the vector must not be empty; a single point
    // gives an empty rectangle there.
    QPointF low = points.front(), high = points.front();
    for (const QPointF &point : points) {
        low = {std::min(low.x(), point.x()), std::min(low.y(), point.y())};
        high = {std::max(high.x(), point.x()), std::max(high.y(), point.y())};
    }
    // Built from corners only, not control points or curve bulges, so the rounded tip's overshoot
    // is not included.
    return {low, high};
}

} // namespace

TEST(OrvellaMark, arrowIsOneClosedSubpathOfElevenLinesAndSevenQuadraticCurves)
{
    using enum Step;
    // Eleven lines and seven curves in this order, without the closing line that subpaths() drops.
    const std::vector<Step> expected = {Line, Quad, Line, Quad, Line, Line, Line, Quad, Line,
                                        Quad, Line, Quad, Line, Line, Line, Quad, Line, Quad};
    const std::vector<Subpath> plain = subpaths(OrvellaMark::path(false));
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0].steps, expected);
    EXPECT_TRUE(plain[0].closed);
    EXPECT_TRUE(plain[0].quadraticsOnly);
}

TEST(OrvellaMark, arrowPointsDownWithItsTipOnItsAxis)
{
    const QPainterPath arrow = OrvellaMark::path(false);
    const QRectF box = arrow.boundingRect();
    // The lowest point of the outline is the tip, halfway across.
    const QPointF tip = arrow.pointAtPercent(0.5);
    EXPECT_NEAR(tip.y(), box.bottom(), 1e-6);
    EXPECT_NEAR(tip.x(), box.center().x(), 1e-6);
    // The tip is rounded: its control point lies beyond the outline's own extent.
    EXPECT_GT(arrow.controlPointRect().bottom(), box.bottom());
}

TEST(OrvellaMark, detailedVariantAddsTwoSlantedStreaksLeftOfTheShaft)
{
    const std::vector<Subpath> detailed = subpaths(OrvellaMark::path(true));
    // One arrow subpath followed by two streaks; the arrow's steps and corners must match the
    // plain path exactly.
    ASSERT_EQ(detailed.size(), 3u);
    EXPECT_EQ(detailed[0].steps, subpaths(OrvellaMark::path(false))[0].steps);
    EXPECT_EQ(detailed[0].corners, subpaths(OrvellaMark::path(false))[0].corners);

    const QRectF arrow = bounds(detailed[0].corners);
    // The shaft's left edge: the outline's leftmost x above the head, at the top.
    const double shaftLeft = detailed[0].corners.back().x();
    std::vector<QRectF> streakBoxes;
    for (std::size_t i = 1; i < detailed.size(); ++i) {
        SCOPED_TRACE(i);
        const Subpath &streak = detailed[i];
        // Each streak is a closed quadrilateral of three explicit lines plus the dropped closing
        // line. Its corners are read as start top-left, then top-right, bottom-right and
        // bottom-left.
        ASSERT_EQ(streak.steps, std::vector<Step>(3, Step::Line));
        ASSERT_TRUE(streak.closed);
        const QPointF topLeft = streak.start, topRight = streak.corners[0];
        const QPointF bottomRight = streak.corners[1], bottomLeft = streak.corners[2];
        EXPECT_DOUBLE_EQ(topLeft.y(), topRight.y());
        EXPECT_DOUBLE_EQ(bottomLeft.y(), bottomRight.y());
        EXPECT_LT(topLeft.y(), bottomLeft.y());
        // Parallel sides that are not vertical: a slanted band.
        const QPointF left = bottomLeft - topLeft, right = bottomRight - topRight;
        // A zero cross product means the left and right sides are parallel; a nonzero x on the
        // left side rules out a vertical band.
        EXPECT_NEAR(left.x() * right.y() - left.y() * right.x(), 0, tolerance);
        EXPECT_NE(left.x(), 0);
        const QRectF box = bounds({topLeft, topRight, bottomRight, bottomLeft});
        // Each streak must lie wholly left of the shaft and not above the arrow's top corner.
        EXPECT_LT(box.right(), shaftLeft);
        EXPECT_GE(box.top(), arrow.top());
        streakBoxes.push_back(box);
    }
    // The streaks are compared in path order: the first must lie above the second.
    EXPECT_LE(streakBoxes[0].bottom(), streakBoxes[1].top()) << "one above the other";
    EXPECT_LT(streakBoxes[1].height(), streakBoxes[0].height()) << "the lower one shorter";
}

TEST(OrvellaMark, everyCallBuildsTheSamePathAnew)
{
    // Translating one result in place must leave later calls unchanged, which checks that each
    // call hands back its own path.
    QPainterPath first = OrvellaMark::path(true);
    first.translate(5, 5);
    EXPECT_EQ(OrvellaMark::path(true), OrvellaMark::path(true));
    EXPECT_NE(first, OrvellaMark::path(true));
}

namespace {

struct FitCase
{
    const char *name;
    QRectF rect;
    bool detailed;
    // Whether the rectangle's height or its width sets the scale in this case; the test computes
    // the expected scale from that axis.
    bool heightDecides;
};

// Gives gtest the case name to print in failure messages, instead of the struct's raw bytes.
void PrintTo(const FitCase &fit, std::ostream *out)
{
    *out << fit.name;
}

class OrvellaMarkFit : public testing::TestWithParam<FitCase>
{
};

} // namespace

TEST_P(OrvellaMarkFit, scalesUniformlyAndCentresTheCurvesOwnExtent)
{
    const FitCase fit = GetParam();
    const QPainterPath design = OrvellaMark::path(fit.detailed);
    const QRectF box = design.boundingRect();
    // The scale comes from the deciding axis of boundingRect, which holds the curves' extent but
    // not their control points. For "wide", 200 by 100, height decides, so scale = 100 / box
    // height.
    const double scale = fit.heightDecides ? fit.rect.height() / box.height() : fit.rect.width() / box.width();
    const QPainterPath fitted = OrvellaMark::fittedPath(fit.rect, fit.detailed);

    // The same outline under one uniform scale and a translation, point for point.
    ASSERT_EQ(fitted.elementCount(), design.elementCount());
    // The translation that puts the scaled box centre on the rectangle's centre: rect centre = box
    // centre × scale + offset.
    const QPointF offset = fit.rect.center() - box.center() * scale;
    for (int i = 0; i < design.elementCount(); ++i) {
        const QPointF expected = QPointF(design.elementAt(i)) * scale + offset;
        // Asserting stops at the first wrong element and names its index, instead of reporting
        // every element after it.
        ASSERT_TRUE(near(QPointF(fitted.elementAt(i)), expected, 1e-9)) << "element " << i;
        ASSERT_EQ(fitted.elementAt(i).type, design.elementAt(i).type);
    }

    // The curves' own extent touches the rectangle on the deciding axis and is centred on the other.
    const QRectF result = fitted.boundingRect();
    EXPECT_NEAR(result.center().x(), fit.rect.center().x(), 1e-9);
    EXPECT_NEAR(result.center().y(), fit.rect.center().y(), 1e-9);
    if (fit.heightDecides) {
        EXPECT_NEAR(result.top(), fit.rect.top(), 1e-9);
        EXPECT_NEAR(result.bottom(), fit.rect.bottom(), 1e-9);
        // On the other axis the mark only has to fit inside, with 1e-9 of slack.
        EXPECT_LE(result.width(), fit.rect.width() + 1e-9);
    } else {
        EXPECT_NEAR(result.left(), fit.rect.left(), 1e-9);
        EXPECT_NEAR(result.right(), fit.rect.right(), 1e-9);
        EXPECT_LE(result.height(), fit.rect.height() + 1e-9);
    }
}

// The cases include negative origins, tile-sized rectangles named after the lockup and the welcome
// view, and fractional coordinates.
INSTANTIATE_TEST_SUITE_P(Rectangles, OrvellaMarkFit,
                         testing::Values(FitCase{"wide", QRectF(10, 20, 200, 100), false, true},
                                         FitCase{"wideDetailed", QRectF(-50, 0, 200, 100), true, true},
                                         FitCase{"tall", QRectF(0, 0, 50, 300), false, false},
                                         FitCase{"tallDetailed", QRectF(5, -40, 50, 300), true, false},
                                         FitCase{"lockupTile", QRectF(0, 0, 27, 28), false, true},
                                         FitCase{"welcomeTile", QRectF(24, 21, 58, 64), true, true},
                                         FitCase{"fractional", QRectF(0.5, 0.25, 13.5, 13.75), false, true}),
                         [](const testing::TestParamInfo<FitCase> &info) { return std::string(info.param.name); });

TEST(OrvellaMark, roundedTipApexNotItsControlPointTouchesTheEdgeWhenHeightDecides)
{
    // The rectangle is far wider than tall, so height decides the scale for both variants.
    const QRectF rect(0, 0, 400, 100);
    for (const bool detailed : {false, true}) {
        SCOPED_TRACE(detailed);
        const QPainterPath fitted = OrvellaMark::fittedPath(rect, detailed);
        EXPECT_NEAR(fitted.boundingRect().bottom(), rect.bottom(), 1e-9);
        // The curve's apex must touch the bottom edge while its control point lies more than half
        // a unit beyond it, so the fit follows the drawn extent, not the control points.
        EXPECT_GT(fitted.controlPointRect().bottom(), rect.bottom() + 0.5);
    }
    // The tip, halfway along the outline, lands on the bottom edge.
    EXPECT_NEAR(OrvellaMark::fittedPath(rect, false).pointAtPercent(0.5).y(), rect.bottom(), 1e-6);
}

TEST(OrvellaMark, emptyRectanglesCollapseTheMarkOntoTheirCentre)
{
    const struct
    {
        QRectF rect;
        bool detailed;
    } cases[] = {
        {QRectF(30, 40, 0, 100), false}, {QRectF(30, 40, 0, 100), true}, {QRectF(-10, 8, 60, 0), false},
        {QRectF(-10, 8, 60, 0), true},   {QRectF(0, 0, 0, 0), false},
    };
    for (const auto &[rect, detailed] : cases) {
        SCOPED_TRACE(testing::Message() << rect.x() << "," << rect.y() << " " << rect.width() << "x" << rect.height());
        const QPainterPath fitted = OrvellaMark::fittedPath(rect, detailed);
        ASSERT_EQ(fitted.elementCount(), OrvellaMark::path(detailed).elementCount());
        for (int i = 0; i < fitted.elementCount(); ++i) {
            EXPECT_TRUE(near(QPointF(fitted.elementAt(i)), rect.center())) << "element " << i;
        }
    }
}

TEST(OrvellaMark, detailedArrowSitsRightOfThePlainOneInTheSameRectangle)
{
    const QRectF rect(0, 0, 58, 64);
    // The arrow is the first subpath, symmetric about its axis.
    const auto axisX = [&](bool detailed) {
        // Boxes the first subpath's corners, so the streaks and control points are left out; since
        // the arrow is symmetric, the box centre's x is its axis.
        return bounds(subpaths(OrvellaMark::fittedPath(rect, detailed))[0].corners).center().x();
    };
    EXPECT_NEAR(axisX(false), rect.center().x(), 1e-9);
    // The streaks lie left of the arrow and the whole detailed mark is centred, so the arrow's
    // axis has to move right, here by more than a quarter unit.
    EXPECT_GT(axisX(true), axisX(false) + 0.25);
    // Streaks included, the detailed mark as a whole is still centred.
    EXPECT_NEAR(OrvellaMark::fittedPath(rect, true).boundingRect().center().x(), rect.center().x(), 1e-9);
}
