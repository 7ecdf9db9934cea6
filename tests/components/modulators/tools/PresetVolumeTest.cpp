// The preset volume: "Preset Volume" on Audio Out sets its level, learning brings the loudest peaks down to 0.501
// and hands the level back to "Preset Volume", a short sub-block is processed alone, and its peaks are magnitudes.

#include "tests/components/modulators/modifiers/ModifierRig.h"

#include "components/modulators/tools/PresetVolume.h"
#include "dsp/base/GainTable.h"
#include "gp/xml/XmlDocument.h"

#include <gtest/gtest.h>

namespace MV::TAV::COMP::Test {
namespace {

class PresetVolumeTest : public ::testing::Test {
protected:
    void SetUp() override {
        volume = static_cast<PresetVolumeComponent*>(rig.Rack().GetComponentOfType(kPresetVolumeType.typeId));
        ASSERT_NE(volume, nullptr);
        volume->SwitchOnAudio(false);
        out = rig.Rack().GetAudioOut();
        ASSERT_NE(out, nullptr);
    }
    ParameterBase& Out(std::u16string_view id) { return *out->GetAudio()->FindParameterById(id); }
    PresetVolumeComponentAudioData& Data() {
        return static_cast<PresetVolumeComponentAU&>(*volume->GetAudio()).GetData();
    }
    // Steps with a constant level; returns the last block's output.
    float Hold(float level, double seconds) {
        const int blocks = static_cast<int>(seconds * ModifierRig::kBlocksPerSecond);
        for (int b = 0; b < blocks; ++b)
            rig.Step(level, level);
        return rig.Output(0).back();
    }

    ModifierRig rig;
    PresetVolumeComponent* volume = nullptr;
    Component* out = nullptr;
};

TEST_F(PresetVolumeTest, PresetVolumeSetsTheLevelOverTwentyDecibelsEachWay) {
    for (const auto& [x, db] :
         {std::pair{0.5f, 0.0f}, std::pair{0.0f, -20.0f}, std::pair{1.0f, 20.0f}, std::pair{0.75f, 10.0f}}) {
        Out(u"PV").SetValueFloat(x);
        EXPECT_NEAR(Hold(0.01f, 0.1), 0.01f * std::pow(10.0f, db / 20.0f), 1e-4f) << x;
    }
}

// The level is read only after a write to "Preset Volume" or "Learn Volume": every way of writing them must reach it,
// at the next control step.
TEST_F(PresetVolumeTest, EveryWriteOfPresetVolumeReachesTheLevelAtTheNextStep) {
    GP::XmlDocument doc;
    ASSERT_TRUE(doc.Create("sound"));
    GP::XmlNode root;
    ASSERT_TRUE(doc.GetRootElement(root));
    Out(u"PV").SetValueFloat(0.25f);
    out->WritePresetPartXml(root);
    const struct {
        const char* writer;
        void (*write)(ParameterBase& pv, Component& out, const GP::XmlNode& saved);
        float x;
    } kWriters[] = {
        {"set", [](ParameterBase& pv, Component&, const GP::XmlNode&) { pv.SetValueFloat(0.75f); }, 0.75f},
        {"normalised", [](ParameterBase& pv, Component&, const GP::XmlNode&) { pv.SetNormalized(0.0f); }, 0.0f},
        {"default", [](ParameterBase& pv, Component&, const GP::XmlNode&) { pv.SetDefaultFloat(1.0f); }, 1.0f},
        {"restore", [](ParameterBase&, Component& o, const GP::XmlNode& saved) { o.ReadPresetPartXml(saved); }, 0.25f},
    };
    for (const auto& w : kWriters) {
        (void)Hold(0.01f, 0.05); // steady steps first, which read nothing
        w.write(Out(u"PV"), *out, root);
        rig.Step(0.01f, 0.01f);
        EXPECT_FLOAT_EQ(Data().GetTargetGain(), DSP::DbGain(w.x * 40.0f - 20.0f)) << w.writer;
    }
}

// A level set while learning waits for the learning, and is taken when it ends by itself, with no write after it.
TEST_F(PresetVolumeTest, ALevelSetWhileLearningIsTakenWhenTheLearningEnds) {
    Out(u"PV").SetValueFloat(0.5f);
    Out(u"LL").SetValueBool(true);
    rig.StepTone(0.25f);
    ASSERT_TRUE(Data().IsLearning());
    Out(u"PV").SetValueFloat(0.75f);
    for (int b = 0; b < static_cast<int>(5.5 * ModifierRig::kBlocksPerSecond); ++b)
        rig.StepTone(0.25f);
    EXPECT_FALSE(Data().IsLearning());
    EXPECT_FLOAT_EQ(Data().GetTargetGain(), DSP::DbGain(10.0f));
}

// Peaks nobody reads for a second and a half are no longer measured, while the level still applies; a read starts
// the measuring again.
TEST_F(PresetVolumeTest, UnreadPeaksPauseAndAReadResumesThem) {
    Out(u"PV").SetValueFloat(0.75f); // +10 dB
    const float gain = std::pow(10.0f, 0.5f);
    float l = 0.0f, r = 0.0f;
    Data().TakePeaks(l, r);
    EXPECT_NEAR(Hold(0.01f, 2.0), 0.01f * gain, 1e-5f);
    EXPECT_NEAR(Hold(0.02f, 0.1), 0.02f * gain, 1e-5f); // louder, unmeasured
    Data().TakePeaks(l, r);
    EXPECT_NEAR(l, 0.01f * gain, 1e-5f);
    (void)Hold(0.02f, 0.1);
    Data().TakePeaks(l, r);
    EXPECT_NEAR(l, 0.02f * gain, 1e-5f);
    EXPECT_NEAR(r, 0.02f * gain, 1e-5f);
}

TEST_F(PresetVolumeTest, LearningBringsThePeaksToMinusSixAndHandsTheLevelBack) {
    Out(u"PV").SetValueFloat(0.5f);
    (void)Hold(0.25f, 0.1);
    Out(u"LL").SetValueBool(true);
    // A tone peaking at 0.25: the gain settles at 0.501 / 0.25, about +6 dB.
    for (int b = 0; b < static_cast<int>(5.5 * ModifierRig::kBlocksPerSecond); ++b)
        rig.StepTone(0.25f);
    EXPECT_FALSE(Data().IsLearning());
    EXPECT_NEAR(Data().GetTargetGain(), 0.501f / 0.25f, 0.01f);
    const float expected = 0.5f + std::log(0.501f / 0.25f) / (2.0f * std::log(10.0f));
    volume->PublishLearnedVolume();
    EXPECT_NEAR(Out(u"PV").GetValueFloat(), expected, 1e-3f);
    EXPECT_FALSE(Out(u"LL").GetValueBool());
    // The handed-back value keeps the level it learned.
    EXPECT_NEAR(Hold(0.25f, 0.1), 0.25f * 0.501f / 0.25f, 0.01f);

    // Silence all along leaves it at the top of its range; a clipping peak drops the gain at once.
    Out(u"LL").SetValueBool(true);
    (void)Hold(0.0f, 1.0);
    EXPECT_NEAR(Data().GetTargetGain(), 10.0f, 0.01f);
    EXPECT_TRUE(Data().IsLearning());
    rig.Step(0.5f, 0.5f);
    EXPECT_NEAR(Data().GetCurrentGain(), 0.501f / 0.5f, 1e-3f);
    // Stopping early keeps what was reached.
    Out(u"LL").SetValueBool(false);
    (void)Hold(0.5f, 0.1);
    EXPECT_FALSE(Data().IsLearning());
    volume->PublishLearnedVolume();
    EXPECT_NEAR(Out(u"PV").GetValueFloat(), 0.5f + std::log(1.002f) / (2.0f * std::log(10.0f)), 1e-3f);
}

TEST_F(PresetVolumeTest, ItsSoundPartIsAudioOutsPresetVolume) {
    Out(u"PV").SetValueFloat(0.8f);
    GP::XmlDocument doc;
    ASSERT_TRUE(doc.Create("sound"));
    GP::XmlNode root;
    ASSERT_TRUE(doc.GetRootElement(root));
    volume->WritePresetPartXml(root);
    Out(u"PV").SetValueFloat(0.2f);
    volume->ReadPresetPartXml(root);
    EXPECT_FLOAT_EQ(Out(u"PV").GetValueFloat(), 0.8f);
}

TEST_F(PresetVolumeTest, AShortSubBlockIsProcessedAloneAndPeaksAreMagnitudes) {
    PresetVolumeComponentAudioData& d = Data();
    d.setVolume(1.0f); // +20 dB
    d.ProcessControl();
    // Eight frames of buffer, five of them this block's: the three behind stay as they are.
    float left[8] = {-0.05f, 0.01f, 0.01f, 0.01f, 0.01f, 7.0f, 7.0f, 7.0f};
    float right[8] = {0.02f, 0.02f, 0.02f, 0.02f, 0.02f, 7.0f, 7.0f, 7.0f};
    float* io[2] = {left, right};
    float l = 0.0f, r = 0.0f;
    // Let the ramp finish first.
    for (int b = 0; b < 100; ++b) {
        float quiet[2][ModifierRig::kBlock] = {};
        float* q[2] = {quiet[0], quiet[1]};
        d.ProcessControl();
        d.Process(q, ModifierRig::kBlock);
    }
    d.TakePeaks(l, r);
    d.Process(io, 5);
    EXPECT_FLOAT_EQ(left[5], 7.0f);
    EXPECT_FLOAT_EQ(left[7], 7.0f);
    EXPECT_NEAR(left[0], -0.5f, 1e-4f);
    d.TakePeaks(l, r);
    EXPECT_NEAR(l, 0.5f, 1e-4f); // the negative sample is the left channel's peak
    EXPECT_NEAR(r, 0.2f, 1e-4f);
}

} // namespace
} // namespace MV::TAV::COMP::Test
