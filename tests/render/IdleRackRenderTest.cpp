// The rack's output does not depend on whether its fixed components take their idle paths: the empty rack and a few
// racks of one component, rendered over silence, a guitar phrase and silence again (so that the input gate closes,
// opens and closes, and every component falls idle and wakes), must give the same samples, bit for bit, as the
// rack gave before those paths existed. The expected digests are of those earlier renders.

#include "../support/RunningLibraries.h"
#include "../support/SampleDigest.h"
#include "components/framework/Component.h"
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

// Half a second of silence, the phrase's first two seconds, then three seconds of silence, in blocks of `block`, on
// the baseline vector unit, whose samples are the same on every machine, unless another is asked for.
std::uint64_t RenderRack(const char16_t* type, int block, MV::DSP::VectorUnit unit = MV::DSP::VectorUnit::Baseline) {
    const MV::DSP::VectorUnitScope scope(unit);
    const MV::TEST::RunningLibraries libraries;
    EXPECT_TRUE(libraries.started);
    AUDIO::TolvarAudioClassTV instrument;
    auto owned = std::make_unique<AUDIO::DatabaseRackModel>(MV::HOST::MakeCatalogue());
    AUDIO::DatabaseRackModel& model = *owned;
    instrument.SetRackModel(std::move(owned));
    EXPECT_TRUE(instrument.Initialize(nullptr, {1, 2}));
    instrument.SetSampleRate(kRate);
    if (type != nullptr) {
        EXPECT_NE(model.InsertComponent(model.GetRegistry().FindTypeByName(type)), nullptr);
    }
    EXPECT_TRUE(instrument.WaitUntilSettled(60000));

    const std::vector<float> phrase = MV::DSP::MakeGuitarPhrase({.sampleRate = static_cast<float>(kRate)});
    std::vector<float> input(static_cast<std::size_t>(kRate / 2), 0.0f);
    input.insert(input.end(), phrase.begin(), phrase.begin() + static_cast<std::ptrdiff_t>(2 * kRate));
    input.resize(input.size() + static_cast<std::size_t>(3 * kRate), 0.0f);

    std::vector<float> left(static_cast<std::size_t>(block)), right(static_cast<std::size_t>(block));
    float* outputs[2] = {left.data(), right.data()};
    MV::DSP::TransportInfo transport;
    transport.flags = MV::DSP::TransportInfo::kPlaying | MV::DSP::TransportInfo::kTempoValid;
    instrument.Activate();
    Digest digest;
    float peak = 0.0f;
    for (std::size_t at = 0; at + static_cast<std::size_t>(block) <= input.size();
         at += static_cast<std::size_t>(block)) {
        const float* inputs[1] = {input.data() + at};
        instrument.Render(inputs, outputs, block, {}, transport);
        digest.Add(left.data(), block);
        digest.Add(right.data(), block);
        for (int n = 0; n < block; ++n)
            peak = std::max(peak, std::abs(left[static_cast<std::size_t>(n)]));
    }
    EXPECT_GT(peak, 0.01f) << "the rack let nothing through";
    instrument.Deactivate();
    return digest.value;
}

TEST(IdleRackRender, FixedComponentsIdleWithoutChangingTheOutput) {
    struct Case {
        const char16_t* type; // nullptr: the empty rack
        int block;
        std::uint64_t expected;
    };
    const Case cases[] = {
        {nullptr, 64, 0x87529b084cc02a21ull},       {nullptr, 37, 0xa2b6917e75ae7691ull},
        {u"Noise Gate", 64, 0x19e53089ee7a7b3dull}, {u"Cry Wah", 64, 0x169a1c9630357631ull},
        {u"Zaduzuzi", 64, 0x6d4d9b2b03e52645ull},   {u"Ensemble", 64, 0x39d12d1872d13873ull},
        {u"Twin Delay", 64, 0xdb57bdd3fcc8cbf5ull}, {u"Studio Reverb", 64, 0xd5ef6aaee5f66236ull},
    };
    for (const Case& c : cases) {
        const std::uint64_t digest = RenderRack(c.type, c.block);
        EXPECT_EQ(digest, c.expected) << (c.type == nullptr ? "the empty rack" : "a one-component rack")
                                      << " in blocks of " << c.block;
    }
}

// The fixed components' loops built for the wide unit give the baseline's samples: the empty rack renders the same
// on either, in whole vectors and with a remainder in every block.
TEST(IdleRackRender, EmptyRackIsTheSameOnTheWideUnit) {
    if (MV::DSP::DetectedVectorUnit() != MV::DSP::VectorUnit::Wide) GTEST_SKIP() << "no wide unit on this machine";
    for (const int block : {64, 37, 5})
        EXPECT_EQ(RenderRack(nullptr, block, MV::DSP::VectorUnit::Wide), RenderRack(nullptr, block))
            << "in blocks of " << block;
}

} // namespace
