#pragma once
// A bar between two areas of a form that the user drags up and down to move the split between them. The bar's
// look is its embedded form (a grip); the form it sits on learns the new split as the bar's new top, in its own
// coordinates, through SplitOwner.
//
// Threads: GUI thread only.

#include "mgl/src/Controls/SubFormControl.h"

#include <cstdint>

namespace MV::TAV::GUI {

// A form split by a resize bar.
class SplitOwner {
public:
    virtual ~SplitOwner() = default;
    // y: where the bar's top now lies, in the form's coordinates. The form lays itself out.
    virtual void SetSplit(std::int32_t y) = 0;
};

class TavResizeBar2 : public MGL::SubFormControl {
public:
    static constexpr const char* kClassName = "TavResizeBar2";

    bool HandleEvent(std::uint32_t code, void* data) override;

    [[nodiscard]] bool IsDragging() const { return dragging; }

private:
    bool dragging = false;
    std::int32_t grabX = 0;
    std::int32_t grabY = 0;
};

} // namespace MV::TAV::GUI
