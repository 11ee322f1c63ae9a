// The simulated playback's position, on a clock the test moves by hand.
#include <gtest/gtest.h>

#include "standin/sim/playback_clock.h"

namespace {

using zvsim::sim::PlaybackClock;
using namespace std::chrono_literals;

constexpr std::int64_t from = 1700000000;
constexpr std::int64_t to = from + 60;

TEST(PlaybackClock, MovesWithSpeedAndScaleAndStopsAtTheEnd) {
    const auto t0 = PlaybackClock::Clock::time_point{};
    PlaybackClock clock(from, to, 2, t0);
    EXPECT_EQ(clock.positionAt(t0 + 5s), from) << "paused until started";
    clock.play(t0 + 5s);
    EXPECT_EQ(clock.positionAt(t0 + 8s), from + 6);  // 3 s at scale 2
    clock.faster(t0 + 8s);
    EXPECT_EQ(clock.positionAt(t0 + 9s), from + 10);
    clock.slower(t0 + 9s);
    clock.slower(t0 + 9s);
    EXPECT_EQ(clock.positionAt(t0 + 11s), from + 12);  // half speed
    clock.normalSpeed(t0 + 11s);
    clock.pause(t0 + 11s);
    EXPECT_EQ(clock.positionAt(t0 + 20s), from + 12);
    clock.step(t0 + 20s);
    EXPECT_EQ(clock.positionAt(t0 + 30s), from + 13) << "a step moves one second and stays paused";
    EXPECT_EQ(clock.progress(t0 + 30s), 21u);
    EXPECT_EQ(clock.frame(t0 + 30s), 13u * 25u);

    EXPECT_FALSE(clock.seek(to + 1, t0 + 30s));
    EXPECT_FALSE(clock.seek(from - 1, t0 + 30s));
    EXPECT_TRUE(clock.seek(to - 2, t0 + 30s));
    clock.play(t0 + 30s);
    EXPECT_EQ(clock.positionAt(t0 + 60s), to) << "stops at the end";
    EXPECT_EQ(clock.progress(t0 + 60s), 100u);
}

TEST(PlaybackClock, SpeedStaysBetweenASixteenthAndSixteen) {
    const auto t0 = PlaybackClock::Clock::time_point{};
    PlaybackClock fast(0, 1000, 1, t0);
    fast.play(t0);
    for (int i = 0; i < 6; ++i) fast.faster(t0);
    EXPECT_EQ(fast.positionAt(t0 + 10s), 160);
    PlaybackClock slow(0, 1000, 1, t0);
    slow.play(t0);
    for (int i = 0; i < 6; ++i) slow.slower(t0);
    EXPECT_EQ(slow.positionAt(t0 + 32s), 2);
}

}  // namespace
