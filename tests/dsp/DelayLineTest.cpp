/*
 * Checks a delay line's reads and a biquad's gain against values worked out by hand.
 */
#include "dsp/base/DelayLine.h"
#include "dsp/base/Filters.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace MV::DSP;

TEST(DelayLine, ReadsWholeAndFractionalDelaysAndStaysInside) {
    DelayLine d;
    d.Allocate(100);
    for (int n = 0; n < 300; ++n)
        d.Write(static_cast<float>(n));
    // The samples count up to 299, so a delay of d reads 299 - d; NaN and negative delays read as
    // 0, and long ones stop at the allocated 100.
    EXPECT_EQ(d.Read(0), 299.0f);
    EXPECT_EQ(d.Read(10), 289.0f);
    EXPECT_FLOAT_EQ(d.ReadLinear(10.25f), 288.75f);
    EXPECT_EQ(d.Read(100000), 299.0f - 100.0f);
    EXPECT_EQ(d.ReadLinear(NAN), 299.0f);
    EXPECT_EQ(d.ReadLinear(-5.0f), 299.0f);
    EXPECT_EQ(d.ReadLinear(1e30f), d.ReadLinear(100.0f));
}

TEST(Biquad, BilinearLowPassHasUnityGainAtDcAndNothingAtNyquist) {
    const double fs = 48000, w = 2 * M_PI * 1000;
    const auto c = BilinearBiquad(0, 0, w * w, 1, std::sqrt(2.0) * w, w * w, 2 * fs);
    // The transfer function at z = 1 is the gain at DC; z = -1 flips the middle coefficient for
    // Nyquist.
    EXPECT_NEAR((c.b0 + c.b1 + c.b2) / (1 + c.a1 + c.a2), 1.0, 1e-5);
    EXPECT_NEAR(c.b0 - c.b1 + c.b2, 0.0, 1e-6);
    Biquad4 f;
    f.SetAll(c);
    Float4 y;
    for (int n = 0; n < 4800; ++n)
        y = f.Process(Float4(1.0f));
    EXPECT_NEAR(y[2], 1.0f, 1e-4f);
}
