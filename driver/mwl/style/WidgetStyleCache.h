#pragma once
// The painted style values of one widget, resolved once per restyle: for every property the values that the
// stylesheets give the widget in any state, each with the state conditions under which it applies. Painting picks
// per property the first entry whose conditions the widget meets now, with no lookup and no allocation.

#include "driver/mwl/style/StyleSelector.h"

#include "gp/geometry/Point.h"

#include <array>
#include <cstdint>
#include <vector>

namespace MV::UIA {
class Font;
class Picture;
} // namespace MV::UIA

namespace MV::MWL {

class Widget;
class WidgetResources;

enum class ColourSlot : std::int32_t {
    Background = 0,
    SelectionBackground = 1,
    Foreground = 2,
    SelectionForeground = 3,
    BackgroundBorder = 4,
    ForegroundBorder = 5,
};

class WidgetStyleCache {
public:
    WidgetStyleCache(const Widget& widget, WidgetResources& resources);

    // Rebuilds every list from the widget's stylesheets.
    void Update();

    // Slots 0 to 3; with border, slot 4 for slot 0 and slot 5 for the others.
    [[nodiscard]] std::uint32_t GetColour(std::int32_t slot, bool border) const;
    [[nodiscard]] UIA::Font* GetFont() const;
    // Horizontal (left by default) OR vertical (centred by default).
    [[nodiscard]] std::int32_t GetAlignment() const;
    [[nodiscard]] UIA::Picture* GetPicture() const;
    [[nodiscard]] std::int32_t GetAnimationIndex() const;
    [[nodiscard]] GP::Point GetPictureDisplacement() const;
    [[nodiscard]] GP::Point GetTextDisplacement() const;
    [[nodiscard]] bool IncludesMargin() const;

    template <typename T>
    struct Entry {
        StateConditions states;
        T value;
    };
    template <typename T>
    using List = std::vector<Entry<T>>;

    [[nodiscard]] const List<std::uint32_t>& GetColourList(ColourSlot slot) const {
        return colours_[static_cast<std::size_t>(slot)];
    }

private:
    template <typename T>
    const T* Pick(const List<T>& list) const;

    const Widget& widget_;
    std::array<List<std::uint32_t>, 6> colours_;
    List<UIA::Font*> fonts_;
    UIA::Font* defaultFont_ = nullptr;
    List<std::int32_t> horizontal_;
    List<std::int32_t> vertical_;
    List<UIA::Picture*> pictures_;
    List<std::int32_t> animationIndex_;
    List<GP::Point> pictureDisplacement_;
    List<GP::Point> textDisplacement_;
    List<bool> includesMargin_;
};

} // namespace MV::MWL
