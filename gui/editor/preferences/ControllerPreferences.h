#pragma once
// The page of controller settings: the controller-assignment editor over the page's height, with "Add Controller"
// and "Delete Controller" under it. Both act on the assignment layer as undo steps.
//
// Threads: GUI thread only.

#include "mgl/src/Controls/Control.h"
#include "mgl/src/Forms/Form.h"
#include "rack/database/Database.h"

namespace MV::MGL {
class SubFormControl;
}

namespace MV::TAV::GUI {

class ControlEditor;

class ControllerPreferences final : public MGL::Form, public MGL::ControlListener, public DB::DatabaseOwner {
public:
    static constexpr const char* kClassName = "ControllerPreferences";
    static constexpr std::int32_t kFormId = 45;
    enum ControlId : std::int32_t { kAddController = 1, kEditor = 2, kDeleteController = 3, kBackground = 4 };
    // The editor ends this far above the page's bottom; the buttons sit under it.
    static constexpr std::int32_t kButtonRow = 30;
    static constexpr std::int32_t kButtonGap = 4;

    void OnLoaded() override;
    void OnDatabaseSet() override;
    void SetSize(MGL::Size size) override;
    void SetViewSize(MGL::Size size) override { SetSize(size); }
    bool OnControlEvent(std::int32_t controlId, std::uint32_t code, void* data) override;

    [[nodiscard]] ControlEditor* GetEditor() const { return editorForm; }

private:
    MGL::SubFormControl* editorControl = nullptr;
    ControlEditor* editorForm = nullptr;
    MGL::Control* background = nullptr;
    bool listening = false;
};

} // namespace MV::TAV::GUI
