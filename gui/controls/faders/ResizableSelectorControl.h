#pragma once
// A parameter knob whose picture can be drawn larger or smaller than the strip it comes from, centred on the
// control, for views that show one knob at another size. At scale 1 it is the plain bound selector.

#include "gui/controls/bound/TavSelectorControl.h"

namespace MV::TAV::GUI {

class ResizableSelectorControl : public TavSelectorControl {
public:
    static constexpr const char* kClassName = "ResizableSelectorControl";

    void Paint(UIA::Picture& picture) override;

    void SetDrawScale(float scale);
    [[nodiscard]] float GetDrawScale() const { return drawScale; }
    // The rectangle the scaled frame covers: the control grown or shrunk about its centre.
    [[nodiscard]] GP::Rect ScaledRect(std::int32_t frameWidth, std::int32_t frameHeight) const;

private:
    void PaintScaled(UIA::Picture& picture, const UIA::Picture& strip);

    float drawScale = 1.0f;
};

} // namespace MV::TAV::GUI
