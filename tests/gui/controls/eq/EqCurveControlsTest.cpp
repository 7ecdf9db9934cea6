// The equaliser curve controls on the rack's own equalisers: the drawn curve against the filter itself, editing
// bands and handles with injected mouse events through undo, the graphic equaliser's bands, host-automation
// highlights and the tooltips.

#include "gui/controls/eq/EQ_GraphicControl.h"
#include "gui/controls/eq/EQ_HandleControl.h"
#include "gui/controls/eq/EqControls.h"
#include "tests/gui/controls/ControlsRig.h"
#include "tests/gui/controls/SkinFormFixture.h"

#include "components/effects/eq/EQ_Graphic.h"
#include "components/effects/eq/EQ_Param.h"
#include "components/effects/eq/EQ_Shelf.h"
#include "dsp/filters/EQ_Param.h"
#include "mgl/src/Controls/LabelControl.h"
#include "mgl/src/Framework/ClassRegistry.h"

#include <cmath>
#include <numbers>

namespace MV::TAV::GUI::TEST {
namespace {

// At this size one column is 1/400 of a frequency parameter's range and one row 1/200 of a gain's,
// so the pointer positions below give exact values: column 120 is 0.3, and 40 rows below the top
// is 1 - 40/200 = 0.8.
constexpr GP::Rect kCurve{20, 20, 420, 220}; // 400 columns of 200 rows

// The axis of every curve: sub-sample i of a widget `width` columns wide lies at this note (20 Hz .. 20 kHz).
double SubSampleHz(int i, int width) {
    // There are two sub-samples to a column, hence 2 × width. Note 69 is 440 Hz; i = 0 gives note
    // 15.4868, about 20 Hz, and i = 2 × width gives note 135.076, about 20 kHz.
    return 440.0 * std::pow(2.0, (15.4868 + i * 119.58943 / (2.0 * width) - 69.0) / 12.0);
}

// Puts a real equaliser from the rig behind the control on the fixture's form, so mouse events,
// parameters and undo are exercised together.
struct EqCurveControlsTest : SkinFormFixture {
    // Inserts an effect, places a control with id 1 and connects the two. The component is
    // remembered for P(), so AddCurve comes before the first P(), and a second call points P() at
    // the newer effect.
    template <class T>
    T& AddCurve(int typeId, GP::Rect bounds = kCurve) {
        COMP::Component* c = rig.Insert(typeId);
        EXPECT_NE(c, nullptr);
        component = c;
        auto& control = Add<T>(bounds, 1);
        control.SetAudio(c->GetAudio());
        return control;
    }
    COMP::ParameterBase& P(std::u16string_view name) { return ControlsRig::Parameter(*component, name); }
    // Read as a difference from a value taken beforehand, so steps already in the history do not
    // matter. An Undo() lowers it again.
    int Steps() { return rig.Undo().UndoStepCount(); }

    ControlsRig rig;
    COMP::Component* component = nullptr;
};

TEST_F(EqCurveControlsTest, RegisteredByTheirClassNames) {
    // The class names have to be registered before the factory is asked for them.
    RegisterEqControls();
    EXPECT_NE(dynamic_cast<EQ_GraphicControl*>(MGL::CreateControlByClassName("GraphicEQ").get()), nullptr);
    EXPECT_NE(dynamic_cast<EQ_ShelfControl*>(MGL::CreateControlByClassName("ShelfEQ").get()), nullptr);
    EXPECT_NE(dynamic_cast<EQ_ParamControl*>(MGL::CreateControlByClassName("ParamEQ").get()), nullptr);
}

TEST_F(EqCurveControlsTest, TheCurveIsTheFiltersOwnResponse) {
    auto& curve = AddCurve<EQ_ParamControl>(COMP::kEQ_ParamType.typeId);
    // A boost of +12 dB, a cut of -8 dB.
    P(u"Gain 1").SetValueFloat(0.8f);
    P(u"Q 1").SetValueFloat(0.4f);
    // Gain maps linearly onto -20 .. +20 dB: 0.3 × 40 - 20 = -8, and 0.8 × 40 - 20 = +12.
    P(u"Gain 2").SetValueFloat(0.3f);
    // The control picks up parameter changes on its timer, so the columns are current only after
    // the ticks.
    Tick(2);

    // The filter the audio thread runs, set as the parameters are and measured with sines.
    DSP::EQ_Param filter;
    ASSERT_TRUE(filter.Initialize());
    filter.Prepare(ControlsRig::kRate, ControlsRig::kBlock);
    // Both sides start from the same normalised parameter values. Only the first entry spells out
    // std::pair: the element type is deduced from it, and the braced entries after it convert to
    // that type.
    for (auto [name, set] : {std::pair{u"Volume", &DSP::EQ_Param::setVolume},
                             {u"Freq 1", &DSP::EQ_Param::setFreq_1},
                             {u"Gain 1", &DSP::EQ_Param::setGain_1},
                             {u"Q 1", &DSP::EQ_Param::setBandwidth_1},
                             {u"Freq 2", &DSP::EQ_Param::setFreq_2},
                             {u"Gain 2", &DSP::EQ_Param::setGain_2},
                             {u"Q 2", &DSP::EQ_Param::setBandwidth_2}})
        (filter.*set)(P(name).GetValueFloat());
    filter.SwitchOn(false);
    // Measures the gain at one frequency as output power over input power. The same filter serves
    // all the frequencies in turn, so the skipped blocks also give the previous tone time to die
    // away.
    const auto measuredDb = [&](double hz) {
        constexpr int kFrames = 128;
        std::vector<float> l(kFrames), r(kFrames);
        double in = 0.0, out = 0.0;
        // n runs on across the blocks and is never reset, which keeps the sine continuous;
        // restarting it in each block would add jumps that spread energy to other frequencies. 200
        // of the 300 blocks are measured, 25600 frames.
        for (int block = 0, n = 0; block < 300; ++block) {
            std::vector<float> src(kFrames);
            for (int i = 0; i < kFrames; ++i, ++n)
                src[static_cast<std::size_t>(i)] =
                    static_cast<float>(0.25 * std::sin(2.0 * std::numbers::pi * hz * n / ControlsRig::kRate));
            // The filter works in place on l and r, so src has to stay untouched as the reference
            // for the input power.
            l = r = src;
            float* io[2] = {l.data(), r.data()};
            filter.Process(io, io, kFrames);
            filter.ProcessControl();
            if (block < 100) continue; // the coefficients glide in first
            for (int i = 0; i < kFrames; ++i) {
                in += src[static_cast<std::size_t>(i)] * src[static_cast<std::size_t>(i)];
                out += l[static_cast<std::size_t>(i)] * l[static_cast<std::size_t>(i)];
            }
        }
        // The sums are of squares, hence 10 and not 20: doubling the amplitude makes the ratio 4,
        // which is 6.02 dB.
        return 10.0 * std::log10(out / in);
    };
    const std::int32_t w = kCurve.Width(), h = kCurve.Height();
    const UIA::Picture drawn = DrawnAlone(curve);
    for (const int column : {60, 130, 200, 260, 320}) {
        // The second of the column's two sub-samples. Column 60 is i = 121, about 57 Hz; column
        // 320 is i = 641, about 5 kHz.
        const double hz = SubSampleHz(2 * column + 1, w);
        SCOPED_TRACE(hz);
        // The full height spans -20 .. +20 dB, 0 dB at half of it.
        const int expected = static_cast<int>(std::trunc(h * (measuredDb(hz) / 40.0 + 0.5)));
        // Column values count rows upwards from the bottom, while picture rows count downwards;
        // +12 dB is 200 × (12/40 + 0.5) = 160, which is drawn at row bottom - 161.
        const std::int32_t v = curve.GetColumns()[static_cast<std::size_t>(column)];
        EXPECT_NEAR(v, expected, 1);
        // And that is where the white line passes.
        EXPECT_EQ(Rgb(drawn, kCurve.left + column, kCurve.bottom - 1 - v), 0xFFFFFFu);
    }
}

TEST_F(EqCurveControlsTest, AnOutsideChangeRedrawsTheCurveOnTheTimer) {
    auto& curve = AddCurve<EQ_ShelfControl>(COMP::kEQ_ShelfType.typeId);
    Tick(2);
    // With the gains untouched the curve is flat at 0 dB, half the height: row 100.
    EXPECT_EQ(curve.GetColumns().front(), kCurve.Height() / 2);
    P(u"Lo Gain").SetValueFloat(1.0f);
    Tick(2);
    // +20 dB at the bottom of the range: the top row.
    EXPECT_GE(curve.GetColumns().front(), kCurve.Height() - 12);
    // The low shelf lifts only the low end, so the last column, near 20 kHz, stays at 0 dB.
    EXPECT_EQ(curve.GetColumns().back(), kCurve.Height() / 2);
}

TEST_F(EqCurveControlsTest, GraphicBandsAreEditedThroughUndo) {
    auto& curve = AddCurve<EQ_GraphicControl>(COMP::kEQ_GraphicType.typeId);
    COMP::ParameterBase& band3 = P(u"Band 3");
    // Band indices count from 0 and parameter names from 1: index 2 is "Band 3".
    const std::int32_t x = curve.BandMiddle(2);
    ASSERT_EQ(curve.BandAt(x), 2);
    const int before = Steps();
    // A press sets the gain from the height, a drag keeps setting it: one undo step for the whole drag. Below the
    // bottom is 0, above the top 1.
    ASSERT_TRUE(Press(x, kCurve.top + kCurve.Height() / 4));
    EXPECT_FLOAT_EQ(band3.GetValueFloat(), 0.75f);
    // The pointer also goes 40 pixels sideways; the drag stays with the band taken at the press.
    Move(x + 40, kCurve.bottom + 30);
    EXPECT_FLOAT_EQ(band3.GetValueFloat(), 0.0f);
    Move(x, kCurve.top - 30);
    EXPECT_FLOAT_EQ(band3.GetValueFloat(), 1.0f);
    Release(x, kCurve.top - 30);
    EXPECT_EQ(Steps(), before + 1);
    // Undo goes back to the value before the press, 0.5, and not to one the drag passed through.
    ASSERT_TRUE(rig.Undo().Undo());
    EXPECT_FLOAT_EQ(band3.GetValueFloat(), 0.5f);

    // Ctrl and a double click flatten all eight bands, one undo step each.
    for (int b = 1; b <= 8; ++b)
        P(u"Band " + std::u16string(1, static_cast<char16_t>(u'0' + b))).SetValueFloat(0.1f * b);
    const int flattened = Steps();
    // Without Ctrl only the band under the pointer is flattened, from 0.3 to 0.5. The click's
    // height, which would mean 0.95 for a press, is ignored.
    ASSERT_TRUE(Button(x, kCurve.top + 10, UIA::ButtonAction::DoubleClick));
    EXPECT_EQ(Steps(), flattened + 1);
    EXPECT_FLOAT_EQ(band3.GetValueFloat(), 0.5f);
    // This event is filled in by hand so that it can carry the Ctrl modifier.
    UIA::MouseButtonEventData ctrl;
    ctrl.x = x;
    ctrl.y = kCurve.top + 10;
    ctrl.button = UIA::MouseButtonBit::Left;
    ctrl.action = UIA::ButtonAction::DoubleClick;
    ctrl.modifiers = UIA::Modifier::Ctrl;
    ASSERT_TRUE(manager.ProcessEvent(UIA::Event::MouseButton, &ctrl));
    // Band 3 is already at 0.5 from the first double click and still takes a step: 1 + 8 = 9.
    EXPECT_EQ(Steps(), flattened + 9);
    for (int b = 1; b <= 8; ++b)
        EXPECT_FLOAT_EQ(P(u"Band " + std::u16string(1, static_cast<char16_t>(u'0' + b))).GetValueFloat(), 0.5f);

    // The hint names the band under the pointer with its value text.
    Move(curve.BandMiddle(5), kCurve.top + 50);
    EXPECT_EQ(curve.GetActiveBand(), 5);
    std::u16string hint;
    ASSERT_TRUE(curve.GetHintText(hint));
    EXPECT_EQ(hint, u"Band 6: " + P(u"Band 6").GetValueText());
    Move(kCurve.right + 5, kCurve.top + 50);
    EXPECT_FALSE(curve.HasHint());
}

TEST_F(EqCurveControlsTest, GraphicBandEdgesEvenWithoutAudioAndTheUnitsWithIt) {
    auto& plain = Add<EQ_GraphicControl>({10, 240, 110, 280}, 2);
    // Halves go to the even integer: 37.5 to 38, 62.5 to 62, 87.5 to 88.
    const std::array<std::int32_t, 9> even{10, 22, 35, 48, 60, 72, 85, 98, 110};
    // Each band is 100 / 8 = 12.5 pixels wide, so the first border is at 10 + 12.5 and rounds to
    // 22; rounding halves up would give 23.
    EXPECT_EQ(plain.GetBandEdges(), even);
    // The left edge belongs to the first band and the right edge to none: 10 .. 109 are inside.
    EXPECT_EQ(plain.BandAt(9), -1);
    EXPECT_EQ(plain.BandAt(10), 0);
    EXPECT_EQ(plain.BandAt(109), 7);
    EXPECT_EQ(plain.BandAt(110), -1);

    auto& curve = AddCurve<EQ_GraphicControl>(COMP::kEQ_GraphicType.typeId);
    int edges[9] = {};
    // The cast holds only because the component just inserted is a graphic equaliser. Its edges
    // count from 0, so the control's left is added before comparing.
    static_cast<COMP::EQ_GraphicAU&>(*component->GetAudio()).GetBandEdges(edges, kCurve.Width());
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(curve.GetBandEdges()[static_cast<std::size_t>(i)], edges[i] + kCurve.left);
    // Moving the lowest band moves the borders on the next ticks.
    const std::int32_t first = curve.GetBandEdges()[1];
    P(u"Min Freq").SetValueFloat(0.9f);
    Tick(2);
    EXPECT_GT(curve.GetBandEdges()[1], first);
}

TEST_F(EqCurveControlsTest, HandlesAreGrabbedWithinReachAndDraggedAsOneEdit) {
    auto& curve = AddCurve<EQ_ParamControl>(COMP::kEQ_ParamType.typeId);
    COMP::ParameterBase& gain1 = P(u"Gain 1");
    COMP::ParameterBase& freq1 = P(u"Freq 1");
    // Handle 0 at frequency 0.4, handle 1 at 0.6, both at 0 dB: 80 pixels apart on the middle line.
    const GP::Point h0 = curve.HandleCentre(0), h1 = curve.HandleCentre(1);
    // Frequency 0.4 × 400 columns = 160, and a gain of 0.5 is half of the 200 rows.
    EXPECT_EQ(h0, (GP::Point{kCurve.left + 160, kCurve.top + 100}));
    EXPECT_EQ(curve.HandleAt((h0.x + h1.x) / 2, h0.y), -1);
    // The reach is not symmetrical: 16 pixels above the centre still hits, while 16 to the right
    // misses.
    EXPECT_EQ(curve.HandleAt(h0.x + 15, h0.y - 16), 0);
    EXPECT_EQ(curve.HandleAt(h0.x + 16, h0.y), -1);

    // Moving the handles together: a press inside both squares takes handle 0.
    freq1.SetValueFloat(0.55f);
    // Handle 0 is now at column 220 and handle 1 at 240, so column 230 is 10 pixels from each and
    // the lower index wins.
    EXPECT_EQ(curve.HandleAt(curve.HandleCentre(1).x - 10, h0.y), 0);
    freq1.SetValueFloat(0.4f);

    const int before = Steps();
    // The press is 2 pixels off the centre on purpose. The handle goes to the pointer itself, so
    // ending at column 120 gives exactly 0.3; keeping the offset would give 0.295.
    ASSERT_TRUE(Press(h0.x + 2, h0.y + 2));
    EXPECT_TRUE(curve.HasCapture());
    Move(kCurve.left + 100, kCurve.top + 50);
    Move(kCurve.left + 120, kCurve.top + 40);
    Release(kCurve.left + 120, kCurve.top + 40);
    EXPECT_FLOAT_EQ(freq1.GetValueFloat(), 0.3f);
    EXPECT_FLOAT_EQ(gain1.GetValueFloat(), 0.8f);
    // Two moves changed two parameters, and together they make one step, which the undo below
    // takes back for both.
    EXPECT_EQ(Steps(), before + 1);
    ASSERT_TRUE(rig.Undo().Undo());
    EXPECT_FLOAT_EQ(freq1.GetValueFloat(), 0.4f);
    EXPECT_FLOAT_EQ(gain1.GetValueFloat(), 0.5f);

    // A press between the handles does nothing.
    EXPECT_TRUE(Press((h0.x + h1.x) / 2, h0.y));
    Move(kCurve.left + 10, kCurve.top + 10);
    Release(kCurve.left + 10, kCurve.top + 10);
    EXPECT_FLOAT_EQ(freq1.GetValueFloat(), 0.4f);
    // The undo above has already removed the drag's step, so the count equals the one from before
    // the drag.
    EXPECT_EQ(Steps(), before);

    // A double click resets the handle; with Ctrl both.
    P(u"Gain 2").SetValueFloat(0.9f);
    gain1.SetValueFloat(0.1f);
    ASSERT_TRUE(Button(curve.HandleCentre(1).x, curve.HandleCentre(1).y, UIA::ButtonAction::DoubleClick));
    EXPECT_FLOAT_EQ(P(u"Gain 2").GetValueFloat(), 0.5f);
    EXPECT_FLOAT_EQ(gain1.GetValueFloat(), 0.1f);
    // The pointer is in the top left corner, away from both handles: with Ctrl the reset does not
    // need one under it.
    UIA::MouseButtonEventData ctrl;
    ctrl.x = kCurve.left + 5;
    ctrl.y = kCurve.top + 5;
    ctrl.button = UIA::MouseButtonBit::Left;
    ctrl.action = UIA::ButtonAction::DoubleClick;
    ctrl.modifiers = UIA::Modifier::Ctrl;
    ASSERT_TRUE(manager.ProcessEvent(UIA::Event::MouseButton, &ctrl));
    EXPECT_FLOAT_EQ(gain1.GetValueFloat(), 0.5f);

    // The hint: one handle while it is active, both otherwise.
    std::u16string hint;
    Move(kCurve.left + 5, kCurve.bottom - 5);
    ASSERT_TRUE(curve.GetHintText(hint));
    EXPECT_EQ(hint, u"Freq 1: " + freq1.GetValueText() + u" / Gain 1: " + gain1.GetValueText() + u"\nFreq 2: " +
                        P(u"Freq 2").GetValueText() + u" / Gain 2: " + P(u"Gain 2").GetValueText());
}

TEST_F(EqCurveControlsTest, ShelfHandlesEditLowAndHighShelf) {
    auto& curve = AddCurve<EQ_ShelfControl>(COMP::kEQ_ShelfType.typeId);
    const GP::Point h1 = curve.HandleCentre(1);
    ASSERT_TRUE(Press(h1.x, h1.y));
    // Column 360 of 400 is 0.9, and 50 rows above the bottom of 200 is 0.25.
    Move(kCurve.right - 40, kCurve.bottom - 50);
    Release(kCurve.right - 40, kCurve.bottom - 50);
    EXPECT_FLOAT_EQ(P(u"Hi Freq").GetValueFloat(), 0.9f);
    EXPECT_FLOAT_EQ(P(u"Hi Gain").GetValueFloat(), 0.25f);
    EXPECT_FLOAT_EQ(P(u"Lo Gain").GetValueFloat(), 0.5f);
    ASSERT_TRUE(rig.Undo().Undo());
    EXPECT_FLOAT_EQ(P(u"Hi Gain").GetValueFloat(), 0.5f);
}

TEST_F(EqCurveControlsTest, HighlightsStripTheBoundParameters) {
    // Paired with the call at the end of the test, which switches the painter off again.
    MGL::InstallHighlightPainter(true);
    auto& curve = AddCurve<EQ_GraphicControl>(COMP::kEQ_GraphicType.typeId);
    auto& unbound = Add<EQ_GraphicControl>({20, 240, 420, 290}, 2);
    // Index 3 stands for "Band 4"; a control without audio answers -1 for its bands.
    const std::int32_t slot = curve.GetParameterIndex(3);
    ASSERT_GE(slot, 0);
    EXPECT_TRUE(curve.IsBoundTo(slot));
    EXPECT_EQ(curve.GetParameterIndexAt(curve.BandMiddle(3), kCurve.top + 5), slot);
    EXPECT_EQ(unbound.GetParameterIndex(0), -1);
    EXPECT_FALSE(unbound.IsBoundTo(slot));

    curve.SetHighlight(slot, 2);
    EXPECT_EQ(curve.GetHighlight(-1), 2);
    const UIA::Picture drawn = DrawnAlone(curve);
    const std::int32_t middle = curve.BandMiddle(3);
    const std::uint32_t inside = Rgb(drawn, middle, kCurve.top + 30), outside = Rgb(drawn, middle - 8, kCurve.top + 30);
    EXPECT_GT((inside >> 8) & 0xFF, ((outside >> 8) & 0xFF) + 80) << "green over band 4's middle";
    // The strip is 12 columns wide, from middle - 6 to middle + 5; the columns on either side of
    // it, -7 and +6, must look like the plain curve.
    EXPECT_EQ(Rgb(drawn, middle - 7, kCurve.top + 30), outside);
    EXPECT_NE(Rgb(drawn, middle - 6, kCurve.top + 30), outside);
    EXPECT_NE(Rgb(drawn, middle + 5, kCurve.top + 30), outside);
    EXPECT_EQ(Rgb(drawn, middle + 6, kCurve.top + 30), Rgb(drawn, middle + 9, kCurve.top + 30));

    // Unbinding clears the highlights.
    curve.SetParameterIndex(-1);
    EXPECT_EQ(curve.GetHighlight(-1), 0);
    EXPECT_EQ(curve.GetParameterIndex(0), -1);
    MGL::InstallHighlightPainter(false);
}

TEST_F(EqCurveControlsTest, ShipsWithEveryCurveDrawn) {
    form->SetBackgroundColour(0xFF2B2F36);
    const auto scope = [&](MGL::ScopeControl& s) {
        s.GetBackground().SetKind(static_cast<std::uint32_t>(MGL::DETAIL::PanelKind::Colour));
        (void)s.GetBackground().SetColour(0xFF111317);
    };
    // Three effects are needed at once and the fixture remembers only one, so each is inserted
    // directly and its parameters are looked up on it.
    COMP::Component* graphic = rig.Insert(COMP::kEQ_GraphicType.typeId);
    auto& g = Add<EQ_GraphicControl>({16, 16, 464, 96}, 1);
    scope(g);
    g.SetTraceColour(0xFFF0A23B);
    g.SetDrawMode(static_cast<std::int32_t>(MGL::ScopeMode::Line));
    g.SetAudio(graphic->GetAudio());
    // The bands follow a sine that stays within 0.1 .. 0.9: band 1 is 0.5 + 0.4 × sin(0.9), about
    // 0.81.
    for (int b = 1; b <= 8; ++b)
        ControlsRig::Parameter(*graphic, u"Band " + std::u16string(1, static_cast<char16_t>(u'0' + b)))
            .SetValueFloat(0.5f + 0.4f * static_cast<float>(std::sin(b * 0.9)));
    COMP::Component* param = rig.Insert(COMP::kEQ_ParamType.typeId);
    auto& p = Add<EQ_ParamControl>({16, 108, 236, 284}, 2);
    scope(p);
    p.SetAudio(param->GetAudio());
    ControlsRig::Parameter(*param, u"Gain 1").SetValueFloat(0.75f);
    ControlsRig::Parameter(*param, u"Gain 2").SetValueFloat(0.3f);
    COMP::Component* shelf = rig.Insert(COMP::kEQ_ShelfType.typeId);
    auto& s = Add<EQ_ShelfControl>({244, 108, 464, 284}, 3);
    scope(s);
    s.SetAudio(shelf->GetAudio());
    ControlsRig::Parameter(*shelf, u"Lo Gain").SetValueFloat(0.7f);
    ControlsRig::Parameter(*shelf, u"Hi Gain").SetValueFloat(0.35f);
    // The ticks come after the last parameter change, so the picture shows the new curves; the
    // pointer then rests on the low shelf's handle. Only the writing of the picture is checked.
    Tick(2);
    Move(s.HandleCentre(0).x, s.HandleCentre(0).y);
    EXPECT_TRUE(WritePng(Painted(), TOLVAR_BUILD_DIR "/eq-curves.png"));
}

} // namespace
} // namespace MV::TAV::GUI::TEST
