#pragma once
// Small numeric helpers shared by the layers above.

#include <cmath>

namespace MV::GP {

// The square root, limited to [0, 1]: a negative or NaN argument gives 0, anything above 1 gives 1.
[[nodiscard]] inline float SqrtClamped(float value) {
    if (!(value > 0.0f)) return 0.0f;
    return value >= 1.0f ? 1.0f : std::sqrt(value);
}

} // namespace MV::GP
