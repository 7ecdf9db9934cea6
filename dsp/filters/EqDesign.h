#pragma once
// What the equalisers share: the analog prototypes their curve widgets draw, the mapping of a magnitude onto a
// widget row, the band-frequency floor at high rates, and the peaking section designed from K = pi f / fs (the
// bilinear transform without pre-warping), two channels and two bands to a vector.

#include "dsp/base/Float4.h"

#include <complex>

namespace MV::DSP {

using AnalogRoot = std::complex<float>;

// Second-order analog section in rad/s: |(jw - z0)(jw - z1) / ((jw - p0)(jw - p1))|.
struct AnalogSection {
    AnalogRoot poles[2];
    AnalogRoot zeros[2];
    float Magnitude(float hz) const;
};

// Peaking section of gain G at `hz`, band edges hz / ratio and hz * ratio: gain G at hz, 1 far from it.
AnalogSection PeakingPrototype(float hz, float gain, float ratio);

// The note of point k of n on the widgets' 20 Hz .. 20 kHz pitch axis.
float ResponseNote(int k, int n);
// A magnitude on a widget of `height` rows: -20 dB at the bottom, +20 dB at the top.
int ResponseRow(float magnitude, int height);

// Band centres are raised to 25 Hz above 96 kHz and to 50 Hz above 192 kHz.
float LimitBandFrequency(float hz, float sampleRate);

// w of a peaking band: (c - 1/c) / sqrt(G), c the bandwidth ratio.
float PeakingWidth(float ratio, float gain);

// Normalised peaking biquads for four lanes of K, w and G: g = e + s1; s1 = b1 e - a1 g + s2; s2 = b2 e - a2 g, with
// the section's gain num / den left out and returned in `gain`.
struct PeakingStage4 {
    Float4 b1, b2, a1, a2;
    Float4 s1, s2;

    // Returns num / den per lane.
    Float4 Design(Float4 K, Float4 w, Float4 G);
    Float4 Process(Float4 e) {
        const Float4 g = e + s1;
        s1 = b1 * e - a1 * g + s2;
        s2 = b2 * e - a2 * g;
        return g;
    }
    void Reset() { s1 = s2 = Float4(0.0f); }
};

} // namespace MV::DSP
