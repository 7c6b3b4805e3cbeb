/*
 * Checks SpeedWindow, which turns a running byte count sampled at given times into an optional
 * speed in bytes per second.
 */
#include "engine/SpeedWindow.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

using Clock = SpeedWindow::Clock;

TEST(SpeedWindowTest, BurstsReadAsTheirSteadyRateNeverAsZero)
{
    SpeedWindow window;
    const Clock::time_point start = Clock::now();
    // The first sample gives no speed, as there is nothing earlier to measure against.
    EXPECT_EQ(window.add(start, 0), std::nullopt);
    // 560 KB arrive in one burst each second; the timer looks every half second.
    qint64 bytes = 0;
    for (int tick = 1; tick <= 12; ++tick) {
        if (tick % 2 == 0)
            bytes += 560'000;
        const std::optional<double> speed = window.add(start + tick * 500ms, bytes);
        ASSERT_TRUE(speed);
        if (tick >= 2) {
            EXPECT_GT(*speed, 0) << "tick " << tick;
        }
        if (tick >= 6) {
            EXPECT_NEAR(*speed, 560'000, 560'000 * 0.25) << "tick " << tick;
        }
    }
}

TEST(SpeedWindowTest, ReadsZeroOnceBytesStopForTheWholeSpanOrStartOver)
{
    SpeedWindow window;
    const Clock::time_point start = Clock::now();
    window.restart(start, 1'000);
    // After restarting at 1000 bytes, 1000 more in 1s reads 1000 per second. With no new bytes the
    // speed stays above zero at 2s but reads 0 by 4s.
    EXPECT_EQ(window.add(start + 1s, 2'000), 1'000);
    EXPECT_GT(*window.add(start + 2s, 2'000), 0);
    EXPECT_EQ(window.add(start + 4s, 2'000), 0);
    // A count that fell starts over: no negative speed.
    EXPECT_EQ(window.add(start + 5s, 10), 0);
    EXPECT_EQ(window.add(start + 6s, 110), 100);
    window.clear();
    EXPECT_TRUE(window.isEmpty());
}

} // namespace
