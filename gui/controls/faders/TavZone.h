#pragma once
// A bar marking a range of its width in the range colour, for the views that show a split point or a zone.
// No input; the views set the range.

#include "mgl/src/Controls/Control.h"

#include <cstdint>

namespace MV::TAV::GUI {

class TavZone : public MGL::Control {
public:
    static constexpr const char* kClassName = "TavZone";
    static constexpr std::uint32_t kBackgroundColour = 0xFF0F1214;
    static constexpr std::uint32_t kRangeColour = 0xFFE8A30A;

    void SetBounds(const GP::Rect& rect) override;
    void Paint(UIA::Picture& picture) override;

    // Fractions of the width.
    void SetRange(float start, float end);
    void SetRangeShown(bool shown);
    [[nodiscard]] float GetRangeStart() const { return rangeStart; }
    [[nodiscard]] float GetRangeEnd() const { return rangeEnd; }
    [[nodiscard]] bool IsRangeShown() const { return rangeShown; }

private:
    bool rangeShown = true;
    float rangeStart = 0.0f;
    float rangeEnd = 1.0f;
};

} // namespace MV::TAV::GUI
