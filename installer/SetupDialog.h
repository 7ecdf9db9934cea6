#pragma once
// The settings dialog the installer's authoring tool opens: the archive, the destination, the number of leading
// folders to drop and the status text, drawn with the widget library from the action's own form. Each run brings
// the whole UI stack up and takes it down again before it returns to the installer.

#include "installer/InstallAction.h"
#include "installer/StateList.h"

#include "mgl/src/Controls/Control.h"
#include "mgl/src/Forms/Form.h"
#include "mgl/src/Forms/FrameWindow.h"

#include "uia/app/AppModule.h"

namespace MV::INSTALLER {

// The form of the dialog in the module's resources, and the ids of its controls.
inline constexpr std::int32_t kSetupFormId = 1;
namespace SetupControl {
constexpr std::int32_t Ok = 2;
constexpr std::int32_t Cancel = 3;
constexpr std::int32_t Source = 6;
constexpr std::int32_t Destination = 8;
constexpr std::int32_t FolderCrop = 10;
constexpr std::int32_t Status = 1;
} // namespace SetupControl

// The action's UI module for one run of the dialog: the UI layer, the widget library and the application.
class SetupAppModule final : public UIA::AppModule {
public:
    int Init() override;
    void Exit(int initResult) override;
};

class SetupDialog;

// Binds the form's six controls, fills them from the state list and writes them back on OK.
class SetupForm final : public MGL::Form, public MGL::ControlListener {
public:
    SetupForm(SetupDialog& dialog, StateList& state)
        : dialog_(dialog)
        , state_(state) {}

    // Runs when the form has been loaded: binds the controls (a missing one or one of another class is a fatal
    // error: the form is the module's own) and fills them.
    void OnLoaded() override;
    bool OnControlEvent(std::int32_t controlId, std::uint32_t code, void* data) override;

private:
    SetupDialog& dialog_;
    StateList& state_;
    MGL::Control* source_ = nullptr;
    MGL::Control* destination_ = nullptr;
    MGL::Control* folderCrop_ = nullptr;
    MGL::Control* status_ = nullptr;
};

class SetupDialog final : public MGL::Dialog {
public:
    explicit SetupDialog(StateList& state);
    ~SetupDialog() override;

    [[nodiscard]] SetupForm& GetForm() { return form_; }
    // 1 after OK, 0 after Cancel or a close.
    std::int32_t result = 0;

private:
    SetupForm form_;
};

// Runs the dialog modally over the owner window (none for 0). False, after a message, when the UI could not be
// started; the state list then stays as it was.
[[nodiscard]] bool RunSetupDialog(OwnerWindow owner, StateList& state);

} // namespace MV::INSTALLER
