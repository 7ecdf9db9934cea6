/*
 * Checks that the generated guitar phrase is reproducible, peaks at its default level, lasts
 * sixteen steps of 0.6 s and begins on the right pitch.
 */
#include "dsp/synthesis/GuitarPhrase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace MV::DSP;

TEST(GuitarPhrase, PeaksWhereAskedIsRepeatableAndRingsAtItsPitch) {
    const auto a = MakeGuitarPhrase();
    const auto b = MakeGuitarPhrase();
    ASSERT_EQ(a, b);
    float peak = 0.0f;
    for (float x : a)
        peak = std::max(peak, std::fabs(x));
    EXPECT_NEAR(20.0f * std::log10(peak), -12.0f, 0.01f);
    EXPECT_NEAR(a.size() / 48000.0, 16 * 0.6, 0.01);
    // The first note is the open low E: its period is that of 82.4 Hz.
    const std::size_t from = 2400, n = 9600;
    double best = 0;
    int bestLag = 0;
    // Lags of 400 to 799 samples cover 120 down to 60 Hz; the expected 48000 / 82.41 lies near lag
    // 582.
    for (int lag = 400; lag < 800; ++lag) {
        double c = 0;
        for (std::size_t i = from; i < from + n; ++i)
            c += a[i] * a[i + static_cast<std::size_t>(lag)];
        if (c > best) best = c, bestLag = lag;
    }
    EXPECT_NEAR(48000.0 / bestLag, 82.41, 1.0);
}
