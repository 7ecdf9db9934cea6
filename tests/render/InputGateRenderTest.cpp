// The input gate's samples through the empty rack, pinned: over silence, a guitar phrase and silence again, at the
// default threshold (open under the phrase, closing in the silence) and at -20 dB under a quieter input (closing
// and opening again within the phrase), from one guitar on both channels and from two inputs that differ. A faster
// layout of the gate's arithmetic must give these samples bit for bit on either vector unit; the expected digests are
// of renders made before any such change.

#include "../support/RunningLibraries.h"
#include "../support/SampleDigest.h"
#include "components/framework/Component.h"
#include "components/modulators/stages/AudioIn.h"
#include "dsp/base/VectorUnit.h"
#include "dsp/synthesis/GuitarPhrase.h"
#include "engine/audio/TolvarAudioClassTV.h"
#include "engine/components/DatabaseRackModel.h"
#include "host/catalogue/Catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

using namespace MV::TAV;

constexpr double kRate = 48000.0;

using Digest = MV::TEST::SampleDigest;

struct Render {
    std::uint64_t digest = 0;
    float peak = 0.0f;
    int closedBlocks = 0; // blocks of the phrase that came out at least 40 dB below what went in
};

// Half a second of silence, the phrase's first two seconds, then three seconds of silence, on the given vector unit.
// With two inputs the second is the phrase at half level, seven frames late, and each feeds its own channel.
Render RenderGate(int inputs, float thresholdParameter, float inputGain, int block, MV::DSP::VectorUnit unit) {
    const MV::DSP::VectorUnitScope scope(unit);
    const MV::TEST::RunningLibraries libraries;
    EXPECT_TRUE(libraries.started);
    AUDIO::TolvarAudioClassTV instrument;
    auto owned = std::make_unique<AUDIO::DatabaseRackModel>(MV::HOST::MakeCatalogue());
    AUDIO::DatabaseRackModel& model = *owned;
    instrument.SetRackModel(std::move(owned));
    EXPECT_TRUE(instrument.Initialize(nullptr, {inputs, 2}));
    instrument.SetSampleRate(kRate);
    COMP::Component* stage = model.GetRack().GetComponentOfType(COMP::kAudioInType.typeId);
    EXPECT_NE(stage, nullptr);
    if (stage == nullptr) return {};
    stage->GetAudio()->FindParameterById(u"T")->SetValueFloat(thresholdParameter);
    stage->GetAudio()->FindParameterById(u"A")->SetValueFloat(inputGain);
    if (inputs == 2) stage->GetAudio()->FindParameterById(u"RC")->SetValueBool(true);
    EXPECT_TRUE(instrument.WaitUntilSettled(60000));

    const std::vector<float> phrase = MV::DSP::MakeGuitarPhrase({.sampleRate = static_cast<float>(kRate)});
    const auto half = static_cast<std::size_t>(kRate / 2);
    std::vector<float> left(half, 0.0f);
    left.insert(left.end(), phrase.begin(), phrase.begin() + static_cast<std::ptrdiff_t>(2 * kRate));
    left.resize(left.size() + static_cast<std::size_t>(3 * kRate), 0.0f);
    std::vector<float> right(left.size(), 0.0f);
    for (std::size_t n = 7; n < right.size(); ++n)
        right[n] = 0.5f * left[n - 7];

    std::vector<float> outLeft(static_cast<std::size_t>(block)), outRight(static_cast<std::size_t>(block));
    float* outputs[2] = {outLeft.data(), outRight.data()};
    MV::DSP::TransportInfo transport;
    transport.flags = MV::DSP::TransportInfo::kPlaying | MV::DSP::TransportInfo::kTempoValid;
    instrument.Activate();
    Digest digest;
    Render result;
    const auto step = static_cast<std::size_t>(block);
    for (std::size_t at = 0; at + step <= left.size(); at += step) {
        const float* in[2] = {left.data() + at, right.data() + at};
        instrument.Render(in, outputs, block, {}, transport);
        digest.Add(outLeft.data(), block);
        digest.Add(outRight.data(), block);
        float inPeak = 0.0f, outPeak = 0.0f;
        for (std::size_t n = 0; n < step; ++n) {
            inPeak = std::max({inPeak, std::abs(left[at + n]), std::abs(right[at + n])});
            outPeak = std::max({outPeak, std::abs(outLeft[n]), std::abs(outRight[n])});
        }
        result.peak = std::max(result.peak, outPeak);
        if (inPeak > 1e-4f && outPeak < 0.01f * inPeak) ++result.closedBlocks;
    }
    instrument.Deactivate();
    result.digest = digest.value;
    return result;
}

TEST(InputGateRender, OpensAndClosesWithTheSameSamplesAtEitherThreshold) {
    struct Case {
        int inputs;
        float threshold; // the "Gate Threshold" parameter: 0.1 is -74 dB (the default), 1 is -20 dB
        float gain;      // the "Input Gain" parameter: 0.5 is 0 dB, 0.25 is -10 dB
        int block;
        std::uint64_t expected;
    };
    const Case cases[] = {
        {1, 1.0f, 0.25f, 64, 0x5e832df12a7cc001ull},  {1, 1.0f, 0.25f, 37, 0xd564475839ef73a5ull},
        {2, 0.1f, 0.5f, 64, 0x54a219064c4c531bull},   {2, 1.0f, 0.25f, 64, 0xaccbcb6de051aa44ull},
        {2, 1.0f, 0.25f, 128, 0xfdbae6f7ee50a9c0ull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.inputs << " input(s), threshold " << c.threshold << ", gain " << c.gain
                                        << ", blocks of " << c.block);
        const Render r = RenderGate(c.inputs, c.threshold, c.gain, c.block, MV::DSP::VectorUnit::Baseline);
        EXPECT_GT(r.peak, 0.001f) << "the gate let nothing through";
        // At the default it closes only on the silence before the phrase; at -20 dB on much of the phrase too.
        if (c.threshold > 0.5f)
            EXPECT_GT(r.closedBlocks, 200);
        else
            EXPECT_LT(r.closedBlocks, 10);
        EXPECT_EQ(r.digest, c.expected) << std::hex << r.digest;
        // The wide unit, where the CPU has it, gives the same samples.
        EXPECT_EQ(RenderGate(c.inputs, c.threshold, c.gain, c.block, MV::DSP::VectorUnit::Wide).digest, r.digest);
    }
}

} // namespace
