// What the curve equalisers' views do beyond their tables: each view hands its curve the equaliser's own unit,
// taking part in host automation where the view says so; a handle dragged on the curve moves its band's frequency
// and gain as one edit that one undo takes back; the curve follows a knob; and the graphic equaliser's slider bank
// names the centre of each band as the band layout moves.

#include "components/effects/eq/EQ_Graphic.h"
#include "components/effects/eq/EQ_Param.h"
#include "components/effects/eq/EQ_Shelf.h"
#include "components/framework/Parameter.h"
#include "gui/controls/eq/EQ_HandleControl.h"
#include "gui/controls/eq/EqCurveControl.h"
#include "mgl/src/Controls/LabelControl.h"
#include "mgl/src/Controls/SelectorControl.h"
#include "rack/undo/UndoBuffer.h"
#include "uia/events/Events.h"

#include "tests/gui/editor/views/support/ViewsRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace MV::TAV {
namespace {

struct EqualizerViews : TEST::ViewsRig {
    // The view of a new component of the type, loaded and shown as the rack shows it.
    COMP::ComponentUI& Open(int typeId, COMP::ViewMode mode) {
        component = model->GetRack().InsertNewComponent(typeId, u"", false);
        EXPECT_NE(component, nullptr);
        const bool big = mode == COMP::ViewMode::Big;
        COMP::ComponentUI* view = big ? component->GetBigView() : component->GetMidView();
        EXPECT_NE(view, nullptr);
        view->SetResourceManager(&resources);
        EXPECT_TRUE(view->LoadFromResource(big ? component->GetBigFormNumber() : component->GetMidFormNumber()));
        view->SetViewSize(view->GetDefaultSize());
        view->SetShown(true);
        return *view;
    }
    static GUI::EqCurveControl* Curve(COMP::ComponentUI& view) {
        return dynamic_cast<GUI::EqCurveControl*>(view.GetControl(COMP::kEqCurveControl));
    }
    COMP::ParameterBase& P(std::u16string_view name) {
        COMP::ParameterBase* p = component->GetAudio()->FindParameterByName(name);
        EXPECT_NE(p, nullptr) << std::string(name.begin(), name.end());
        return *p;
    }
    static void Tick(COMP::ComponentUI& view, int ticks = 4) {
        for (int i = 0; i < ticks; ++i) {
            UIA::TimerEventData t{};
            (void)view.HandleEvent(UIA::Event::Timer, &t);
        }
    }
    static void Mouse(COMP::ComponentUI& view, std::int32_t action, GP::Point p) {
        UIA::MouseButtonEventData m{};
        m.x = p.x;
        m.y = p.y;
        m.button = UIA::MouseButtonBit::Left;
        m.action = action;
        (void)view.HandleEvent(UIA::Event::MouseButton, &m);
    }
    static void Move(COMP::ComponentUI& view, GP::Point p) {
        UIA::MouseEventData m{p.x, p.y, 0};
        (void)view.HandleEvent(UIA::Event::MouseMove, &m);
    }

    COMP::Component* component = nullptr;
};

TEST_F(EqualizerViews, EachViewHandsItsCurveTheUnitWithTheHostBindingItNames) {
    struct Case {
        int typeId;
        COMP::ViewMode mode;
        bool automation;
    };
    const Case cases[] = {
        {COMP::kEQ_ShelfType.typeId, COMP::ViewMode::Mid, true},
        {COMP::kEQ_ShelfType.typeId, COMP::ViewMode::Big, false},
        {COMP::kEQ_ParamType.typeId, COMP::ViewMode::Mid, true},
        {COMP::kEQ_ParamType.typeId, COMP::ViewMode::Big, false},
        {COMP::kEQ_GraphicType.typeId, COMP::ViewMode::Mid, true},
        {COMP::kEQ_GraphicType.typeId, COMP::ViewMode::Big, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.typeId) + (c.mode == COMP::ViewMode::Big ? " big" : " mid"));
        COMP::ComponentUI& view = Open(c.typeId, c.mode);
        GUI::EqCurveControl* curve = Curve(view);
        ASSERT_NE(curve, nullptr);
        EXPECT_EQ(curve->GetAudio(), component->GetAudio());
        EXPECT_EQ(curve->IsAutomationBound(), c.automation);
        // Bound, it answers for the parameters it edits as a knob does; unbound, for none.
        EXPECT_EQ(curve->GetParameterIndex(0) >= 0, c.automation);
        // The flat curve of a new equaliser lies on its middle row.
        Tick(view);
        ASSERT_FALSE(curve->GetColumns().empty());
        EXPECT_EQ(curve->GetColumns()[curve->GetColumns().size() / 2], curve->GetBounds().Height() / 2);
    }
}

TEST_F(EqualizerViews, DraggingAHandleMovesItsBandAsOneEditThatUndoTakesBack) {
    COMP::ComponentUI& view = Open(COMP::kEQ_ParamType.typeId, COMP::ViewMode::Big);
    auto* curve = dynamic_cast<GUI::EQ_ParamControl*>(Curve(view));
    ASSERT_NE(curve, nullptr);
    const float freq = P(u"Freq 1").GetNormalized(), gain = P(u"Gain 1").GetNormalized();
    PM::UndoBuffer& undo = *model->GetDatabase().GetUndoBuffer();
    const int stepsBefore = undo.UndoStepCount();

    const GP::Rect b = curve->GetBounds();
    Mouse(view, UIA::ButtonAction::Pressed, curve->HandleCentre(0));
    Move(view, {b.left + b.Width() / 5, b.top + b.Height() / 4});
    Move(view, {b.left + b.Width() / 10, b.top});
    Mouse(view, UIA::ButtonAction::Released, {b.left + b.Width() / 10, b.top});

    // Across is the frequency, up the gain; band 2 stays where it was.
    EXPECT_NEAR(P(u"Freq 1").GetNormalized(), 0.1f, 0.01f);
    EXPECT_NEAR(P(u"Gain 1").GetNormalized(), 1.0f, 0.01f);
    EXPECT_FLOAT_EQ(P(u"Freq 2").GetNormalized(), 0.6f);
    // The knobs bound to the same parameters show the drag.
    Tick(view);
    auto* knob = dynamic_cast<MGL::SelectorControl*>(view.GetControl(103));
    ASSERT_NE(knob, nullptr);
    EXPECT_NEAR(knob->GetPosition(), 1.0f, 0.02f);

    // The moves merged into one step, which takes both values back.
    EXPECT_EQ(undo.UndoStepCount(), stepsBefore + 1);
    ASSERT_TRUE(undo.CanUndo());
    EXPECT_TRUE(undo.Undo());
    EXPECT_FLOAT_EQ(P(u"Freq 1").GetNormalized(), freq);
    EXPECT_FLOAT_EQ(P(u"Gain 1").GetNormalized(), gain);
}

TEST_F(EqualizerViews, TheCurveFollowsAKnob) {
    COMP::ComponentUI& view = Open(COMP::kEQ_ShelfType.typeId, COMP::ViewMode::Big);
    GUI::EqCurveControl* curve = Curve(view);
    ASSERT_NE(curve, nullptr);
    Tick(view);
    const std::int32_t flat = curve->GetColumns().front();

    // Wheel notches on the low shelf's gain knob raise the lowest frequencies, and only them.
    const GP::Rect k = view.GetControl(103)->GetBounds();
    for (int notch = 0; notch < 10; ++notch) {
        UIA::WheelEventData w{};
        w.x = (k.left + k.right) / 2;
        w.y = (k.top + k.bottom) / 2;
        w.delta = 120;
        (void)view.HandleEvent(UIA::Event::MouseWheel, &w);
    }
    ASSERT_GT(P(u"Lo Gain").GetNormalized(), 0.5f);
    Tick(view);
    EXPECT_GT(curve->GetColumns().front(), flat);
    EXPECT_EQ(curve->GetColumns().back(), flat);
}

TEST_F(EqualizerViews, TheSliderBankNamesEachBandsCentreAsTheLayoutMoves) {
    COMP::ComponentUI& view = Open(COMP::kEQ_GraphicType.typeId, COMP::ViewMode::Big);
    const auto legend = [&](int band) {
        auto* label = dynamic_cast<MGL::LabelControl*>(view.GetControl(COMP::EQ_GraphicBigUI::kFirstBandLegend + band));
        EXPECT_NE(label, nullptr);
        return label != nullptr ? label->GetText() : std::u16string{};
    };
    // The bands lie evenly in pitch from the lowest to the highest: at the ends of both ranges the lowest sits at
    // note 20 (26 Hz), the highest at note 130 (14917 Hz), and the fifth band at note 20 + 4 * 110 / 7 (980 Hz).
    P(u"Min Freq").SetNormalized(0.0f);
    P(u"Max Freq").SetNormalized(1.0f);
    Tick(view);
    const auto hz = [](float note) { return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f); };
    EXPECT_EQ(legend(0), u"26");
    EXPECT_EQ(legend(7), u"15k");
    EXPECT_EQ(legend(4), COMP::BandCentreText(hz(20.0f + 4.0f * 110.0f / 7.0f)));
    EXPECT_EQ(legend(4), u"980");

    // A fader of the bank and the curve edit the same band.
    P(u"Band 3").SetNormalized(0.9f);
    Tick(view);
    auto* fader = dynamic_cast<MGL::SelectorControl*>(view.GetControl(113));
    ASSERT_NE(fader, nullptr);
    EXPECT_NEAR(fader->GetPosition(), 0.9f, 0.02f);
}

} // namespace
} // namespace MV::TAV
