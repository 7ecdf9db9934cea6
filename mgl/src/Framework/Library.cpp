#include "mgl/src/Framework/Library.h"

#include "mgl/src/Controls/Control.h"
#include "mgl/src/Controls/LabelControl.h"
#include "mgl/src/Controls/LevelMonitorControl.h"
#include "mgl/src/Controls/ScopeControl.h"
#include "mgl/src/Controls/SelectorControl.h"
#include "mgl/src/Controls/ShadeAreaControl.h"
#include "mgl/src/Controls/SubFormControl.h"
#include "mgl/src/Controls/SwitchControl.h"
#include "mgl/src/Controls/TextEditControl.h"
#include "mgl/src/Controls/TreeControl.h"
#include "mgl/src/Controls/ValueEditControl.h"
#include "mgl/src/Detail/ScrollablePane.h"
#include "mgl/src/Framework/ClassRegistry.h"
#include "mgl/src/Lists/ListControl2.h"
#include "mgl/src/Menus/ButtonMenuControl.h"

#include "uia/app/UiaStartup.h"

#include "gp/memory/RegularAllocator.h"
#include "gp/system/FatalError.h"
#include "gp/system/Version.h"

namespace MV::MGL {

namespace {

bool gInitialised = false;
bool gHoldsRegionPool = false;

constexpr std::uint32_t kGPVersion = 0x2010000;
constexpr std::uint32_t kUIAVersion = 0x3020000;

// The library's classes in their registration order; a legacy alias follows its class.
struct BuiltInClass {
    const char* name;
    ControlFactory factory;
};
const BuiltInClass kBuiltInClasses[] = {
    {"ButtonMenu", &MakeControl<ButtonMenuControl>},
    {"Generic", &MakeControl<GenericControl>},
    {"Label", &MakeControl<LabelControl>},
    {"LevelMonitor", &MakeControl<LevelMonitorControl>},
    {"levelMonitor.dll", &MakeControl<LevelMonitorControl>},
    {"List2", &MakeControl<ListControl2>},
    {"Scope", &MakeControl<ScopeControl>},
    {"scope.dll", &MakeControl<ScopeControl>},
    {"Selector", &MakeControl<SelectorControl>},
    {"selector.dll", &MakeControl<SelectorControl>},
    {"StackedSubForm", &MakeControl<StackedSubFormControl>},
    {"ShadeArea", &MakeControl<ShadeAreaControl>},
    {"Shade Area", &MakeControl<ShadeAreaControl>},
    {"SubForm", &MakeControl<SubFormControl>},
    {"Switch", &MakeControl<SwitchControl>},
    {"switch.dll", &MakeControl<SwitchControl>},
    {"TextEdit", &MakeControl<TextEditControl>},
    {"Tree View", &MakeControl<TreeControl>},
    {"ValueEdit", &MakeControl<ValueEditControl>},
};

} // namespace

std::uint16_t CheckMGLVersion(std::uint32_t version, std::uint32_t build) {
    if (version != kMGLVersion || (build & 0xFFFFu) != (kMGLBuild & 0xFFFFu)) GP_FATAL_ERROR();
    if ((build >> 16) != (kMGLBuild >> 16)) GP_FATAL_ERROR();
    return static_cast<std::uint16_t>(build & 0xFFFFu);
}

bool InitMGL(std::uint32_t version, std::uint32_t build) {
    if (gInitialised) GP_FATAL_ERROR();
    (void)GP::VerifyGPLibraryVersion(kGPVersion, kMGLBuild);
    (void)UIA::CheckUIAVersion(kUIAVersion, kMGLBuild);
    (void)CheckMGLVersion(version, build);
    try {
        gHoldsRegionPool = GP::AcquireRegionAllocator();
    } catch (...) {
        gHoldsRegionPool = false;
    }
    if (!gHoldsRegionPool) {
        ExitMGL();
        return false;
    }
    for (const BuiltInClass& c : kBuiltInClasses)
        RegisterControlClass(c.name, c.factory);
    DETAIL::ScrollablePane::InstallLibraryTemplate(true);
    gInitialised = true;
    return true;
}

void ExitMGL() {
    ClearFormClassRegistry();
    ClearControlClassRegistry();
    DETAIL::ScrollablePane::InstallLibraryTemplate(false);
    if (gHoldsRegionPool) GP::ReleaseRegionAllocator();
    gHoldsRegionPool = false;
    gInitialised = false;
    PopupMenu::CloseAll();
}

bool IsMGLInitialised() {
    return gInitialised;
}

} // namespace MV::MGL
