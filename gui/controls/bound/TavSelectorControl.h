#pragma once
// The knob or slider of a component view, bound to one parameter: it follows the parameter on every tick while
// the user leaves it alone, turns each user change into an undoable record, shows the parameter's name and value
// as its hint while it is held and when the pointer rests on it, and draws where modulation has moved the value as a
// faint second knob.

#include "gui/controls/bound/BoundControl.h"
#include "gui/controls/hints/HintControls.h"

#include <cstdint>

namespace MV::UIA {
class Picture;
}

namespace MV::TAV::GUI {

class TavSelectorControl : public BoundControl<HintSelector> {
public:
    static constexpr const char* kClassName = "TavSelectorControl";
    // A vertical drag sweeps the whole range over this many pixels, whatever the control's size.
    static constexpr float kDragPixels = 128.0f;

    void SetForm(MGL::Form* form) override;
    void Paint(UIA::Picture& picture) override;
    void Refresh() override;

    [[nodiscard]] bool ShowsHintOnPress() const override { return ShowsHintOnHover(); }
    bool GetHintText(std::u16string& text) const override;
    [[nodiscard]] bool HasHint() const override;

    // The faint copies of the selector pictures that draw the modulated value, shared by every selector of the
    // process; the module empties the cache when it closes.
    [[nodiscard]] static const UIA::Picture* FindModulationOverlay(std::int32_t pictureId);
    [[nodiscard]] static std::size_t CountModulationOverlays();
    static void ClearModulationOverlays();

protected:
    [[nodiscard]] std::int32_t PollDivider() const override { return 0; }
    void ShowParameter() override;
    void AfterPoll(bool changed) override;
    void OnUserChange(void* data) override;

private:
    void BuildModulationOverlay();

    float drawnOffset_ = 0.0f;
};

} // namespace MV::TAV::GUI
