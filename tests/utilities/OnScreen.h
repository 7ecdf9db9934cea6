#pragma once
// The utilities' libraries started on the private display server for a window test, pumping until something
// happened, and a window's pixels written as a PNG in the build folder for a look.

#include "utilities/common/UtilityProgram.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace MV::TEST {

class OnScreen : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override { libraries.Stop(); }
    UTILITIES::UtilityLibraries libraries;
};

// False when done did not come true within the time.
bool PumpUntil(const std::function<bool()>& done, int milliseconds = 5000);
// Pumps for a while so that every paint has reached the server.
void Settle();
// The window's client area as NAME.png in the build folder; false when it cannot be read or written.
bool WriteScreenshot(std::uintptr_t window, int width, int height, const std::string& name);
// The colour of one pixel of the window, 0xRRGGBB; 0 when it cannot be read.
std::uint32_t PixelAt(std::uintptr_t window, int x, int y);

} // namespace MV::TEST
