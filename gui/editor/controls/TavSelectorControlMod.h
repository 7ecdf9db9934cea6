#pragma once
// A parameter-bound knob with one action of the view's own on a left double-click (opening a detail, say); without
// an action it is a plain bound knob.

#include "gui/controls/bound/TavSelectorControl.h"

#include <functional>

namespace MV::TAV::GUI {

class TavSelectorControlMod final : public TavSelectorControl {
public:
    static constexpr const char* kClassName = "TavSelectorControlMod";

    bool HandleEvent(std::uint32_t code, void* data) override;

    // Set by the owning view.
    void SetDoubleClickAction(std::function<void()> action) { doubleClick = std::move(action); }

private:
    std::function<void()> doubleClick;
};

} // namespace MV::TAV::GUI
