#pragma once

namespace MV::DSP {

// Weight of tap t (-2 .. 1) of a Catmull-Rom interpolation at fraction x; 0 for any other tap.
constexpr float CatmullRomWeight(int t, float x) {
    const float x2 = x * x, x3 = x2 * x;
    switch (t) {
    case 0:
        return 1.5f * x3 - 2.5f * x2 + 1.0f;
    case -1:
        return -1.5f * x3 + 2.0f * x2 + 0.5f * x;
    case -2:
        return 0.5f * x3 - 0.5f * x2;
    case 1:
        return -0.5f * x3 + x2 - 0.5f * x;
    default:
        return 0.0f;
    }
}

} // namespace MV::DSP
