// Each amplifier model's sound is pinned: a short programme rendered through every model at three settings must give
// the same samples, bit for bit, as the kept digests, so that work on how a model's arithmetic is laid out cannot
// move its sound unnoticed. A change that is meant to move a model's sound (within -100 dB of its peak, measured with
// `tolvar_amp_render compare` against renders made before it) updates the model's digests with it. The digests pin
// the baseline build and hold in every build type: the baseline x86-64 target has no fused multiply-add for the
// optimiser to choose. The wide build, which rounds its fused multiply-adds once, stays within -100 dB of it.

#include "dsp/base/Float4.h"
#include "dsp/base/VectorUnit.h"
#include "tests/dsp/support/ReferenceRender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace MV::DSP {
namespace {

using Test::Digest;
using Test::kReferenceSettings;
constexpr int kBlock = 128;

std::vector<float> Render(const DSP::Test::EffectRow& row, int setting, VectorUnit unit = VectorUnit::Baseline) {
    return Test::ReferenceRender(row, setting, kBlock, unit);
}

using Expected = Test::ReferenceDigests;

// Renders of the models before any of their arithmetic was rearranged; since then only the switch crossfade has moved
// them, which once carried the dry input's rounding into a switched-on model's output.
const std::map<std::string, Expected>& Digests() {
    static const std::map<std::string, Expected> digests{
#include "AmpReferenceDigests.inc"
    };
    return digests;
}

// The models divide with `Reciprocal`, which refines the CPU's own reciprocal estimate: its low bits are the maker's,
// so a CPU of another maker renders every model a little differently (far below -100 dB). The digests were made on a
// CPU whose refined reciprocals of the mantissas of [1, 2), 1/4096 apart, have this digest; elsewhere they pin nothing.
constexpr std::uint64_t kDigestedReciprocals = 0x17490ec3be9748d8ull;

std::uint64_t ReciprocalsDigest() {
    std::vector<float> reciprocals(4096);
    for (std::size_t i = 0; i < reciprocals.size(); i += 4) {
        alignas(16) float four[4];
        const auto x = [&](std::size_t k) { return 1.0f + static_cast<float>(i + k) / 4096.0f; };
        Reciprocal(Float4(x(0), x(1), x(2), x(3))).Store(four);
        std::copy(four, four + 4, reciprocals.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return Digest(reciprocals);
}

TEST(AmpReferenceRender, EveryModelGivesItsKeptSamples) {
    if (const std::uint64_t reciprocals = ReciprocalsDigest(); reciprocals != kDigestedReciprocals)
        GTEST_SKIP() << "this CPU's reciprocal estimate is not the one the digests were made with (digest 0x"
                     << std::hex << reciprocals << ")";
    int models = 0;
    for (const auto& row : DSP::Test::RegisteredEffects()) {
        const auto it = Digests().find(row.name);
        if (it == Digests().end()) continue;
        ++models;
        std::array<std::uint64_t, 3> got{};
        for (int c = 0; c < 3; ++c)
            got[c] = Digest(Render(row, c));
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(got[c], it->second[c]) << row.name << ", " << kReferenceSettings[c];
        if (got != it->second)
            std::printf("    {\"%s\", {0x%016llxull, 0x%016llxull, 0x%016llxull}},\n", row.name.c_str(),
                        static_cast<unsigned long long>(got[0]), static_cast<unsigned long long>(got[1]),
                        static_cast<unsigned long long>(got[2]));
        // A silent render would pin nothing.
        const auto loud = Render(row, 0);
        EXPECT_GT(*std::max_element(loud.begin(), loud.end()), 1e-3f) << row.name;
    }
    EXPECT_EQ(models, static_cast<int>(Digests().size())) << "a model with kept digests is no longer registered";
}

TEST(AmpReferenceRender, TheWideBuildStaysWithin100DecibelsOfTheBaseline) {
    if (DetectedVectorUnit() != VectorUnit::Wide) GTEST_SKIP() << "this CPU has no AVX2 with fused multiply-add";
    int models = 0, moved = 0;
    for (const auto& row : DSP::Test::RegisteredEffects()) {
        if (!Digests().contains(row.name)) continue;
        ++models;
        moved += DSP::Test::ExpectWideBuildWithin100Db(row, kBlock);
    }
    EXPECT_EQ(models, static_cast<int>(Digests().size()));
    // The wide build rounds differently wherever it runs: identical renders everywhere would mean it never ran.
    EXPECT_GT(moved, 0);
}

} // namespace
} // namespace MV::DSP
