// tolvar-panel: the control panel of the audio interface: latency presets, the USB and audio buffer sizes and the
// sample rate, set on the device while its window is shown. One runs per user; a second start shows the first one's
// window and ends with 1. Usage: tolvar-panel [--display NAME]

#include "utilities/panel/SingleInstance.h"
#include "utilities/panel/window/PanelWindow.h"

#include "utilities/common/UtilityProgram.h"

#include "driver/device/DeviceInterfaces.h"

#include "gp/system/LibraryStartup.h"

#include <cstdio>

namespace {

constexpr std::string_view kInstanceFolder = "tolvar-panel";

} // namespace

int main(int argc, char** argv) {
    using namespace MV;
    const char* display = nullptr;
    if (!UTILITIES::ReadDisplayOption(argc, argv, "tolvar-panel [--display NAME]", display)) return 2;
    PANEL::SingleInstance instance;
    const auto outcome = instance.Claim(kInstanceFolder);
    if (outcome == PANEL::SingleInstance::Outcome::AskedFirst || outcome == PANEL::SingleInstance::Outcome::OtherSilent)
        return 1;

    UTILITIES::UtilityLibraries libraries;
    if (!libraries.Start(GP::MakeApplicationCode("MvCP"), PANEL::CMainFrame::kCaption, display)) {
        std::fputs("tolvar-panel: cannot start: no display?\n", stderr);
        return 1;
    }
    {
        // The panel's device lives as long as the program.
        PANEL::CMvStaticDrvIntf device(DEVICE::kRoamerInterface);
        PANEL::PanelWindow window(device, DEVICE::kRoamerInterface);
        if (!window.Open()) {
            std::fputs("tolvar-panel: the window did not open\n", stderr);
            return 1;
        }
        if (outcome == PANEL::SingleInstance::Outcome::First) (void)instance.Listen([&window] { window.PostReopen(); });
        UTILITIES::RunUntil([&] { return !window.IsOpen(); });
    }
    libraries.Stop();
    return 0;
}
