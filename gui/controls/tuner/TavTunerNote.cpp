/*
 * Keeps the label's text in step with its parameter by polling on a timer, which runs from SetForm
 * until just before the base class detaches.
 */
#include "gui/controls/tuner/TavTunerNote.h"

#include "gui/controls/tuner/TuningTable.h"

#include "components/framework/Parameter.h"
#include "uia/events/Events.h"

namespace MV::TAV::GUI {

void TavTunerNote::SetForm(MGL::Form* form) {
    LabelControl::SetForm(form);
    StartTimer(kPollTimer, 1);
}

void TavTunerNote::DetachFromForm() {
    StopTimer(kPollTimer);
    LabelControl::DetachFromForm();
}

bool TavTunerNote::HandleEvent(std::uint32_t code, void* data) {
    if (code == UIA::Event::Timer) Poll();
    if (HandleAssignmentEvent(code, data)) return true;
    return LabelControl::HandleEvent(code, data);
}

void TavTunerNote::Poll() {
    // No change, no parameter or a held mouse capture each leave the text as it is.
    if (!PollChanged() || !HasCapsule() || HasCapture()) return;
    SetText(PitchClassName(GetCapsule()->GetValueInt()));
}

} // namespace MV::TAV::GUI
