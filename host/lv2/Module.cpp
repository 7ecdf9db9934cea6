#include "host/lv2/Module.h"

#include "dsp/base/DspLibrary.h"
#include "engine/audio/TolvarAudioClassTV.h"
#include "gp/system/LibraryStartup.h"
#include "gp/system/Version.h"
#include "gp/xml/XmlDocument.h"
#include "host/lv2/Lv2Plugin.h"
#include "host/lv2/PluginKinds.h"

#include <lv2/core/lv2.h>

#include <mutex>

namespace MV::HOST {
namespace {

constexpr std::uint32_t kBuild = GP::kBuildSeries | GP::kPlugInBuildNumber;

std::mutex gModuleLock;
int gOpenCount = 0;

bool StartLibraries() {
    if (!GP::InitGPLibrary(GP::MakeApplicationCode("MvT4"), u"Tolvar 4", GP::kGPLibraryVersion, kBuild)) return false;
    if (!GP::InitXmlLibrary(GP::kXmlLibraryVersion, kBuild)) {
        GP::ExitGPLibrary();
        return false;
    }
    if (!DSP::InitDSPLibrary(DSP::kDSPLibraryVersion, kBuild)) {
        GP::ExitXmlLibrary();
        GP::ExitGPLibrary();
        return false;
    }
    SetInstrumentFactory(
        []() -> std::unique_ptr<AB::IInstrument> { return std::make_unique<TAV::AUDIO::TolvarAudioClassTV>(); });
    return true;
}

void StopLibraries() {
    DSP::ExitDSPLibrary();
    GP::ExitXmlLibrary();
    GP::ExitGPLibrary();
}

// Each descriptor opens the module around the adapter's instance.
template <int Kind>
struct ModuleEntry {
    static const LV2_Descriptor& Inner() { return *GetLv2Descriptor(Kind); }

    static LV2_Handle Instantiate(const LV2_Descriptor*, double rate, const char* bundle,
                                  const LV2_Feature* const* features) {
        if (WinPlugInOpen(kModuleOpenCode) == 0) return nullptr;
        LV2_Handle handle = Inner().instantiate(&Inner(), rate, bundle, features);
        if (handle == nullptr) WinPlugInClose();
        return handle;
    }
    static void Cleanup(LV2_Handle handle) {
        Inner().cleanup(handle);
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

} // namespace
} // namespace MV::HOST

extern "C" {

int WinPlugInOpen(int code) {
    if (code != MV::HOST::kModuleOpenCode) return 0;
    try {
        const std::lock_guard hold(MV::HOST::gModuleLock);
        if (MV::HOST::gOpenCount == 0 && !MV::HOST::StartLibraries()) return 0;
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
        if (--MV::HOST::gOpenCount == 0) MV::HOST::StopLibraries();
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

} // extern "C"
