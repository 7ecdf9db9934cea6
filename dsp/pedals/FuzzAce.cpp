/*
 * A one-pole filter's state is its low-passed input, and Process uses that to get the treble
 * low-pass, the bass coupling and the lamp envelope from one HighPass call. The result times the
 * fuzz gain is held in fuzz and clipped on the next sample, then goes through the output coupling
 * and volume. Bass and treble are stored because DoSetup must recompute their coefficients from
 * the sample rate, and DoInit has to bind the table before Process can clip.
 */
#include "dsp/pedals/FuzzAce.h"

#include "dsp/base/GainTable.h"

#include <algorithm>

namespace MV::DSP {

bool FuzzAce::DoInit() {
    transistor = std::make_unique<WaveShapingTables::FuzzFace>();
    transistor->BuildWorkingTable(true, 0.49f, 1.0f, 0.0f, true);
    clipper.Bind(*transistor);
    ramp.Reset();
    omega0 = 0.0f;
    bass = treble = volume = 0.0f;
    coefficients = Float4(0.0f);
    ramp.SetCurrent(kMix, 1.0f);
    ramp.SetTarget(kMix, 1.0f);
    return true;
}

void FuzzAce::DoSetup() {
    ramp.Configure(sampleRate, blockSize);
    omega0 = kTwoPiApprox / sampleRate;
    coefficients.Set(0, OnePoleCoefficient(omega0, NoteHz(-5.0f)));
    coefficients.Set(3, OnePoleCoefficient(omega0, NoteHz(0.0f)));
    setParamBass(bass);
    setParamTreble(treble);
}

void FuzzAce::DoReset() {
    clipper.Reset();
    sections.Reset();
    outputCoupling.Reset();
    fuzz = 0.0f;
}

void FuzzAce::DoSwitchOn(bool smooth) {
    ramp.Request(kMix, 1.0f);
    if (!smooth) ramp.JumpToTarget();
}

void FuzzAce::DoSwitchOff(bool smooth) {
    ramp.Request(kMix, 0.0f);
    if (!smooth) ramp.JumpToTarget();
}

// The factor 1.0203588 makes up for the part subtracted, so that volume 1 still reaches the full
// 0.03161813.
void FuzzAce::setParamVolume(float x) {
    volume = x;
    // DbGain(-34) is taken off so that volume 0 is silent.
    ramp.Request(kVolume, 0.03161813f * 1.0203588f * (DbGain(34.0f * x - 34.0f) - 0.019952623f), IsOff());
}

void FuzzAce::setParamFuzz(float x) {
    ramp.Request(kFuzzGain, kTableSize * 0.0472f * DbGain(25.0f * x + 65.0f), IsOff());
}

void FuzzAce::setParamBass(float x) {
    bass = x;
    coefficients.Set(1, OnePoleCoefficient(omega0, NoteHz(104.0f - 114.0f * x)));
}

void FuzzAce::setParamTreble(float x) {
    treble = x;
    // x = 0.5 reaches only note 36 and x = 1 note 144, so three quarters of the range lies in the
    // upper half.
    coefficients.Set(2, OnePoleCoefficient(omega0, NoteHz(144.0f * x * x)));
}

float FuzzAce::displayDriveLamp() const {
    if (IsOff()) return 0.0f;
    // The state is the smoothed square of f: the lamp starts at about 725, a quarter of the
    // divisor 2900, and is full at about 3625.
    return std::clamp(sections.state[3] / (kTableSize * 11.328f) - 0.25f, 0.0f, 1.0f);
}

int FuzzAce::Process(const float* const* in, float* const* out, int frames) {
    Float4 gains = ramp.current[0];
    const Float4 steps = ramp.step[0];
    OnePole4 s = sections;
    OnePole coupling = outputCoupling;
    // Lane 0's coefficient belongs to the scalar output coupling; the vector's own lane 0 is fed 0
    // and stays idle.
    const float couplingCoefficient = coefficients.Get<0>();
    TableClipper4x clip = clipper;
    const Float4 a = coefficients;
    float f = fuzz;

    for (int n = 0; n < frames; ++n) {
        gains += steps;
        const float x = (in[0][n] + in[1][n]) * 0.5f;
        const float d = clip.Run(f);

        // Lanes, all from the states before this sample: the bass coupling of the treble low-pass's output into
        // the base, the treble low-pass of the input, the lamp envelope; and the output coupling of the collector.
        const Float4 e = s.HighPass(Float4(0.0f, s.state.Get<2>(), 2.0f * x, f * f), a);
        const float o = coupling.HighPass(d, couplingCoefficient) * gains.Get<kVolume>();
        f = e.Get<1>() * gains.Get<kFuzzGain>();
        const float y = x + (o - x) * gains.Get<kMix>();
        out[0][n] = y;
        out[1][n] = y;
    }

    ramp.current[0] = gains;
    sections = s;
    outputCoupling = coupling;
    clipper = clip;
    fuzz = f;
    return frames;
}

} // namespace MV::DSP
