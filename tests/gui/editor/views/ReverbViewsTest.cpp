// What the reverbs' views do beyond their tables: the input mutes of the spring and studio reverbs say what they
// do, and the Octaverb's readout names the program its knob has chosen.

#include "components/effects/reverbs/ReverbViews.h"
#include "components/effects/reverbs/FDN28Reverb.h"
#include "components/effects/reverbs/SpringReverb.h"
#include "components/effects/reverbs/StudioReverb.h"
#include "components/framework/Parameter.h"
#include "mgl/src/Controls/LabelControl.h"
#include "uia/events/Events.h"

#include "tests/gui/editor/views/support/ViewsRig.h"

#include <gtest/gtest.h>

#include <string>

namespace MV::TAV {
namespace {

struct ReverbViews : TEST::ViewsRig {
    // This Open hides the base class's function of the same name, so the call inside has to name
    // ViewsRig. Big takes the big face and its form; any other mode gets the mid one.
    COMP::ComponentUI& Open(COMP::Component& c, COMP::ViewMode mode) {
        const bool big = mode == COMP::ViewMode::Big;
        return ViewsRig::Open(big ? c.GetBigView() : c.GetMidView(), big ? c.GetBigFormNumber() : c.GetMidFormNumber());
    }
    static void Tick(COMP::ComponentUI& view) { TimerTick(view); }
};

TEST_F(ReverbViews, TheInputMutesSayTheyLetOnlyTheDrySignalThrough) {
    for (const int typeId : {COMP::kSpringReverbType.typeId, COMP::kStudioReverbType.typeId}) {
        COMP::Component* c = model->GetRack().InsertNewComponent(typeId, u"", false);
        ASSERT_NE(c, nullptr);
        for (const COMP::ViewMode mode : {COMP::ViewMode::Mid, COMP::ViewMode::Big}) {
            // The same checks run four times, two reverbs with two faces each, so a failure has to
            // say which pair it belongs to.
            SCOPED_TRACE(std::to_string(typeId) + (mode == COMP::ViewMode::Big ? " big" : " mid"));
            const MGL::Control* mute = Open(*c, mode).GetControl(COMP::kInputMuteControl);
            ASSERT_NE(mute, nullptr);
            EXPECT_EQ(mute->GetHintText(), u"Lets only the dry signal pass through");
        }
    }
}

TEST_F(ReverbViews, TheReadoutNamesTheChosenProgram) {
    COMP::Component* c = model->GetRack().InsertNewComponent(COMP::kFDN28ReverbType.typeId, u"", false);
    ASSERT_NE(c, nullptr);
    COMP::ParameterBase* program = c->GetAudio()->FindParameterByName(u"Preset");
    ASSERT_NE(program, nullptr);
    for (const COMP::ViewMode mode : {COMP::ViewMode::Mid, COMP::ViewMode::Big}) {
        COMP::ComponentUI& view = Open(*c, mode);
        // The label is looked up afresh on each call. The check inside is an EXPECT because an
        // ASSERT can only stand in a function returning void, and this lambda returns the text.
        const auto readout = [&] {
            auto* label = dynamic_cast<MGL::LabelControl*>(view.GetControl(COMP::kFDN28ProgramReadout));
            EXPECT_NE(label, nullptr);
            return label != nullptr ? label->GetText() : std::u16string{};
        };
        // Set back to the first program for each face: the component is shared, and the mid face's
        // round leaves it at 3/7.
        program->SetNormalized(0.0f);
        Tick(view);
        EXPECT_EQ(readout(), u"General");
        // The top of the range has to give the last program, without running past the end of the
        // names.
        program->SetNormalized(1.0f);
        Tick(view);
        EXPECT_EQ(readout(), u"Flutter");
        // The knob turned a step: the readout follows on the next tick.
        program->SetNormalized(3.0f / 7.0f);
        // Counted in sevenths, 0 is the first program and 7/7 the eighth, so 3/7 is the fourth.
        // The readout is read only after a tick, as the timer brings it up to date.
        Tick(view);
        EXPECT_EQ(readout(), u"Shatter");
    }
}

} // namespace
} // namespace MV::TAV
