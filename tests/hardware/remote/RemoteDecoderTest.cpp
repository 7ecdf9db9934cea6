// The first-generation decoder against a synthesised control tone.
#include "gp/settings/Registry.h"
#include "hardware/remote/MVRemoteAudioData.h"
#include "tests/hardware/remote/RemoteTone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

namespace MV::TAV::COMP {
namespace {

using namespace RemoteTone;

struct Change {
    int index;
    float value;
};

// Needs no lock, because the tests call Process and ProcessControl on their own thread. The
// decoder must send its changes unforced, which is checked on each call.
class Recorder final : public FootControlSink {
public:
    void SetControlFromHardware(int index, float value, bool force) override {
        EXPECT_FALSE(force);
        changes.push_back({index, value});
    }
    // The last value sent for the index, or -1.
    float Last(int index) const {
        // Walks from the newest change back, so the first match is the latest value. The -1 for no
        // match lies outside the 0 to 1 that switches and pedal send.
        for (auto it = changes.rbegin(); it != changes.rend(); ++it) {
            if (it->index == index) return it->value;
        }
        return -1.0f;
    }
    std::vector<Change> changes;
};

class RemoteDecoder : public ::testing::Test {
protected:
    void SetUp() override {
        decoder.SetSink(&recorder);
        ASSERT_TRUE(decoder.Initialize());
        decoder.Prepare(kRate, kBlock);
        decoder.SwitchOn(false);
        decoder.SetToneInput(MVRemoteAudioData::kToneOnLeft);
    }

    // Runs the seconds in control-step blocks; the tone on the left, the guitar on the right.
    void Run(double seconds) { RunBlocks(static_cast<int>(seconds * kRate / kBlock)); }
    // Each block is one Process call followed by one ProcessControl call, so the number of blocks
    // is also the number of control steps. The synth keeps running between calls, so the tone
    // continues where the last block ended.
    void RunBlocks(int blocks) {
        std::vector<float> left(kBlock), right(kBlock), out0(kBlock), out1(kBlock);
        for (int b = 0; b < blocks; ++b) {
            for (int n = 0; n < kBlock; ++n) {
                right[n] = synth.Guitar();
                left[n] = synth.Next();
            }
            const float* in[2] = {left.data(), right.data()};
            float* out[2] = {out0.data(), out1.data()};
            decoder.Process(in, 2, out, kBlock, 0);
            decoder.ProcessControl();
            // Compares exactly and stays false after one bad block: the guitar must reach both
            // outputs unaltered, with no trace of the tone.
            outputsCarryGuitar = outputsCarryGuitar && out0 == right && out1 == right;
        }
    }

    // Declared before the decoder that sends to it, so it is destroyed after it.
    Recorder recorder;
    MVRemoteAudioData decoder;
    ToneSynth synth;
    bool outputsCarryGuitar = true;
};

TEST_F(RemoteDecoder, LocksOntoTheToneAndReadsPedalAndSwitches) {
    Run(3.0);
    EXPECT_TRUE(decoder.controlLeft());
    EXPECT_FALSE(decoder.controlRight());
    EXPECT_FALSE(decoder.overload());
    EXPECT_TRUE(outputsCarryGuitar);

    // Pedal: t = 1 − (pedal level / base level − offset) × range, with the default calibration.
    const float expected = 1.0f - (0.5f - 0.032f) * 0.92f;
    // Worked out: (0.5 - 0.032) × 0.92 = 0.431, so the pedal should read about 0.569.
    EXPECT_NEAR(recorder.Last(11), expected, 0.03f);
    EXPECT_NEAR(decoder.pedal(), expected, 0.03f);

    // Each switch partial presses its switch: remote switches 1..4 are manager controls 4, 5, 0, 1.
    const int managerIndex[4] = {4, 5, 0, 1};
    // One switch at a time is pressed and released, so a partial read as the wrong switch would
    // show. For example k = 2 must reach manager control 0.
    for (int k = 0; k < 4; ++k) {
        synth.switches[k] = true;
        Run(0.3);
        EXPECT_TRUE(decoder.switchState(k)) << k;
        EXPECT_EQ(recorder.Last(managerIndex[k]), 1.0f) << k;
        synth.switches[k] = false;
        Run(0.3);
        EXPECT_FALSE(decoder.switchState(k)) << k;
        EXPECT_EQ(recorder.Last(managerIndex[k]), 0.0f) << k;
    }

    // The pedal moves with its partial, and stops at the end of its travel.
    synth.pedalRatio = 0.25f;
    Run(0.5);
    // A weaker partial means a higher pedal value: (0.25 - 0.032) × 0.92 = 0.201, which gives
    // about 0.799.
    EXPECT_NEAR(recorder.Last(11), 1.0f - (0.25f - 0.032f) * 0.92f, 0.03f);
    synth.pedalRatio = 1.2f;
    Run(0.5);
    // Unclamped, the formula would give 1 - (1.2 - 0.032) × 0.92 = -0.075. The value sent is
    // exactly 0, and pedalUnder reports that the travel was exceeded at the low end.
    EXPECT_EQ(recorder.Last(11), 0.0f);
    EXPECT_TRUE(decoder.pedalUnder());
    EXPECT_FALSE(decoder.pedalOver());
}

TEST_F(RemoteDecoder, LosingTheToneReleasesHeldSwitchesAndCentresThePedal) {
    Run(3.0);
    ASSERT_TRUE(decoder.controlLeft());
    synth.switches[1] = true;
    Run(0.3);
    ASSERT_EQ(recorder.Last(5), 1.0f);
    // The switch is still held in the synth when the tone stops, so the release seen below comes
    // from the decoder giving up the tone and not from the switch.
    synth.toneOn = false;
    Run(0.5);
    EXPECT_FALSE(decoder.controlLeft());
    EXPECT_FALSE(decoder.switchState(1));
    EXPECT_EQ(recorder.Last(5), 0.0f); // not left pressed in the manager
    // The centre is sent as a change of its own; the pedal stood near 0.569 before.
    EXPECT_EQ(recorder.Last(11), 0.5f);
}

TEST_F(RemoteDecoder, AfterAGapThePedalHoldsStill) {
    Run(3.0);
    ASSERT_TRUE(decoder.controlLeft());
    const float before = decoder.pedal();
    // Moved before the gap, so a decoder that failed to hold would drift away from the old value
    // during the held steps.
    synth.pedalRatio = 0.9f;
    // Samples went by unprocessed: the next piece says so.
    std::vector<float> left(kBlock), right(kBlock), out0(kBlock), out1(kBlock);
    for (int n = 0; n < kBlock; ++n)
        left[n] = synth.Next();
    const float* in[2] = {left.data(), right.data()};
    float* out[2] = {out0.data(), out1.data()};
    // The last argument counts the samples that were skipped before this block; the other calls
    // pass 0.
    decoder.Process(in, 2, out, kBlock, 1000);
    decoder.ProcessControl();
    RunBlocks(170); // 171 of the 172 steps held
    // Exact, because a held pedal must not move at all. The ProcessControl call above was the
    // first held step and RunBlocks added 170.
    EXPECT_EQ(decoder.pedal(), before);
    Run(0.3);
    // Once the hold has run out the new position is followed: 1 - (0.9 - 0.032) × 0.92 is about
    // 0.201.
    EXPECT_NEAR(decoder.pedal(), 1.0f - (0.9f - 0.032f) * 0.92f, 0.03f);
}

TEST_F(RemoteDecoder, ChannelsFollowTheSetting) {
    struct Case {
        std::uint32_t setting;
        float expected0; // of the left input 1.0 and the right input 2.0
        float expected1;
    };
    // With the tone on one side, the other side feeds both outputs, so the tone is not heard.
    // Without a remote the two channels pass straight through.
    const Case cases[] = {{MVRemoteAudioData::kNoRemote, 1.0f, 2.0f},
                          {MVRemoteAudioData::kToneOnLeft, 2.0f, 2.0f},
                          {MVRemoteAudioData::kToneOnRight, 1.0f, 1.0f}};
    for (const Case& c : cases) {
        decoder.SetToneInput(c.setting);
        std::vector<float> left(kBlock, 1.0f), right(kBlock, 2.0f), out0(kBlock), out1(kBlock);
        const float* in[2] = {left.data(), right.data()};
        float* out[2] = {out0.data(), out1.data()};
        decoder.Process(in, 2, out, kBlock, 0);
        // Looks at the last sample alone, which leaves open how the start of a block sounds just
        // after the setting changed.
        EXPECT_EQ(out0[kBlock - 1], c.expected0) << c.setting;
        EXPECT_EQ(out1[kBlock - 1], c.expected1) << c.setting;
        // Without input the decoder must still write silence. The buffers are the ones used above,
        // so a block left over from that call would show.
        decoder.Process(nullptr, 0, out, kBlock, 0);
        EXPECT_EQ(out0[0], 0.0f);
        EXPECT_EQ(out1[0], 0.0f);
    }
}

TEST_F(RemoteDecoder, ALoudToneOverloadsAndIsNotRead) {
    Run(3.0);
    // The lock has to exist first, or its absence at the end would say nothing about the overload.
    ASSERT_TRUE(decoder.controlLeft());
    synth.pedalRatio = 0.0f;
    // Three times the level: past the loudest tone the input takes.
    std::vector<float> left(kBlock), right(kBlock), out0(kBlock), out1(kBlock);
    for (int b = 0; b < 400; ++b) {
        for (int n = 0; n < kBlock; ++n)
            left[n] = 3.0f * synth.Next();
        const float* in[2] = {left.data(), right.data()};
        float* out[2] = {out0.data(), out1.data()};
        decoder.Process(in, 2, out, kBlock, 0);
        decoder.ProcessControl();
    }
    EXPECT_TRUE(decoder.overload());
    EXPECT_FALSE(decoder.controlLeft());
}

TEST(RemoteCalibration, OnlyTheNewestCalibrationIsStored) {
    // The process id keeps test processes that run at the same time out of each other's settings.
    const auto folder = std::filesystem::temp_directory_path() / ("tolvar-cal-" + std::to_string(::getpid()));
    GP::SettingsLocations locations;
    locations.userFolder = (folder / "user").string();
    locations.systemFolders = {(folder / "system").string()};
    ASSERT_TRUE(GP::InitRegistry("Tolvar 4", locations));
    {
        // This block ends before ExitRegistry, so both decoders are gone while the registry is
        // still open to take their values.
        Recorder recorder;
        // Both decoders are held by pointer so that the test can choose the order in which they
        // are destroyed.
        auto stale = std::make_unique<MVRemoteAudioData>();
        auto fresh = std::make_unique<MVRemoteAudioData>();
        fresh->SetSink(&recorder);
        ASSERT_TRUE(fresh->Initialize());
        fresh->Prepare(kRate, kBlock);
        fresh->SwitchOn(false);
        fresh->SetToneInput(MVRemoteAudioData::kToneOnLeft);
        ToneSynth synth;
        std::vector<float> left(kBlock), right(kBlock), out0(kBlock), out1(kBlock);
        auto run = [&](double seconds) {
            for (int b = 0; b < static_cast<int>(seconds * kRate / kBlock); ++b) {
                for (int n = 0; n < kBlock; ++n)
                    left[n] = synth.Next();
                const float* in[2] = {left.data(), right.data()};
                float* out[2] = {out0.data(), out1.data()};
                fresh->Process(in, 2, out, kBlock, 0);
                fresh->ProcessControl();
            }
        };
        run(3.0);
        ASSERT_TRUE(fresh->controlLeft());
        // The pedal swept from heel to toe while calibrating.
        fresh->SetCalibrate(true);
        // Each position is held for 0.4 s, so the calibration sees a low, a middle and a high
        // ratio.
        for (float ratio : {0.1f, 0.4f, 0.8f}) {
            synth.pedalRatio = ratio;
            run(0.4);
        }
        fresh->SetCalibrate(false);
        // Runs a few more control steps after calibration is switched off, before its results are
        // read.
        run(0.1);
        const float offset = fresh->calibrationOffset();
        const float range = fresh->calibrationRange();
        // 0.032 and 0.92 are the defaults. Had the sweep left them in place, the stored values
        // could match without any calibration having been saved.
        EXPECT_NE(offset, 0.032f);
        EXPECT_NE(range, 0.92f);
        // The order is the point of the test: the stale decoder goes last, so anything it stored
        // would replace the new calibration and fail the comparisons below.
        fresh.reset();
        stale.reset(); // holds only the calibration it read, which must not overwrite the new one
        float storedOffset = 0;
        float storedRange = 0;
        EXPECT_TRUE(GP::ReadRegistryFloat("StompelCalOffset", 0.0f, storedOffset));
        EXPECT_TRUE(GP::ReadRegistryFloat("StompelCalRange", 0.0f, storedRange));
        // Compared exactly, so the floats must come back from the registry without loss.
        EXPECT_EQ(storedOffset, offset);
        EXPECT_EQ(storedRange, range);
    }
    (void)GP::ExitRegistry();
    // Removed after the registry is closed, since its user and system folders lie inside this one.
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace MV::TAV::COMP
