/*
 * Puts the widget library on a real window system for a test, pumps the UI until a condition holds
 * or time runs out, and turns an X image into a picture. SetUp installs the window system before
 * it starts the application, and TearDown undoes the two in reverse.
 */
#include "WindowSupport.h"

#include "tests/support/PrivateXvfb.h"
#include "uia/app/Application.h"
#include "uia/app/UiLoop.h"
#include "uia/platform/WindowSystem.h"
#include "uia/x11/X11WindowSystem.h"

#include <chrono>

// Last: Xlib's macros would otherwise reach the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace MV::MWL::Support {

void OnDisplay::SetUp() {
    const TEST::PrivateXvfb& x = TEST::PrivateXvfb::Get();
    if (!x.ok()) GTEST_SKIP() << x.reason;
    auto system = UIA::CreateX11WindowSystem(x.name.c_str());
    ASSERT_TRUE(system);
    UIA::InstallWindowSystem(std::move(system));
    ASSERT_TRUE(library.Module().StartApplication(new UIA::Application()));
    started_ = true;
}

void OnDisplay::TearDown() {
    // TearDown also runs after a skip or a failed SetUp, so each part is undone only if it was set
    // up.
    if (started_) library.Module().DestroyApplication();
    if (UIA::PeekWindowSystem() != nullptr) UIA::ReleaseWindowSystem();
}

bool PumpUntil(const std::function<bool()>& done, int milliseconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        UIA::PumpUI();
        if (UIA::WindowSystem* ws = UIA::PeekWindowSystem()) ws->Wait(10);
    }
    return true;
}

UIA::Picture ReadBack(_XImage* image) {
    UIA::Picture picture;
    (void)picture.SetSize(image->width, image->height);
    // Alpha is set to 255 for each pixel, as just the low 24 bits of the X pixel are kept.
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x)
            picture.GetRow(y)[x] = 0xFF000000u | static_cast<std::uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF);
    return picture;
}

} // namespace MV::MWL::Support
