#pragma once
// What both device utilities do around their window: start the foundation library, the UI layer and the driver's
// widget library over a module whose resources are the driver's fonts, connect the display, and run the UI loop
// until the program's window is gone. Also the look both windows share.

#include "driver/mwl/style/StyleSheet.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace MV::MWL {
class Bar;
}

namespace MV::UTILITIES {

// Brings the libraries up; each start may be followed by one Stop. A display is connected on demand: the named one,
// else $DISPLAY. False, with nothing left started, when a library does not start or no display can be opened.
class UtilityLibraries {
public:
    UtilityLibraries() = default;
    UtilityLibraries(const UtilityLibraries&) = delete;
    UtilityLibraries& operator=(const UtilityLibraries&) = delete;
    ~UtilityLibraries() { Stop(); }

    // The application code (GP::MakeApplicationCode) and name go to the foundation library.
    [[nodiscard]] bool Start(std::uint32_t applicationCode, std::u16string_view name, const char* display);
    void Stop();

private:
    bool started_ = false;
    bool connected_ = false;
};

// The programs' one option, "--display NAME": true with the name (null for $DISPLAY), false after printing the usage
// line on a wrong command line.
[[nodiscard]] bool ReadDisplayOption(int argc, char** argv, const char* usage, const char*& display);

// A bar of the given direction and style class, for the windows' layouts.
[[nodiscard]] MWL::Bar* MakeBar(std::int32_t direction, const char* styleClass);

// Pumps the UI layer until done() is true, or the layer shuts down.
void RunUntil(const std::function<bool()>& done);

// The utilities' stylesheet: a light dialog look with group frames, buttons, lists and text wells.
[[nodiscard]] std::unique_ptr<MWL::StyleSheet> MakeUtilitySheet();

} // namespace MV::UTILITIES
