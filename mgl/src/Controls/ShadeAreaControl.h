#pragma once
// A rectangle filled with one colour, above the usual layer so that it can dim what lies under it.
//
// Record after the common control record: Int32 version 1, then the ARGB colour.

#include "mgl/src/Controls/Control.h"

namespace MV::MGL {

class ShadeAreaControl : public Control {
public:
    static constexpr std::int32_t kNewestVersion = 1;
    static constexpr std::uint32_t kShadeLayer = 4;

    ShadeAreaControl() { SetLayer(kShadeLayer); }

    [[nodiscard]] bool IsTransparent() const override { return colour_ < 0xFF000000u; }
    void Paint(UIA::Picture& picture) override {
        if (filled_) picture.FillRectangle(GetBounds(), colour_);
    }
    [[nodiscard]] bool ReadFromStream(GP::Stream& stream) override;
    [[nodiscard]] bool WriteToStream(GP::Stream& stream) override;

    void SetColour(std::uint32_t argb) {
        if (argb == colour_) return;
        colour_ = argb;
        Invalidate();
    }
    void SetFilled(bool on) {
        if (on == filled_) return;
        filled_ = on;
        Invalidate();
    }
    [[nodiscard]] std::uint32_t GetColour() const { return colour_; }

private:
    std::uint32_t colour_ = 0xFF800000;
    bool filled_ = true;
};

} // namespace MV::MGL
