// tolvar-stats: the statistics viewer of the audio interface's device. Shows the device's stream and driver
// statistics, polled once a second, until its window is closed. Usage: tolvar-stats [--display NAME]

#include "utilities/stats/window/StatsWindow.h"

#include "utilities/common/UtilityProgram.h"

#include "driver/device/DeviceInterfaces.h"

#include "gp/system/LibraryStartup.h"

#include <cstdio>

int main(int argc, char** argv) {
    using namespace MV;
    const char* display = nullptr;
    if (!UTILITIES::ReadDisplayOption(argc, argv, "tolvar-stats [--display NAME]", display)) return 2;
    UTILITIES::UtilityLibraries libraries;
    if (!libraries.Start(GP::MakeApplicationCode("MvST"), u"mv_stats", display)) {
        std::fputs("tolvar-stats: cannot start: no display?\n", stderr);
        return 1;
    }
    {
        STATS::CMv_statsDlg viewer(DEVICE::kStompelInterface);
        STATS::StatsWindow window(viewer);
        if (!window.Open()) {
            std::fputs("tolvar-stats: the window did not open\n", stderr);
            return 1;
        }
        UTILITIES::RunUntil([&] { return !window.IsOpen(); });
    }
    libraries.Stop();
    return 0;
}
