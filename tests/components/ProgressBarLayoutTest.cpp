/*
 * Tests the pure geometry of ProgressBarLayout: how a fill fraction is clamped to the bar and
 * where the dividing markers fall for a given number of divisions and width.
 */
#include "ProgressBarLayout.h"

#include <gmock/gmock.h>

#include <cmath>
#include <limits>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

struct ClampCase
{
    double fraction;
    double drawn;
};

class ProgressBarClampTest : public testing::TestWithParam<ClampCase>
{
};

TEST_P(ProgressBarClampTest, DrawsTheFractionClampedToTheBar)
{
    EXPECT_EQ(ProgressBarLayout::clamped(GetParam().fraction), GetParam().drawn);
}

// Values outside 0 to 1 clamp to the nearer end, and NaN is drawn as an empty bar, like negative
// infinity.
INSTANTIATE_TEST_SUITE_P(Table, ProgressBarClampTest,
                         testing::Values(ClampCase{-0.2, 0}, ClampCase{0, 0}, ClampCase{0.37, 0.37}, ClampCase{1, 1},
                                         ClampCase{1.7, 1}, ClampCase{std::nan(""), 0},
                                         ClampCase{std::numeric_limits<double>::infinity(), 1},
                                         ClampCase{-std::numeric_limits<double>::infinity(), 0}));

TEST(ProgressBarLayoutTest, MarkersCutTheBarIntoEqualParts)
{
    // n divisions give n−1 markers at width·k/n, so 8 over 80 puts one every 10; one division or
    // fewer gives none.
    EXPECT_THAT(ProgressBarLayout::markerCentres(8, 80), ElementsAre(10, 20, 30, 40, 50, 60, 70));
    EXPECT_THAT(ProgressBarLayout::markerCentres(2, 50), ElementsAre(25));
    EXPECT_THAT(ProgressBarLayout::markerCentres(1, 80), IsEmpty());
    EXPECT_THAT(ProgressBarLayout::markerCentres(0, 80), IsEmpty());
    EXPECT_THAT(ProgressBarLayout::markerCentres(-3, 80), IsEmpty());
}

} // namespace
