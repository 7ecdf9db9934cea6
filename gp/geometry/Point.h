#pragma once
// The integer point of the module's geometry, in pixels.

#include <cstdint>

namespace MV::GP {

struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;

    friend constexpr bool operator==(const Point&, const Point&) = default;
};

} // namespace MV::GP
