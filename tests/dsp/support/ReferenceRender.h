#pragma once
// Renders that pin a DSP object's samples: a short programme (the guitar phrase's first second and a half) through a
// registered row at three settings, and a digest of the result's bits. Used against digests made from the code before
// a change of how its arithmetic is laid out.

#include "dsp/base/RenderControlWord.h"
#include "dsp/base/VectorUnit.h"
#include "dsp/synthesis/GuitarPhrase.h"
#include "tests/dsp/support/EffectRegistry.h"
#include "tests/support/SampleDigest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace MV::DSP::Test {

inline constexpr float kReferenceRate = 48000.0f;

// FNV-1a over the output samples' bits.
inline std::uint64_t Digest(const std::vector<float>& samples) {
    MV::TEST::SampleDigest digest;
    digest.Add(samples.data(), static_cast<int>(samples.size()));
    return digest.value;
}

// Every knob centred, every knob full, and a fixed mixed set (each knob somewhere else).
inline float ReferenceSetting(int setting, int parameter) {
    return setting == 0 ? 0.5f : setting == 1 ? 1.0f : static_cast<float>((parameter * 7 + 3) % 10) / 9.0f;
}
inline constexpr const char* kReferenceSettings[] = {"centred", "full", "mixed"};
using ReferenceDigests = std::array<std::uint64_t, 3>; // centred, full, mixed

// The largest difference between two renders' samples against the first one's peak, in decibels.
inline float DifferenceDb(const std::vector<float>& baseline, const std::vector<float>& other) {
    float peak = 0.0f, worst = 0.0f;
    for (std::size_t i = 0; i < baseline.size(); ++i) {
        peak = std::max(peak, std::abs(baseline[i]));
        worst = std::max(worst, std::abs(other[i] - baseline[i]));
    }
    return worst == 0.0f ? -400.0f : 20.0f * std::log10(worst / peak);
}

// The phrase's first second and a half at one of the settings, in blocks of `block`, on one vector unit.
inline std::vector<float> ReferenceRender(const EffectRow& row, int setting, int block,
                                          VectorUnit unit = VectorUnit::Baseline) {
    const RenderControlWordScope controlWord;
    const VectorUnitScope vectorUnit(unit);
    auto h = row.make();
    EXPECT_TRUE(h->Initialize());
    h->Effect().Prepare(kReferenceRate, block);
    for (int p = 0; p < h->ParameterCount(); ++p)
        h->SetParameter(p, ReferenceSetting(setting, p));
    h->Effect().SwitchOn(false);
    std::vector<float> x = MakeGuitarPhrase({.sampleRate = kReferenceRate, .peakDecibels = -6.0f});
    x.resize(static_cast<std::size_t>(1.5f * kReferenceRate));
    return RenderThrough(*h, x, block);
}

// The reference renders of `row` at the three settings on both units: the wide build must stay within -100 dB of the
// baseline's peak. Returns how many of the three it moved at all.
inline int ExpectWideBuildWithin100Db(const EffectRow& row, int block) {
    int moved = 0;
    for (int c = 0; c < 3; ++c) {
        const auto baseline = ReferenceRender(row, c, block, VectorUnit::Baseline);
        const auto wide = ReferenceRender(row, c, block, VectorUnit::Wide);
        EXPECT_EQ(wide.size(), baseline.size()) << row.name;
        if (wide.size() != baseline.size()) continue;
        EXPECT_LE(DifferenceDb(baseline, wide), -100.0f) << row.name << ", " << kReferenceSettings[c];
        moved += wide != baseline;
    }
    return moved;
}

} // namespace MV::DSP::Test
