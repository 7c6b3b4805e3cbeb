/*
 * Tests the signals of ProgressBarPainter: animates holds only when animation is asked for and
 * motion is not reduced, and each signal fires only when its derived value really changes.
 */
#include "ProgressBarPainter.h"

#include <QSignalSpy>
#include <gmock/gmock.h>

#include <cmath>

namespace {

TEST(ProgressBarPainterTest, AnimatesOnlyWhenAskedAndMotionIsNotReduced)
{
    ProgressBarPainter bar;
    QSignalSpy animates(&bar, &ProgressBarPainter::animatesChanged);
    EXPECT_FALSE(bar.animates());
    bar.setAnimated(true);
    EXPECT_TRUE(bar.animates());
    bar.setReduceMotion(true);
    EXPECT_FALSE(bar.animates());
    bar.setAnimated(false);
    EXPECT_FALSE(bar.animates());
    // Only setAnimated(true) and then setReduceMotion(true) change animates.
    EXPECT_EQ(animates.count(), 2);
}

TEST(ProgressBarPainterTest, TellsAChangeOnlyWhenTheDrawnFractionChanges)
{
    ProgressBarPainter bar;
    QSignalSpy drawn(&bar, &ProgressBarPainter::fillFractionChanged);
    bar.setFraction(1.5);
    bar.setFraction(2.5);
    bar.setFraction(std::nan(""));
    bar.setFraction(std::nan(""));
    bar.setFraction(-1);
    // 1.5 clamps to 1 (first signal), 2.5 stays 1, the first NaN drops to 0 (second), and the
    // second NaN and −1 stay 0.
    EXPECT_EQ(drawn.count(), 2);
    EXPECT_EQ(bar.fillFraction(), 0);
}

} // namespace
