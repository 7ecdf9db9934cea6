// The tuner: within a cent on the guitar's six open strings, the strobe standing still on a tempered pitch and
// drifting without one, the reference tone at the chosen pitch and reference, silent mode, and its stored mode.

#include "ModifierRig.h"

#include "components/modulators/tools/Tuner.h"
#include "gp/storage/Stream.h"
#include "gui/controls/forms/TolvarFormManagerBase.h"
#include "rack/databases/UIDatabase.h"
#include "tests/support/QuietUserInterface.h"

#include <gtest/gtest.h>

namespace MV::TAV::COMP::Test {
namespace {

class TunerTest : public ::testing::Test {
protected:
    void SetUp() override {
        tuner = rig.Rack().GetComponentOfType(kTunerType.typeId);
        ASSERT_NE(tuner, nullptr);
        tuner->SetVisible(true);
        tuner->SwitchOnAudio(false);
    }
    ParameterBase& P(std::u16string_view id) { return *tuner->GetAudio()->FindParameterById(id); }
    TunerAudioData& Data() { return static_cast<TunerComponentAU&>(*tuner->GetAudio()).GetData(); }
    // A plucked string: a fundamental with decaying harmonics, at -12 dBFS.
    void Pluck(double hz, double seconds) {
        const int blocks = static_cast<int>(seconds * ModifierRig::kBlocksPerSecond);
        std::vector<float> l(ModifierRig::kBlock);
        for (int b = 0; b < blocks; ++b) {
            for (int n = 0; n < ModifierRig::kBlock; ++n) {
                const double t = (frame + n) / static_cast<double>(ModifierRig::kRate);
                double s = 0.0;
                for (int h = 1; h <= 6; ++h)
                    s += std::sin(2.0 * std::numbers::pi * hz * h * t) / (h * h);
                l[static_cast<std::size_t>(n)] = static_cast<float>(0.25 * s / 1.5);
            }
            frame += ModifierRig::kBlock;
            rig.StepBlock(l, l);
        }
    }
    static double Cents(double measured, double target) { return 1200.0 * std::log2(measured / target); }

    ModifierRig rig;
    Component* tuner = nullptr;
    long frame = 0;
};

// Hidden, the tuner costs the rack nothing: it joins switched off, runs once shown and stops again with a stored
// state that hides it.
TEST(TunerVisibilityTest, TheTunerRunsOnlyWhileShown) {
    ModifierRig rig;
    Component* tuner = rig.Rack().GetComponentOfType(kTunerType.typeId);
    ASSERT_NE(tuner, nullptr);
    ASSERT_FALSE(tuner->IsVisible());
    EXPECT_TRUE(tuner->GetAudio()->IsDataOff());
    tuner->SetVisible(true);
    tuner->SwitchOnAudio(false);
    EXPECT_FALSE(tuner->GetAudio()->IsDataOff());

    ModifierRig other;
    GP::XmlDocument doc;
    ASSERT_TRUE(doc.Create("rack"));
    GP::XmlNode root;
    ASSERT_TRUE(doc.GetRootElement(root));
    other.Rack().GetComponentOfType(kTunerType.typeId)->WriteState(root);
    GP::XmlNode element = root;
    ASSERT_TRUE(element.FirstChildElement());
    tuner->ReadState(element);
    EXPECT_FALSE(tuner->IsVisible());
    EXPECT_TRUE(tuner->GetAudio()->IsDataOff());
}

// Silent Mode switched on in an open editor shows a hidden tuner, which then listens; without an editor, on the
// live page or from the audio thread it stays as it is.
TEST(TunerVisibilityTest, SilentModeShowsAHiddenTunerInTheEditor) {
    struct Panels final : GUI::TolvarFormManagerBase {
        [[nodiscard]] bool IsLiveMode() const override { return live; }
        void ToggleLiveMode() override { live = !live; }
        void SetStompelPanelStyle(std::int32_t) override {}
        void SetFocusedPanelKind(std::int32_t) override {}
        [[nodiscard]] const GUI::AppStartCheck* GetAppStartCheck() const override { return nullptr; }
        bool live = false;
    };
    struct Editor final : TEST::QuietUserInterface {
        void RequestRackRebuild() override { ++rebuilds; }
        GUI::TolvarFormManagerBase* GetFormManager() const override { return &panels; }
        mutable Panels panels;
        int rebuilds = 0;
    };
    ModifierRig rig;
    Component* tuner = rig.Rack().GetComponentOfType(kTunerType.typeId);
    ParameterBase& silent = *tuner->GetAudio()->FindParameterById(u"sM");
    DB::UIDatabase& ui = *tuner->GetDatabase()->GetUIDatabase();
    Editor editor;
    const auto toggle = [&] {
        silent.SetValueBool(false);
        silent.SetValueBool(true);
    };

    toggle(); // no editor
    EXPECT_FALSE(tuner->IsVisible());
    ui.SetUserInterface(&editor);
    editor.panels.ToggleLiveMode(); // the editor's live page
    toggle();
    EXPECT_FALSE(tuner->IsVisible());
    editor.panels.ToggleLiveMode();
    {
        const AudioThread::Scope audioThread;
        toggle();
    }
    EXPECT_FALSE(tuner->IsVisible());
    toggle();
    EXPECT_TRUE(tuner->IsVisible());
    EXPECT_FALSE(tuner->GetAudio()->IsDataOff());
    EXPECT_EQ(editor.rebuilds, 1);
    ui.SetUserInterface(nullptr);
}

TEST_F(TunerTest, WithinACentOnTheSixOpenStrings) {
    const double strings[] = {82.4069, 110.0, 146.8324, 195.9977, 246.9417, 329.6276};
    for (const double hz : strings) {
        SCOPED_TRACE(hz);
        Pluck(hz, 2.0);
        EXPECT_NEAR(Cents(P(u"F").GetValueFloat(), hz), 0.0, 1.0);
    }
    // A reference of 445 Hz moves the displays' grid: the same A reads 440 / 445 of itself.
    P(u"rf").SetValueInt(445);
    Pluck(110.0, 2.0);
    EXPECT_NEAR(Cents(P(u"F").GetValueFloat(), 110.0 * 440.0 / 445.0), 0.0, 1.0);
}

TEST_F(TunerTest, TheStrobeStandsOnATemperedPitchAndDriftsWithoutOne) {
    P(u"strcnt").SetValueBool(true);
    Pluck(110.0, 2.0);
    const float still = P(u"L").GetValueFloat();
    Pluck(110.0, 0.5);
    EXPECT_NEAR(P(u"L").GetValueFloat(), still, 1e-6f);
    // Silence: the detector hears nothing, "Freq" reads 0 and the strobe turns at -3 units a control step.
    for (int n = 0; n < 200; ++n)
        rig.Step();
    EXPECT_EQ(P(u"F").GetValueFloat(), 0.0f);
    const float before = P(u"L").GetValueFloat();
    rig.Step();
    const float step = -3.0f * ModifierRig::kBlock / (4.0f * ModifierRig::kRate);
    float moved = P(u"L").GetValueFloat() - before;
    if (moved > 1.0f) moved -= 2.0f;
    EXPECT_NEAR(moved, step, 1e-6f);
}

TEST_F(TunerTest, TheForkSoundsTheNoteOffsetByTheReference) {
    P(u"Fo").SetValueBool(true);
    struct Case {
        int note;
        int reference;
        float hz;
    };
    for (const Case& t : {Case{69, 442, 442.0f}, Case{57, 442, 222.0f}, Case{69, 440, 440.0f}}) {
        P(u"TP").SetValueInt(t.note);
        P(u"rf").SetValueInt(t.reference);
        rig.Step();
        // Each half-wave is a parabola of height 2 x the phase step, and the phase steps 4 x hz / rate: the
        // click block's peak tells the tone's frequency.
        rig.Step();
        EXPECT_NEAR(rig.ClickPeak(), 8.0f * t.hz / ModifierRig::kRate, 2e-4f) << t.note << " at " << t.reference;
    }
    // The tone goes to the click block, not into the chain.
    rig.Step(0.0f, 0.0f);
    EXPECT_EQ(rig.Output(0).back(), 0.0f);
    EXPECT_GT(rig.ClickPeak(), 0.0f);
    EXPECT_EQ(P(u"TP").GetValueText(), u"A3");
    EXPECT_EQ(P(u"rf").GetValueText(), u"440 Hz");
    EXPECT_EQ(P(u"dp").GetValueText(), u"0");
}

TEST_F(TunerTest, SilentModeMutesTheChainWhileTheTunerStillHears) {
    P(u"sM").SetValueBool(true);
    Pluck(110.0, 2.0);
    EXPECT_EQ(rig.Output(0).back(), 0.0f);
    EXPECT_NEAR(Cents(P(u"F").GetValueFloat(), 110.0), 0.0, 1.0);
}

TEST_F(TunerTest, ItsModeIsStoredWithItEvenAmongOtherComponents) {
    EXPECT_EQ(tuner->GetViewMode(), ViewMode::Big);
    EXPECT_EQ(tuner->GetStoredViewMode(), ViewMode::Big);
    EXPECT_FALSE(tuner->HasPowerSwitch());
    EXPECT_FALSE(tuner->AcceptsPredecessor(nullptr));
    static_cast<TunerComponent*>(tuner)->SetMode(5);
    GP::XmlDocument doc;
    ASSERT_TRUE(doc.Create("rack"));
    GP::XmlNode root;
    ASSERT_TRUE(doc.GetRootElement(root));
    // Another component written first: the mode must land on the tuner's element.
    rig.Rack().GetComponentOfType(DB::Rack::kAudioInType)->WriteState(root);
    tuner->WriteState(root);
    GP::XmlNode element = root;
    ASSERT_TRUE(element.FirstChildElement());
    ASSERT_TRUE(element.NextSiblingElement());
    GP::XmlNode mode;
    ASSERT_TRUE(GP::FindKeyedChild(element, u"tuner", mode));

    ModifierRig other;
    auto* copy = static_cast<TunerComponent*>(other.Rack().GetComponentOfType(kTunerType.typeId));
    copy->ReadState(element);
    EXPECT_EQ(copy->GetMode(), 5);

    GP::MemoryStream out;
    ASSERT_TRUE(out.GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, 128, 128));
    static_cast<TunerComponent*>(tuner)->SetMode(3);
    tuner->WriteChunk(out);
    GP::MemoryStream in;
    in.GetMemoryStorage().OpenReadOnly(out.GetMemoryStorage().GetBuffer(), out.GetMemoryStorage().GetPosition());
    ASSERT_TRUE(copy->ReadChunk(in));
    EXPECT_EQ(copy->GetMode(), 3);
}

} // namespace
} // namespace MV::TAV::COMP::Test
