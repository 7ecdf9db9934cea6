#pragma once
// The bar between the sound library page's top and bottom areas. A left-button drag moves the split: the page
// lays its panels out again for the pointer's height. Other buttons do nothing; the cursor shows the resize arrows
// while the pointer is over the bar.
//
// Threads: GUI thread only.

#include "mgl/src/Controls/SubFormControl.h"

#include <cstdint>

namespace MV::TAV::GUI {

class TV4BrowserForm;

class TavResizeBar final : public MGL::SubFormControl {
public:
    static constexpr const char* kClassName = "TavResizeBar";
    static constexpr std::int32_t kFormId = 87;

    void SetBrowserForm(TV4BrowserForm* form) { browserForm = form; }
    bool HandleEvent(std::uint32_t code, void* data) override;

private:
    void UpdateCursor(std::int32_t x, std::int32_t y);

    bool dragging = false;
    // Where the bar was taken, below its top.
    std::int32_t grabY = 0;
    TV4BrowserForm* browserForm = nullptr;
};

} // namespace MV::TAV::GUI
