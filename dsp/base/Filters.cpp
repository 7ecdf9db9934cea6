/*
 * Turns an analog second-order section into digital coefficients by multiplying both polynomials
 * through by (1 + z^-1)^2, in double until the final rounding.
 */
#include "dsp/base/Filters.h"

namespace MV::DSP {

BiquadCoefficients BilinearBiquad(double p2, double p1, double p0, double q2, double q1, double q0, double T) {
    const double T2 = T * T;
    const double a0 = q2 * T2 + q1 * T + q0;
    // A zero a0 makes g 0, so finite inputs give five zero coefficients, not infinities or NaN.
    const double g = a0 != 0.0 ? 1.0 / a0 : 0.0;
    BiquadCoefficients c;
    c.b0 = static_cast<float>(g * (p2 * T2 + p1 * T + p0));
    c.b1 = static_cast<float>(g * 2.0 * (p0 - p2 * T2));
    c.b2 = static_cast<float>(g * (p2 * T2 - p1 * T + p0));
    c.a1 = static_cast<float>(g * 2.0 * (q0 - q2 * T2));
    c.a2 = static_cast<float>(g * (q2 * T2 - q1 * T + q0));
    return c;
}

} // namespace MV::DSP
