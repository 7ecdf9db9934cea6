/*
 * Runs the settings dialog as a self-contained session: the UI layers are started, the form is
 * loaded and filled from a copy of the state list, and everything is taken down again before
 * returning. OK writes the fields into that copy and sets the result to 1, upon which the copy
 * replaces the caller's list. The order of teardown matters throughout: the form goes before its
 * resources, and the dialog and owner window go before the UI layers.
 */
#include "installer/SetupDialog.h"

#include "installer/Messages.h"
#include "installer/Settings.h"

#include "resources/Resources.h"

#include "mgl/src/Controls/TextEditControl.h"
#include "mgl/src/Controls/ValueEditControl.h"
#include "mgl/src/Forms/FormManager.h"
#include "mgl/src/Framework/Library.h"
#include "mgl/src/Framework/ResourceManager.h"

#include "uia/app/Application.h"
#include "uia/app/UiaStartup.h"
#include "uia/windows/HostWindows.h"

#include "gp/files/FilePath.h"
#include "gp/system/FatalError.h"
#include "gp/text/Convert.h"

#include <memory>

namespace MV::INSTALLER {

namespace {

// The platform dialog's style word: a modal frame with caption, centred.
constexpr std::uint32_t kDialogStyle = 0x50;
// Text kept clear of a field's left and right edges, in pixels.
constexpr std::int32_t kFieldInset = 6;

// The application object of one run, with a resource manager of its own.
class SetupApp final : public UIA::Application {
public:
    SetupApp() { SetName(kApplicationCaption); }
    bool Init() override { return resources.Init(RESOURCES::kPictureMap, RESOURCES::kFontMap); }
    // The pictures and fonts are released while the application is still up, before the base class
    // finishes its exit.
    void Exit(int initResult) override {
        resources.Release();
        UIA::Application::Exit(initResult);
    }
    MGL::ResourceManager resources{&RESOURCES::ModuleResources()};
};

// Checks both the class name and the C++ type, so the pointer returned is never null and later
// casts to T can rely on it.
template <class T>
T* Bind(MGL::Form& form, std::int32_t id, std::string_view className) {
    MGL::Control* control = form.GetControl(id);
    if (control == nullptr || control->GetClassName() != className) GP_FATAL_ERROR();
    T* typed = dynamic_cast<T*>(control);
    if (typed == nullptr) GP_FATAL_ERROR();
    return typed;
}

std::u16string Wide(const std::string& text) {
    return GP::Utf8ToWString(text);
}

} // namespace

// Returns 1 with all layers up, or 0 after undoing in reverse order the ones that had started.
int SetupAppModule::Init() {
    if (!UIA::InitUIA(UIA::kUIAInterfaceVersion, MGL::kMGLBuild)) return 0;
    if (MGL::InitMGL(MGL::kMGLVersion, MGL::kMGLBuild)) {
        if (StartApplication(new SetupApp())) return 1;
        DestroyApplication();
        MGL::ExitMGL();
    }
    UIA::ExitUIA();
    return 0;
}

void SetupAppModule::Exit(int initResult) {
    // Zero means that Init failed and has already taken down what it started; going on would end
    // the layers twice.
    if (initResult == 0) return;
    DestroyApplication();
    MGL::ExitMGL();
    UIA::ExitUIA();
}

void SetupForm::OnLoaded() {
    MGL::Form::OnLoaded();
    Bind<MGL::Control>(*this, SetupControl::Ok, "Switch")->AddListener(this);
    Bind<MGL::Control>(*this, SetupControl::Cancel, "Switch")->AddListener(this);
    auto* crop = Bind<MGL::ValueEditControl>(*this, SetupControl::FolderCrop, "ValueEdit");
    auto* source = Bind<MGL::TextEditControl>(*this, SetupControl::Source, "TextEdit");
    auto* destination = Bind<MGL::TextEditControl>(*this, SetupControl::Destination, "TextEdit");
    auto* status = Bind<MGL::TextEditControl>(*this, SetupControl::Status, "TextEdit");
    for (MGL::TextEditControl* field : {source, destination, status})
        field->SetContentInsets(kFieldInset, 0, kFieldInset, 0);
    source->SetText(Wide(state_[kSourceSetting]));
    destination->SetText(Wide(state_[kDestinationSetting]));
    // Text that is not a number is shown as its leading number: an empty setting shows 0, and "2
    // levels" shows 2. OK then stores the number as shown.
    crop->SetValue(MGL::Value::MakeInteger(ParseLeadingInteger(state_[kFolderCropSetting])), false);
    status->SetText(Wide(state_[kStatusSetting]));
    source_ = source;
    destination_ = destination;
    folderCrop_ = crop;
    status_ = status;
}

bool SetupForm::OnControlEvent(std::int32_t controlId, std::uint32_t code, void* /*data*/) {
    if (code != MGL::Notify::Action) return false;
    if (controlId == SetupControl::Ok) {
        // The static casts here hold because OnLoaded stored these pointers only after Bind had
        // checked their types. The list written to is the one given to the dialog, not yet the
        // caller's.
        state_[kSourceSetting] = GP::WStringToUtf8(static_cast<MGL::TextEditControl*>(source_)->GetText());
        state_[kDestinationSetting] = GP::WStringToUtf8(static_cast<MGL::TextEditControl*>(destination_)->GetText());
        state_[kFolderCropSetting] =
            std::to_string(static_cast<MGL::ValueEditControl*>(folderCrop_)->GetValue().GetAsInt());
        state_[kStatusSetting] = GP::WStringToUtf8(static_cast<MGL::TextEditControl*>(status_)->GetText());
        dialog_.result = 1;
        dialog_.EndDialog();
        return true;
    }
    if (controlId == SetupControl::Cancel) {
        dialog_.result = 0;
        dialog_.EndDialog();
        return true;
    }
    return false;
}

SetupDialog::SetupDialog(StateList& state)
    : MGL::Dialog(nullptr, new MGL::FormManager(), true)
    , form_(*this, state) {}

SetupDialog::~SetupDialog() {
    // The form is a member and is destroyed before the base class, so the form manager must let go
    // of it first.
    if (GetFormManager() != nullptr) GetFormManager()->RemoveAllForms();
}

bool RunSetupDialog(OwnerWindow owner, StateList& state) {
    SetupAppModule module;
    module.SetInstance(&RESOURCES::ModuleResources(), GP::FilePath(GP::Utf8ToWString(OwnModulePath())));
    // A zero result still needs ExitAndUnlink. The message comes after it and does not depend on
    // the widget library.
    if (module.LinkAndInit() == 0) {
        module.ExitAndUnlink();
        ShowFatal("Can't start the user interface!");
        return false;
    }
    bool shown = false;
    {
        // The inner block makes the owner window and the resource manager end before the UI layers
        // are taken down below.
        UIA::AttachedWindow ownerWindow;
        // If the owner cannot be attached, the dialog still runs, without a parent.
        const bool attached = owner != 0 && ownerWindow.Attach(owner);
        MGL::ResourceManager resources(&RESOURCES::ModuleResources());
        if (resources.Init(RESOURCES::kPictureMap, RESOURCES::kFontMap)) {
            // The dialog edits a copy, so that a Cancel or a close leaves the list as it came. It is gone before
            // the pictures and fonts its form holds are released.
            StateList edited = state;
            // Declared outside the dialog's block because it is read after the dialog is gone.
            std::int32_t result = 0;
            {
                SetupDialog dialog(edited);
                UIA::WindowParams params;
                params.SetTitle(kApplicationCaption);
                if (attached) {
                    params.parent = &ownerWindow;
                    params.flags |= UIA::WindowParams::ParentGiven;
                }
                params.options = kDialogStyle;
                dialog.SetResourceManager(&resources);
                dialog.GetForm().SetResourceManager(&resources);
                (void)dialog.GetFormManager()->LoadAndAppendForm(&dialog.GetForm(), kSetupFormId, true);
                UIA::Application* application = UIA::Application::GetInstance();
                if (application != nullptr) application->SetMainDialog(&dialog);
                // A form that did not load is never run; the result then stays 0 and the caller's
                // list is untouched.
                shown = dialog.GetForm().IsLoaded() && dialog.Run(params);
                // The application must not keep a pointer to the dialog, which is destroyed at the
                // end of this block.
                if (application != nullptr) application->SetMainDialog(nullptr);
                result = dialog.result;
            }
            if (result == 1) state = std::move(edited);
            resources.Release();
        }
        if (attached) ownerWindow.Detach();
    }
    module.ExitAndUnlink();
    if (!shown) ShowFatal("Can't show the settings dialog!");
    // True means that the dialog was shown, not that OK was pressed: Cancel gives true as well,
    // with the list unchanged.
    return shown;
}

} // namespace MV::INSTALLER
