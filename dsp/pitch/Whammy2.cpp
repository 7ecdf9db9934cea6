#include "dsp/pitch/Whammy2.h"

#include "dsp/base/GainTable.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace MV::DSP {

namespace {

constexpr float kDetectorNote = 20.0f; // 25.96 Hz band-pass ahead of the zero-crossing detector
constexpr float kSweepShare = 0.98f;   // of the window that a tap travels per crossfade half
constexpr float kMaxOffsetMs = 10.0f;
constexpr double kCubicUpTo = 88200.0; // Hz: above this the taps read linearly

// Six-point cubic convolution kernel, four distances at once; 0 from 3 on.
inline Float4 Kernel(Float4 t) {
    const Float4 near = (Float4(4.0f / 3.0f) * t - Float4(7.0f / 3.0f)) * t * t + Float4(1.0f);
    const Float4 middle = ((Float4(-7.0f / 12.0f) * t + Float4(3.0f)) * t - Float4(59.0f / 12.0f)) * t + Float4(2.5f);
    const Float4 far = ((Float4(1.0f / 12.0f) * t - Float4(2.0f / 3.0f)) * t + Float4(1.75f)) * t - Float4(1.5f);
    return Select(t < Float4(1.0f), near,
                  Select(t < Float4(2.0f), middle, Select(t < Float4(3.0f), far, Float4(0.0f))));
}

int NearestEven(float x) {
    return static_cast<int>(std::nearbyint(x));
}

} // namespace

bool Whammy2::DoInit() {
    ramp.Reset();
    minShift = maxShift = 0;
    minDetune = maxDetune = pedal = 0.0f;
    shift = 0.0f;
    ratio = 1.0f;
    wetValue = 0.0f;
    windowMs = 1.0f;
    sweepSign = 1.0f;
    frames = 0;
    motion = Motion{};
    UpdateShift();
    return true;
}

void Whammy2::DoRelease() {
    line.reset();
    frames = 0;
}

void Whammy2::DoSetup() {
    ramp.Configure(sampleRate, blockSize);
    samplesPerMs = 0.001f * sampleRate;
    minPhaseStep = 0.04f / sampleRate;
    msPerSample = 1000.0f / sampleRate;
    int length = 1;
    while (static_cast<float>(length) <= kMaxDelayMs * samplesPerMs)
        length <<= 1;
    line = std::make_unique<float[]>(2 * static_cast<std::size_t>(length));
    frames = length;
    motion.writeIndex = 0;
    detectorK = kTwoPi * NoteHz(kDetectorNote) / sampleRate;
    UpdateSweep();
}

void Whammy2::DoReset() {
    if (line) std::fill_n(line.get(), 2 * frames, 0.0f);
    warmUp = std::max(1, static_cast<int>(windowMs * sampleRate / (1000.0f * static_cast<float>(blockSize))));
    warm = false;
    RestartTaps(motion);
    motion.writeIndex = 0;
    motion.detector = Detector{};
    motion.previousWet[0] = motion.previousWet[1] = 0.0f;
}

void Whammy2::RestartTaps(Motion& m) const {
    const float start = sweepStartMs * samplesPerMs;
    const auto whole = static_cast<float>(static_cast<int>(start));
    m.whole = Float4(whole);
    m.fraction = Float4(start - whole);
    m.offsetMs = Float4(0.0f);
    m.crossfadeSign = 0.5f;
    m.crossfade = 0.0f;
    m.detector.since = m.detector.period = m.detector.armed = Float4(0.0f);
}

void Whammy2::DoSwitchOn(bool smooth) {
    UpdateMix();
    if (!smooth) ramp.JumpToTarget();
}

void Whammy2::DoSwitchOff(bool smooth) {
    ramp.SetTarget(kDry, 1.0f);
    ramp.SetTarget(kWet, 0.0f);
    ramp.MarkPending();
    if (!smooth) ramp.JumpToTarget();
}

void Whammy2::setParamMinPitchShift(float x) {
    minShift = NearestEven(48.0f * x - 24.0f);
    UpdateShift();
}
void Whammy2::setParamMaxPitchShift(float x) {
    maxShift = NearestEven(48.0f * x - 24.0f);
    UpdateShift();
}
void Whammy2::setParamMinDetune(float x) {
    minDetune = 2.0f * x - 1.0f;
    UpdateShift();
}
void Whammy2::setParamMaxDetune(float x) {
    maxDetune = 2.0f * x - 1.0f;
    UpdateShift();
}
void Whammy2::setParamPedal(float x) {
    pedal = x;
    UpdateShift();
}

void Whammy2::setParamWhammyDelay(float x) {
    windowMs = DbGain(40.0f * x + 10.0f); // 3.16 .. 316 ms
    UpdateSweep();
}

void Whammy2::setParamWet(float x) {
    wetValue = x;
    if (IsOn()) UpdateMix();
}

// Equal-power-like curves, both 0.6998 at the middle.
void Whammy2::UpdateMix() {
    auto curve = [](float v) { return 1.0f - 1.26795f * v * v + 0.26795f * v * v * v * v; };
    ramp.Request(kDry, curve(wetValue));
    ramp.Request(kWet, curve(1.0f - wetValue));
}

void Whammy2::setParamFeedback(float x) {
    ramp.Request(kFeedback, x, IsOff());
}

void Whammy2::UpdateShift() {
    const float low = static_cast<float>(minShift) + minDetune;
    const float high = static_cast<float>(maxShift) + maxDetune;
    shift = (high - low) * pedal + low;
    ratio = NoteHz(shift - 36.3763f); // 2^(shift / 12)
    // No shift reads the ratio off the table a hair above 1: that is no widening.
    kernelScale = ratio > 1.0001f ? 1.0f / ratio : 1.0f;
    kernelReach = static_cast<int>(std::ceil(3.0f / kernelScale));
    const float speed = 1.0f - ratio;
    ramp.Request(kSpeed, speed, IsOff());
    sweepSpeed = std::fabs(speed) * 500.0f;
    sweepSign = speed < 0.0f ? -1.0f : 1.0f;
    UpdateSweep();
}

// Shifting up the taps start 1.98 windows back and run towards the present; shifting down they start at 0.02.
void Whammy2::UpdateSweep() {
    const float travel = kSweepShare * windowMs;
    phaseScale = 2000.0f / (sampleRate * travel);
    const float r = std::max(0.01f, sweepSpeed / travel);
    sweepStartMs = windowMs - sweepSign * sweepSpeed / r;
    sweepStartSamples = static_cast<int>(sweepStartMs * samplesPerMs);
    windowSamples = static_cast<int>(windowMs * samplesPerMs);
    if (IsOff()) RestartTaps(motion); // a silent shifter starts its taps where the new sweep begins
}

void Whammy2::ProcessControl() {
    if (!warm) {
        // The ramps wait while the line fills after a reset.
        if (--warmUp < 1) warm = true;
        return;
    }
    FinishSwitchOffAfterRamp(ramp);
}

// The four taps at once. Up to 88.2 kHz through the cubic kernel, widened by the ratio when shifting up so that the
// taps do not alias; above it linearly.
Float4 Whammy2::ReadTaps(const std::int32_t* position, Float4 fraction) const {
    const int mask = frames - 1;
    const float* buf = line.get();
    auto gather = [&](int offset) {
        return Float4(buf[2 * ((position[0] + offset) & mask)], buf[2 * ((position[1] + offset) & mask)],
                      buf[2 * ((position[2] + offset) & mask) + 1], buf[2 * ((position[3] + offset) & mask) + 1]);
    };
    if (static_cast<double>(sampleRate) > kCubicUpTo) {
        const Float4 a = gather(0);
        return a + fraction * (gather(-1) - a);
    }
    if (kernelScale == 1.0f) {
        // Not shifting up: each of the six distances lies in a known piece of the kernel (the pieces meet at 0).
        const Float4 f = fraction, g = Float4(1.0f) - fraction;
        auto near = [](Float4 t) { return (Float4(4.0f / 3.0f) * t - Float4(7.0f / 3.0f)) * t * t + Float4(1.0f); };
        auto middle = [](Float4 t) {
            return ((Float4(-7.0f / 12.0f) * t + Float4(3.0f)) * t - Float4(59.0f / 12.0f)) * t + Float4(2.5f);
        };
        auto far = [](Float4 t) {
            return ((Float4(1.0f / 12.0f) * t - Float4(2.0f / 3.0f)) * t + Float4(1.75f)) * t - Float4(1.5f);
        };
        return near(f) * gather(1) + middle(f + Float4(1.0f)) * gather(2) + far(f + Float4(2.0f)) * gather(3) +
               near(g) * gather(0) + middle(g + Float4(1.0f)) * gather(-1) + far(g + Float4(2.0f)) * gather(-2);
    }
    const float u = kernelScale;
    const int reach = kernelReach;
    Float4 newer = fraction * Float4(u), older = (Float4(1.0f) - fraction) * Float4(u);
    Float4 sum;
    for (int j = 0; j < reach; ++j) {
        sum += Kernel(newer) * gather(1 + j) + Kernel(older) * gather(-j);
        newer += Float4(u);
        older += Float4(u);
    }
    return Float4(u) * sum;
}

// Period detector: a band-pass around 26 Hz at the sweep start and at the window, per channel. Each rising
// zero crossing closes a period; no crossing for longer than the line holds means no period at all.
[[gnu::always_inline]] inline void Whammy2::DetectPeriods(Motion& m, const float* buf, int mask) const {
    const int start = m.writeIndex - sweepStartSamples, window = m.writeIndex - windowSamples;
    const Float4 input(buf[2 * (start & mask)], buf[2 * (window & mask)], buf[2 * (start & mask) + 1],
                       buf[2 * (window & mask) + 1]);
    const Float4 previousLow = m.detector.low;
    m.detector.low += Float4(detectorK) * (input - previousLow);
    m.detector.band += Float4(detectorK) * ((input - previousLow) - m.detector.band);
    const Float4 positive = m.detector.band > Float4(0.0f);
    const Float4 crossing = Select(m.detector.armed, Float4(0.0f), positive);
    m.detector.period = Select(crossing, m.detector.since, m.detector.period);
    m.detector.since = Min(Select(crossing, Float4(0.0f), m.detector.since) + Float4(msPerSample), Float4(kMaxDelayMs));
    m.detector.armed = positive;
}

// At the crossfade's middle the silent tap of each channel jumps back to the sweep start, moved by the period
// offset that lines its waveform up with the other tap's.
[[gnu::always_inline]] inline void Whammy2::JumpSilentTaps(Motion& m, float speed) const {
    if (m.crossfade > 0.0f) {
        if (!m.jumped) {
            m.jumped = true;
            const int first = m.crossfadeSign > 0.0f ? kLeftA : kLeftB;
            for (int channel = 0; channel < 2; ++channel) {
                const int tap = first + 2 * channel, lane = 2 * channel;
                const float o = m.offsetMs[tap ^ 1] + m.detector.since[lane] - m.detector.since[lane + 1];
                const float e = m.detector.period[lane + 1];
                float offset = o - e > 0.0f ? std::min(kMaxOffsetMs, o - e)
                               : o > 0.0f   ? o
                                            : std::max(0.0f, o + m.detector.period[lane]);
                offset = std::max(std::min(offset, kMaxDelayMs - sweepStartMs - kMaxOffsetMs), 0.0f);
                const float start = (sweepStartMs + offset) * samplesPerMs;
                const auto whole = static_cast<float>(static_cast<int>(start));
                m.offsetMs.Set(tap, offset);
                m.whole.Set(tap, whole);
                m.fraction.Set(tap, start - whole);
                m.speedFloor.Set(tap, speed > 0.0f ? 0.0f : -1e9f);
            }
        }
    } else {
        m.jumped = false;
    }
}

// Tap motion at the speed 1 - ratio, whole samples carried into the integer delay; a delay that left the
// line (or was never a number) restarts below.
[[gnu::always_inline]] inline void Whammy2::MoveTaps(Motion& m, float speed, float maxSamples) {
    const Float4 f = m.fraction + Max(Float4(speed), m.speedFloor);
    const Float4 inside = (f > Float4(-maxSamples)) & (f < Float4(maxSamples));
    Float4 whole = ToFloat(Truncate(Select(inside, f, Float4(0.0f))));
    whole = whole - Select(whole > f, Float4(1.0f), Float4(0.0f)); // floor
    m.whole = Min(Select(inside, m.whole + whole, Float4(0.0f)), Float4(maxSamples));
    m.fraction = Select(inside, f - whole, Float4(0.0f));
}

int Whammy2::Process(const float* const* in, float* const* out, int count) {
    // The channel pointers in locals: stores to the outputs cannot change them.
    const float* const inL = in[0];
    const float* const inR = in[1];
    float* const outL = out[0];
    float* const outR = out[1];
    Float4 lanes = ramp.current[0];
    const Float4 steps = ramp.step[0];
    const int mask = frames - 1;
    const float maxSamples = kMaxDelayMs * samplesPerMs - 8.0f;
    float* const buf = line.get();
    Motion m = motion;

    for (int n = 0; n < count; ++n) {
        lanes += steps;
        const float speed = lanes.Get<kSpeed>();

        // Complementary parabolic crossfade; the tap about to jump is silent at phase 0.
        m.crossfade += std::max(std::fabs(speed * phaseScale), minPhaseStep);
        if (m.crossfade > 1.0f) {
            m.crossfade -= 2.0f;
            m.crossfadeSign = -m.crossfadeSign;
        }
        const float bend = m.crossfadeSign * (m.crossfade * m.crossfade - 1.0f);
        const float gainA = 0.4999f + bend, gainB = 0.4999f - bend;

        DetectPeriods(m, buf, mask);
        JumpSilentTaps(m, speed);
        MoveTaps(m, speed, maxSamples);
        alignas(16) std::int32_t position[4];
        Truncate(Float4(static_cast<float>(m.writeIndex)) - m.whole).Store(position);
        m.writeIndex = (m.writeIndex + 1) & mask;
        const float xl = inL[n], xr = inR[n];
        const float feedback = lanes.Get<kFeedback>();
        buf[2 * m.writeIndex] = xl + feedback * m.previousWet[0];
        buf[2 * m.writeIndex + 1] = xr + feedback * m.previousWet[1];
        const Float4 silent = m.whole <= Float4(0.0f);
        alignas(16) float value[4];
        Select(silent, Float4(0.0f), ReadTaps(position, m.fraction)).Store(value);
        if (AnyLane(silent)) RestartTaps(m);

        const float yl = gainA * value[kLeftA] + gainB * value[kLeftB];
        const float yr = gainA * value[kRightA] + gainB * value[kRightB];
        m.previousWet[0] = yl;
        m.previousWet[1] = yr;
        outL[n] = lanes.Get<kDry>() * xl + lanes.Get<kWet>() * yl;
        outR[n] = lanes.Get<kDry>() * xr + lanes.Get<kWet>() * yr;
    }

    ramp.current[0] = lanes;
    motion = m;
    return count;
}

} // namespace MV::DSP
