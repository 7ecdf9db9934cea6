/*
 * Multiplies the input by a gain that follows an internal carrier, then reads the product back
 * through a short delay whose length follows the same carrier. Setters turn knob values into phase
 * increments, LFO weights or ramp targets; Process advances both phases, derives the carrier and
 * stores its state for the next block. Phases run from -1 to 1, so a cycle is 2 units and an
 * increment is 2 * Hz / sampleRate. As increments depend on the sample rate, DoSetup recomputes
 * them from the stored knob values.
 */
#include "dsp/modulation/RingModulator.h"

#include "dsp/base/GainTable.h"
#include "dsp/modulation/ModulationCommon.h"

#include <algorithm>
#include <cmath>

namespace MV::DSP {

namespace {

// The soft sine: a parabola up to h = 0.5 and its mirror after, rising from 0 to 0.5.
inline float SoftSine(float h) {
    return h < 0.5f ? h * h : 0.5f - (1.0f - h) * (1.0f - h);
}

} // namespace

bool RingModulator::DoInit() {
    ramp.Reset();
    carrierPhase = lfoPhase = carrierIncrement = lfoIncrement = 0.0f;
    sync = false;
    beatsPerSecond = 2.0f;
    buffer = std::make_unique<float[]>(2);
    frames = 1;
    writeIndex = 0;
    mix = fm = 0.0f;
    smoothWave = false;
    rangeMode = false;
    // Going through the setters resets the derived weights and increments along with the knob
    // values. The mix and FM targets are left to DoSwitchOn.
    setParamEdge(0.0f);
    setParamLFOAmount(0.0f);
    setParamLFORate(0.0f);
    setParamFreq(0.0f);
    return true;
}

void RingModulator::DoRelease() {
    buffer.reset();
    frames = 0;
}

void RingModulator::DoSetup() {
    ramp.Configure(sampleRate, blockSize);
    inverseRate = 1.0f / sampleRate;
    int length = 1;
    // At 48 kHz 1.29 ms is 61.9 frames, which gives 64. The deepest FM delay, 1.28 ms or 61.4
    // frames, stays under the read limit of 62.
    while (static_cast<float>(length) <= kBufferSeconds * sampleRate)
        length <<= 1;
    buffer = std::make_unique<float[]>(2 * static_cast<std::size_t>(length));
    frames = length;
    writeIndex = 0;
    setParamFreq(carrierValue);
    ApplyLfoRate();
}

void RingModulator::DoReset() {
    if (buffer) std::fill_n(buffer.get(), 2 * frames, 0.0f);
    writeIndex = 0;
    carrierPhase = lfoPhase = 0.0f;
    carrierIncrement = ramp.Current(kCarrierIncrement);
}

void RingModulator::DoSwitchOn(bool smooth) {
    UpdateMix();
    if (!smooth) ramp.JumpToTarget();
}

void RingModulator::DoSwitchOff(bool smooth) {
    // Gain 1 and delay 0 pass the input through. The carrier lane is left alone, so the pitch does
    // not slide during the fade.
    ramp.SetTarget(kDryTerm, 1.0f);
    ramp.SetTarget(kRingTerm, 0.0f);
    ramp.SetTarget(kFmDepth, 0.0f);
    ramp.MarkPending();
    if (!smooth) ramp.JumpToTarget();
}

void RingModulator::OnTempo(double beatsPerMinute) {
    // Written as a negated comparison so that NaN is refused along with negative tempos.
    if (!(beatsPerMinute >= 0.0) || !std::isfinite(beatsPerMinute)) return;
    beatsPerSecond = static_cast<float>(beatsPerMinute / 60.0);
    if (sync) ApplyLfoRate();
}

void RingModulator::OnPosition(double beats, bool playing) {
    if (!sync || !playing || !std::isfinite(beats)) return;
    // Locks the LFO to the song position. With 0.25 cycles per beat, beat 3 gives 100.75, the
    // fraction 0.75 becomes 1.5, and the wrap makes it -0.5. The whole number 100 does not affect
    // the fraction.
    const double b = static_cast<double>(cyclesPerBeat) * beats + 100.0;
    const auto phi = static_cast<float>(2.0 * (b - std::floor(b)));
    lfoPhase = phi > 1.0f ? phi - 2.0f : phi;
    ApplyLfoRate();
}

// 0.625 .. 80 Hz, times 50 outside the range mode.
void RingModulator::setParamFreq(float x) {
    carrierValue = x;
    // At 48 kHz, 80 Hz becomes 160 / 48000 = 0.0033 per frame before the range factor.
    baseIncrement = 2.0f * NoteHz(84.0f * x - 44.5132f) * inverseRate;
    UpdateCarrier();
}

float RingModulator::GetCarrierHz() const {
    return NoteHz(84.0f * carrierValue - 44.5132f) * (rangeMode ? 1.0f : kLowRangeFactor);
}

void RingModulator::setParamMode(bool range) {
    rangeMode = range;
    UpdateCarrier();
}

void RingModulator::UpdateCarrier() {
    const float increment = amountFactor * baseIncrement * (rangeMode ? 1.0f : kLowRangeFactor);
    ramp.Request(kCarrierIncrement, increment, IsOff());
    // Process adds carrierIncrement once before it recomputes it from the ramp lane, so while off
    // it is set here too; otherwise the first frame would still step at the old pitch.
    if (IsOff()) carrierIncrement = increment;
}

// The sweep runs from c times the base up to c (1 + x'/2) times it: about +-9 semitones at full amount.
void RingModulator::setParamLFOAmount(float x) {
    const float x2 = x * x, x4 = x2 * x2;
    amountFactor = 1.0f - 0.5342f * x2 + 0.1288f * x4;
    // Doubled because both LFO shapes peak at 0.5. At x = 1 the base factor is 0.5946 and swing
    // 3.657, so the top is 0.5946 * (1 + 1.8285) = 1.682 times the base.
    swing = 2.0f * ((1.0f + 0.5342f * x2 + 0.1476f * x4) / amountFactor - 1.0f);
    UpdateCarrier();
    UpdateLfoWeights();
}

void RingModulator::setParamWaveform(bool smooth) {
    smoothWave = smooth;
    UpdateLfoWeights();
}

void RingModulator::UpdateLfoWeights() {
    smoothWeight = smoothWave ? swing : 0.0f;
    squareWeight = smoothWave ? 0.0f : swing;
}

void RingModulator::setParamEdge(float x) {
    // The soft sine peaks at 0.5 and the triangle at 1, so the factor 2 keeps the carrier's peak
    // at 1 for any Edge: 2 (1 - x * x) * 0.5 + x * x = 1.
    triangleWeight = x * x;
    sineWeight = 2.0f * (1.0f - x * x);
}

// 0.03125 .. 32 Hz free.
void RingModulator::setParamLFORate(float x) {
    lfoRateValue = x;
    lfoNote = 120.0f * x - 96.3763f;
    ApplyLfoRate();
}

void RingModulator::setParamTempoSync(bool on) {
    sync = on;
    ApplyLfoRate();
}

void RingModulator::ApplyLfoRate() {
    if (sync) {
        cyclesPerBeat = SyncedCyclesPerBeat(lfoNote);
        lfoIncrement = 2.0f * cyclesPerBeat * beatsPerSecond * inverseRate;
    } else {
        lfoIncrement = 2.0f * NoteHz(lfoNote) * inverseRate;
    }
}

void RingModulator::setParamMix(float x) {
    mix = x;
    if (IsOn()) UpdateMix();
}

void RingModulator::setParamFM(float x) {
    fm = x;
    if (IsOn()) UpdateMix();
}

void RingModulator::UpdateMix() {
    // With the ring term this makes the gain swing evenly around 1 - mix. At full mix it runs from
    // -1.6 at carrier 0 to 1.6 at carrier 1.
    ramp.Request(kDryTerm, 1.0f - 2.6f * mix);
    ramp.Request(kRingTerm, 3.2f * mix);
    // Depth in frames, growing with the square of the knob: at 48 kHz, 0.5 gives 15.4 and 1 gives
    // 61.4.
    ramp.Request(kFmDepth, kFmSeconds * sampleRate * fm * fm);
}

float RingModulator::displayLfoLamp() const {
    if (IsOff()) return 0.0f;
    return LfoLamp(lfoPhase > 0.0f, GetLfoRate());
}

int RingModulator::Process(const float* const* in, float* const* out, int count) {
    // The channel pointers in locals: stores to the outputs cannot change them.
    const float* const inL = in[0];
    const float* const inR = in[1];
    float* const outL = out[0];
    float* const outR = out[1];
    Float4 lanes = ramp.current[0];
    const Float4 steps = ramp.step[0];
    float cp = carrierPhase, lp = lfoPhase, ci = carrierIncrement;
    const float li = lfoIncrement;
    const float sw = sineWeight, tw = triangleWeight, smw = smoothWeight, sqw = squareWeight;
    float* const buf = buffer.get();
    const int mask = frames - 1;
    const float longest = static_cast<float>(frames - 2);
    int index = writeIndex;

    for (int n = 0; n < count; ++n) {
        lanes += steps;
        cp += ci;
        // One subtraction is enough as long as the increment stays below 2, a whole cycle per
        // frame.
        if (cp >= 1.0f) cp -= 2.0f;
        lp += li;
        if (lp >= 1.0f) lp -= 2.0f;

        // Carrier 0 .. 1, soft sine to triangle; the LFO moves its increment for the next frame.
        const float h = std::fabs(cp);
        const float carrier = sw * SoftSine(h) + tw * h;
        const float lfo = smw * SoftSine(std::fabs(lp)) + sqw * (lp >= 0.0f ? 0.5f : 0.0f);
        ci = (1.0f + lfo) * lanes.Get<kCarrierIncrement>();

        // Ring: (1 - m) x + 3.2 m (carrier - 0.5) x, through the delay line that the carrier sweeps for FM.
        index = (index - 1) & mask;
        const float gain = lanes.Get<kDryTerm>() + lanes.Get<kRingTerm>() * carrier;
        buf[2 * index] = inL[n] * gain;
        buf[2 * index + 1] = inR[n] * gain;
        const float delay = SafeDelay(lanes.Get<kFmDepth>() * carrier, 0.0f, longest);
        // Rounding delay - 0.5 stands in for a floor. An odd whole delay such as 3 gives 2.5,
        // rounded to 2, with f = 1, which still reads exactly the frame 3 back.
        const int whole = RoundHalfEven(delay - 0.5f);
        const float f = delay - static_cast<float>(whole);
        const float* a = buf + 2 * ((index + whole) & mask);
        const float* b = buf + 2 * ((index + whole + 1) & mask);
        outL[n] = a[0] + f * (b[0] - a[0]);
        outR[n] = a[1] + f * (b[1] - a[1]);
    }

    ramp.current[0] = lanes;
    carrierPhase = cp;
    lfoPhase = lp;
    carrierIncrement = ci;
    writeIndex = index;
    return count;
}

} // namespace MV::DSP
