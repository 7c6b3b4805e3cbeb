#include "ProgressBarClock.h"

#include <gmock/gmock.h>

namespace {

struct IntervalCase
{
    double pixelsPerMs;
    int interval;
};

class ProgressBarClockIntervalTest : public testing::TestWithParam<IntervalCase>
{
};

// A fill that crosses a pixel per frame or faster is drawn every frame; a slower one waits for
// its next pixel, but never longer than three frames; a still one needs no sooner tick.
TEST_P(ProgressBarClockIntervalTest, TicksAsOftenAsTheFastestFillNeeds)
{
    EXPECT_EQ(ProgressBarClock::interval(GetParam().pixelsPerMs), GetParam().interval);
}

INSTANTIATE_TEST_SUITE_P(Table, ProgressBarClockIntervalTest,
                         testing::Values(IntervalCase{2, 16}, IntervalCase{1.0 / 16, 16}, IntervalCase{1.0 / 30, 30},
                                         IntervalCase{1.0 / 48, 48}, IntervalCase{0.001, 48}, IntervalCase{0, 48}));

} // namespace
