/*
 * Wraps the editor window in the C interface that LV2 hosts call. Instantiate creates an EditorUi,
 * whose Open collects the host's features, finds the running instance and builds the editor inside
 * the host's window; the object then travels as the opaque handle until Cleanup deletes it. Idle
 * calls drive the UI, and edits come back through the EditListener methods, which turn automation
 * slots into port indices for the host. Every entry point that runs editor code catches
 * exceptions, because none may cross into a C caller.
 */
#include "host/lv2ui/Lv2Editor.h"

#include "engine/audio/TolvarAudioClassTV.h"
#include "engine/components/DatabaseRackModel.h"
#include "gui/editor/app/EditorLibraries.h"
#include "gui/editor/window/TolvarEditor.h"
#include "host/lv2/Lv2Plugin.h"
#include "host/lv2/PluginKinds.h"
#include "uia/app/UiLoop.h"
#include "uia/windows/HostWindows.h"

#include <lv2/instance-access/instance-access.h>

#include <cstring>
#include <memory>

namespace MV::HOST {
namespace {

// One open editor.
class EditorUi final : public UIA::ResizeHandler, public EditListener {
public:
    ~EditorUi() {
        // The order matters: first the instance stops reporting to this object, then the editor
        // goes while its parent window is still attached, and the libraries it uses stop last.
        // After InstanceGone the pointer is null and the first step is skipped.
        if (instance != nullptr) SetInstanceEditListener(instance, nullptr);
        editor.reset();
        parent.Detach();
        if (librariesStarted) TAV::GUI::StopEditorLibraries();
    }

    bool Open(const LV2_Feature* const* features, LV2UI_Write_Function writeFunction, LV2UI_Controller controllerHandle,
              LV2UI_Widget* widget) {
        void* parentWindow = nullptr;
        // The feature array ends with a null pointer. Resize and touch are optional and stay null
        // when the host lacks them; the parent window and the instance are required further down.
        for (int i = 0; features != nullptr && features[i] != nullptr; ++i) {
            const char* uri = features[i]->URI;
            if (std::strcmp(uri, LV2_UI__parent) == 0)
                parentWindow = features[i]->data;
            else if (std::strcmp(uri, LV2_INSTANCE_ACCESS_URI) == 0)
                instance = features[i]->data;
            else if (std::strcmp(uri, LV2_UI__resize) == 0)
                hostResize = static_cast<const LV2UI_Resize*>(features[i]->data);
            else if (std::strcmp(uri, LV2_UI__touch) == 0)
                touch = static_cast<const LV2UI_Touch*>(features[i]->data);
        }
        write = writeFunction;
        controller = controllerHandle;
        // The instance must be one of this module's, live.
        auto* instrument = dynamic_cast<TAV::AUDIO::TolvarAudioClassTV*>(FindInstanceInstrument(instance));
        kind = FindInstanceKind(instance);
        // A null at any link of this chain leaves the model null, so one test below covers an
        // instrument that was not found as well as a rack of another type.
        auto* model =
            instrument != nullptr ? dynamic_cast<TAV::AUDIO::DatabaseRackModel*>(instrument->GetRackModel()) : nullptr;
        if (model == nullptr || kind == nullptr || parentWindow == nullptr) return false;
        // Remembered so that the destructor stops the libraries only if this editor started them.
        // From here on a failed step just returns false, and the destructor undoes what was done.
        librariesStarted = TAV::GUI::StartEditorLibraries();
        if (!librariesStarted) return false;
        if (!parent.Attach(reinterpret_cast<UIA::NativeHandle>(parentWindow))) return false;
        editor = std::make_unique<TAV::GUI::TolvarEditor>(model->GetDatabase());
        if (!editor->Open(parent, this)) return false;
        if (instrument->HasBrowserController()) editor->AttachBrowser(instrument->GetBrowserController());
        editor->AttachBanks(instrument->GetPresetManager());
        // Registered only after the last step that can fail, so edits are reported to an editor
        // that is fully open.
        SetInstanceEditListener(instance, this);
        *widget = reinterpret_cast<LV2UI_Widget>(editor->GetHandle());
        return true;
    }

    // The host's idle call: the process's windows, posted events and timers. Non-zero once the editor has closed.
    int Idle() {
        UIA::PumpUI();
        return editor ? 0 : 1;
    }

    // Clearing the pointer keeps the destructor from calling on an instance that no longer exists.
    // The next Idle returns 1, which tells the host to close the UI.
    void InstanceGone() override {
        // What the editor holds of the instance goes with it; the host's window stays empty until it closes the UI.
        editor.reset();
        instance = nullptr;
    }

    // The host resized the editor's window.
    int HostResized(int width, int height) {
        if (editor) editor->OnHostResized({width, height});
        return 0;
    }

    // The editor is given the new size directly too, so it follows even when the host offers no
    // resize feature.
    void RequestSize(std::int32_t width, std::int32_t height) override {
        if (hostResize != nullptr) hostResize->ui_resize(hostResize->handle, width, height);
        if (editor) editor->OnHostResized({width, height});
    }

    void BeginEdit(int slot) override { Touch(slot, true); }
    void SetEditValue(int slot, float normalised) override {
        if (write == nullptr || !ValidSlot(slot)) return;
        // Protocol 0 means a plain float for a control port. For mono to stereo, slot 5 goes to
        // port 1 + 2 + 3 + 5 = 11.
        write(controller, static_cast<std::uint32_t>(AutomationPortIndex(*kind, slot)), sizeof(float), 0, &normalised);
    }
    void EndEdit(int slot) override { Touch(slot, false); }

private:
    // A slot outside the pool would land on a neighbouring port: -1 on the latency report and 64
    // on the free-wheeling flag.
    [[nodiscard]] bool ValidSlot(int slot) const { return kind != nullptr && slot >= 0 && slot < kAutomationPorts; }
    void Touch(int slot, bool grabbed) {
        if (touch == nullptr || !ValidSlot(slot)) return;
        touch->touch(touch->handle, static_cast<std::uint32_t>(AutomationPortIndex(*kind, slot)), grabbed);
    }

    UIA::AttachedWindow parent;
    std::unique_ptr<TAV::GUI::TolvarEditor> editor;
    void* instance = nullptr;
    const PluginKind* kind = nullptr;
    const LV2UI_Resize* hostResize = nullptr;
    const LV2UI_Touch* touch = nullptr;
    LV2UI_Write_Function write = nullptr;
    LV2UI_Controller controller = nullptr;
    bool librariesStarted = false;
};

EditorUi* Self(LV2UI_Handle handle) {
    return static_cast<EditorUi*>(handle);
}

LV2UI_Handle Instantiate(const LV2UI_Descriptor*, const char* /*pluginUri*/, const char* /*bundlePath*/,
                         LV2UI_Write_Function write, LV2UI_Controller controller, LV2UI_Widget* widget,
                         const LV2_Feature* const* features) {
    try {
        auto ui = std::make_unique<EditorUi>();
        if (!ui->Open(features, write, controller, widget)) return nullptr;
        // Ownership passes to the host's handle here; on the earlier return the unique_ptr still
        // destroys the half-open editor.
        return ui.release();
    } catch (...) {
        return nullptr;
    }
}

void Cleanup(LV2UI_Handle handle) {
    try {
        delete Self(handle);
    } catch (...) {
    }
}

// Every parameter the host could tell of reaches the editor through its instance; port events need nothing.
void PortEvent(LV2UI_Handle, std::uint32_t, std::uint32_t, std::uint32_t, const void*) {}

int Idle(LV2UI_Handle handle) {
    try {
        return Self(handle)->Idle();
    } catch (...) {
        // Non-zero reads as closed, so a failing editor is not called again and again.
        return 1;
    }
}

int Resize(LV2UI_Feature_Handle handle, int width, int height) {
    try {
        // As extension data the function receives the UI handle from the host, which is why the
        // table in ExtensionData can leave its own handle null.
        return Self(static_cast<LV2UI_Handle>(handle))->HostResized(width, height);
    } catch (...) {
        return 1;
    }
}

const void* ExtensionData(const char* uri) {
    // Static, because the host keeps the returned pointers after the call.
    static const LV2UI_Idle_Interface idle{Idle};
    static const LV2UI_Resize resize{nullptr, Resize};
    if (std::strcmp(uri, LV2_UI__idleInterface) == 0) return &idle;
    if (std::strcmp(uri, LV2_UI__resize) == 0) return &resize;
    return nullptr;
}

constexpr LV2UI_Descriptor kDescriptor{kEditorUri, Instantiate, Cleanup, PortEvent, ExtensionData};

} // namespace

// Hosts count the index up from 0 until they get null.
const LV2UI_Descriptor* GetLv2UiDescriptor(std::uint32_t index) {
    return index == 0 ? &kDescriptor : nullptr;
}

} // namespace MV::HOST
