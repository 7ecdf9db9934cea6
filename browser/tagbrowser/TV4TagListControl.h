#pragma once
// The list of one tag level and its backdrop: a click on a selected row takes it out of the selection (so a tag is
// chosen and let go with the same click), every move of the scroll position is reported so that the backdrop
// follows, and the mouse buttons are ignored while a new tag is being named over the list.
//
// Threads: GUI thread only.

#include "gp/signals/EventSignaling.h"
#include "mgl/src/Lists/ListControl2.h"

namespace MV::TAV::GUI {

class TV4TagListControl final : public MGL::ListControl2 {
public:
    static constexpr const char* kClassName = "TV4TagListControl";

    // A press or double click on a selected row deselected it.
    GP::EventSignaling<> clickDeselected;
    // The scroll offset changed through this control: the new offset (x, y).
    GP::EventSignaling<GP::Point> scrollChanged;
    // Set by the owning tag list from the start of a new tag until its name was handled.
    bool newTagPending = false;

    bool HandleEvent(std::uint32_t code, void* data) override;
    void DetachFromForm() override;

    void ScrollToPoint(GP::Point point);
    void EnsureRowVisible(std::int32_t row);
    [[nodiscard]] GP::Point GetScrollOffset() const { return {GetScrollX(), GetScrollY()}; }
};

} // namespace MV::TAV::GUI
