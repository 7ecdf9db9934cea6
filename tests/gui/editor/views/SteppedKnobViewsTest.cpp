// Knobs of parameters that run over a range of their own, or in whole steps, take both from the parameter: they
// show the value the parameter holds, and one wheel notch moves a stepped knob by exactly one step, so a mode or a
// count is chosen notch by notch.

#include "components/framework/Component.h"
#include "components/framework/ComponentUI.h"
#include "components/framework/Parameter.h"
#include "engine/components/DatabaseRackModel.h"
#include "gui/controls/bound/BoundControls.h"
#include "gui/controls/hints/HintControls.h"
#include "gui/controls/meters/MeterControls.h"
#include "host/catalogue/Catalogue.h"
#include "mgl/src/Controls/SelectorControl.h"
#include "mgl/src/Framework/Library.h"
#include "mgl/src/Framework/ResourceManager.h"
#include "rack/model/Rack.h"
#include "resources/Resources.h"
#include "uia/events/Events.h"

#include "tests/gui/editor/views/support/ViewsRig.h"

#include <gtest/gtest.h>

#include <string>

namespace MV::TAV {
namespace {

struct SteppedKnobsFixture : TEST::ViewsRig {
    // The big view of a new component of the type, loaded and shown as the rack shows it.
    COMP::ComponentUI* OpenBigView(int typeId) {
        COMP::Component* c = model->GetRack().InsertNewComponent(typeId, u"", false);
        if (c == nullptr || c->GetBigView() == nullptr) return nullptr;
        COMP::ComponentUI* view = c->GetBigView();
        view->SetResourceManager(&resources);
        if (!view->LoadFromResource(c->GetBigFormNumber())) return nullptr;
        view->SetViewSize(view->GetDefaultSize());
        view->SetShown(true);
        return view;
    }
};

void Tick(COMP::ComponentUI& view) {
    UIA::TimerEventData t{};
    (void)view.HandleEvent(UIA::Event::Timer, &t);
}

void TurnWheel(COMP::ComponentUI& view, const MGL::Control& knob) {
    const GP::Rect b = knob.GetBounds();
    UIA::WheelEventData w{};
    w.x = (b.left + b.right) / 2;
    w.y = (b.top + b.bottom) / 2;
    w.delta = 120;
    (void)view.HandleEvent(UIA::Event::MouseWheel, &w);
}

struct SteppedCase {
    int typeId;
    std::int32_t control;
    std::u16string_view parameter;
    float low, high;
};

TEST_F(SteppedKnobsFixture, AStepKnobMovesOneStepANotchOverItsParametersRange) {
    const SteppedCase cases[] = {
        {28000, 26, u"Mode", 0.0f, 2.0f},           // chorus, pitch modulation, flanger
        {75000, 11, u"Notches", 2.0f, 8.0f},        // two to eight notches
        {20000, 87, u"Color Strength", 0.0f, 3.0f}, // low, medium, normal, high
    };
    for (const SteppedCase& k : cases) {
        const std::string where = std::string(k.parameter.begin(), k.parameter.end());
        COMP::ComponentUI* view = OpenBigView(k.typeId);
        ASSERT_NE(view, nullptr) << where;
        auto* knob = dynamic_cast<MGL::SelectorControl*>(view->GetControl(k.control));
        ASSERT_NE(knob, nullptr) << where;
        COMP::ParameterBase* p = view->GetComponent()->GetAudio()->FindParameterByName(k.parameter);
        ASSERT_NE(p, nullptr) << where;
        EXPECT_FLOAT_EQ(knob->GetMinimum(), k.low) << where;
        EXPECT_FLOAT_EQ(knob->GetMaximum(), k.high) << where;
        p->SetNormalized(0.0f);
        Tick(*view);
        for (float step = k.low + 1.0f; step <= k.high; step += 1.0f) {
            TurnWheel(*view, *knob);
            EXPECT_FLOAT_EQ(p->GetValueFloat(), step) << where << ": a notch does not reach the next step";
            Tick(*view);
            EXPECT_NEAR(knob->GetPosition(), (step - k.low) / (k.high - k.low), 1e-4f) << where;
        }
    }
}

TEST_F(SteppedKnobsFixture, AKnobOfASignedRangeShowsItsParametersMiddleInTheMiddle) {
    // The notch-cascade phaser's rotation runs -1 .. 1 and starts at 0, no rotation.
    COMP::ComponentUI* view = OpenBigView(20000);
    ASSERT_NE(view, nullptr);
    auto* knob = dynamic_cast<MGL::SelectorControl*>(view->GetControl(13));
    ASSERT_NE(knob, nullptr);
    Tick(*view);
    EXPECT_FLOAT_EQ(knob->GetMinimum(), -1.0f);
    EXPECT_NEAR(knob->GetPosition(), 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(knob->GetValue(), 0.0f);
}

} // namespace
} // namespace MV::TAV
