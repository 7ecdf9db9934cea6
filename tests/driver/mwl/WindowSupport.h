#pragma once
// What the window tests of the widget library share: the library started on a private display server, pumping the
// UI layer until something happened, and the pixels of a window read back from the server.

#include "MwlTestSupport.h"

#include "uia/picture/Picture.h"

#include <gtest/gtest.h>

#include <functional>

struct _XImage; // Xlib's image; its header stays out, its macros would reach the layer's headers

namespace MV::MWL::Support {

// False when done did not come true within the time.
// The widget library and an application on a window system of the private display server, taken down after the test;
// the test is skipped where no server can start.
class OnDisplay : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    MwlLibrary library;

private:
    bool started_ = false;
};

bool PumpUntil(const std::function<bool()>& done, int milliseconds = 5000);
[[nodiscard]] UIA::Picture ReadBack(_XImage* image);

} // namespace MV::MWL::Support
