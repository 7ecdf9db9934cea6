/*
 * Starts the libraries on a private X server for tests of the utilities, runs their UI loop and
 * reads back what their windows show. Pixels are read through a separate, short-lived connection,
 * so they are what the server holds and not what the program believes it drew. Painting happens
 * only while the loop runs, so a test pumps with `PumpUntil` or `Settle` before it reads a window.
 */
#include "tests/utilities/OnScreen.h"

#include "tests/support/PicturePng.h"
#include "tests/support/PrivateXvfb.h"
#include "tests/utilities/ServedDevice.h"
#include "uia/app/UiLoop.h"
#include "uia/picture/Picture.h"
#include "uia/platform/WindowSystem.h"

#include "gp/system/LibraryStartup.h"

#include <chrono>
#include <cstdio>

// Last: Xlib's macros would otherwise reach the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace MV::TEST {

void OnScreen::SetUp() {
    (void)UsePrivateRuntime();
    const PrivateXvfb& x = PrivateXvfb::Get();
    if (!x.ok()) GTEST_SKIP() << x.reason;
    // The display name is passed on explicitly, so the libraries open the private server.
    ASSERT_TRUE(libraries.Start(GP::MakeApplicationCode("MvUT"), u"utilities test", x.name.c_str()));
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

void Settle() {
    (void)PumpUntil([] { return false; }, 300);
}

namespace {

// Hands the image to the callback and frees it afterwards, so the callback must not keep the
// pointer. False means that the callback did not run.
template <class F>
bool WithImage(std::uintptr_t window, int width, int height, F&& use) {
    Display* display = XOpenDisplay(PrivateXvfb::Get().name.c_str());
    if (display == nullptr) return false;
    XImage* image = XGetImage(display, static_cast<::Window>(window), 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    const bool ok = image != nullptr;
    if (ok) {
        use(image);
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return ok;
}

} // namespace

bool WriteScreenshot(std::uintptr_t window, int width, int height, const std::string& name) {
    bool written = false;
    const bool read = WithImage(window, width, height, [&](XImage* image) {
        UIA::Picture picture;
        (void)picture.SetSize(image->width, image->height);
        for (int y = 0; y < image->height; ++y)
            for (int x = 0; x < image->width; ++x)
                picture.GetRow(y)[x] = 0xFF000000u | static_cast<std::uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF);
        const std::string path = std::string(TOLVAR_BUILD_DIR) + "/" + name + ".png";
        written = WritePicturePng(picture, path.c_str());
        std::printf("screenshot written to %s\n", path.c_str());
    });
    return read && written;
}

// Reads from the origin to the point, so (x, y) is the image's last pixel. A failed read gives 0,
// like black.
std::uint32_t PixelAt(std::uintptr_t window, int x, int y) {
    std::uint32_t colour = 0;
    (void)WithImage(window, x + 1, y + 1,
                    [&](XImage* image) { colour = static_cast<std::uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF); });
    return colour;
}

} // namespace MV::TEST
