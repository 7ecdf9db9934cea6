#include "dsp/pedals/BigFuzzPsi.h"

#include "dsp/base/GainTable.h"

#include <algorithm>
#include <cmath>

namespace MV::DSP {
namespace {

// The half-width of the curve a stage may use, in table steps: 127.5 is all of it. It grows with the sample rate
// so that the aliasing of the hard ends stays out of the audio band.
float UsableHalfWidth(float fs, float slope, float offset) {
    return 127.5f * std::min(1.0f, 0.015049589f * 20.0f * std::log10(std::max(1.0f, slope * fs - offset)));
}

} // namespace

BigFuzzPsi::BigFuzzPsi() {
    // The newest input enters each interpolated sub-sample twice over.
    oversampler.ScaleTap(0, 2.0f);
}

bool BigFuzzPsi::DoInit() {
    transistors = std::make_unique<WaveShapingTables::BigFuzz>();
    transistors->BuildWorkingTable(false, 0.5f, 1.0f, 0.0f, true);
    shaper.table = transistors->WorkingTable();
    shaper.lo = Float4(-127.0f);
    shaper.hi = Float4(128.0f);
    ramp.Reset();
    volume = tone = bass = treble = 0.0f;
    omega0 = 1.0f;
    lower = upper = Float4(0.0f);
    inputScale = Float4(425.98f, 420.22f, 0.0f, 0.0f);
    stageGain = Float4(-11.22018f, -17.78279f, 0.0f, 0.0f);
    highPassCoefficients = lowPassCoefficients = Float4(0.0f);
    return true;
}

void BigFuzzPsi::DoSetup() {
    const float rate = static_cast<float>(kOversampling) * sampleRate;
    ramp.Configure(sampleRate, blockSize, 0.02f, kOversampling);
    omega0 = kTwoPiApprox / rate;
    lampCoefficient = OnePoleCoefficient(static_cast<float>(kOversampling) * omega0, NoteHz(0.0f));
    integratorGain = Float4(500.0f / rate, 600.0f / rate, 0.0f, 0.0f);
    highPassCoefficients.Set(2, OnePoleCoefficient(omega0, NoteHz(29.0f)));
    highPassCoefficients.Set(3, OnePoleCoefficient(omega0, NoteHz(106.0f)));
    lowPassCoefficients.Set(0, OnePoleCoefficient(omega0, NoteHz(94.0f)));
    lowPassCoefficients.Set(1, OnePoleCoefficient(omega0, NoteHz(88.0f)));
    lowPassCoefficients.Set(3, OnePoleCoefficient(omega0, NoteHz(71.0f)));
    const float e = UsableHalfWidth(sampleRate, 0.0177816f, 100.48f);
    const float f = UsableHalfWidth(sampleRate, 0.01776f, 182.0f);
    lower = Float4(0.5f - e, 0.5f - f, 0.0f, 0.0f);
    upper = Float4(0.5f + e, 0.5f + f, 0.0f, 0.0f);
    setParamBass(bass);
    setParamTreble(treble);
}

void BigFuzzPsi::DoReset() {
    oversampler.Reset();
    inputs = lowPasses = integrators = Float4(0.0f);
    highPasses.Reset();
    envelope = 0.0f;
}

void BigFuzzPsi::DoSwitchOn(bool smooth) {
    ramp.Request(kMix, 1.0f);
    if (!smooth) ramp.JumpToTarget();
}

void BigFuzzPsi::DoSwitchOff(bool smooth) {
    ramp.Request(kMix, 0.0f);
    if (!smooth) ramp.JumpToTarget();
}

void BigFuzzPsi::setParamSustain(float x) {
    // DbGain(-20) is taken off so that the range is -0.105 .. -7.7625.
    Request(kSustain, -7.7625f * (DbGain(20.0f * (0.95f * x + 0.05f) - 20.0f) - 0.1f) * 1.1111112f);
}

void BigFuzzPsi::setParamVolume(float x) {
    volume = x;
    ApplyToneMix();
}

void BigFuzzPsi::setParamTone(float x) {
    tone = x;
    ApplyToneMix();
}

void BigFuzzPsi::ApplyToneMix() {
    Request(kHighTone, -3.3113f * (1.0f - tone) * volume);
    Request(kDirectTone, -0.389f * (1.0f - tone) * volume);
    Request(kLowTone, -1.9724f * tone * volume);
}

void BigFuzzPsi::setParamBass(float x) {
    bass = x;
    const float a = OnePoleCoefficient(omega0, NoteHz(86.0f - 86.0f * x));
    highPassCoefficients.Set(0, a);
    highPassCoefficients.Set(1, a);
}

void BigFuzzPsi::setParamTreble(float x) {
    treble = x;
    lowPassCoefficients.Set(2, OnePoleCoefficient(omega0, NoteHz(100.0f * x + 38.0f)));
}

float BigFuzzPsi::getLamp() const {
    if (IsOff()) return 0.0f;
    return std::clamp(100.0f * envelope - 0.25f, 0.0f, 1.0f);
}

int BigFuzzPsi::Process(const float* const* in, float* const* out, int frames) {
    Float4 lanesA = ramp.current[0], lanesB = ramp.current[1];
    const Float4 stepsA = ramp.step[0], stepsB = ramp.step[1];
    CatmullRomOversampler<kOversampling> os = oversampler;
    const WaveShapingTables::TableEntry* const table = shaper.table;
    // Lane by lane: the stages and filters depend on each other only a sub-sample apart. Lanes: stage 1, stage 2,
    // the input filter, the tone stack.
    float x0 = inputs.Get<0>(), x1 = inputs.Get<1>(), x3 = inputs.Get<3>();
    float l0 = highPasses.state.Get<0>(), l1 = highPasses.state.Get<1>(), l2 = highPasses.state.Get<2>(),
          l3 = highPasses.state.Get<3>();
    float y0 = lowPasses.Get<0>(), y1 = lowPasses.Get<1>(), y2 = lowPasses.Get<2>(), y3 = lowPasses.Get<3>();
    float z0 = integrators.Get<0>(), z1 = integrators.Get<1>();
    const float scale0 = inputScale.Get<0>(), scale1 = inputScale.Get<1>();
    const float integrate0 = integratorGain.Get<0>(), integrate1 = integratorGain.Get<1>();
    const float gain0 = stageGain.Get<0>(), gain1 = stageGain.Get<1>();
    const float a0 = highPassCoefficients.Get<0>(), a1 = highPassCoefficients.Get<1>(),
                a2 = highPassCoefficients.Get<2>(), a3 = highPassCoefficients.Get<3>();
    const float m0 = lowPassCoefficients.Get<0>(), m1 = lowPassCoefficients.Get<1>(), m2 = lowPassCoefficients.Get<2>(),
                m3 = lowPassCoefficients.Get<3>();
    float e = envelope;

    // Each stage's transistor sits in its feedback integrator, and that loop sets the speed: its index
    // a = (Y - Z) scale + 0.5 is carried in table steps from the first entry (t = a + 127) and formed for the next
    // sub-sample straight from this one's lookup, t' = r + q k, with r and k from the states before the step:
    // t' = scale (Y (1 - M) + d gain M - Z + q (gain M - integratorGain)) + 127.5.
    const float offset = -shaper.lo.First();
    const float bias = 0.5f + offset;
    const float first0 = lower.Get<0>() + offset, last0 = upper.Get<0>() + offset;
    const float first1 = lower.Get<1>() + offset, last1 = upper.Get<1>() + offset;
    // Both stages' indices side by side (lanes 2 and 3 repeat them), so that the clamp and the conversions are
    // single vector steps without branches.
    const Float4 first(first0, first1, first0, first1), last(last0, last1, last0, last1);
    const Float4 keep(scale0 * (1.0f - m0), scale1 * (1.0f - m1), scale0 * (1.0f - m0), scale1 * (1.0f - m1));
    const Float4 drive(scale0 * gain0 * m0, scale1 * gain1 * m1, scale0 * gain0 * m0, scale1 * gain1 * m1);
    const Float4 loop(scale0 * (gain0 * m0 - integrate0), scale1 * (gain1 * m1 - integrate1),
                      scale0 * (gain0 * m0 - integrate0), scale1 * (gain1 * m1 - integrate1));
    const Float4 scale(scale0, scale1, scale0, scale1);
    Float4 t = scale * Float4(y0 - z0, y1 - z1, y0 - z0, y1 - z1) + Float4(bias);

    for (int n = 0; n < frames; ++n) {
        const float x = (in[0][n] + in[1][n]) * 0.5f;
        alignas(16) float subSamples[kOversampling]; // by age, 0 the latest
        os.Interpolate(2.0f * x)[0].Store(subSamples);
        float o[kOversampling];
        for (int m = 0; m < kOversampling; ++m) {
            lanesA += stepsA;
            lanesB += stepsB;
            // Sub-sample m (in time order) is the one kOversampling - 1 - m steps old.
            const float x2 = subSamples[kOversampling - 1 - m];

            // The nonlinear element of both stages: the table entry below the clamped index, its segment extended
            // with the unclamped fraction. NaN takes the low end.
            const Int4 index = Truncate(Clamp(t, first, last));
            const Float4 f = t - ToFloat(index);
            Float4 value, slope;
            GatherPairs(&table->value, index, value, slope);
            const Float4 q = value + f * slope;
            const float q0 = q.Get<0>(), q1 = q.Get<1>();

            // Couplings: the stages' bass, the input's 43.65 Hz, the tone stack's 3729.31 Hz.
            const float d0 = x0 - l0, d1 = x1 - l1, d2 = x2 - l2, d3 = x3 - l3;
            l0 += a0 * d0;
            l1 += a1 * d1;
            l2 += a2 * d2;
            l3 += a3 * d3;

            // The next index from this lookup (value and slope each carried by the loop gain).
            const Float4 r = keep * Float4(y0, y1, y0, y1) + drive * Float4(d0, d1, d0, d1) -
                             scale * Float4(z0, z1, z0, z1) + Float4(bias);
            t = (r + loop * value) + f * (loop * slope);
            z0 += q0 * integrate0;
            z1 += q1 * integrate1;

            // Low-passes: each stage's inverting gain, the input's treble with the sustain gain, the tone stack's
            // low path fed from stage 2 (before its update).
            y3 += (y1 * lanesA.Get<kLowTone>() - y3) * m3;
            y0 += ((d0 + q0) * gain0 - y0) * m0;
            y1 += ((d1 + q1) * gain1 - y1) * m1;
            y2 += (d2 * lanesA.Get<kSustain>() - y2) * m2;

            o[m] = d3 * lanesA.Get<kHighTone>() + x3 * lanesA.Get<kDirectTone>() + y3;
            x0 = y2;
            x1 = y0;
            x3 = y1;
        }
        const float delta = y1 - z1;
        const float wet = os.Decimate({Float4(o[3], o[2], o[1], o[0])});
        const float y = x + (wet - x) * lanesB.Get<kMix - 4>();
        out[0][n] = y;
        out[1][n] = y;
        e += lampCoefficient * (delta * delta - e) + 1e-12f;
    }

    ramp.current[0] = lanesA;
    ramp.current[1] = lanesB;
    oversampler = os;
    inputs = Float4(x0, x1, 0.0f, x3);
    highPasses.state = Float4(l0, l1, l2, l3);
    lowPasses = Float4(y0, y1, y2, y3);
    integrators = Float4(z0, z1, 0.0f, 0.0f);
    envelope = e;
    return frames;
}

} // namespace MV::DSP
