// The noise gate and the noise reduction: learning a threshold from the noise while a chain runs, the button that
// falls back by itself, the learned value winning over a write, and thresholds stored under the older law.

#include "support/Rig.h"
#include "tests/components/framework/support/StoredForms.h"

#include "components/effects/dynamics/Gates.h"
#include "gp/storage/Stream.h"
#include "gp/xml/XmlDocument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace MV::TAV::COMP::Test {
namespace {

// Runs the unit as the engine does, on this thread, with a constant input; the writer's reads happen between the
// blocks with the chain attached, so they go through what the audio thread published.
class BlockLoop {
public:
    BlockLoop(Instance& instance, Component& c)
        : unit(*c.GetAudio())
        , frames(instance.database.GetBlockSize())
        , left(static_cast<std::size_t>(frames))
        , right(static_cast<std::size_t>(frames)) {
        c.SwitchOnAudio(false);
        unit.OnChainAttached();
    }
    ~BlockLoop() { unit.ReleaseFromChain(); }

    void Run(int blocks, float level) {
        for (int b = 0; b < blocks; ++b) {
            AudioThread::Scope scope;
            for (int n = 0; n < frames; ++n)
                left[n] = right[n] = level * std::sin(0.05f * static_cast<float>(n));
            float* io[2] = {left.data(), right.data()};
            unit.RunControl();
            unit.RunProcess(io, 2, frames, scratch);
        }
    }

private:
    ComponentAudioBase& unit;
    int frames;
    std::vector<float> left;
    std::vector<float> right;
    AudioBufferSet scratch;
};

int HalfSecondBlocks(Instance& instance) {
    return static_cast<int>(
        instance.database.GetSampleRate() * 0.5f / static_cast<float>(instance.database.GetBlockSize()) + 0.5f);
}

struct LearnCase {
    int typeId;
    std::u16string silentThresholdText;
};

TEST(GateLearnTest, LearningOnSilenceEndsAtTheBottomAndTheButtonFallsBack) {
    for (const LearnCase& t :
         {LearnCase{kNoiseGateType.typeId, u"-63.0dB"}, LearnCase{kNoiseReductionType.typeId, u"-80.0dB"}}) {
        SCOPED_TRACE(t.typeId);
        Instance instance;
        std::unique_ptr<Component> c = instance.Make(t.typeId);
        ParameterBase& threshold = *c->GetAudio()->FindParameterById(u"T");
        ParameterBase& learn = *c->GetAudio()->FindParameterById(u"L");
        threshold.SetValueFloat(0.7f);
        BlockLoop loop(instance, *c);
        loop.Run(4, 0.0f);
        learn.SetValueBool(true);
        learn.Poll();
        EXPECT_TRUE(learn.GetValueBool()); // pressed, not yet seen by the audio thread
        loop.Run(HalfSecondBlocks(instance) / 2, 0.0f);
        learn.Poll();
        EXPECT_TRUE(learn.GetValueBool());
        threshold.Poll();
        loop.Run(HalfSecondBlocks(instance), 0.0f);
        learn.Poll();
        threshold.Poll();
        EXPECT_FALSE(learn.GetValueBool());
        EXPECT_NEAR(threshold.GetValueFloat(), 0.0f, 1e-3f);
        EXPECT_EQ(threshold.GetValueText(), t.silentThresholdText);
        // The learned value now stays: a later block reports nothing new.
        loop.Run(4, 0.0f);
        threshold.Poll();
        EXPECT_NEAR(threshold.GetValueFloat(), 0.0f, 1e-3f);
    }
}

// Learning on a steady tone sets the threshold just above it: above the tone, and within 10 dB of it.
TEST(GateLearnTest, LearningOnATonePutsTheThresholdJustAboveIt) {
    constexpr float kLevel = 0.01f; // peak of each channel
    // The gate's threshold is a power of both channels, the noise reduction's a peak level.
    auto gateLevel = [](float x) { return std::pow(10.0f, 6.0f * x - 6.0f); };
    auto reductionLevel = [](float x) { return std::pow(10.0f, (90.0f * x - 80.0f) / 20.0f); };
    for (int typeId : {kNoiseGateType.typeId, kNoiseReductionType.typeId}) {
        SCOPED_TRACE(typeId);
        Instance instance;
        std::unique_ptr<Component> c = instance.Make(typeId);
        ParameterBase& threshold = *c->GetAudio()->FindParameterById(u"T");
        BlockLoop loop(instance, *c);
        loop.Run(2, kLevel);
        c->GetAudio()->FindParameterById(u"L")->SetValueBool(true);
        loop.Run(HalfSecondBlocks(instance) + 4, kLevel);
        threshold.Poll();
        const float x = threshold.GetValueFloat();
        const float tone = typeId == kNoiseGateType.typeId ? 2.0f * kLevel * kLevel : kLevel;
        const float learned = typeId == kNoiseGateType.typeId ? gateLevel(x) : reductionLevel(x);
        EXPECT_GT(learned, tone);
        EXPECT_LT(learned, tone * (typeId == kNoiseGateType.typeId ? 10.0f : std::sqrt(10.0f) * 2.0f));
    }
}

TEST(GateLearnTest, AThresholdWrittenWhileTheNoiseReductionLearnsIsIgnored) {
    Instance instance;
    std::unique_ptr<Component> c = instance.Make(kNoiseReductionType.typeId);
    ParameterBase& threshold = *c->GetAudio()->FindParameterById(u"T");
    BlockLoop loop(instance, *c);
    c->GetAudio()->FindParameterById(u"L")->SetValueBool(true);
    loop.Run(2, 0.0f);
    threshold.SetValueFloat(0.9f);
    loop.Run(HalfSecondBlocks(instance) + 2, 0.0f);
    threshold.Poll();
    EXPECT_NEAR(threshold.GetValueFloat(), 0.0f, 1e-3f);
}

void ReadXml(Component& c, const std::string& text) {
    GP::XmlDocument doc;
    GP::MemoryStream in;
    in.GetMemoryStorage().OpenReadOnly(text.data(), text.size());
    ASSERT_TRUE(doc.Parse(in, static_cast<std::int64_t>(text.size())));
    GP::XmlNode root, element;
    ASSERT_TRUE(doc.GetRootElement(root));
    ASSERT_TRUE(GP::FindKeyedChild(root, u"component", element));
    c.ReadState(element);
}

// A threshold stored under the old law (no converter data) keeps its decibels: 0.5 was -25 dB and reads as 0.6111;
// what is stored now carries the current law and reads back unchanged, and an old state read after a new one is
// still converted.
TEST(ThresholdConverterTest, OldThresholdsKeepTheirDecibels) {
    Instance instance;
    std::unique_ptr<Component> a = instance.Make(kNoiseReductionType.typeId);
    a->GetAudio()->FindParameterById(u"T")->SetValueFloat(0.5f);
    const std::string current = Xml(*a);
    const std::string marker = "<threshold-stream-converter version=\"2\"/>";
    const std::size_t at = current.find(marker);
    ASSERT_NE(at, std::string::npos) << current;
    std::string old = current;
    old.erase(at, marker.size());

    std::unique_ptr<Component> b = instance.Make(kNoiseReductionType.typeId);
    const ParameterBase& t = *b->GetAudio()->FindParameterById(u"T");
    ReadXml(*b, old);
    EXPECT_NEAR(t.GetValueFloat(), 11.0f / 18.0f, 1e-5f);
    EXPECT_EQ(t.GetValueText(), u"-25.0dB");
    ReadXml(*b, Xml(*b));
    EXPECT_NEAR(t.GetValueFloat(), 11.0f / 18.0f, 1e-5f);
    ReadXml(*b, current);
    EXPECT_FLOAT_EQ(t.GetValueFloat(), 0.5f);
    ReadXml(*b, old);
    EXPECT_NEAR(t.GetValueFloat(), 11.0f / 18.0f, 1e-5f);
    // The extremes of the old law: -60 dB and +10 dB.
    std::string bottom = old;
    const std::size_t v = bottom.find("value=\"0.5\"");
    ASSERT_NE(v, std::string::npos) << bottom;
    bottom.replace(v, 11, "value=\"0\"");
    ReadXml(*b, bottom);
    EXPECT_EQ(t.GetValueText(), u"-60.0dB");
}

TEST(GateTypeTest, TextsFlagsAndStamps) {
    struct TextCase {
        int typeId;
        std::u16string id;
        float value;
        std::u16string text;
    };
    const TextCase texts[] = {
        {kNoiseGateType.typeId, u"T", 0.5f, u"-33.0dB"},      {kNoiseGateType.typeId, u"H", 1.0f, u"30 s"},
        {kNoiseGateType.typeId, u"A", 1.0f, u"1000.0ms"},     {kNoiseGateType.typeId, u"A", 0.0f, u"  0.1ms"},
        {kNoiseGateType.typeId, u"R", 0.0f, u"0.001 s"},      {kNoiseGateType.typeId, u"R", 1.0f, u"10 s"},
        {kNoiseReductionType.typeId, u"T", 1.0f, u"+10.0dB"}, {kNoiseReductionType.typeId, u"R", 0.0f, u" 201ms"},
        {kNoiseReductionType.typeId, u"R", 1.0f, u"3185ms"},  {kNoiseReductionType.typeId, u"H", 0.2f, u"2.00"},
    };
    Instance instance;
    for (const TextCase& t : texts) {
        SCOPED_TRACE(std::string(t.id.begin(), t.id.end()) + " " + std::to_string(t.value));
        std::unique_ptr<Component> c = instance.Make(t.typeId);
        ParameterBase& p = *c->GetAudio()->FindParameterById(t.id);
        p.SetValueFloat(t.value);
        EXPECT_EQ(p.GetValueText(), t.text);
    }
    for (int typeId : {kNoiseGateType.typeId, kNoiseReductionType.typeId}) {
        std::unique_ptr<Component> c = instance.Make(typeId);
        EXPECT_FALSE(c->IsStereoCapable());
        EXPECT_EQ(c->GetAudio()->FindParameterById(u"L")->GetFlags(), 0x1C1u);
        EXPECT_EQ(c->GetAudio()->FindParameterById(u"G")->GetFlags(), 0x101u);
        for (const auto& p : c->GetAudio()->GetParameters())
            EXPECT_EQ(p->GetVersionStamp(), typeId == kNoiseGateType.typeId ? 0 : 510051016);
    }
    EXPECT_TRUE(instance.Make(kNoiseReductionType.typeId)
                    ->GetAudio()
                    ->FindParameterById(u"T")
                    ->HasFlag(ParameterFlag::kOwnsConverter));
}

} // namespace
} // namespace MV::TAV::COMP::Test

namespace MV::TAV::COMP::Test {
namespace {

// The learning under a chain that a thread of its own runs: the writer presses and polls while blocks go by.
TEST(GateLearnThreads, TheLearnedThresholdArrivesWhileTheChainRuns) {
    for (int typeId : {kNoiseGateType.typeId, kNoiseReductionType.typeId}) {
        SCOPED_TRACE(typeId);
        Instance instance;
        std::unique_ptr<Component> c = instance.Make(typeId);
        c->SwitchOnAudio(false);
        ParameterBase& threshold = *c->GetAudio()->FindParameterById(u"T");
        ParameterBase& learn = *c->GetAudio()->FindParameterById(u"L");
        threshold.SetValueFloat(1.0f);
        ChainRunner runner(*c->GetAudio());
        runner.Start();
        runner.WaitBlocks(4);
        learn.SetValueBool(true);
        const long blocks = static_cast<long>(instance.database.GetSampleRate() * 0.5f / ChainRunner::kFrames) + 8;
        for (long seen = 0; seen < blocks; seen += 2) {
            runner.WaitBlocks(2);
            learn.Poll();
            threshold.Poll();
        }
        runner.WaitBlocks(8);
        learn.Poll();
        threshold.Poll();
        EXPECT_FALSE(learn.GetValueBool());
        EXPECT_LT(threshold.GetValueFloat(), 1.0f);
        EXPECT_GT(threshold.GetValueFloat(), 0.0f);
        runner.Stop();
    }
}

} // namespace
} // namespace MV::TAV::COMP::Test
