#include "host/lv2/Module.h"

#include "browser/controller/InstrumentLink.h"
#include "engine/audio/TolvarAudioClassTV.h"
#include "engine/components/DatabaseRackModel.h"
#include "gp/filetypes/FileTypes.h"
#include "gp/system/CrashReport.h"
#include "host/catalogue/Catalogue.h"
#include "host/catalogue/FactorySounds.h"
#include "host/catalogue/SoundState.h"
#include "host/lv2/Lv2Plugin.h"
#include "host/lv2/PluginKinds.h"
#include "host/lv2ui/Lv2Editor.h"
#include "presets/components/LocalPresetsDB.h"
#include "presets/sound/SoundFile.h"
#include "presets/store/SoundDatabase.h"

#include <lv2/core/lv2.h>

#include <mutex>

namespace MV::HOST {
namespace {

std::mutex gModuleLock;
int gOpenCount = 0;

static_assert(TAV::AUDIO::DatabaseRackModel::kAutomationSlots == kAutomationPorts,
              "every automation port has its slot in the rack");

std::unique_ptr<AB::IInstrument> CreateInstrument() {
    auto instrument = std::make_unique<TAV::AUDIO::TolvarAudioClassTV>();
    instrument->SetRackModel(std::make_unique<TAV::AUDIO::DatabaseRackModel>(MakeCatalogue()));
    instrument->SetStateFormat(std::make_unique<SoundDocumentState>());
    return instrument;
}

// The first open of the module: the libraries, the settings and the crash reports, which stay armed while the
// module is open; the host's own crash handlers run after a report and come back at the last close.
bool Open() {
    if (!StartLibraries()) return false;
    (void)OpenApplicationSettings(); // without them every setting reads as its default
    // Only the module's own crashes: one in the host's code is the host's to report.
    (void)GP::EnableCrashReports(kApplicationName, GP::kMiniCrashReport, GP::CrashScope::Module);
    // The library's sound files and the component presets are of the program's own types: the browser saves and
    // loads the first, the component presets store the second.
    if (SND::GetSoundFileType() == nullptr || TAV::DB::GetLocalPresetsFileType() == nullptr) {
        const GP::FileTypeBatch batch = GP::BeginFileTypeBatch();
        (void)SND::RegisterSoundFileType();
        (void)TAV::DB::RegisterLocalPresetsFileType();
        (void)GP::EndFileTypeBatch(batch);
    }
    DB::InitSoundDatabaseForApp(); // the sound library, shared by every instance of the process
    SetInstrumentFactory(&CreateInstrument);
    // Every instance's browser manager makes its controller here.
    TAV::GUI::RegisterBrowserControllerFactory();
    return true;
}

void Close() {
    DB::ExitSoundDatabaseForApp();
    GP::DisableCrashReports();
    StopLibraries();
}

// Each descriptor opens the module around the adapter's instance.
template <int Kind>
struct ModuleEntry {
    static const LV2_Descriptor& Inner() { return *GetLv2Descriptor(Kind); }

    static LV2_Handle Instantiate(const LV2_Descriptor*, double rate, const char* bundle,
                                  const LV2_Feature* const* features) {
        if (WinPlugInOpen(kModuleOpenCode) == 0) return nullptr;
        // Before the instance starts: its start-up takes the copied factory sounds into the library.
        try {
            if (bundle != nullptr) (void)TakeFactorySounds(bundle);
        } catch (...) {
            // Without them the instance starts all the same; the next one tries again.
        }
        LV2_Handle handle = Inner().instantiate(&Inner(), rate, bundle, features);
        if (handle == nullptr) WinPlugInClose();
        return handle;
    }
    static void Cleanup(LV2_Handle handle) {
        Inner().cleanup(handle);
        DB::CommitSoundDatabase(); // what the instance changed in the library is kept
        WinPlugInClose();
    }
    static const void* ExtensionData(const char* uri) { return Inner().extension_data(uri); }

    static const LV2_Descriptor& Descriptor() {
        static const LV2_Descriptor d{Inner().URI,      Instantiate,  Inner().connect_port,
                                      Inner().activate, Inner().run,  Inner().deactivate,
                                      Cleanup,          ExtensionData};
        return d;
    }
};

// The editor opens the module too: it may outlive its instance's descriptor calls.
struct EditorEntry {
    static const LV2UI_Descriptor& Inner() { return *GetLv2UiDescriptor(0); }

    static LV2UI_Handle Instantiate(const LV2UI_Descriptor*, const char* pluginUri, const char* bundle,
                                    LV2UI_Write_Function write, LV2UI_Controller controller, LV2UI_Widget* widget,
                                    const LV2_Feature* const* features) {
        if (WinPlugInOpen(kModuleOpenCode) == 0) return nullptr;
        LV2UI_Handle handle = Inner().instantiate(&Inner(), pluginUri, bundle, write, controller, widget, features);
        if (handle == nullptr) WinPlugInClose();
        return handle;
    }
    static void Cleanup(LV2UI_Handle handle) {
        Inner().cleanup(handle);
        WinPlugInClose();
    }
    static const LV2UI_Descriptor& Descriptor() {
        static const LV2UI_Descriptor d{Inner().URI, Instantiate, Cleanup, Inner().port_event, Inner().extension_data};
        return d;
    }
};

} // namespace
} // namespace MV::HOST

extern "C" {

int WinPlugInOpen(int code) {
    if (code != MV::HOST::kModuleOpenCode) return 0;
    try {
        const std::lock_guard hold(MV::HOST::gModuleLock);
        if (MV::HOST::gOpenCount == 0 && !MV::HOST::Open()) return 0;
        ++MV::HOST::gOpenCount;
        return 1;
    } catch (...) {
        return 0;
    }
}

int WinPlugInClose() {
    try {
        const std::lock_guard hold(MV::HOST::gModuleLock);
        if (MV::HOST::gOpenCount == 0) return 0;
        if (--MV::HOST::gOpenCount == 0) MV::HOST::Close();
        return 1;
    } catch (...) {
        return 0;
    }
}

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(std::uint32_t index) {
    switch (index) {
    case 0:
        return &MV::HOST::ModuleEntry<0>::Descriptor();
    case 1:
        return &MV::HOST::ModuleEntry<1>::Descriptor();
    case 2:
        return &MV::HOST::ModuleEntry<2>::Descriptor();
    default:
        return nullptr;
    }
}

LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(std::uint32_t index) {
    return index == 0 ? &MV::HOST::EditorEntry::Descriptor() : nullptr;
}

} // extern "C"
