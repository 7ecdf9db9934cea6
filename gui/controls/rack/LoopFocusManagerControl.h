#pragma once
// The loop recorder's start and end markers are two selectors over the same strip. This control lies over both
// and hands a click to the nearer marker, raising it above the other, so that overlapping markers stay reachable.

#include "mgl/src/Controls/Control.h"

namespace MV::MGL {
class SelectorControl;
}

namespace MV::TAV::COMP {

class LoopFocusManagerControl final : public MGL::Control {
public:
    static constexpr const char* kClassName = "LoopFocusManagerControl";

    bool HandleEvent(std::uint32_t code, void* data) override;
    void SetControls(MGL::SelectorControl* first, MGL::SelectorControl* second) {
        this->first = first;
        this->second = second;
    }

private:
    MGL::SelectorControl* first = nullptr;
    MGL::SelectorControl* second = nullptr;
};

} // namespace MV::TAV::COMP
