#pragma once
// A label that names the note of an integer note parameter (0 = C .. 11 = B), such as the tuner's reference note.
// It follows the parameter on the poll timer and leaves the text alone while the user holds the label.

#include "components/framework/ui/CapsulePoller.h"
#include "mgl/src/Controls/LabelControl.h"

namespace MV::TAV::GUI {

class TavTunerNote : public MGL::LabelControl, public CapsulePoller {
public:
    static constexpr const char* kClassName = "TavTunerNote";
    static constexpr std::int32_t kPollTimer = 13088;

    bool HandleEvent(std::uint32_t code, void* data) override;
    void SetForm(MGL::Form* form) override;
    void DetachFromForm() override;
    [[nodiscard]] MGL::Control* GetControl() override { return this; }
    void Refresh() override { Poll(); }

private:
    void Poll();
};

} // namespace MV::TAV::GUI
