#pragma once
// Two small forms of the editor's frame. StatusOverlayForm is the box that shows one line of text over the editor
// while a long operation runs (the form manager shows, centres and hides it). StatusBar is a strip that shows the
// processing load, for forms that place one.
//
// Threads: GUI thread only.

#include "gui/editor/forms/PanelInterfaces.h"

#include "mgl/src/Forms/EasyScrollableForm.h"
#include "mgl/src/Forms/Form.h"
#include "rack/database/Database.h"

#include <cstdint>
#include <string>

namespace MV::MGL {
class LabelControl;
}

namespace MV::TAV::GUI {

class StatusOverlayForm final : public MGL::Form, public StatusMessagePanel {
public:
    static constexpr const char* kClassName = "StatusOverlayForm";
    static constexpr std::int32_t kFormId = 100;
    static constexpr std::int32_t kTextLabelId = 6;

    void OnLoaded() override;
    void SetText(const std::u16string& text);
    void ShowMessage(const std::u16string& text) override { SetText(text); }
    [[nodiscard]] std::u16string GetText() const;

private:
    MGL::LabelControl* textLabel = nullptr;
};

class StatusBar final : public MGL::EasyScrollableForm, public DB::DatabaseOwner {
public:
    static constexpr const char* kClassName = "StatusBar";
    static constexpr std::int32_t kLoadLabelId = 2;

    void OnTimer(std::int32_t elapsed) override;
    void UpdateLoad();
};

} // namespace MV::TAV::GUI
