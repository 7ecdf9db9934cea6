// What each modifier does with time: the LFO locked to the song position, the sequencers on the step the host
// plays (also before the song's start), the envelope's segment times, loop and release, the follower's level,
// and the road from every modifier to the parameter it is connected to.

#include "ModifierRig.h"

#include "components/modulators/modifiers/AmpFollower.h"
#include "components/modulators/modifiers/LFO.h"
#include "components/modulators/modifiers/MultiStepEnvelope.h"
#include "components/modulators/modifiers/StepSequencer.h"
#include "gp/storage/Stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

namespace MV::TAV::COMP::Test {
namespace {

constexpr double kBeatsPerBlock120 = ModifierRig::kBlock / ModifierRig::kRate * 2.0; // at 120 beats per minute

void Set(Component* c, std::u16string_view id, float normalised) {
    c->GetAudio()->FindParameterById(id)->SetNormalized(normalised);
}

// The synced rate knob's position in the middle of a note value's step (note values 10 .. 37 over the travel).
float SyncedRate(int noteIndex) {
    return 1.0f - (static_cast<float>(noteIndex - LFOAudioData::kFirstNote) + 0.5f) / 27.0f;
}
constexpr int kQuarterNote = 22;

TEST(LFOTest, ASyncedLFOFollowsTheSongPositionUntilItIsTriggered) {
    ModifierRig rig;
    Component* lfo = rig.Insert(kLFOType.typeId);
    Set(lfo, u"ts", 1.0f);
    Set(lfo, u"rt", SyncedRate(kQuarterNote)); // one cycle a beat
    EXPECT_EQ(lfo->GetAudio()->FindParameterById(u"rt")->GetValueText(), u"1/4");
    // The output after a step is the sine of the position the step ends at.
    for (const double beat : {0.0, 0.25, 1.6, 7.9, 130.45}) {
        rig.Play(beat);
        rig.Step();
        EXPECT_NEAR(ModifierRig::Value(lfo), std::sin(2.0 * std::numbers::pi * (beat + kBeatsPerBlock120)), 1e-4)
            << beat;
    }
    // Stopped, it runs on from where it is.
    rig.Stop();
    rig.Step();
    EXPECT_NEAR(ModifierRig::Value(lfo), std::sin(2.0 * std::numbers::pi * (130.45 + 2 * kBeatsPerBlock120)), 1e-4);
    // A trigger starts it at phase 0, and from then on it keeps its own phase.
    lfo->GetAudio()->FindParameterById(u"tR")->SetValueBool(true);
    rig.Play(3.3);
    rig.Step();
    EXPECT_NEAR(ModifierRig::Value(lfo), std::sin(2.0 * std::numbers::pi * kBeatsPerBlock120), 1e-4);
    rig.Play(0.5);
    rig.Step();
    EXPECT_NEAR(ModifierRig::Value(lfo), std::sin(2.0 * std::numbers::pi * 2 * kBeatsPerBlock120), 1e-4);
}

TEST(LFOTest, WaveformsAndOffsets) {
    struct Case {
        int waveform;
        float amplitudeOffset; // knob
        float atQuarter;       // the value a quarter cycle in
        float atThreeQuarters;
    };
    const Case cases[] = {
        {0, 0.5f, 1.0f, -1.0f}, {1, 0.5f, 1.0f, -1.0f}, {2, 0.5f, 1.0f, -1.0f}, {3, 0.5f, 0.5f, -0.5f},
        {4, 0.5f, -0.5f, 0.5f}, {0, 1.0f, 1.0f, 0.0f},  {0, 0.0f, 0.0f, -1.0f},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.waveform);
        ModifierRig rig;
        Component* lfo = rig.Insert(kLFOType.typeId);
        Set(lfo, u"ts", 1.0f);
        Set(lfo, u"rt", SyncedRate(kQuarterNote));
        lfo->GetAudio()->FindParameterById(u"w")->SetValueInt(t.waveform);
        Set(lfo, u"ao", t.amplitudeOffset);
        rig.Step(); // the settings reach the LFO with the first control step, after that step's transport
        rig.Play(0.25 - kBeatsPerBlock120);
        rig.Step();
        EXPECT_NEAR(ModifierRig::Value(lfo), t.atQuarter, 1e-3);
        rig.Play(0.75 - kBeatsPerBlock120);
        rig.Step();
        EXPECT_NEAR(ModifierRig::Value(lfo), t.atThreeQuarters, 1e-3);
    }
}

TEST(LFOTest, RandomDrawsOnceACycle) {
    ModifierRig rig;
    Component* lfo = rig.Insert(kLFOType.typeId);
    lfo->GetAudio()->FindParameterById(u"w")->SetValueInt(LFOAudioData::kRandom);
    Set(lfo, u"rt", 1.0f); // 20 Hz: 18.75 blocks a cycle
    int changes = 0;
    float last = ModifierRig::Value(lfo);
    for (int n = 0; n < 375; ++n) { // one second
        rig.Step();
        changes += ModifierRig::Value(lfo) != last;
        last = ModifierRig::Value(lfo);
    }
    EXPECT_NEAR(changes, 20, 1);
}

TEST(LFOTest, AutoTriggerRestartsOnEachRisingInput) {
    ModifierRig rig;
    Component* lfo = rig.Insert(kLFOType.typeId);
    Set(lfo, u"at", 1.0f);
    Set(lfo, u"rt", 0.0f); // 0.01 Hz: the phase barely moves between restarts
    for (int n = 0; n < 200; ++n)
        rig.Step();
    const float drifted = ModifierRig::Value(lfo);
    // A note: the analyser's trigger rises and the LFO starts again at phase 0.
    for (int n = 0; n < 10; ++n)
        rig.StepTone(0.5f);
    EXPECT_LT(ModifierRig::Value(lfo), drifted);
    EXPECT_NEAR(ModifierRig::Value(lfo), 0.0f, 0.01f);
}

TEST(StepSequencerTest, PlaysTheHostsStepAlsoBeforeTheSongStarts) {
    struct Case {
        double beat;
        int step;
    };
    const Case cases[] = {{0.0, 0}, {2.5, 2}, {17.2, 1}, {-0.5, 15}, {-16.5, 15}, {-3.0, 13}};
    for (const Case& t : cases) {
        SCOPED_TRACE(t.beat);
        ModifierRig rig;
        Component* seq = rig.Insert(kStepSequencerType.typeId);
        rig.Play(t.beat);
        rig.Step();
        EXPECT_EQ(static_cast<StepSequencerAU*>(seq->GetAudio())->GetData().GetShownStep(), t.step);
    }
}

TEST(StepSequencerTest, GatesTheOnStepsAndRunsOnItsOwnClockWhileStopped) {
    ModifierRig rig;
    Component* seq = rig.Insert(kStepSequencerType.typeId);
    Set(seq, u"s3", 1.0f);
    Set(seq, u"a", 0.0f);
    Set(seq, u"d", 0.0f);
    Set(seq, u"w", 0.5f);
    Set(seq, u"o", 1.0f); // output 0 .. 1
    rig.Play(2.0);
    for (int n = 0; n < 40; ++n)
        rig.Step();
    EXPECT_GT(ModifierRig::Value(seq), 0.99f); // inside the gate of step 3
    for (int n = 0; n < 60; ++n)
        rig.Step();
    EXPECT_LT(ModifierRig::Value(seq), 0.01f); // past the half step's gate
    // Stopped at 120 beats per minute: a step lasts 187 blocks, and 16 of them later step 3 comes round again.
    rig.Stop();
    const int blocksPerStep = static_cast<int>(ModifierRig::kBlocksPerSecond / 2.0);
    bool heard = false;
    for (int n = 0; n < 16 * blocksPerStep && !heard; ++n) {
        rig.Step();
        heard = ModifierRig::Value(seq) > 0.99f;
    }
    EXPECT_TRUE(heard);
}

TEST(StepSequencerTest, NoteLengthsAreOneRadioGroupAndTheStepCountStaysWithinItsRange) {
    ModifierRig rig;
    Component* seq = rig.Insert(kStepSequencerType.typeId);
    ComponentAudioBase& unit = *seq->GetAudio();
    auto lengths = [&] {
        std::vector<bool> on;
        for (std::u16string_view id : {u"4", u"8", u"16", u"32"})
            on.push_back(unit.FindParameterById(id)->GetValueBool());
        return on;
    };
    EXPECT_EQ(lengths(), (std::vector<bool>{true, false, false, false}));
    unit.FindParameterById(u"16")->SetValueBool(true);
    EXPECT_EQ(lengths(), (std::vector<bool>{false, false, true, false}));
    unit.FindParameterById(u"16")->SetValueBool(false); // a chosen length stays chosen
    EXPECT_EQ(lengths(), (std::vector<bool>{false, false, true, false}));
    rig.Step();
    EXPECT_EQ(static_cast<StepSequencerAU&>(unit).GetData().getNoteLength(), 4);

    ParameterBase& count = *unit.FindParameterById(u"ns");
    ParameterBase& up = *unit.FindParameterById(u"is");
    ParameterBase& down = *unit.FindParameterById(u"ds");
    EXPECT_EQ(count.GetValueInt(), 16);
    up.SetValueBool(true);
    EXPECT_EQ(count.GetValueInt(), 16);
    down.SetValueBool(true);
    down.SetValueBool(true);
    EXPECT_EQ(count.GetValueInt(), 14);
    count.SetValueInt(1);
    down.SetValueBool(true);
    EXPECT_EQ(count.GetValueInt(), 1);
    up.SetValueBool(true);
    EXPECT_EQ(count.GetValueInt(), 2);
    EXPECT_FALSE(up.GetValueBool()); // the buttons spring back
    rig.Step();
    EXPECT_EQ(static_cast<StepSequencerAU&>(unit).GetData().getNumSteps(), 2);
}

TEST(AnalogSequencerTest, GlidesToTheValueOfTheHostsStep) {
    ModifierRig rig;
    Component* seq = rig.Insert(kStepSequencer2Type.typeId);
    for (int k = 0; k < 16; ++k)
        Set(seq, u"s" + std::u16string(GP::IntToWString(k + 1)), static_cast<float>(k) / 15.0f);
    Set(seq, u"a", 0.0f);
    for (const double beat : {5.0, 12.0, -2.0}) {
        rig.Play(beat);
        for (int n = 0; n < 12; ++n)
            rig.Step();
        const int step = beat < 0 ? 14 : static_cast<int>(beat);
        EXPECT_NEAR(ModifierRig::Value(seq), 2.0f * static_cast<float>(step) / 15.0f - 1.0f, 1e-3) << beat;
    }
}

class EnvelopeTest : public ::testing::Test {
protected:
    void SetUp() override { envelope = rig.Insert(kMultiStepEnvelopeType.typeId); }
    MultiStepEnvelopeAU& Unit() { return static_cast<MultiStepEnvelopeAU&>(*envelope->GetAudio()); }
    void Trigger(bool on) { Unit().FindParameterById(u"tr")->SetValueBool(on); }
    float Run(int blocks) {
        for (int n = 0; n < blocks; ++n)
            rig.Step();
        return ModifierRig::Value(envelope);
    }
    static int Blocks(double seconds) { return static_cast<int>(std::lround(seconds * ModifierRig::kBlocksPerSecond)); }

    ModifierRig rig;
    Component* envelope = nullptr;
};

TEST_F(EnvelopeTest, RunsItsPointsHoldsTheLoopAndReleases) {
    EXPECT_NEAR(Run(1), 0.0f, 1e-6); // at rest on the final point's level
    Trigger(true);
    const int attack = Blocks(0.2);
    EXPECT_NEAR(Run(attack / 2), 0.5f, 0.01f);          // a straight rise
    EXPECT_NEAR(Run(attack - attack / 2), 1.0f, 1e-5f); // reaches the first point on time
    EXPECT_NEAR(Run(Blocks(0.5)), 0.75f, 1e-4f);
    EXPECT_NEAR(Run(Blocks(2.0)), 0.75f, 1e-4f); // the loop holds the sustain
    // Writing "Respect Release" again while the note is held (a state reapplied) keeps the note.
    Unit().FindParameterById(u"rR")->SetDefaultBool(true);
    EXPECT_NEAR(Run(Blocks(0.5)), 0.75f, 1e-4f);
    Trigger(false);
    const float start = Run(1);
    EXPECT_LT(start, 0.75f);
    // Falling from 0.75 rather than from the top, the release takes only part of its 300 ms.
    EXPECT_NEAR(Run(Blocks(0.3) - 1), 0.0f, 1e-4f);
}

TEST_F(EnvelopeTest, WithoutRespectingReleaseALoopingEnvelopeKeepsLooping) {
    Unit().FindParameterById(u"rR")->SetValueBool(false);
    Trigger(true);
    Run(Blocks(0.8));
    Trigger(false);
    EXPECT_NEAR(Run(Blocks(1.0)), 0.75f, 1e-4f);
    // Switching it on leaves the loop at once.
    Unit().FindParameterById(u"rR")->SetValueBool(true);
    EXPECT_NEAR(Run(Blocks(0.4)), 0.0f, 1e-4f);
}

TEST_F(EnvelopeTest, TempoSyncStretchesTheSegmentsWithTheHostsTempo) {
    Unit().FindParameterById(u"snc")->SetValueBool(true);
    rig.Play(0.0, 60.0f);
    Run(1);
    Trigger(true);
    EXPECT_NEAR(Run(Blocks(0.2)), 0.5f, 0.01f);
    EXPECT_NEAR(Run(Blocks(0.2)), 1.0f, 1e-5f);
}

TEST_F(EnvelopeTest, LoopOffRunsOnceAndHoldsTheEnd) {
    Unit().FindParameterById(u"L")->SetValueBool(false);
    Trigger(true);
    EXPECT_NEAR(Run(Blocks(1.2)), 0.0f, 1e-4f);
    EXPECT_NEAR(Run(Blocks(1.0)), 0.0f, 1e-4f);
}

TEST_F(EnvelopeTest, RefusesTooFewOrTooManyPointsAndKeepsWhatItHas) {
    auto& points = Unit().BreakPoints();
    points = {{100.0f, 0.3f, 0.5f, false}};
    EXPECT_FALSE(Unit().ApplyBreakPoints());
    points.assign(MultiStepEnvelopeAudioData::kMaxBreakPoints + 1, {1.0f, 0.2f, 0.5f, false});
    EXPECT_FALSE(Unit().ApplyBreakPoints());
    Unit().SetDefaults();
    Trigger(true);
    EXPECT_NEAR(Run(Blocks(0.2)), 1.0f, 1e-5f);
}

TEST_F(EnvelopeTest, PointsAndViewComeBackFromAChunkAndADamagedCountLosesNothing) {
    Unit().BreakPoints() = {
        {10.0f, 0.5f, 0.25f, true}, {20.0f, -0.5f, 0.5f, false}, {30.0f, 1.0f, 0.9f, false}, {40.0f, 0.0f, 0.5f, true}};
    Unit().SetLoop(1, 2);
    Unit().ZoomPosition() = 2.5f;
    Unit().Envelope().offset = 120.0f;
    GP::MemoryStream out;
    ASSERT_TRUE(out.GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, 128, 128));
    envelope->WriteChunk(out);
    std::vector<unsigned char> bytes(out.GetMemoryStorage().GetBuffer(),
                                     out.GetMemoryStorage().GetBuffer() + out.GetMemoryStorage().GetPosition());

    ModifierRig other;
    Component* copy = other.Insert(kMultiStepEnvelopeType.typeId);
    auto& unit = static_cast<MultiStepEnvelopeAU&>(*copy->GetAudio());
    GP::MemoryStream in;
    in.GetMemoryStorage().OpenReadOnly(bytes.data(), bytes.size());
    ASSERT_TRUE(copy->ReadChunk(in));
    ASSERT_EQ(unit.BreakPoints().size(), 4u);
    EXPECT_EQ(unit.BreakPoints()[0].curve, 0.25f);
    EXPECT_TRUE(unit.BreakPoints()[3].locked);
    EXPECT_EQ(unit.GetLoopStart(), 1);
    EXPECT_EQ(unit.GetLoopEnd(), 2);
    EXPECT_EQ(unit.ZoomPosition(), 2.5f);
    EXPECT_EQ(unit.Envelope().offset, 120.0f);
    EXPECT_EQ(unit.Envelope().scale, 4.0f);

    // The point count, right before the first point's time and level: claim a million points.
    unsigned char pattern[12];
    const std::int32_t four = 4;
    const float first[2] = {10.0f, 0.5f};
    std::memcpy(pattern, &four, 4);
    std::memcpy(pattern + 4, first, 8);
    const auto found = std::search(bytes.begin(), bytes.end(), std::begin(pattern), std::end(pattern));
    ASSERT_NE(found, bytes.end());
    const auto countAt = static_cast<std::size_t>(found - bytes.begin());
    std::vector<unsigned char> damaged = bytes;
    const std::int32_t huge = 1000000;
    std::memcpy(damaged.data() + countAt, &huge, sizeof huge);
    ModifierRig third;
    Component* fresh = third.Insert(kMultiStepEnvelopeType.typeId);
    GP::MemoryStream bad;
    bad.GetMemoryStorage().OpenReadOnly(damaged.data(), damaged.size());
    (void)fresh->ReadChunk(bad);
    EXPECT_EQ(static_cast<MultiStepEnvelopeAU&>(*fresh->GetAudio()).BreakPoints().size(), 3u);
}

TEST(InputLevelTest, SettlesAtTheOffsetInSilenceAndFollowsTheLouderChannel) {
    ModifierRig rig;
    Component* follower = rig.Insert(kAmpFollowerType.typeId);
    Set(follower, u"v", 0.0f); // 0 dB
    Set(follower, u"a", 0.0f);
    Set(follower, u"d", 0.0f);
    Set(follower, u"o", 1.0f);
    for (int n = 0; n < 200; ++n)
        rig.Step();
    EXPECT_NEAR(ModifierRig::Value(follower), 0.0f, 1e-4f);
    for (int n = 0; n < 200; ++n)
        rig.Step(-0.2f, -0.6f);
    EXPECT_NEAR(ModifierRig::Value(follower), 0.6f, 1e-3f);
    Set(follower, u"o", 0.0f);
    for (int n = 0; n < 200; ++n)
        rig.Step();
    EXPECT_NEAR(ModifierRig::Value(follower), -1.0f, 1e-4f);
    EXPECT_EQ(follower->GetAudio()->FindParameterById(u"v")->GetValueText(), u"0.0 dB");
}

// Each modifier drives the Analog Sequencer's first step (one step, instant glide) at amount 0.5: the step's
// normalised value is 0.5 + 0.5 x source, so its output repeats the source one control step later.
TEST(ModulationRoadTest, EveryModifierMovesItsTargetInTimeWithTheHost) {
    struct Case {
        int typeId;
        std::function<void(Component*)> setUp;
    };
    const Case cases[] = {
        {kLFOType.typeId, [](Component* c) { Set(c, u"ts", 1.0f), Set(c, u"rt", SyncedRate(kQuarterNote)); }},
        {kMultiStepEnvelopeType.typeId, [](Component* c) { Set(c, u"at", 1.0f); }},
        {kStepSequencerType.typeId,
         [](Component* c) { Set(c, u"s1", 1.0f), Set(c, u"s3", 1.0f), Set(c, u"a", 0.0f), Set(c, u"d", 0.0f); }},
        {kStepSequencer2Type.typeId,
         [](Component* c) { Set(c, u"s2", 1.0f), Set(c, u"s4", 0.0f), Set(c, u"a", 0.0f); }},
        {kAmpFollowerType.typeId, [](Component* c) { Set(c, u"o", 0.5f); }},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.typeId);
        ModifierRig rig;
        Component* source = rig.Insert(t.typeId);
        t.setUp(source);
        Component* target = rig.Insert(kStepSequencer2Type.typeId);
        target->GetAudio()->FindParameterById(u"ns")->SetValueInt(1);
        Set(target, u"a", 0.0f);
        ParameterBase& step = *target->GetAudio()->FindParameterById(u"s1");
        rig.Modulation().StoreAmount(*source->GetAudio()->GetModulators().front(), step, 0.5f);

        rig.Play(0.0);
        float previous = 0.0f, low = 1.0f, high = -1.0f, worst = 0.0f;
        for (int n = 0; n < 1200; ++n) {
            rig.StepTone(n % 400 < 200 ? 0.5f : 0.0f);
            const float s = ModifierRig::Value(source);
            EXPECT_EQ(step.GetModulationOffset(), 0.5f * s);
            if (n > 20) worst = std::max(worst, std::fabs(ModifierRig::Value(target) - previous));
            previous = s;
            low = std::min(low, s);
            high = std::max(high, s);
        }
        EXPECT_GT(high - low, 0.5f);
        EXPECT_LT(worst, 0.25f);
        EXPECT_FLOAT_EQ(step.GetValueFloat(), 0.5f); // the stored value is the unmodulated one

        // Switched off, a modifier contributes nothing.
        source->SwitchOffAudio(false);
        rig.Step();
        rig.Step();
        EXPECT_EQ(step.GetModulationOffset(), 0.0f);
    }
}

struct TextCase {
    int typeId;
    std::u16string shortId;
    float value;
    std::u16string text;
};

TEST(ModifierTextTest, ValuesReadInTheirUnits) {
    const TextCase cases[] = {
        {kLFOType.typeId, u"rt", 0.0f, u"0.01 Hz"},
        {kLFOType.typeId, u"rt", 1.0f, u"20.00 Hz"},
        {kLFOType.typeId, u"rt", 0.5f, u"2.16 Hz"},
        {kLFOType.typeId, u"po", 0.5f, u"0.0 Degree"},
        {kLFOType.typeId, u"po", 0.0f, u"-180.0 Degree"},
        {kLFOType.typeId, u"po", 1.0f, u"180.0 Degree"},
        {kLFOType.typeId, u"ao", 1.0f, u"+1.00"},
        {kLFOType.typeId, u"w", 0.0f, u"Sine"},
        {kLFOType.typeId, u"w", 5.0f, u"Random"},
        {kLFOType.typeId, u"ts", 1.0f, u"on"},
        {kStepSequencerType.typeId, u"w", 0.0f, u"  2 %"},
        {kStepSequencerType.typeId, u"w", 1.0f, u" 98 %"},
        {kStepSequencerType.typeId, u"o", 0.0f, u"-1.00"},
        {kStepSequencerType.typeId, u"ns", 12.0f, u"12"},
        {kStepSequencer2Type.typeId, u"s5", 1.0f, u"+1.00"},
        {kAmpFollowerType.typeId, u"v", 1.0f, u"40.0 dB"},
        {kAmpFollowerType.typeId, u"o", 0.5f, u"-0.50"},
        {kLFOType.typeId, u"md1", 0.25f, u"0.25"},
    };
    ModifierRig rig;
    for (const TextCase& t : cases) {
        SCOPED_TRACE(std::string(t.shortId.begin(), t.shortId.end()) + " " + std::to_string(t.value));
        Component* c = rig.Insert(t.typeId);
        ParameterBase* p = c->GetAudio()->FindParameterById(t.shortId);
        ASSERT_NE(p, nullptr);
        p->SetValueFloat(t.value);
        EXPECT_EQ(p->GetValueText(), t.text);
    }
    // Synced, the rate is a note value from 8/1 to 1/64; without its component it reads 0 Hz.
    Component* lfo = rig.Insert(kLFOType.typeId);
    Set(lfo, u"ts", 1.0f);
    ParameterBase& rate = *lfo->GetAudio()->FindParameterById(u"rt");
    std::u16string text;
    rate.GetTextFunction()(0.0f, text, lfo);
    EXPECT_EQ(text, u"8/1");
    rate.GetTextFunction()(1.0f, text, lfo);
    EXPECT_EQ(text, u"1/64");
    rate.GetTextFunction()(0.5f, text, nullptr);
    EXPECT_EQ(text, u"0.0 Hz");
}

} // namespace
} // namespace MV::TAV::COMP::Test
