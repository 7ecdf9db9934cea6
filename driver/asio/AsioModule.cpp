#include "driver/asio/AsioModule.h"

#include "driver/asio/testwindow/Palette.h"
#include "driver/mwl/MwlStartup.h"
#include "driver/mwl/fonts/DriverFonts.h"

#include "gp/files/FilePath.h"
#include "gp/system/LibraryStartup.h"
#include "gp/system/Version.h"
#include "gp/text/Convert.h"
#include "uia/app/UiaStartup.h"

#include <climits>
#include <cstdlib>
#include <dlfcn.h>

namespace MV::ASIO {

namespace {

constexpr std::uint32_t kGPInterfaceVersion = 0x2010000;
constexpr std::uint32_t kUIAInterfaceVersion = 0x3020000;
constexpr std::uint32_t kBuild = 0x70012;

// The library's one module, the layer's module singleton from load to unload.
ASIOModule gModule;
int gModuleUsers = 0;

} // namespace

int ASIOModule::Init() {
    GP::SetDeliverableBuildNumber(static_cast<std::uint16_t>(kBuild & 0xFFFF));
    if (!GP::InitGPLibrary(GP::MakeApplicationCode("MvAS"), u"ASIO", kGPInterfaceVersion, kBuild)) return 0;
    if (!UIA::InitUIA(kUIAInterfaceVersion, kBuild)) {
        UIA::ExitUIA();
        GP::ExitGPLibrary();
        return 0;
    }
    if (!MWL::InitMWL(MWL::kMWLInterfaceVersion, kBuild)) {
        UIA::ExitUIA();
        GP::ExitGPLibrary();
        return 0;
    }
    (void)StartApplication(new ASIOApp());
    return 1;
}

void ASIOModule::Exit(int initResult) {
    if (initResult == 0) return;
    DestroyApplication();
    // The test palette is filled on demand while the libraries run; the next start fills it afresh.
    Palette::Reset();
    MWL::ExitMWL();
    UIA::ExitUIA();
    GP::ExitGPLibrary();
}

std::optional<std::string> LoadedModulePath() {
    Dl_info info{};
    static const int anchor = 0;
    if (::dladdr(&anchor, &info) == 0 || info.dli_fname == nullptr || info.dli_fname[0] == '\0') return std::nullopt;
    char resolved[PATH_MAX];
    if (::realpath(info.dli_fname, resolved) == nullptr) return std::nullopt;
    return std::string(resolved);
}

bool StartModuleUser() {
    if (gModuleUsers == 0) {
        const auto path = LoadedModulePath();
        if (!path) return false;
        // The foundation library and the UI layer keep process-wide state past their exit; once started, the
        // library stays mapped so that a host's unload cannot leave that state behind unreachable, and a reload
        // finds it again. The host's own handle and DllCanUnloadNow are unchanged.
        static void* const pinned = ::dlopen(path->c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        (void)pinned;
        UIA::SetModuleInstance(&MWL::GetDriverFontTable(), GP::FilePath(GP::Utf8ToWString(*path)));
        if (!UIA::InitModule()) {
            UIA::ExitModule();
            return false;
        }
    }
    ++gModuleUsers;
    return true;
}

void EndModuleUser() {
    if (gModuleUsers == 1) {
        UIA::ExitModule();
        UIA::SetModuleInstance(nullptr);
    }
    if (gModuleUsers > 0) --gModuleUsers;
}

} // namespace MV::ASIO
