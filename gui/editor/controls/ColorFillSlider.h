#pragma once
// A horizontal slider that fills the stretch between its centre and its handle in one colour, so that a value
// either side of the middle (a balance, a detune) reads at a glance.

#include "mgl/src/Controls/SelectorControl.h"

#include <cstdint>

namespace MV::TAV::GUI {

class ColorFillSlider final : public MGL::SelectorControl {
public:
    static constexpr std::uint32_t kDefaultFill = 0xFFF0A23B;

    void Paint(UIA::Picture& picture) override;

    void SetFillColour(std::uint32_t argb) {
        if (argb == fill) return;
        fill = argb;
        Invalidate();
    }
    [[nodiscard]] std::uint32_t GetFillColour() const { return fill; }

private:
    std::uint32_t fill = kDefaultFill;
};

} // namespace MV::TAV::GUI
