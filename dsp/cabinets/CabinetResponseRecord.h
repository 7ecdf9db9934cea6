#pragma once
// The electrical response of a cabinet as the amplifier's output stage sees it: two resonances of the loudspeaker's
// impedance and the rise of its voice coil, as s-plane roots in hertz. The cabinet side hands one to an amplifier
// model when a cabinet is attached; number 27 (or no record) means no cabinet.

namespace MV::DSP {

struct CabinetResponseRecord {
    float zero1Re, zero1Im, zero2Re, zero2Im; // set 1: the main (box) resonance
    float pole1Re, pole1Im, pole2Re, pole2Im;
    float gain1;
    float zero3Re, zero3Im, zero4Re, zero4Im; // set 2: the second resonance
    float pole3Re, pole3Im, pole4Re, pole4Im;
    float gain2;
    float zero5Re, zero5Im; // set 3: the first-order voice-coil shelf (imaginary parts 0)
    float pole5Re, pole5Im;
    float gain3;
    float outputMultiplier;
};

static_assert(sizeof(CabinetResponseRecord) == 24 * sizeof(float));

// Cabinet numbers 0 .. 26 have a response; 27 is the all-zero record of "no cabinet".
inline constexpr int kCabinetResponseCount = 28;
inline constexpr int kNoCabinetResponse = 27;

// The record of a cabinet number; numbers outside 0 .. 27 give the all-zero record 27.
const CabinetResponseRecord& CabinetResponse(int cabinet);

} // namespace MV::DSP
