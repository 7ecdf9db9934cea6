// The remote's unit in a chain: its lamps and pedal, read from another thread, show the decoder's state after each
// control step while it decodes a control tone, and hold while no decoder runs.

#include "components/modulators/footcontrollers/MVRemotePanel.h"
#include "tests/hardware/remote/RemoteTone.h"

#include <gtest/gtest.h>

#include <vector>

namespace MV::TAV::COMP {
namespace {

using namespace RemoteTone;

class MVRemoteUnit : public ::testing::Test {
protected:
    void SetUp() override {
        unit.CreateParameters();
        ASSERT_TRUE(unit.Activate());
        unit.SetupData(kRate, kBlock);
        unit.SwitchOnData(false);
        unit.SetToneInput(static_cast<DB::InputSource>(MVRemoteAudioData::kToneOnLeft));
        unit.OnChainAttached();
        for (auto& b : scratchStore)
            b.assign(kBlock, 0.0f);
        scratch.buffers = {scratchStore[0].data(), scratchStore[1].data()};
    }
    void TearDown() override { unit.ReleaseFromChain(); }

    // Runs the seconds in control steps as the chain does: the tone on the left, silence on the right.
    void Run(double seconds) {
        std::vector<float> io[2] = {std::vector<float>(kBlock), std::vector<float>(kBlock)};
        float* channels[2] = {io[0].data(), io[1].data()};
        for (int b = 0; b < static_cast<int>(seconds * kRate / kBlock); ++b) {
            for (int n = 0; n < kBlock; ++n) {
                io[0][static_cast<std::size_t>(n)] = tone.Next();
                io[1][static_cast<std::size_t>(n)] = 0.0f;
            }
            const AudioThread::Scope audioThread;
            unit.RunControl();
            if (!unit.RestingWord()) unit.RunProcess(channels, 2, kBlock, scratch);
        }
    }
    float Shown(std::u16string_view id) { return unit.FindParameterById(id)->GetValueFloat(); }
    // Every lamp and the pedal as the views read them, against the decoder itself.
    void ExpectShownAsDecoded() {
        const MVRemoteAudioData& d = unit.GetData().decoder;
        EXPECT_EQ(Shown(u"S1"), d.switchState(0) ? 1.0f : 0.0f);
        EXPECT_EQ(Shown(u"CL"), d.controlLeft() ? 1.0f : 0.0f);
        EXPECT_EQ(Shown(u"CR"), d.controlRight() ? 1.0f : 0.0f);
        EXPECT_EQ(Shown(u"Ov"), d.overload() ? 1.0f : 0.0f);
        EXPECT_EQ(Shown(u"Pd"), d.pedal());
    }

    MVRemoteAudio unit;
    std::vector<float> scratchStore[2];
    AudioBufferSet scratch;
    ToneSynth tone;
};

TEST_F(MVRemoteUnit, ShowsWhatTheDecoderReadsAndHoldsItWithoutADecoder) {
    Run(3.0);
    ASSERT_TRUE(unit.GetData().decoder.controlLeft());
    ExpectShownAsDecoded();
    tone.switches[0] = true;
    Run(0.3);
    ASSERT_TRUE(unit.GetData().decoder.switchState(0));
    ExpectShownAsDecoded();

    // Without a decoder the unit rests, and what it shows stands.
    unit.SetToneInput(static_cast<DB::InputSource>(MVRemoteAudioData::kNoRemote));
    Run(0.3);
    EXPECT_TRUE(unit.RestingWord());
    EXPECT_EQ(Shown(u"S1"), 1.0f);
    ExpectShownAsDecoded();

    // Decoding again, the tone gone: the switch lets go and the lamps follow at once.
    unit.SetToneInput(static_cast<DB::InputSource>(MVRemoteAudioData::kToneOnLeft));
    tone.toneOn = false;
    Run(1.0);
    ASSERT_FALSE(unit.GetData().decoder.switchState(0));
    ExpectShownAsDecoded();
}

} // namespace
} // namespace MV::TAV::COMP
