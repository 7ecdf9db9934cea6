#include "dsp/curves/Curves.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace MV::DSP::WaveShapingTables;

// The tape curve rises and the bucket-brigade curve falls, both smoothly; about their working points their slopes
// give unity gain for the record levels the echoes drive them with.
TEST(DelayCurves, MonotoneSmoothAndUnityAboutTheWorkingPoint) {
    struct Case {
        CurveId id;
        double sign;
        double working;
        double slope;
    };
    for (const Case c : {Case{CurveId::RE201, 1.0, 148.7, 1.0 / (256 * 0.182)},
                         Case{CurveId::MemoryManDist, -1.0, 123.9, -1.0 / (1.7 * 256 * 0.24720149)}}) {
        const double* q = CurveSamples(c.id);
        double largestBend = 0.0;
        for (int i = 1; i < 256; ++i) {
            EXPECT_GT(c.sign * (q[i] - q[i - 1]), 0.0) << i;
            if (i > 1) largestBend = std::max(largestBend, std::fabs(q[i] - 2 * q[i - 1] + q[i - 2]));
        }
        EXPECT_LT(largestBend, 2e-3);
        const int w = static_cast<int>(c.working);
        EXPECT_NEAR(q[w + 1] - q[w], c.slope, 0.05 * std::fabs(c.slope));
    }
}
