#pragma once
// The electrical response of a loudspeaker cabinet as an amplifier model's output bank takes it: two pole-zero
// pairs of second order and one first-order section, roots in the s plane in hertz, and an output multiplier. The
// cabinet side owns the table of records; cabinet numbers run 0 .. 26, and kNoCabinet means none is attached.

namespace MV::DSP {

struct ComplexRoot {
    float re;
    float im;
};

struct CabinetResponseRecord {
    ComplexRoot zero1, zero2, pole1, pole2;
    float gain1;
    ComplexRoot zero3, zero4, pole3, pole4;
    float gain2;
    ComplexRoot zero5, pole5; // real roots: the imaginary parts are 0
    float gain3;
    float outputMultiplier;
};
static_assert(sizeof(CabinetResponseRecord) == 24 * sizeof(float), "the record is 24 packed floats");

inline constexpr int kNoCabinet = 27;

} // namespace MV::DSP
