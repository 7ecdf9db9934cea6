// The span clipper must be the sample-by-sample clipper: bit for bit on the baseline, within the fused multiply-add's
// rounding on the wide unit, for spans of any length (the history crossing from span to span), on a table centred on
// an entry and on one whose operating point falls between entries, driven past both ends.

#include "dsp/base/SpanClipper.h"
#include "dsp/base/TableClipper.h"
#include "dsp/base/VectorUnit.h"
#include "dsp/curves/Curves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace MV::DSP {
namespace {

TEST(SpanClipper, GivesTheSamplesOfTheSampleBySampleClipperForSpansOfAnyLength) {
    WaveShapingTables::TS9 overdrive;
    overdrive.BuildWorkingTable(true, 0.5f, 1.0f, 0.0f, true);
    WaveShapingTables::FuzzFace fuzz;
    fuzz.BuildWorkingTable(true, 0.49f, 1.0f, 0.0f, true);
    const bool wideUnit = DetectedVectorUnit() == VectorUnit::Wide;
    const int lengths[] = {1, 2, 3, 5, 8, 13, 32, 64, 7, 4, 1, 40};
    for (const WaveShapingTables::TableBase* table : {static_cast<const WaveShapingTables::TableBase*>(&overdrive),
                                                      static_cast<const WaveShapingTables::TableBase*>(&fuzz)}) {
        for (const bool wide : {false, true}) {
            if (wide && !wideUnit) continue;
            TableClipper4x single;
            SpanClipper4x spans;
            single.Bind(*table);
            spans.Bind(*table);
            int n = 0;
            for (const int count : lengths) {
                SpanClipper4x::Span u;
                alignas(32) float out[SpanClipper4x::kLongestSpan];
                for (int k = 0; k < count; ++k, ++n)
                    u.Samples()[k] =
                        300.0f * std::sin(0.21f * static_cast<float>(n)) + 0.37f * static_cast<float>(n % 5);
                spans.Begin(u, count);
                if (wide)
                    spans.RunWide(u, out, count);
                else
                    spans.Run(u, out, count);
                for (int k = 0; k < count; ++k) {
                    const float expected = single.Run(u.Samples()[k]);
                    if (wide)
                        EXPECT_NEAR(out[k], expected, 1e-6f) << "sample " << n - count + k;
                    else
                        EXPECT_EQ(out[k], expected) << "sample " << n - count + k;
                }
            }
        }
    }
}

TEST(SpanClipper, ResetForgetsTheHistoryAndNonFiniteInputReadsTheTable) {
    WaveShapingTables::TS9 t;
    t.BuildWorkingTable(true, 0.5f, 1.0f, 0.0f, true);
    SpanClipper4x c;
    c.Bind(t);
    SpanClipper4x::Span u;
    alignas(32) float first[8], again[8];
    for (int k = 0; k < 8; ++k)
        u.Samples()[k] = 50.0f * static_cast<float>(k);
    c.Begin(u, 8);
    c.Run(u, first, 8);
    u.Samples()[0] = NAN;
    u.Samples()[1] = INFINITY;
    c.Begin(u, 2);
    c.Run(u, again, 2); // reads valid entries: the sanitizer build checks it
    c.Reset();
    for (int k = 0; k < 8; ++k)
        u.Samples()[k] = 50.0f * static_cast<float>(k);
    c.Begin(u, 8);
    c.Run(u, again, 8);
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(again[k], first[k]) << k;
}

} // namespace
} // namespace MV::DSP
