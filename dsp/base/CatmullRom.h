#pragma once

namespace MV::DSP {

// Weight of tap t of a Catmull-Rom interpolation at fraction x (0 <= x < 1): tap t weighs sample s[n - t] of a value
// taken at n + x, so taps 1, 0, -1 and -2 weigh s[n-1], s[n], s[n+1] and s[n+2]; any other tap weighs 0. Evaluated in
// Horner form at extended precision; callers store the weight as a float.
constexpr long double CatmullRomWeight(int t, float x) {
    const long double v = x;
    switch (t) {
    case 1:
        return v * (v * (1.0L - 0.5L * v) - 0.5L);
    case 0:
        return v * (v * (1.5L * v - 2.5L)) + 1.0L;
    case -1:
        return v * (v * (2.0L - 1.5L * v) + 0.5L);
    case -2:
        return v * (v * (0.5L * v - 0.5L));
    default:
        return 0.0L;
    }
}

} // namespace MV::DSP
