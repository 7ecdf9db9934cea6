/*
 * Sweeps a delay line with a softened square LFO and mixes the delayed signal with the direct one.
 * Setters and tempo callbacks update plain fields or ramp targets; Process copies them to locals,
 * runs the block and writes the state back. A mode change is split in two: setMode only starts the
 * fade-out, and ProcessControl applies the mode once the ramp has finished. Rate, taps, depth and
 * input gain all depend on the mode, so ApplyMode refreshes them together.
 */
#include "dsp/modulation/FlangerTC.h"

#include "dsp/modulation/ModulationCommon.h"

#include <algorithm>
#include <cmath>

namespace MV::DSP {

namespace {
constexpr float kInputLowPassHz = 4000.0f;
constexpr float kInputLowPassDcGain = 0.54f;
constexpr float kRegenerationHighPassHz = 141.0f;
constexpr float kRegenerationLowPassHz = 472.0f;
} // namespace

float FlangerTC::DepthMultiplier(int m) {
    switch (m) {
    case 0:
        return 1.2f;
    case 1:
        return 2.8f;
    case 2:
        return 4.5f;
    default:
        return 1.0f;
    }
}

// Starts with the mode fade open: the effect plays from the first block, not only after a mode change.
bool FlangerTC::DoInit() {
    ramp.Reset();
    smoother1 = smoother2 = smootherCoefficient = 0.0f;
    previousInput = inputLowPass = lowPass141 = lowPass472 = 0.0f;
    intensity = 0.0f;
    mode = requestedMode = 2;
    modeChangePending = false;
    freeRate = rate = 1.0f;
    sign = 1.0f;
    phase = 0.0f;
    inputGain = 0.5f;
    sync = false;
    ApplyMode();
    ramp.SetCurrent(kCrossfade, 1.0f);
    ramp.SetTarget(kCrossfade, 1.0f);
    widthSquared = 0.25f;
    depth = widthSquared * DepthMultiplier(mode);
    return true;
}

void FlangerTC::DoRelease() {
    buffer.reset();
    bufferLength = 0;
}

void FlangerTC::DoSetup() {
    ramp.Configure(sampleRate, blockSize);
    inverseRate = 1.0f / sampleRate;
    omega = kTwoPi / sampleRate;
    maxDelay = kMaxDelaySeconds * sampleRate;
    // The ten extra samples leave room for the interpolation taps, which reach up to two samples
    // past the whole delay. At 44.1 kHz the length is 2205 + 10 = 2215.
    bufferLength = static_cast<int>(std::lround(kMaxDelaySeconds * sampleRate)) + 10;
    buffer = std::make_unique<float[]>(static_cast<std::size_t>(bufferLength));
    // The input low-pass in bilinear form with a DC gain of 0.54.
    const float l = kTwoPi * kInputLowPassHz / sampleRate;
    const float m = 1.0f / (l + 1.0f);
    inputA = kInputLowPassDcGain * l * m;
    inputC = (1.0f - l) * m;
    coefficient472 = kRegenerationLowPassHz * omega;
    coefficient141 = kRegenerationHighPassHz * omega;
    UpdateRate();
}

void FlangerTC::DoReset() {
    previousInput = inputLowPass = lowPass141 = lowPass472 = 0.0f;
    if (buffer) std::fill_n(buffer.get(), bufferLength, 0.0f);
    writeIndex = 0;
    // Both smoothers start at their settled value, so the first block does not sweep up from zero
    // delay.
    smoother1 = smoother2 = (sign + kLfoOffset) * depth;
}

void FlangerTC::DoRestart() {
    sign = 1.0f;
    phase = 0.0f;
    smoother1 = smoother2 = (sign + kLfoOffset) * depth;
}

void FlangerTC::DoSwitchOn(bool smooth) {
    ramp.SetTarget(kFade, 1.0f);
    ramp.SetTarget(kInputGain, inputGain);
    ramp.MarkPending();
    if (!smooth) ramp.JumpToTarget();
}

void FlangerTC::DoSwitchOff(bool smooth) {
    ramp.SetTarget(kFade, 0.0f);
    ramp.SetTarget(kInputGain, 0.0f);
    ramp.MarkPending();
    if (!smooth) ramp.JumpToTarget();
}

void FlangerTC::OnTempo(double beatsPerMinute) {
    // Written as a negated comparison so that NaN is rejected along with negative tempos. Zero
    // passes: a synced rate then becomes 0, and both the LFO and its smoothers stand still.
    if (!(beatsPerMinute >= 0.0) || !std::isfinite(beatsPerMinute)) return;
    beatsPerSecond = static_cast<float>(beatsPerMinute / 60.0);
    if (sync) UpdateRate();
}

void FlangerTC::OnPosition(double beats, bool playing) {
    if (!sync || !playing || !std::isfinite(beats)) return;
    sign = 1.0f;
    // The fraction of b is the place within a full cycle, whose second half is stored as a
    // negative sign. At 0.5 cycles per beat, beat 1.5 gives 100.75, so phase 0.25 with sign -1.
    // The smoothers are left alone, so a jump in position does not make the delay jump.
    const double b = static_cast<double>(cyclesPerBeat) * beats + 100.0;
    float phi = static_cast<float>(b - std::floor(b));
    if (phi > 0.5f) {
        phi -= 0.5f;
        sign = -1.0f;
    }
    phase = phi;
}

void FlangerTC::setLFORate(float x) {
    // Exponential from 0.1 Hz at 0 through 1 Hz at 0.5 to 10 Hz at 1.
    freeRate = 0.1f * std::pow(100.0f, x);
    UpdateRate();
}

void FlangerTC::setSync(int on) {
    sync = on != 0;
    UpdateRate();
}

void FlangerTC::UpdateRate() {
    // A free rate of 1 Hz gives 0.5 cycles per beat, which is 1 Hz again at 120 beats per minute.
    // 3 Hz rounds to 4 Hz, lies five semitones below it and so takes the 3/4 value, 1.5 cycles per
    // beat.
    cyclesPerBeat = SyncedCyclesPerBeat(12.0f * std::log2(freeRate / 440.0f) + 69.0f);
    rate = sync ? cyclesPerBeat * beatsPerSecond : freeRate;
    // The smoothers follow the rate only up to this limit; faster LFOs are rounded off more and
    // sweep less far.
    const float limit = mode == 0 ? 3.28f : 2.0f;
    smootherCoefficient = omega * std::min(rate, limit);
}

void FlangerTC::setWidth(float x) {
    x = std::clamp(x, 0.0f, 1.0f);
    widthSquared = x * x;
    // Width 0.5 in mode 2 gives depth 0.25 * 4.5 = 1.125. The smoother target then alternates
    // between 0.124 and 2.374, a delay of 1.6 to 4.7 ms.
    depth = widthSquared * DepthMultiplier(mode);
    RestSmoother();
}

void FlangerTC::setIntensity(float x) {
    intensity = std::clamp(x, 0.0f, 1.0f);
    UpdateTaps();
    if (IsOff()) ramp.JumpToTarget();
}

void FlangerTC::UpdateTaps() {
    float regeneration = 0.04f, lowPassTap = 1.0f, throughTap = 1.0f;
    if (mode == 0)
        lowPassTap = 0.9f * intensity;
    else if (mode == 1)
        throughTap = 1.85f * intensity;
    else if (mode == 2)
        regeneration = 0.64f * intensity;
    ramp.SetTarget(kRegeneration, regeneration);
    ramp.SetTarget(kLowPassTap, lowPassTap);
    ramp.SetTarget(kThroughTap, throughTap);
    // Offsets the gain that regeneration adds: in mode 2 at full intensity this is 1 / 1.64 =
    // 0.61.
    ramp.SetTarget(kWetNormal, 1.0f / (throughTap * regeneration + 1.0f));
    ramp.MarkPending();
}

void FlangerTC::setMode(int m) {
    if (m == requestedMode) return;
    // Further requests during the fade-out just replace this value, so the last one is applied.
    requestedMode = m;
    modeChangePending = true;
    ramp.Request(kCrossfade, 0.0f);
}

void FlangerTC::setStereo(int on) {
    ramp.Request(kSpread, on != 0 ? 2.0f : 0.0f);
    if (IsOff()) ramp.JumpToTarget();
}

float FlangerTC::getLFOLamp() const {
    if (!IsOn()) return 0.0f;
    return LfoLamp(sign > 0.0f, rate);
}

void FlangerTC::ApplyMode() {
    // Must come first, since the calls below read mode.
    mode = requestedMode;
    delayScale = mode != 0 ? 0.00139f : 0.0044f;
    inputGain = 0.5f * (mode == 2 ? 0.85f : 1.0f);
    ramp.Request(kInputGain, inputGain);
    UpdateTaps();
    UpdateRate();
    depth = widthSquared * DepthMultiplier(mode);
    RestSmoother();
}

// An effect that is off starts from the rest of its present settings.
void FlangerTC::RestSmoother() {
    if (IsOff()) smoother1 = smoother2 = (sign + kLfoOffset) * depth;
}

void FlangerTC::ProcessControl() {
    ramp.Tick();
    // The delay scale jumps when the mode is applied, so the switch waits until the crossfade has
    // reached zero.
    if (!ramp.Finished()) return;
    if (modeChangePending) {
        modeChangePending = false;
        ApplyMode();
        ramp.Request(kCrossfade, 1.0f);
    }
    CompleteSwitchOffIfFinished(ramp);
}

int FlangerTC::Process(const float* const* in, float* const* out, int frames) {
    // The channel pointers in locals: stores to the outputs cannot change them.
    const float* const inL = in[0];
    const float* const inR = in[1];
    float* const outL = out[0];
    float* const outR = out[1];
    Float4 lanes0 = ramp.current[0], lanes1 = ramp.current[1];
    const Float4 steps0 = ramp.step[0], steps1 = ramp.step[1];
    float ph = phase, sg = sign, s1 = smoother1, s2 = smoother2;
    float mPrev = previousInput, lp = inputLowPass, q141 = lowPass141, q472 = lowPass472;
    int i = writeIndex;
    float* const buf = buffer.get();
    const int length = bufferLength;
    const float step = rate * inverseRate, k = smootherCoefficient, d = depth;
    const float delayToSamples = delayScale * sampleRate, longest = maxDelay;
    const float a = inputA, c = inputC, k141 = coefficient141, k472 = coefficient472;

    for (int n = 0; n < frames; ++n) {
        lanes0 += steps0;
        lanes1 += steps1;
        const float spread = lanes0.Get<kSpread>(), wetNormal = lanes0.Get<kWetNormal>();
        const float crossfade = lanes0.Get<kCrossfade>(), fade = lanes0.Get<kFade>();
        const float gain = lanes1.Get<0>(), regeneration = lanes1.Get<1>();
        const float lowPassTap = lanes1.Get<2>(), throughTap = lanes1.Get<3>();

        // Square LFO, each half 0.5 phase units long, softened by two one-pole smoothers.
        ph += step;
        if (ph > 0.5f) {
            // Keeping the remainder, rather than restarting at zero, holds the average period
            // exact.
            ph -= 0.5f;
            sg = -sg;
        }
        const float target = (sg + kLfoOffset) * d;
        s1 += k * (target - s1);
        s2 += k * (s1 - s2);

        // Mono input, then the 4 kHz input low-pass whose share the intensity sets in mode 0.
        const float xl = inL[n], xr = inR[n];
        // The crossfade also scales what enters the delay line, so hardly any new input is stored
        // around a mode switch. The tiny constant keeps the recursive filters away from denormals
        // in silence.
        const float m = (xl + xr) * gain * crossfade + 1e-20f;
        lp = a * (m + mPrev) + c * lp;
        mPrev = m;
        const float filtered = lowPassTap * lp;
        const float through = m - throughTap * filtered;

        // Four-point Lagrange read at the swept delay.
        const float t = SafeDelay((s2 + 1.0f) * delayToSamples, 1.0f, longest);
        // Subtracting 0.5 before rounding puts f between 0 and 1: t = 61.7 gives whole 61 and f
        // 0.7. The polynomial yields p0 at f = 0 and p1 at f = 1.
        const int whole = RoundHalfEven(t - 0.5f);
        const float f = t - static_cast<float>(whole);
        auto tap = [&](int offset) {
            // The write index moves downwards, so larger offsets are older samples. The delay
            // limits keep j within one buffer length of the valid range, so a single wrap is
            // enough.
            int j = i + whole + offset;
            if (j >= length)
                j -= length;
            else if (j < 0)
                j += length;
            return buf[j];
        };
        const float pm1 = tap(-1), p0 = tap(0), p1 = tap(1), p2 = tap(2);
        const float c1 = (6.0f * p1 - 2.0f * pm1 - 3.0f * p0 - p2) / 6.0f;
        const float c2 = (3.0f * pm1 - 6.0f * p0 + 3.0f * p1) / 6.0f;
        const float c3 = (3.0f * p0 - pm1 - 3.0f * p1 + p2) / 6.0f;
        const float v = p0 + f * (c1 + f * (c2 + f * c3));
        const float y = (v + through) * wetNormal;

        // Regeneration: the wet signal high-passed at 141 Hz plus the filtered input, low-passed at 472 Hz away.
        const float h = regeneration * y - q141;
        q141 += k141 * h;
        const float z = h + filtered - q472;
        q472 += k472 * z;
        // Written after the taps are read, so this frame's value is first heard one sample later.
        buf[i] = kRegenerationGain * z;
        if (--i < 0) i = length - 1;

        const float dry = (1.0f - crossfade * crossfade) * m;
        const float left = crossfade * y + dry;
        // With spread 2 the right side becomes 2 * through - y. Were wetNormal 1, that is through
        // - v against through + v on the left, so the peaks of one side fall on the notches of the
        // other.
        const float right = crossfade * ((through - y) * spread + y) + dry;
        // At fade 0 each output is exactly its own input, in stereo. The inputs were copied to xl
        // and xr, so writing the left output first cannot disturb the right.
        outL[n] = xl + fade * (left - xl);
        outR[n] = xr + fade * (right - xr);
    }

    ramp.current[0] = lanes0;
    ramp.current[1] = lanes1;
    phase = ph;
    sign = sg;
    smoother1 = s1;
    smoother2 = s2;
    previousInput = mPrev;
    inputLowPass = lp;
    lowPass141 = q141;
    lowPass472 = q472;
    writeIndex = i;
    return frames;
}

} // namespace MV::DSP
