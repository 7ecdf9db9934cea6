#pragma once
// The integer rectangle of the whole module. Right and bottom are exclusive; a rectangle is empty when
// left >= right or top >= bottom.

#include "gp/geometry/Point.h"

#include <algorithm>
#include <cstdint>

namespace MV::GP {

struct Rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    [[nodiscard]] constexpr bool IsEmpty() const noexcept { return left >= right || top >= bottom; }
    [[nodiscard]] constexpr std::int32_t Width() const noexcept { return right - left; }
    [[nodiscard]] constexpr std::int32_t Height() const noexcept { return bottom - top; }

    // Both non-empty and overlapping with a positive area.
    [[nodiscard]] constexpr bool Intersects(const Rect& o) const noexcept {
        return !IsEmpty() && !o.IsEmpty() && std::max(left, o.left) < std::min(right, o.right) &&
               std::max(top, o.top) < std::min(bottom, o.bottom);
    }
    // This is non-empty and other lies within its limits (an empty other within them counts too).
    [[nodiscard]] constexpr bool Contains(const Rect& o) const noexcept {
        return !IsEmpty() && o.left >= left && o.right <= right && o.top >= top && o.bottom <= bottom;
    }
    [[nodiscard]] constexpr bool ContainsPoint(Point p) const noexcept {
        return !IsEmpty() && p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    // Component-wise; may be empty.
    [[nodiscard]] constexpr Rect Intersection(const Rect& o) const noexcept {
        return Rect{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom)};
    }
    // Nothing for an empty other; an empty this becomes other; else the smallest rectangle holding both.
    constexpr void UnionWith(const Rect& o) noexcept {
        if (o.IsEmpty()) return;
        if (IsEmpty()) {
            *this = o;
            return;
        }
        left = std::min(left, o.left);
        top = std::min(top, o.top);
        right = std::max(right, o.right);
        bottom = std::max(bottom, o.bottom);
    }
    constexpr void Offset(std::int32_t dx, std::int32_t dy) noexcept {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }

    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

} // namespace MV::GP
