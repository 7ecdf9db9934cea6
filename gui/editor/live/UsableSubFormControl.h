#pragma once
// A sub-form control that shows a form owned elsewhere (a component's live face): it hosts the form while it is
// given, never deletes it, and hands it back reset when another takes its place or the control goes.
//
// Threads: GUI thread.

#include "mgl/src/Controls/SubFormControl.h"

namespace MV::TAV::GUI {

class UsableSubFormControl final : public MGL::SubFormControl {
public:
    static constexpr const char* kClassName = "UsableSubFormControl";

    UsableSubFormControl() = default;
    ~UsableSubFormControl() override;
    UsableSubFormControl(const UsableSubFormControl&) = delete;
    UsableSubFormControl& operator=(const UsableSubFormControl&) = delete;

    // The form must be loaded already; null empties the control.
    void Host(MGL::Form* form);
    void Clear() { Host(nullptr); }
    [[nodiscard]] MGL::Form* GetHosted() const { return hosted; }

    std::unique_ptr<MGL::Form> CreateForm() override;
    void ForgetForm(MGL::Form* form) override;

protected:
    [[nodiscard]] bool OwnsEmbeddedForm(const MGL::Form& form) const override { return &form != hosted; }

private:
    MGL::Form* hosted = nullptr;
};

} // namespace MV::TAV::GUI
