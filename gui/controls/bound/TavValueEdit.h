#pragma once
// The numeric field of a component view, bound to one parameter: it shows the value the effect runs with (the
// parameter's value moved by its modulation) and turns a dragged, stepped or typed number into an undoable
// record. While the user types, the parameter does not overwrite the text.

#include "gui/controls/bound/BoundControl.h"
#include "mgl/src/Controls/ValueEditControl.h"

namespace MV::TAV::GUI {

class TavValueEdit : public BoundControl<MGL::ValueEditControl> {
public:
    static constexpr const char* kClassName = "TavValueEdit";

    void Refresh() override;

protected:
    [[nodiscard]] bool IsHeld() const override { return HasCapture() || GetEditState() == EditState::Typing; }
    void ShowParameter() override;
    void OnUserChange(void* data) override;

private:
    // The number in the edit's own kind, clamped to its range.
    [[nodiscard]] MGL::Value Fit(double number) const;
    [[nodiscard]] double ShownValue() const;
};

} // namespace MV::TAV::GUI
