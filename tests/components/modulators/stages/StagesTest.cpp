// The input and output stages as every rack has them: input routing and gain, the gate's crossfade and threshold
// learning, the master volume's law, the output limiter, the click, and the preset volume carried by the sound.

#include "components/modulators/stages/Stages.h"
#include "components/modulators/stages/AudioIn.h"
#include "components/modulators/stages/AudioOut.h"
#include "dsp/synthesis/GuitarPhrase.h"
#include "gp/storage/Stream.h"
#include "gp/system/Version.h"
#include "rack/model/Rack.h"
#include "tests/support/FamiliesRegistry.h"
#include "tests/support/XmlLibrarySuite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <vector>

namespace MV::TAV::COMP {
namespace {

constexpr float kRate = 48000.0f;
constexpr int kBlock = DB::Database::kBlockSize;
// 20 ms at 48 kHz in blocks of 128: int(7.5 + 0.5) = 8 blocks.
constexpr int kRampBlocks = 8;

using StageRegistry = MV::TEST::FamiliesRegistry<RegisterStages>;

// A rack with its two stages, at 48 kHz; each stage runs as the chain runs it, a control step then its block.
class StagesTest : public MV::TEST::XmlLibrarySuite {
protected:
    void SetUp() override {
        database.Setup(std::make_unique<StageRegistry>());
        database.SetSampleRate(kRate);
        rack().AddFixedComponents();
        for (Component* c : {In(), Out()})
            c->GetAudio()->SetupData(kRate, kBlock);
    }
    void TearDown() override { database.Teardown(); }

    DB::Rack& rack() { return *database.GetRack(); }
    Component* In() { return rack().GetComponentOfType(kAudioInType.typeId); }
    Component* Out() { return rack().GetComponentOfType(kAudioOutType.typeId); }
    ParameterBase& Parameter(Component* c, std::u16string_view id) { return *c->GetAudio()->FindParameterById(id); }

    // One block of constant left and right input through the stage; the last frame of each channel.
    std::pair<float, float> Run(Component* stage, float left, float right, const AudioBufferSet& extra = {}) {
        std::vector<float> l(kBlock, left), r(kBlock, right);
        float* io[2] = {l.data(), r.data()};
        stage->GetAudio()->RunControl();
        stage->GetAudio()->RunProcess(io, 2, kBlock, extra);
        return {l.back(), r.back()};
    }

    // Switches the input gate off and lets its 20 ms crossfade end: constant test signals carry nothing the gate's
    // detector hears, so it would close on them.
    void GateOff() {
        Parameter(In(), u"G").SetValueBool(false);
        for (int b = 0; b <= kRampBlocks; ++b)
            (void)Run(In(), 0.0f, 0.0f);
    }

    DB::Database database;
};

TEST_F(StagesTest, BothStagesFrameTheRackAndPassTheSignalUnchangedByDefault) {
    EXPECT_EQ(rack().GetFirst(), In());
    EXPECT_EQ(rack().GetLast(), Out());
    EXPECT_FALSE(In()->HasPowerSwitch());
    EXPECT_FALSE(In()->AcceptsPredecessor(nullptr));
    EXPECT_FALSE(Out()->AcceptsSuccessor(nullptr));
    EXPECT_FLOAT_EQ(Parameter(Out(), u"PV").GetValueFloat(), 0.5f);
    // The input-source preference is off: the left input feeds both channels, at 0 dB.
    EXPECT_TRUE(Parameter(In(), u"LC").GetValueBool());
    EXPECT_FALSE(Parameter(In(), u"RC").GetValueBool());
    EXPECT_EQ(In()->GetMidFormNumber(), 10);
    EXPECT_TRUE(Parameter(In(), u"G").GetValueBool());
    GateOff();
    const auto in = Run(In(), 0.25f, -0.5f);
    EXPECT_EQ(in.first, 0.25f);
    EXPECT_EQ(in.second, 0.25f);
    const auto out = Run(Out(), 0.25f, -0.5f);
    EXPECT_EQ(out.first, 0.25f);
    EXPECT_EQ(out.second, -0.5f);
    EXPECT_EQ(Parameter(Out(), u"MV").GetValueText(), u" +0.0dB");
    // Flags as the title bar and the host see them.
    EXPECT_EQ(Parameter(In(), u"LC").GetFlags(), 0x185u);
    EXPECT_EQ(Parameter(In(), u"A").GetFlags(), 0x144u);
    EXPECT_EQ(Parameter(In(), u"G").GetFlags(), 0x45u);
    EXPECT_EQ(Parameter(In(), u"Lrn").GetFlags(), 0x181u);
    EXPECT_EQ(Parameter(Out(), u"LL").GetFlags(), 0x181u);
    EXPECT_EQ(Parameter(Out(), u"LP").GetFlags(), 0x145u);
}

TEST_F(StagesTest, ChannelSwitchesAndGainRouteTheInputsAfterA20msGlide) {
    struct Case {
        bool left, right;
        float gain;              // normalised
        float outLeft, outRight; // for inputs 0.5 and 0.25
    };
    const float up = std::pow(10.0f, 0.5f); // +10 dB at 0.75
    const Case cases[] = {
        {true, true, 0.5f, 0.5f, 0.25f},
        {true, false, 0.5f, 0.5f, 0.5f},
        {false, true, 0.5f, 0.25f, 0.25f},
        {false, false, 0.5f, 0.0f, 0.0f},
        {true, true, 0.75f, 0.5f * up, 0.25f * up},
    };
    GateOff();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.left << c.right << " " << c.gain);
        Parameter(In(), u"LC").SetValueBool(c.left);
        Parameter(In(), u"RC").SetValueBool(c.right);
        Parameter(In(), u"A").SetValueFloat(c.gain);
        (void)Run(In(), 0.5f, 0.25f); // the glide starts
        for (int b = 1; b < kRampBlocks; ++b)
            (void)Run(In(), 0.5f, 0.25f);
        const auto settled = Run(In(), 0.5f, 0.25f);
        EXPECT_NEAR(settled.first, c.outLeft, 2e-4f);
        EXPECT_NEAR(settled.second, c.outRight, 2e-4f);
    }
    // A change glides: one block into it the output lies between the old and the new routing.
    Parameter(In(), u"LC").SetValueBool(false);
    Parameter(In(), u"RC").SetValueBool(false);
    Parameter(In(), u"A").SetValueFloat(0.5f);
    for (int b = 0; b <= kRampBlocks; ++b)
        (void)Run(In(), 0.5f, 0.25f);
    Parameter(In(), u"LC").SetValueBool(true);
    const auto first = Run(In(), 0.5f, 0.25f);
    EXPECT_GT(first.first, 0.0f);
    EXPECT_LT(first.first, 0.5f * 0.25f);
}

TEST_F(StagesTest, TheGatePassesAPlayingGuitarAtUnityAndClosesOnNoiseBelowItsThreshold) {
    // The guitar at -12 dBFS peak, then two seconds of noise at -90 dBFS peak, under the -74 dB threshold.
    std::vector<float> input = DSP::MakeGuitarPhrase({.sampleRate = kRate});
    const std::size_t phraseEnd = input.size() - input.size() % kBlock;
    input.resize(phraseEnd + 2 * static_cast<std::size_t>(kRate));
    std::uint32_t seed = 1;
    for (std::size_t i = phraseEnd; i < input.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        input[i] = 3.16e-5f * (static_cast<float>(seed >> 8) / 8388608.0f - 1.0f);
    }
    // The right input carries something else, which the default routing leaves out: the left one feeds both sides,
    // whose samples and held peaks are the same.
    auto& unit = static_cast<AudioInComponentAU&>(*In()->GetAudio());
    std::vector<float> output(input.size());
    for (std::size_t at = 0; at < input.size(); at += kBlock) {
        std::vector<float> l(input.begin() + static_cast<std::ptrdiff_t>(at),
                             input.begin() + static_cast<std::ptrdiff_t>(at + kBlock));
        std::vector<float> r(l.size(), 0.3f);
        float* io[2] = {l.data(), r.data()};
        In()->GetAudio()->RunControl();
        In()->GetAudio()->RunProcess(io, 2, kBlock, {});
        ASSERT_EQ(std::memcmp(l.data(), r.data(), l.size() * sizeof(float)), 0) << "at frame " << at;
        float peak = 0.0f;
        for (float x : l)
            peak = std::max(peak, std::fabs(x));
        ASSERT_EQ(unit.ReadInputPeak(0, true), peak) << "at frame " << at;
        ASSERT_EQ(unit.ReadInputPeak(1, true), peak) << "at frame " << at;
        std::copy(l.begin(), l.end(), output.begin() + static_cast<std::ptrdiff_t>(at));
    }
    // Closed at the start, the gate opens within 10 ms of the first note; from then on the phrase, its last chord
    // ringing out included, passes untouched.
    constexpr std::size_t kOpen = 480;
    double peakDifference = 0.0;
    for (std::size_t i = kOpen; i < phraseEnd; ++i)
        peakDifference = std::max(peakDifference, std::fabs(static_cast<double>(output[i]) - input[i]));
    EXPECT_LT(20.0 * std::log10(peakDifference + 1e-30), -100.0);
    // On the noise it closes as far as its expansion curve goes 16 dB under the threshold (the cube of the level
    // over the threshold): the last second lies more than 20 dB below the noise.
    double noise = 0.0, left = 0.0;
    for (std::size_t i = input.size() - static_cast<std::size_t>(kRate); i < input.size(); ++i) {
        noise += static_cast<double>(input[i]) * input[i];
        left += static_cast<double>(output[i]) * output[i];
    }
    EXPECT_LT(10.0 * std::log10(left / noise + 1e-30), -20.0);
}

TEST_F(StagesTest, TheGateCrossfadesIn20msAndLearnsItsThresholdFromTheNoise) {
    auto& data = static_cast<AudioInComponentAU*>(In()->GetAudio())->GetData();
    Parameter(In(), u"G").SetValueBool(true);
    (void)Run(In(), 0.1f, 0.1f);
    EXPECT_TRUE(data.IsGateActive());
    Parameter(In(), u"G").SetValueBool(false);
    for (int b = 0; b < kRampBlocks; ++b) {
        (void)Run(In(), 0.1f, 0.1f);
        EXPECT_TRUE(data.IsGateActive()) << b; // the gate runs until its fade is over
    }
    (void)Run(In(), 0.1f, 0.1f);
    EXPECT_FALSE(data.IsGateActive());
    EXPECT_EQ(data.GateMix(), 0.0f);

    // Learning on noise of peak p sets the threshold 12 dB above it; on silence it stays at -80 dB.
    Parameter(In(), u"G").SetValueBool(true);
    struct Case {
        float peak;
        float thresholdDb;
    };
    for (const Case c : {Case{0.0f, -80.0f}, Case{0.001f, -48.0f}, Case{0.01f, -28.0f}}) {
        Parameter(In(), u"Lrn").SetValueBool(true);
        EXPECT_TRUE(Parameter(In(), u"Lrn").GetValueBool());
        // Half a second of learning: int(0.5 x 48000 / 128 + 0.5) = 188 control blocks.
        for (int b = 0; b < 190; ++b)
            (void)Run(In(), b % 2 == 0 ? c.peak : -c.peak, 0.0f);
        EXPECT_FALSE(Parameter(In(), u"Lrn").GetValueBool());
        // Read through "Gate Threshold" on its -80 .. -20 dB scale.
        const float normalised = Parameter(In(), u"T").GetValueFloat();
        EXPECT_NEAR(normalised * 60.0f - 80.0f, c.thresholdDb, 0.3f) << c.peak;
    }
}

// Read from another thread while the stages are in a chain, the lamps show what the audio thread published after
// its last block, also across the blocks in which they stand still. A stage that rejoins a chain publishes with its
// first block what changed while it was out, even where its lamp came back to what the chain last saw.
TEST_F(StagesTest, TheLampsReadFromAnotherThreadFollowTheStagesInAndOutOfAChain) {
    const auto shown = [&](Component* c) { return Parameter(c, u"L").GetValueFloat(); };
    const auto actual = [&](Component* c) {
        const AudioThread::Scope scope;
        return Parameter(c, u"L").GetValueFloat();
    };
    // A sine of the level, noise at -90 dBFS peak for level 0, silence below.
    std::uint32_t seed = 1;
    const auto block = [&](Component* c, float level, bool controlStep = true) {
        const AudioThread::Scope scope;
        std::vector<float> l(kBlock), r(kBlock);
        for (std::size_t n = 0; n < l.size(); ++n) {
            seed = seed * 1664525u + 1013904223u;
            l[n] = r[n] = level > 0.0f    ? level * std::sin(0.05f * static_cast<float>(n))
                          : level == 0.0f ? 3.16e-5f * (static_cast<float>(seed >> 8) / 8388608.0f - 1.0f)
                                          : 0.0f;
        }
        float* io[2] = {l.data(), r.data()};
        if (controlStep) c->GetAudio()->RunControl();
        c->GetAudio()->RunProcess(io, 2, kBlock, {});
    };
    Parameter(In(), u"G").SetValueBool(true);
    Parameter(Out(), u"LP").SetValueBool(true);
    for (Component* c : {In(), Out()})
        c->GetAudio()->OnChainAttached();
    // The gate opens on a loud sine and closes on the noise; the limiter lights on twice full scale.
    struct Step {
        float level;
        int blocks;
    };
    for (Component* c : {In(), Out()}) {
        std::set<float> seen;
        for (const Step step : {Step{2.0f, 40}, Step{0.0f, 800}, Step{2.0f, 40}}) {
            for (int b = 0; b < step.blocks; ++b) {
                block(c, step.level);
                ASSERT_EQ(shown(c), actual(c)) << step.level << " " << b;
                seen.insert(actual(c));
            }
        }
        EXPECT_GE(seen.size(), 2u);
    }
    // The learn button reads on while the gate learns, and the threshold it learnt shows once it is done; on
    // silence, with the lamp standing still.
    const auto shownValue = [&](std::u16string_view id) { return Parameter(In(), id).GetValueFloat(); };
    const auto actualValue = [&](std::u16string_view id) {
        const AudioThread::Scope scope;
        return Parameter(In(), id).GetValueFloat();
    };
    const float before = shownValue(u"T");
    Parameter(In(), u"Lrn").SetValueBool(true);
    bool learnt = false;
    for (int b = 0; b < 1000; ++b)
        block(In(), -1.0f);
    const float lampWhileLearning = actual(In());
    for (int b = 0; b < 400; ++b) {
        block(In(), -1.0f);
        ASSERT_EQ(actual(In()), lampWhileLearning);
        ASSERT_EQ(shownValue(u"Lrn"), actualValue(u"Lrn")) << b;
        learnt = learnt || shownValue(u"Lrn") == 0.0f;
    }
    EXPECT_TRUE(learnt);
    EXPECT_NE(shownValue(u"T"), before);
    EXPECT_EQ(shownValue(u"T"), actualValue(u"T"));
    // Left open and lit, the gate closes on blocks between two control steps, which publish nothing, and leaving
    // the chain reads where it got to. Played outside the chain, the gate opens again: the lamp is back where the
    // chain's last publish saw it.
    for (int b = 0; b < 40; ++b)
        block(In(), 2.0f);
    const float open = actual(In());
    for (int b = 0; b < 800; ++b)
        block(In(), 0.0f, false);
    ASSERT_NE(actual(In()), open);
    In()->GetAudio()->ReleaseFromChain();
    for (int b = 0; b < 40; ++b)
        block(In(), 2.0f);
    ASSERT_EQ(actual(In()), open);
    In()->GetAudio()->OnChainAttached();
    block(In(), 2.0f);
    ASSERT_EQ(actual(In()), open);
    EXPECT_EQ(shown(In()), open);
    for (Component* c : {In(), Out()})
        c->GetAudio()->ReleaseFromChain();
}

TEST_F(StagesTest, MasterVolumeFollowsItsLawAndTheLimiterHoldsTheOutputBelowFullScale) {
    struct Case {
        float x;
        float gain;
        const char16_t* text;
    };
    // (10^((44.1697 x - 38.1697) / 20) - 0.012345679) x 1.0062261.
    const Case cases[] = {{0.0f, 0.0f, u"-Inf dB"}, {1.0f, 1.9952623f, u" +6.0dB"}, {0.5f, 0.1455033f, u"-16.7dB"}};
    Parameter(Out(), u"LP").SetValueBool(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_NEAR(AudioOutAudioData::MasterGain(c.x), c.gain, 2e-4f * c.gain + 1e-9f);
        Parameter(Out(), u"MV").SetValueFloat(c.x);
        EXPECT_EQ(Parameter(Out(), u"MV").GetValueText(), c.text);
        for (int b = 0; b <= kRampBlocks; ++b)
            (void)Run(Out(), 0.25f, 0.25f);
        EXPECT_NEAR(Run(Out(), 0.25f, 0.25f).first, 0.25f * c.gain, 1e-5f);
    }
    // The limiter on: a signal at twice full scale comes out at the limit, just below 0 dBFS.
    Parameter(Out(), u"LP").SetValueBool(true);
    Parameter(Out(), u"MV").SetValueFloat(AudioOutAudioData::UnityMasterVolume());
    for (int b = 0; b <= kRampBlocks; ++b)
        (void)Run(Out(), 2.0f, -2.0f);
    const auto limited = Run(Out(), 2.0f, -2.0f);
    EXPECT_LE(std::fabs(limited.first), 1.0f);
    EXPECT_GT(std::fabs(limited.first), 0.99f);
    EXPECT_EQ(Parameter(Out(), u"L").GetValueBool(), true);
    // Switching it to the state it has changes nothing.
    auto& data = static_cast<AudioOutComponentAU*>(Out()->GetAudio())->GetData();
    data.setLimiterOnOff(true);
    EXPECT_EQ(Run(Out(), 2.0f, -2.0f).first, limited.first);
}

TEST_F(StagesTest, TheClickIsAddedToTheOutput) {
    Parameter(Out(), u"LP").SetValueBool(false);
    std::vector<float> clickLeft(kBlock, 0.125f), clickRight(kBlock, -0.0625f);
    AudioBufferSet click;
    click.buffers = {clickLeft.data(), clickRight.data()};
    const auto out = Run(Out(), 0.25f, 0.25f, click);
    EXPECT_EQ(out.first, 0.375f);
    EXPECT_EQ(out.second, 0.1875f);

    // The limiter judges the sums, not the chain alone: quiet sums pass as they are, a click that takes them
    // past full scale is limited.
    Parameter(Out(), u"LP").SetValueBool(true);
    Parameter(Out(), u"MV").SetValueFloat(AudioOutAudioData::UnityMasterVolume());
    for (int b = 0; b <= kRampBlocks; ++b)
        (void)Run(Out(), 0.25f, 0.25f, click);
    const auto quiet = Run(Out(), 0.25f, 0.25f, click);
    EXPECT_EQ(quiet.first, 0.375f);
    EXPECT_EQ(quiet.second, 0.1875f);
    std::fill(clickLeft.begin(), clickLeft.end(), 0.75f);
    std::fill(clickRight.begin(), clickRight.end(), -1.5f);
    for (int b = 0; b <= kRampBlocks; ++b)
        (void)Run(Out(), 0.75f, 0.25f, click);
    const auto loud = Run(Out(), 0.75f, 0.25f, click);
    EXPECT_LE(std::fabs(loud.first), 1.0f);
    EXPECT_GT(std::fabs(loud.first), 0.99f);
    EXPECT_LT(std::fabs(loud.second), 0.9f);
}

TEST_F(StagesTest, ThePresetVolumeTravelsWithTheSoundInBothForms) {
    Parameter(Out(), u"PV").SetValueFloat(0.8f);
    GP::XmlDocument document;
    GP::XmlNode root;
    ASSERT_TRUE(document.Create("state") && document.GetRootElement(root));
    Out()->WritePresetPartXml(root);
    GP::MemoryStream stream;
    ASSERT_TRUE(stream.GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, 1024, 1024));
    Out()->WritePresetPartChunk(stream);

    Parameter(Out(), u"PV").SetValueFloat(0.1f);
    Out()->ReadPresetPartXml(root);
    EXPECT_FLOAT_EQ(Parameter(Out(), u"PV").GetValueFloat(), 0.8f);
    Parameter(Out(), u"PV").SetValueFloat(0.1f);
    (void)stream.GetMemoryStorage().Seek(0, GP::SeekOrigin::Begin);
    Out()->ReadPresetPartChunk(stream, DB::Rack::kBlockVersion);
    EXPECT_FLOAT_EQ(Parameter(Out(), u"PV").GetValueFloat(), 0.8f);
}

} // namespace
} // namespace MV::TAV::COMP
