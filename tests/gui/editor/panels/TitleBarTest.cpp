// The title bar: its meters follow the instance's peaks and take them, its clip lamps hold, the state text shows
// the load or the audio's state, the audio switch follows the play mode, and the input's channel switches follow
// the foot controller's channel.

#include "tests/gui/editor/panels/PanelTestSupport.h"

#include "gui/editor/panels/TitleBar.h"
#include "gui/editor/panels/TitleBarMeters.h"

#include "components/framework/Component.h"
#include "components/framework/ComponentAudioBase.h"
#include "components/framework/Parameter.h"
#include "components/modulators/stages/AudioIn.h"
#include "mgl/src/Controls/LabelControl.h"
#include "rack/databases/UIDatabase.h"
#include "rack/model/Rack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace MV::TAV::GUI::TEST {
namespace {

using AUDIO::PlayMode;

// The helpers find controls through the bar's own layout, because the wide and the narrow title
// bar use different ids for the same part. A test that wrote such an id as a number would hold for
// one width only.
struct TitleBarTest : PanelFixture {
    TitleBar& Bar() {
        auto* bar = dynamic_cast<TitleBar*>(manager->GetTitleBar());
        EXPECT_NE(bar, nullptr);
        return *bar;
    }
    // Gives null when the id is absent or belongs to another kind of control, which is what the
    // binding test checks for.
    TitleBarLevelMeter2* Meter(TitleBar& bar, TitleBar::Meter m) {
        return dynamic_cast<TitleBarLevelMeter2*>(bar.GetControl(bar.GetLayout().meters[m]));
    }
    std::u16string StateText(TitleBar& bar) {
        auto* label = dynamic_cast<MGL::LabelControl*>(bar.GetControl(bar.GetLayout().stateText));
        // The placeholder keeps a missing label apart from a label whose text is empty, so a
        // failed comparison tells which of the two happened.
        return label != nullptr ? label->GetText() : u"<none>";
    }
};

TEST_F(TitleBarTest, BothWidthsLoadWithTheirOwnIdsAndBindToTheInputAndOutput) {
    TolvarFormManagerTV& m = Open();
    // Both bars are fetched by panel and not through Bar(), which gives only the one the manager
    // currently returns as its title bar.
    auto* wide = dynamic_cast<TitleBar*>(m.GetPanel(Panel::TitleBarWithLeftFrame));
    auto* narrow = dynamic_cast<TitleBar*>(m.GetPanel(Panel::TitleBarWithoutLeftFrame));
    ASSERT_NE(wide, nullptr);
    ASSERT_NE(narrow, nullptr);
    EXPECT_FALSE(wide->IsNarrow());
    EXPECT_TRUE(narrow->IsNarrow());
    for (TitleBar* bar : {wide, narrow}) {
        EXPECT_TRUE(bar->IsBound());
        for (std::size_t i = 0; i < TitleBar::kMeterCount; ++i)
            EXPECT_NE(Meter(*bar, static_cast<TitleBar::Meter>(i)), nullptr) << i;
        // The state text and the HiRes switch are looked up per layout. The plain numbers are ids
        // that both widths share.
        for (std::int32_t id : {bar->GetLayout().stateText, bar->GetLayout().hiRes, 2, 10, 15, 20, 21, 22})
            EXPECT_NE(bar->GetControl(id), nullptr) << id;
    }
}

TEST_F(TitleBarTest, MetersFollowThePeaksTakeThemAndFallByAThirtiethPerTick) {
    Open();
    instrument.Activate();
    TitleBar& bar = Bar();
    DB::UIDatabase& ui = *GetDatabase().GetUIDatabase();
    // Peaks are powers: the meters show their square root.
    ui.RaisePeak(2, 0.81f);
    // Peak 2 feeds the left output meter and peak 3 the right one, so 0.81 must read 0.9 and 0.25
    // must read 0.5 after one tick.
    ui.RaisePeak(3, 0.25f);
    Tick();
    EXPECT_FLOAT_EQ(Meter(bar, TitleBar::kOutLeft)->GetLevel(), 0.9f);
    EXPECT_FLOAT_EQ(Meter(bar, TitleBar::kOutRight)->GetLevel(), 0.5f);
    // The output stage's face reads in the same tick: the bar's take leaves it the same peaks, which it then takes.
    float taken[DB::UIDatabase::kPeakCount] = {};
    ui.TakePeaks(taken, DB::UIDatabase::PeakReader::OutputStage);
    EXPECT_EQ(taken[2], 0.81f);
    EXPECT_EQ(taken[3], 0.25f);
    // A second take by the same reader finds zero, since taking a peak clears it for that reader.
    ui.TakePeaks(taken, DB::UIDatabase::PeakReader::OutputStage);
    EXPECT_EQ(taken[2], 0.0f);
    // The bar took its own: its next tick falls.
    Tick();
    // No new peak has arrived, so the meter drops by one step of a thirtieth, from 0.9 to about
    // 0.867, and does not jump to zero.
    EXPECT_FLOAT_EQ(Meter(bar, TitleBar::kOutLeft)->GetLevel(), 0.9f - TitleBarLevelMeter2::kFallPerUpdate);

    // The input comes from the input stage's own peaks, which the bar takes too.
    COMP::Component* in = GetDatabase().GetRack()->GetComponentOfType(DB::Rack::kAudioInType);
    auto* input = in != nullptr ? dynamic_cast<COMP::AudioInComponentAU*>(in->GetAudio()) : nullptr;
    ASSERT_NE(input, nullptr);
    in->GetAudio()->FindParameterById(u"LC")->SetNormalized(1.0f);
    std::vector<float> block(256, 0.5f), left(256), right(256);
    const float* inputs[] = {block.data(), block.data()};
    float* outputs[] = {left.data(), right.data()};
    for (int i = 0; i < 8; ++i)
        input->GetData().Process(inputs, outputs, 256);
    // Reading with false has to leave the peak where it is: the tick below must still find it, or
    // the input meter would stay at zero.
    ASSERT_GT(input->ReadInputPeak(0, false), 0.0f);
    Tick();
    EXPECT_GT(Meter(bar, TitleBar::kInLeft)->GetLevel(), 0.0f);
    // Zero here shows that the bar's tick took the peak, as the read above left it in place.
    EXPECT_EQ(input->ReadInputPeak(0, false), 0.0f);
    instrument.Deactivate();
}

TEST_F(TitleBarTest, ALevelAboveTheThresholdHoldsItsClipLampFor24Ticks) {
    Open();
    TitleBar& bar = Bar();
    DB::UIDatabase& ui = *GetDatabase().GetUIDatabase();
    MGL::Control* lamp = bar.GetControl(bar.GetLayout().clipLamps[TitleBar::kOutLeft]);
    ASSERT_NE(lamp, nullptr);
    // While the limiter holds the output the clip lamps keep their state: it is switched off here.
    GetDatabase().GetRack()->GetAudioOut()->GetAudio()->FindParameterById(u"LP")->SetNormalized(0.0f);
    Tick();
    EXPECT_FALSE(lamp->IsVisible());
    // Peaks are powers, so the level is squared before it is raised: 0.9025 is read back as 0.95.
    // The comparison is strict, and a level equal to the threshold does not start the hold.
    ui.RaisePeak(2, 0.95f * 0.95f); // exactly the threshold: no clip
    Tick();
    EXPECT_EQ(bar.GetClipHold(TitleBar::kOutLeft), 0);
    EXPECT_FALSE(lamp->IsVisible());
    ui.RaisePeak(2, 0.96f * 0.96f);
    Tick();
    // The tick that starts the hold also counts it down once, so 24 already reads 23 here.
    EXPECT_EQ(bar.GetClipHold(TitleBar::kOutLeft), TitleBar::kClipHoldUpdates - 1);
    EXPECT_TRUE(lamp->IsVisible());
    // These 22 ticks bring the hold from 23 to 1, with the lamp still lit. The next tick reaches 0
    // and puts it out, the 24th counting the one that lit it.
    Tick(TitleBar::kClipHoldUpdates - 2);
    EXPECT_TRUE(lamp->IsVisible());
    Tick();
    EXPECT_FALSE(lamp->IsVisible());
}

TEST_F(TitleBarTest, LevelsOutsideTheMetersRangeAreBounded) {
    TitleBarLevelMeter2 meter;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float from, to, expected;
    };
    // Rises are taken at once, as from 0.2 to 0.6, while falls go one step at a time: 0.5 gives
    // about 0.467, and 0.02 stops at 0 because a full step would pass below it. Infinity is held
    // to 1 and NaN counts as 0. The tiny 1e-12 must become a true zero, since a float comparison
    // against 0 would not accept it.
    const Case cases[] = {
        {0.0f, 1.7f, 1.0f},  {0.0f, inf, 1.0f},    {0.0f, -0.4f, 0.0f},
        {0.0f, nan, 0.0f},   {0.0f, 1e-12f, 0.0f}, {0.5f, 0.0f, 0.5f - 1.0f / 30.0f},
        {0.02f, 0.0f, 0.0f}, {0.2f, 0.6f, 0.6f},
    };
    for (const Case& c : cases) {
        meter.SetLevel(1.0f);
        // One meter serves the whole table, so it is first emptied: from 1.0, thirty steps of a
        // thirtieth reach zero, and forty leave room for rounding. Without this the 1.0 left by
        // the infinity case would fall only twice in the next one and read about 0.933 where 0 is
        // expected.
        for (int i = 0; i < 40; ++i)
            meter.SetLevel(0.0f);
        meter.SetLevel(c.from);
        meter.SetLevel(c.to);
        EXPECT_FLOAT_EQ(meter.GetLevel(), c.expected) << c.from << " -> " << c.to;
    }
}

TEST_F(TitleBarTest, TheStateTextShowsTheLoadOrTheAudiosStateAndTheAudioSwitchFollowsThePlayMode) {
    Open();
    TitleBar& bar = Bar();
    struct Case {
        PlayMode mode;
        const char16_t* text;
        std::uint32_t audio;
    };
    // The load is set once, and the mode decides whether it is seen: Process and Recovering show
    // it, the other modes replace it with a word. Recovering shares its text with Process but its
    // switch value 2 with Silent, so text and switch have to be checked separately.
    const Case cases[] = {
        {PlayMode::NotReady, u"OFF", 0}, {PlayMode::Route, u"BYP", 0},       {PlayMode::Silent, u"OVER", 2},
        {PlayMode::Process, u"42 %", 1}, {PlayMode::Recovering, u"42 %", 2},
    };
    instrument.SetLoad(42.4f);
    for (const Case& c : cases) {
        instrument.SetPlayMode(c.mode);
        Tick();
        EXPECT_EQ(StateText(bar), c.text) << static_cast<int>(c.mode);
        auto* audio = dynamic_cast<MGL::SwitchControl*>(bar.GetControl(TitleBar::kAudio));
        ASSERT_NE(audio, nullptr);
        EXPECT_EQ(audio->GetValue(), c.audio) << static_cast<int>(c.mode);
    }
    instrument.SetLoad(std::numeric_limits<float>::quiet_NaN());
    // Process is one of the two modes that show the load. In Route or Silent the text would hide
    // what becomes of the NaN.
    instrument.SetPlayMode(PlayMode::Process);
    Tick();
    EXPECT_EQ(StateText(bar), u"0 %") << "a load that is no number shows as none";
}

TEST_F(TitleBarTest, TheAudioSwitchBypassesRestoresAndAfterAnOverloadAllowsTheRetriesAgain) {
    Open();
    TitleBar& bar = Bar();
    struct Case {
        PlayMode before, after;
    };
    // Each click passes the same value 1, so the outcome depends on the mode before it and not on
    // the switch. Process and Recovering both go to Route, Route and Silent go to Process, and
    // NotReady ignores the click.
    const Case cases[] = {
        {PlayMode::Route, PlayMode::Process},     {PlayMode::Process, PlayMode::Route},
        {PlayMode::Recovering, PlayMode::Route},  {PlayMode::Silent, PlayMode::Process},
        {PlayMode::NotReady, PlayMode::NotReady},
    };
    for (const Case& c : cases) {
        // The mode is set afresh for each row, so no case builds on the result of the one before.
        instrument.SetPlayMode(c.before);
        EXPECT_TRUE(Click(bar, TitleBar::kAudio, 1));
        EXPECT_EQ(instrument.GetPlayMode(), c.after) << static_cast<int>(c.before);
    }
    EXPECT_EQ(instrument.GetOverloadRetries(), AUDIO::TolvarAudioClassTV::kOverloadRetries);
}

TEST_F(TitleBarTest, TheHiResSwitchRunsTheRackAtTwiceTheRateAndShowsIt) {
    Open();
    TitleBar& bar = Bar();
    const std::int32_t hiRes = bar.GetLayout().hiRes;
    EXPECT_TRUE(Click(bar, hiRes, 1));
    EXPECT_TRUE(instrument.IsHiRes());
    // The switch is set to 0 directly, without a click, so the instrument stays in HiRes. The tick
    // must then put the switch back to 1, which shows that the display follows the instrument and
    // not its own last value.
    dynamic_cast<MGL::SwitchControl*>(bar.GetControl(hiRes))->SetValue(0);
    Tick();
    EXPECT_EQ(dynamic_cast<MGL::SwitchControl*>(bar.GetControl(hiRes))->GetValue(), 1u);
    EXPECT_TRUE(Click(bar, hiRes, 0));
    EXPECT_FALSE(instrument.IsHiRes());
}

TEST_F(TitleBarTest, ChannelSwitchesFollowTheFootControllersChannel) {
    Open();
    TitleBar& bar = Bar();
    const TitleBar::Layout& ids = bar.GetLayout();
    auto sw = [&](std::int32_t id) { return dynamic_cast<MGL::SwitchControl*>(bar.GetControl(id)); };
    GetDatabase().SetInputSource(DB::InputSource::SecondInput); // the left input carries the control signal
    bar.UpdateChannelSwitches();
    // With the left input taken by the control signal, its switch 20 disappears. Switch 21 for the
    // right input stays visible but is locked at 1, so the remaining channel cannot be turned off,
    // and only the left channel's label is shown.
    EXPECT_FALSE(sw(20)->IsVisible());
    EXPECT_TRUE(sw(21)->IsVisible());
    EXPECT_FALSE(sw(21)->IsEnabled());
    EXPECT_EQ(sw(21)->GetValue(), 1u);
    EXPECT_TRUE(bar.GetControl(ids.channelLabelLeft)->IsVisible());
    EXPECT_FALSE(bar.GetControl(ids.channelLabelRight)->IsVisible());

    // With no input carrying a control signal, both channels belong to the player again: switch 20
    // is enabled and switch 21 reaches the parameter.
    GetDatabase().SetInputSource(DB::InputSource::Off);
    COMP::Component* in = GetDatabase().GetRack()->GetComponentOfType(DB::Rack::kAudioInType);
    ASSERT_NE(in, nullptr);
    COMP::ParameterBase* right = in->GetAudio()->FindParameterById(u"RC");
    // The clicked value goes straight to the right channel's parameter: 1 gives 1.0 here, and the
    // click with 0 at the end gives 0.0.
    EXPECT_TRUE(Click(bar, 21, 1));
    EXPECT_EQ(right->GetNormalized(), 1.0f);
    bar.UpdateChannelSwitches();
    EXPECT_TRUE(sw(20)->IsEnabled());
    EXPECT_EQ(sw(21)->GetValue(), 1u);
    EXPECT_TRUE(Click(bar, 21, 0));
    EXPECT_EQ(right->GetNormalized(), 0.0f);
}

} // namespace
} // namespace MV::TAV::GUI::TEST
