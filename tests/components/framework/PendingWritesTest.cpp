// Values set from other threads while a chain runs reach the DSP object on the audio thread before its next block,
// never during a block, and reads give the pending value at once.

#include "support/Probe.h"
#include "support/Rig.h"

#include "components/effects/distortion/Zaduzuzi.h"
#include "components/effects/modulation/Tremolo.h"

#include <gtest/gtest.h>

#include <thread>

namespace MV::TAV::COMP::Test {
namespace {

TEST(PendingWritesThreads, SettersNeverOverlapProcessAndLandBeforeTheNextBlock) {
    Instance instance;
    ProbeComponent probe;
    instance.Configure(probe);
    auto& level = static_cast<FloatParameter&>(*probe.GetAudio()->FindParameterById(u"Lv"));
    auto& mode = static_cast<BoolParameter&>(*probe.GetAudio()->FindParameterById(u"Md"));
    ProbeEffect& effect = probe.Effect();
    probe.SwitchOnAudio(false);

    ChainRunner chain(*probe.GetAudio());
    chain.Start();
    chain.WaitBlocks(1);
    effect.chainRuns = true;

    std::thread writers[2];
    for (int w = 0; w < 2; ++w) {
        writers[w] = std::thread([&, w] {
            for (int i = 0; i < 20000; ++i) {
                level.SetValue(static_cast<float>((i * 7 + w) % 100) / 100.0f);
                mode.SetValue(((i + w) & 1) != 0);
                (void)probe.GetAudio()->FindParameterById(u"Mt")->GetValueFloat(); // the published meter
            }
        });
    }
    for (auto& t : writers)
        t.join();

    // A read right after the write gives the written value, before the audio thread has taken it.
    level.SetValue(0.375f);
    EXPECT_FLOAT_EQ(level.GetValue(), 0.375f);
    chain.WaitBlocks(2);
    effect.chainRuns = false;
    chain.Stop();

    EXPECT_EQ(effect.overlaps.load(), 0);
    EXPECT_EQ(effect.foreignWrites.load(), 0);
    EXPECT_FLOAT_EQ(effect.level, 0.375f);
    EXPECT_GT(chain.Blocks(), 2);
}

TEST(PendingWritesThreads, WithoutAChainWritesAreImmediate) {
    Instance instance;
    ProbeComponent probe;
    instance.Configure(probe);
    auto& level = static_cast<FloatParameter&>(*probe.GetAudio()->FindParameterById(u"Lv"));
    level.SetValue(0.125f);
    EXPECT_FLOAT_EQ(probe.Effect().level, 0.125f);
    EXPECT_FLOAT_EQ(probe.GetAudio()->FindParameterById(u"Mt")->GetValueFloat(), 0.25f);
}

TEST(PendingWritesThreads, OverdriveKnobsAndSwitchesWhileItPlays) {
    Instance instance;
    std::unique_ptr<Component> pedal = instance.Make(kZaduzuziType.typeId);
    ASSERT_TRUE(pedal);
    ComponentAudioBase& unit = *pedal->GetAudio();
    ChainRunner chain(unit);
    chain.Start();
    std::thread writer([&] {
        for (int i = 0; i < 5000; ++i) {
            unit.FindParameterById(u"Dr")->SetValueFloat(static_cast<float>(i % 10) / 10.0f);
            unit.FindParameterById(u"CASSt")->SetValueBool((i / 100) % 2 == 0);
            unit.FindParameterById(u"Pwr")->SetValueBool((i / 250) % 2 == 0);
            (void)unit.FindParameterById(u"Lmp")->GetValueFloat();
            (void)pedal->IsAudioOff();
        }
        unit.FindParameterById(u"Pwr")->SetValueBool(true);
        unit.FindParameterById(u"Vol")->SetValueFloat(0.625f);
    });
    writer.join();
    chain.WaitBlocks(2);
    EXPECT_FALSE(pedal->IsAudioOff());
    chain.Stop();
    EXPECT_FLOAT_EQ(unit.FindParameterById(u"Vol")->GetValueFloat(), 0.625f);
    EXPECT_TRUE(unit.GetEmbeddedData().IsOn());
}

// A rate that the effect snaps reads back from it while it plays: a write reads as written until the audio thread
// has taken it, then as the effect reports it, and a synced rate lands where an idle unit puts it.
TEST(PendingWritesThreads, ReadBackRatesWhileTheTremoloPlays) {
    Instance instance;
    std::unique_ptr<Component> idle = instance.Make(kTremoloType.typeId);
    idle->GetAudio()->FindParameterById(u"Rt")->SetValueFloat(0.3f);
    idle->GetAudio()->FindParameterById(u"Ts")->SetValueBool(true);
    const float snapped = idle->GetAudio()->FindParameterById(u"Rt")->GetValueFloat();
    ASSERT_NE(snapped, 0.3f);

    std::unique_ptr<Component> tremolo = instance.Make(kTremoloType.typeId);
    ComponentAudioBase& unit = *tremolo->GetAudio();
    ParameterBase& rate = *unit.FindParameterById(u"Rt");
    ParameterBase& sync = *unit.FindParameterById(u"Ts");
    tremolo->SwitchOnAudio(false);
    ChainRunner chain(unit);
    chain.Start();
    std::thread writer([&] {
        for (int i = 0; i < 3000; ++i) {
            rate.SetValueFloat(static_cast<float>(i % 10) / 10.0f);
            sync.SetValueBool((i / 50) % 2 == 0);
            (void)rate.GetValueFloat();
            (void)rate.GetValueText();
        }
        sync.SetValueBool(false);
    });
    writer.join();
    chain.WaitBlocks(2);

    rate.SetValueFloat(0.3f);
    EXPECT_FLOAT_EQ(rate.GetValueFloat(), 0.3f);
    chain.WaitBlocks(2);
    EXPECT_FLOAT_EQ(rate.GetValueFloat(), 0.3f);
    sync.SetValueBool(true);
    chain.WaitBlocks(2);
    EXPECT_FLOAT_EQ(rate.GetValueFloat(), snapped);
    chain.Stop();
    EXPECT_FLOAT_EQ(rate.GetValueFloat(), snapped);
}

// An effect with nothing to show but its switch: its fade-out ends in its own block, after a number of them.
class QuietEffect final : public DSP::PlainEffect {
public:
    void setLevel(float v) { level = v; }
    int Process(const float* const*, float* const*, int) {
        if (GetOnOff() == DSP::OnOff::FadingOut && --fadeBlocks == 0) SetOnOff(DSP::OnOff::Off);
        return 0;
    }
    void ProcessControl() {}
    float level = 0.5f;
    int fadeBlocks = 0;

protected:
    void DoSwitchOff(bool smooth) override { fadeBlocks = smooth ? 3 : 0; }
};

inline constexpr ParameterRow<QuietEffect> kQuietParameters[] = {knob(u"Level", u"Lv", &QuietEffect::setLevel)};
class QuietAU final : public EffectAudio<QuietEffect, kQuietParameters> {};
inline constexpr ComponentTypeRow kQuietType{.typeId = 990001, .displayName = u"Quiet", .category = u"Tools"};
class QuietComponent final : public TypedComponent<kQuietType, QuietAU> {};

// A unit without display values publishes its switch alone: the views see it move with a write, and with a fade
// that ends in a block of the unit's own, at the next control step.
TEST(PendingWritesThreads, AUnitWithoutDisplaysPublishesItsSwitchAsItMoves) {
    Instance instance;
    QuietComponent quiet;
    instance.Configure(quiet);
    ComponentAudioBase& unit = *quiet.GetAudio();
    quiet.SwitchOnAudio(false);
    unit.OnChainAttached();
    // This thread runs the unit as the chain would; its reads are a view's, which see only what was published.
    std::vector<float> left(128), right(128);
    float* io[2] = {left.data(), right.data()};
    const AudioBufferSet scratch;
    const auto block = [&] {
        unit.RunControl();
        unit.RunProcess(io, 2, 128, scratch);
    };
    block();
    EXPECT_FALSE(unit.IsDataOff());

    quiet.SwitchOffAudio(true);
    block(); // fading out: not off yet
    EXPECT_FALSE(unit.IsDataOff());
    block();
    block(); // the fade ends in this block, with nothing written
    EXPECT_TRUE(unit.IsDataOff());
    block();
    EXPECT_TRUE(unit.IsDataOff());

    quiet.SwitchOnAudio(false);
    block();
    EXPECT_FALSE(unit.IsDataOff());
    quiet.SwitchOffAudio(false);
    block();
    EXPECT_TRUE(unit.IsDataOff());
    unit.ReleaseFromChain();
}

} // namespace
} // namespace MV::TAV::COMP::Test
