// The host's load measure over a host that calls with one frame at a time.

#include "engine/instrument/LoadMeter.h"
#include "gp/threads/Timing.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace MV;

// Calls of one frame at 192 kHz (5.2 us each) that take 6.5 us sixteen times in a row, then 0.2 us sixteen times:
// two thirds of real time over any stretch, though each slow run of calls, read one call at a time, reads full
// for longer than the overload protection allows. The meter reads the stretch.
TEST(LoadMeter, ReadsAStretchOfHostTimeNotSingleFrames) {
    constexpr double kRate = 192000.0;
    constexpr double kSlow = 6.5e-6, kFast = 0.2e-6; // seconds, given rather than timed: no load can move them
    AB::LoadMeter meter;
    float highest = 0.0f;
    const int calls = static_cast<int>(10 * AB::LoadMeter::kWindowSeconds * kRate);
    for (int n = 0; n < calls; ++n) {
        meter.Add((n / 16) % 2 == 0 ? kSlow : kFast, 1, kRate);
        highest = std::max(highest, meter.Percent());
    }
    EXPECT_GT(meter.Percent(), 30.0f);
    EXPECT_LT(highest, 95.0f);
}

// The timed path, whatever rate the processor's count rises at: blocks that take twice the host time they stand for
// read full; blocks beside them that return at once read next to nothing, though the calibration of their count
// spans the other meter's blocks as well as their own.
TEST(LoadMeter, TimedBlocksReadTheirShareOfHostTime) {
    constexpr double kRate = 48000.0;
    constexpr int kFrames = 480; // 10 ms of host time: eight blocks are four readings
    constexpr auto kTwiceTheBlock = static_cast<std::int64_t>(2.0 * kFrames / kRate * GP::kPerformanceFrequency);
    AB::LoadMeter slow, quick;
    for (int n = 0; n < 8; ++n) {
        slow.BlockStarts();
        const std::int64_t until = GP::ReadPerformanceCounter() + kTwiceTheBlock;
        while (GP::ReadPerformanceCounter() < until) {
        }
        slow.BlockEnded(kFrames, kRate);
        quick.BlockStarts();
        quick.BlockEnded(kFrames, kRate);
    }
    EXPECT_GE(slow.Percent(), 99.0f);
    EXPECT_LT(quick.Percent(), 20.0f);
}
