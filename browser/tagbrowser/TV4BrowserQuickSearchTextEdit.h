#pragma once
// The tagging panel's quick-search field: it reports its text on every key release while the user types in it,
// and on Escape, so that the found presets follow each keystroke without a pause.
//
// Threads: GUI thread only.

#include "gp/signals/EventSignaling.h"
#include "mgl/src/Controls/TextEditControl.h"

namespace MV::TAV::GUI {

class TV4BrowserQuickSearchTextEdit final : public MGL::TextEditControl, public MGL::ControlListener {
public:
    static constexpr const char* kClassName = "TV4BrowserQuickSearchTextEdit";

    // The text may have changed: a key was released while editing, or Escape was.
    GP::EventSignaling<> searchTextChanged;

    bool HandleEvent(std::uint32_t code, void* data) override;
    void SetForm(MGL::Form* form) override;
    void DetachFromForm() override;
    bool OnControlEvent(std::int32_t controlId, std::uint32_t code, void* data) override;
};

} // namespace MV::TAV::GUI
