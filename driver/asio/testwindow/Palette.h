#pragma once
// The driver's fixed test palette: two layout values and 22 ARGB colours (alpha in the top byte) that the test
// layout paints with. One per process, filled by Init; a second Init changes nothing until Reset empties it again.
// GUI thread.

#include <cstdint>

namespace MV::ASIO {

class Palette {
public:
    static constexpr std::int32_t kColourCount = 22;
    static constexpr std::int32_t kHeaderCount = 2;

    // Colour indices with a meaning of their own; the second background scheme follows at kSecondScheme.
    enum Colour : std::int32_t {
        Normal = 4,
        Over = 5,
        Down = 6,
        FocusBorder = 7,
        Selected = 8,
        Disabled = 9,
        PanelText = 10,
        PanelTextSelected = 11,
    };
    // The second background scheme: the same roles, each colour 8 places further on.
    static constexpr std::int32_t kSecondScheme = 8;

    static void Init();
    static void Reset();
    [[nodiscard]] static bool IsFilled();

    // Out-of-range indices read 0 (no colour, no size).
    [[nodiscard]] static std::uint32_t GetColour(std::int32_t index);
    [[nodiscard]] static std::int32_t GetHeader(std::int32_t index);
    // The switch panel's base unit and its minimum height (three units).
    [[nodiscard]] static std::int32_t GetUnit() { return GetHeader(0); }
    [[nodiscard]] static std::int32_t GetUnitHeight() { return GetHeader(0) * 3; }
    // The switch panel's margin.
    [[nodiscard]] static std::int32_t GetMargin() { return GetHeader(1); }
};

} // namespace MV::ASIO
