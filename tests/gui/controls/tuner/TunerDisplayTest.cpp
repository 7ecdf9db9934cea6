// The tuner displays on the rack's own tuner: the note and cents of a played pitch, the note table of the tunings,
// the indicators and arrows, what the strobe and the needle draw, and the note label of an integer parameter.

#include "gui/controls/tuner/TavTunerNote.h"
#include "gui/controls/tuner/TunerControls.h"
#include "gui/controls/tuner/TunerStrobe.h"
#include "gui/controls/tuner/TuningTable.h"
#include "tests/components/framework/support/Rig.h"
#include "tests/gui/controls/ControlsRig.h"
#include "tests/gui/controls/SkinFormFixture.h"

#include "components/modulators/tools/Tuner.h"
#include "mgl/src/Controls/LabelControl.h"
#include "mgl/src/Framework/ClassRegistry.h"

#include <cmath>
#include <string>

namespace MV::TAV::GUI::TEST {
namespace {

constexpr GP::Rect kStrobeBounds{20, 60, 260, 100};

struct TunerDisplayTest : SkinFormFixture {
    void SetUp() override {
        SkinFormFixture::SetUp();
        tuner = rig.Rack().GetTuner();
        ASSERT_NE(tuner, nullptr);
        tuner->SetVisible(true);
        tuner->SwitchOnAudio(false);
        note = &Add<MGL::LabelControl>({20, 20, 80, 52}, 1);
        note->SetFont(3);
        cents = &Add<MGL::LabelControl>({200, 20, 260, 52}, 2);
        cents->SetFont(4);
        flat = &Add<MGL::LabelControl>({90, 24, 110, 44}, 3);
        inTune = &Add<MGL::LabelControl>({120, 24, 140, 44}, 4);
        sharp = &Add<MGL::LabelControl>({150, 24, 170, 44}, 5);
        strobe = &Add<TunerStrobe>(kStrobeBounds, 6);
        strobe->SetControls(note, flat, inTune, sharp, cents);
    }
    // Which indicators are shown: 'f', 'i', 's' or '-' each.
    std::string Indicators() const {
        return std::string(flat->IsVisible() ? "f" : "-") + (inTune->IsVisible() ? "i" : "-") +
               (sharp->IsVisible() ? "s" : "-");
    }
    static double Hz(double midiNote) { return 440.0 * std::exp2((midiNote - 69.0) / 12.0); }

    ControlsRig rig;
    COMP::Component* tuner = nullptr;
    MGL::LabelControl* note = nullptr;
    MGL::LabelControl* cents = nullptr;
    MGL::LabelControl* flat = nullptr;
    MGL::LabelControl* inTune = nullptr;
    MGL::LabelControl* sharp = nullptr;
    TunerStrobe* strobe = nullptr;
};

TEST_F(TunerDisplayTest, RegisteredByTheirClassNames) {
    RegisterTunerControls();
    EXPECT_NE(dynamic_cast<TunerStrobe*>(MGL::CreateControlByClassName("TavTunerStrobe").get()), nullptr);
    EXPECT_NE(dynamic_cast<TavTunerNote*>(MGL::CreateControlByClassName("TavTunerNote").get()), nullptr);
}

TEST_F(TunerDisplayTest, APlayedPitchShowsItsNoteAndCents) {
    strobe->SetCapsule(&ControlsRig::Parameter(*tuner, u"Freq"));
    // 25 cents above A2, and 30 cents below D3: the detector is good to about a cent.
    struct Case {
        double hz;
        const char16_t* note;
        int cents;
        const char* indicators;
    } cases[] = {{Hz(45.25), u"A", 25, "--s"}, {Hz(50 - 0.30), u"D", 30, "f--"}, {Hz(57), u"A", 0, "-i-"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hz);
        rig.Play(*tuner, c.hz, 1.5);
        Tick(2);
        EXPECT_EQ(note->GetText(), c.note);
        EXPECT_NEAR(std::stoi(std::string(cents->GetText().begin(), cents->GetText().end())), c.cents, 1);
        EXPECT_EQ(Indicators(), c.indicators);
        EXPECT_TRUE(strobe->IsSignalPresent());
    }
    // Silence: the detector lets go and both labels read "-".
    rig.Play(*tuner, 0.0, 1.0);
    Tick(2);
    EXPECT_EQ(note->GetText(), u"-");
    EXPECT_EQ(cents->GetText(), u"-");
    EXPECT_EQ(Indicators(), "---");
}

TEST_F(TunerDisplayTest, TakesStyleAndTransposeFromTheTuner) {
    COMP::Component& t = *tuner;
    strobe->SetCapsule(&ControlsRig::Parameter(t, u"Freq"));
    ControlsRig::Parameter(t, u"Strobe/Cents").SetValueBool(true);
    ControlsRig::Parameter(t, u"Transpose").SetValueInt(2);
    rig.Play(t, 110.0, 1.0);
    Tick(2);
    EXPECT_TRUE(strobe->IsStrobeStyle());
    // The tuner names the detected note moved down by the transpose: an A played on a guitar tuned two up is a G.
    EXPECT_EQ(strobe->GetTranspose(), -2);
    EXPECT_EQ(note->GetText(), u"G");
    const float phase = strobe->GetStrobePhase();
    EXPECT_GE(phase, -1.0f);
    EXPECT_LE(phase, 1.0f);
}

TEST_F(TunerDisplayTest, FollowsTheRunningTunerThreads) {
    // The audio thread runs the tuner and takes each switch of style and transpose before its next block, while
    // the display reads them on every other tick.
    COMP::Component& t = *tuner;
    strobe->SetCapsule(&ControlsRig::Parameter(t, u"Freq"));
    COMP::ParameterBase& style = ControlsRig::Parameter(t, u"Strobe/Cents");
    COMP::ParameterBase& transpose = ControlsRig::Parameter(t, u"Transpose");
    COMP::Test::ChainRunner runner(*t.GetAudio());
    runner.Start();
    for (int i = 0; i < 200; ++i) {
        style.SetValueBool(i % 2 == 0);
        transpose.SetValueInt(i % 5 - 2);
        Tick(2);
    }
    style.SetValueBool(true);
    transpose.SetValueInt(3);
    runner.WaitBlocks(2);
    Tick(2);
    EXPECT_TRUE(strobe->IsStrobeStyle());
    EXPECT_EQ(strobe->GetTranspose(), -3);
    const float phase = strobe->GetStrobePhase();
    EXPECT_TRUE(phase >= -1.0f && phase <= 1.0f);
    runner.Stop();
}

TEST_F(TunerDisplayTest, CentsNeedleAndInTuneAtTheEdges) {
    strobe->SetFrequency(440.0f);
    EXPECT_EQ(strobe->GetNoteText(), u"A");
    EXPECT_EQ(strobe->GetCentsText(), u" 0");
    EXPECT_TRUE(strobe->IsInTune());
    EXPECT_EQ(Indicators(), "-i-");

    // 445 Hz: 19.56 cents sharp.
    strobe->SetFrequency(445.0f);
    EXPECT_EQ(strobe->GetCentsText(), u"20");
    EXPECT_EQ(Indicators(), "--s");
    EXPECT_NEAR(strobe->GetNeedlePosition(), 0.1956f, 1e-3f);

    // Exactly 2 cents is not in tune; just below is.
    strobe->SetFrequency(static_cast<float>(Hz(69.02)));
    EXPECT_FALSE(strobe->IsInTune());
    strobe->SetFrequency(static_cast<float>(Hz(68.981)));
    EXPECT_TRUE(strobe->IsInTune());
    EXPECT_EQ(strobe->GetCentsText(), u" 2");

    // Nothing to name: no frequency, one below MIDI note 0, or not a number.
    for (float hz : {0.0f, -5.0f, 7.0f, std::nanf(""), std::numeric_limits<float>::infinity()}) {
        strobe->SetFrequency(440.0f);
        strobe->SetFrequency(hz);
        EXPECT_FALSE(strobe->IsSignalPresent()) << hz;
        EXPECT_EQ(note->GetText(), u"-");
        EXPECT_EQ(Indicators(), "---");
    }
}

TEST_F(TunerDisplayTest, TuningsNameTheirStringsAndPointTheWay) {
    struct Case {
        int mode;
        double midi;
        const char16_t* label;
        const char16_t* cents;
        const char* indicators;
    } cases[] = {
        {1, 40, u"6", u" 0", "-i-"},  // low E of the guitar
        {1, 64, u"1", u" 0", "-i-"},  // high E
        {1, 59, u"2", u" 0", "-i-"},  // B3
        {1, 61, u"4", u">>", "f--"},  // C#4 lies below the D string
        {2, 28, u"4", u" 0", "-i-"},  // the bass's low E
        {4, 45, u"G#", u"<<", "--s"}, // Open E: A2 lies above G#
        {7, 38, u"6", u" 0", "-i-"},  // DADGAD: D2, D3, D4
        {7, 50, u"4", u" 0", "-i-"},  {7, 62, u"1", u" 0", "-i-"}, {7, 43, u"-", u">>", "f--"}, // G2 has no string
        {7, 55, u"3", u" 0", "-i-"},                                                            // G3 has
        {3, 48, u"-", u">>", "f--"}, // Open D: C has none, below D
        {9, 57, u"-", u" 0", "-i-"}, // no such tuning
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.midi);
        strobe->SetTuningMode(c.mode);
        strobe->SetFrequency(static_cast<float>(Hz(c.midi)));
        EXPECT_EQ(strobe->GetNoteText(), c.label);
        EXPECT_EQ(strobe->GetCentsText(), c.cents);
        EXPECT_EQ(Indicators(), c.indicators);
    }
    strobe->SetTuningMode(4);
    strobe->SetFrequency(110.0f);
    EXPECT_FLOAT_EQ(strobe->GetNeedlePosition(), 0.45f);
    // A transpose that takes the note below 0 names nothing.
    strobe->SetTuningMode(0);
    strobe->SetTranspose(-12);
    strobe->SetFrequency(static_cast<float>(Hz(5)));
    EXPECT_EQ(strobe->GetNoteText(), u"-");
}

TEST_F(TunerDisplayTest, DrawsThreeStrobeBarsOrOneNeedle) {
    const std::int32_t w = kStrobeBounds.Width();
    const auto isBar = [](std::uint32_t p) { return (p & 0xFFFFFFu) == (TunerStrobe::kBarColour & 0xFFFFFFu); };
    const auto barsAt = [&](const UIA::Picture& pic) {
        std::vector<std::int32_t> starts;
        for (std::int32_t x = kStrobeBounds.left; x < kStrobeBounds.right; ++x)
            if (isBar(pic.GetPixel(x, kStrobeBounds.top + 20)) && !isBar(pic.GetPixel(x - 1, kStrobeBounds.top + 20)))
                starts.push_back(x - kStrobeBounds.left);
        return starts;
    };
    strobe->SetStrobeStyle(true);
    strobe->SetStrobePhase(0.0f);
    // half = (240 - 8) / 2 = 116; bars 9 wide at 116 + int(p x 116) for p = 0, 2/3 and -2/3.
    EXPECT_EQ(barsAt(DrawnAlone(*strobe)), (std::vector<std::int32_t>{116 - 77, 116, 116 + 77}));

    strobe->SetStrobeStyle(false);
    strobe->SetFrequency(445.0f);
    // The needle: 13 wide around w / 2 + int(0.1956 x w).
    const UIA::Picture needle = DrawnAlone(*strobe);
    const std::int32_t centre = kStrobeBounds.left + w / 2 + static_cast<std::int32_t>(strobe->GetNeedlePosition() * w);
    EXPECT_TRUE(isBar(needle.GetPixel(centre - 6, kStrobeBounds.top + 20)));
    EXPECT_TRUE(isBar(needle.GetPixel(centre + 6, kStrobeBounds.top + 20)));
    EXPECT_FALSE(isBar(needle.GetPixel(centre + 7, kStrobeBounds.top + 20)));
    strobe->SetFrequency(440.0f);
    EXPECT_EQ(DrawnAlone(*strobe).GetPixel(kStrobeBounds.left + w / 2, kStrobeBounds.top + 20) & 0xFFFFFFu,
              TunerStrobe::kInTuneColour & 0xFFFFFFu);
}

TEST_F(TunerDisplayTest, NoteLabelNamesAnIntegerParameter) {
    auto& label = Add<TavTunerNote>({20, 120, 80, 150}, 9);
    label.SetFont(1);
    COMP::ParameterBase& pitch = ControlsRig::Parameter(*tuner, u"Transpose");
    label.SetCapsule(&pitch);
    for (auto [value, text] : {std::pair{0, u"C"}, {4, u"E"}, {-3, u""}, {7, u"G"}}) {
        pitch.SetValueInt(value);
        Tick(2);
        EXPECT_EQ(label.GetText(), text) << value;
    }
    EXPECT_EQ(PitchClassName(11), u"B");
    EXPECT_EQ(PitchClassName(12), u"");
}

TEST_F(TunerDisplayTest, ShipsWithBothStylesDrawn) {
    form->SetBackgroundColour(0xFF2B2F36);
    flat->SetText(u"\u25B6");
    sharp->SetText(u"\u25C0");
    inTune->SetText(u"\u25CF");
    for (auto* l : {note, cents, flat, sharp, inTune}) {
        l->SetPanelType(static_cast<std::uint32_t>(MGL::DETAIL::PanelKind::None));
        l->SetFont(3);
    }
    cents->SetFont(4);
    strobe->SetFrequency(445.0f);
    auto& strobeStyle = Add<TunerStrobe>({20, 120, 260, 160}, 20);
    strobeStyle.SetStrobeStyle(true);
    strobeStyle.SetStrobePhase(0.3f);
    auto& live = Add<TunerStrobe>({20, 180, 460, 240}, 21);
    live.SetSizes(14, 30);
    live.SetFrequency(439.0f);
    EXPECT_TRUE(WritePng(Painted(), TOLVAR_BUILD_DIR "/tuner-displays.png"));
}

} // namespace
} // namespace MV::TAV::GUI::TEST
