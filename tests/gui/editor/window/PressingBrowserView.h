#pragma once
// The editor's browser view with the message box's modal run replaced by a press of one button, so that a test
// answers the controller's questions and sees which were asked.

#include "gui/editor/window/EditorBrowserView.h"

#include "mgl/src/Controls/Control.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace MV::TAV::GUI::TEST {

// The box's buttons.
constexpr std::int32_t kYesButton = 6;
constexpr std::int32_t kNoButton = 5;
constexpr std::int32_t kOkButton = 7;

class PressingDialog final : public PM::GUI::InfoDialog {
public:
    PressingDialog(MGL::Form* parent, std::int32_t button_, std::vector<std::string>& asked_,
                   std::function<void(PM::GUI::InfoDialog&)> onShown_ = {})
        : InfoDialog(parent, "")
        , button(button_)
        , asked(asked_)
        , onShown(std::move(onShown_)) {}

protected:
    bool RunModal(UIA::WindowParams) override {
        asked.push_back("shown");
        if (onShown) onShown(*this);
        (void)OnControlEvent(button, MGL::Notify::Action, nullptr);
        return true;
    }

private:
    std::int32_t button;
    std::vector<std::string>& asked;
    std::function<void(PM::GUI::InfoDialog&)> onShown;
};

class PressingView final : public EditorBrowserView {
public:
    using EditorBrowserView::EditorBrowserView;
    std::int32_t button = kYesButton;
    std::vector<std::string> shown;
    MGL::Form* parent = nullptr;
    // Runs while the box is up, before the button is pressed (a test draws it).
    std::function<void(PM::GUI::InfoDialog&)> onShown;

protected:
    std::unique_ptr<PM::GUI::InfoDialog> MakeDialog() override {
        return std::make_unique<PressingDialog>(parent, button, shown, onShown);
    }
};

} // namespace MV::TAV::GUI::TEST
