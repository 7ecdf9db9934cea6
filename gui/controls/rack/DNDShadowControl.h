#pragma once
// The translucent outline drawn where a dragged component would land in the rack. With an embedded form it shows
// that form; otherwise a tinted rectangle that never reaches past the forms its form manager shows.

#include "mgl/src/Controls/SubFormControl.h"

namespace MV::TAV::GUI {

class DNDShadowControl final : public MGL::SubFormControl {
public:
    static constexpr const char* kClassName = "DNDShadowControl";
    static constexpr std::uint32_t kShadowColour = 0x3cffae3b;

    bool Draw(UIA::Picture& picture, const GP::Region& region) override;
    // Without a form of its own to show, the shadow is the tint alone: no blank form is made to cover the rack.
    void SetForm(MGL::Form* form) override;
};

} // namespace MV::TAV::GUI
