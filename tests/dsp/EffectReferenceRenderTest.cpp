// The effects whose arithmetic was laid out again for speed, and the drive pedals that share the overdrive's
// oversampled clipper, keep their sound bit for bit: the reference programme through each at three settings, in
// blocks of 37 (so that no loop that works in groups of frames sees only whole groups), against digests made from the
// code before the change. The digests pin the baseline build; the wide build
// (AVX2 with fused multiply-add, which rounds once where the baseline rounds twice) stays within -100 dB of it.

#include "tests/dsp/support/ReferenceRender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

namespace MV::DSP {
namespace {

constexpr int kBlock = 37;

const std::map<std::string, DSP::Test::ReferenceDigests>& Digests() {
    static const std::map<std::string, DSP::Test::ReferenceDigests> digests{
#include "EffectReferenceDigests.inc"
    };
    return digests;
}

TEST(EffectReferenceRender, EachRearrangedEffectGivesItsKeptSamples) {
    int effects = 0;
    for (const auto& row : DSP::Test::RegisteredEffects()) {
        const auto it = Digests().find(row.name);
        if (it == Digests().end()) continue;
        ++effects;
        DSP::Test::ReferenceDigests got{};
        float peak = 0.0f;
        for (int c = 0; c < 3; ++c) {
            const auto y = DSP::Test::ReferenceRender(row, c, kBlock);
            got[c] = DSP::Test::Digest(y);
            for (float s : y)
                peak = std::max(peak, std::abs(s));
            EXPECT_EQ(got[c], it->second[c]) << row.name << ", " << DSP::Test::kReferenceSettings[c];
        }
        if (got != it->second)
            std::printf("{\"%s\", {0x%016llxull, 0x%016llxull, 0x%016llxull}},\n", row.name.c_str(),
                        static_cast<unsigned long long>(got[0]), static_cast<unsigned long long>(got[1]),
                        static_cast<unsigned long long>(got[2]));
        EXPECT_GT(peak, 1e-3f) << row.name << ": a silent render pins nothing";
    }
    EXPECT_EQ(effects, static_cast<int>(Digests().size())) << "an effect with kept digests is no longer registered";
}

TEST(EffectReferenceRender, TheWideBuildStaysWithin100DecibelsOfTheBaseline) {
    if (DetectedVectorUnit() != VectorUnit::Wide) GTEST_SKIP() << "this CPU has no AVX2 with fused multiply-add";
    int effects = 0, moved = 0;
    for (const auto& row : DSP::Test::RegisteredEffects()) {
        if (!Digests().contains(row.name)) continue;
        ++effects;
        moved += DSP::Test::ExpectWideBuildWithin100Db(row, kBlock);
    }
    EXPECT_EQ(effects, static_cast<int>(Digests().size()));
    // The wide build rounds differently wherever it runs: identical renders everywhere would mean it never ran.
    EXPECT_GT(moved, 0);
}

} // namespace
} // namespace MV::DSP
