/*
 * Simulates a rotating loudspeaker: a cabinet filter splits the input into a horn and a drum band,
 * each band goes into its own delay line, and two microphones pick up both rotors directly and by
 * reflection. ProcessControl does the slow work, turning the rotors and working out per-frame
 * steps for position, gain and depth; Process adds those steps while it reads the lines. The two
 * share the step and state members, so ProcessControl has to run regularly between blocks, and
 * DoSetup must have made the lines before Process runs.
 */
#include "dsp/modulation/Rotator.h"

#include "dsp/base/GainTable.h"
#include "dsp/modulation/ModulationCommon.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace MV::DSP {

namespace {

constexpr float kRotorRadius = 0.4f;              // relative to the microphone distance
constexpr float kAccelerationScale = 0.05704299f; // 2 pi / 110.145: one-pole at the update rate
constexpr float kAnglePerRevolution = 1.1621045f; // 128 / 110.145
constexpr float kBrake = 0.017112898f;
constexpr float kHornDirectGain = 1.26532f, kDrumDirectGain = 0.58492f, kReflection = 0.4f;
constexpr float kMaxCoefficient = 1.1629f;
constexpr float kHornDamping = 0.56f;
constexpr float kHornPeak = 3.467f, kDrumPeak = 6.08f;
constexpr float kLineSeconds = 0.0020200002f;

// Distance from a microphone to a point on the rotor's circle, normalised to -1 (angle 31) .. +1 (angle 95).
const std::array<float, Rotator::kCurveLength> kCurve = [] {
    std::array<float, Rotator::kCurveLength> c{};
    for (int i = 0; i < Rotator::kCurveLength; ++i) {
        // With the microphone at distance 1 the path is 0.6 at its shortest and 1.4 at its
        // longest. A quarter turn gives sqrt(1.16) = 1.077, stored as 0.19 rather than 0, so the
        // motion is not a plain cosine.
        const double a = 2.0 * std::numbers::pi * (i - 31) / Rotator::kCurveLength;
        c[static_cast<std::size_t>(i)] = static_cast<float>(
            (std::sqrt(1.0 + kRotorRadius * kRotorRadius - 2.0 * kRotorRadius * std::cos(a)) - 1.0) / kRotorRadius);
    }
    return c;
}();

float Wrap128(float a) {
    return a - 128.0f * std::floor(a / 128.0f);
}

} // namespace

float Rotator::RotorCurve(float angle) {
    // A non-finite angle is replaced first, because converting it to int would be undefined. Entry
    // 127 is interpolated towards entry 0, which closes the circle.
    const float a = Wrap128(std::isfinite(angle) ? angle : 0.0f);
    const int i = static_cast<int>(a) & (kCurveLength - 1);
    const float f = a - static_cast<float>(i);
    const float y0 = kCurve[static_cast<std::size_t>(i)], y1 = kCurve[static_cast<std::size_t>((i + 1) & 127)];
    return y0 + f * (y1 - y0);
}

bool Rotator::DoInit() {
    horn = drum = Rotor{};
    fast = false;
    modulation = modulationStep = Float4(0.0f);
    hornGain = hornGainStep = hornDepth = hornDepthStep = Float4(0.0f);
    drumGain = drumGainStep = drumDepth = drumDepthStep = Float4(0.0f);
    balance = pan = 0.0f;
    nearness = 1.0f;
    // Zero makes the next ProcessControl call RetargetMix; the gains then rise from the silence
    // set above.
    mixCounter = 0;
    wetRamp.Reset();
    wetValue = 1.0f;
    cabinetOn = true;
    horn.spread = drum.spread = 0.5f;
    pacing = 1.0f;
    DoReset();
    return true;
}

void Rotator::DoRelease() {
    lines.reset();
    lineLength = 0;
}

void Rotator::DoSetup() {
    samplesPerMs = 0.001f * sampleRate;
    const float omega = kTwoPi / sampleRate;
    auto c = [&](float hz) { return std::min(kMaxCoefficient, omega * hz); };
    hornK0 = Float4(c(2800.0f), c(2350.0f), c(2800.0f), c(2350.0f));
    // Process uses k0 - m * k1 with m down to -1, so the largest coefficient is k0 + k1. Limiting
    // k1 to what k0 leaves keeps the sum within kMaxCoefficient at low sample rates as well.
    const float k1a = std::min(c(840.0f), kMaxCoefficient - c(2800.0f));
    const float k1b = std::min(c(705.0f), kMaxCoefficient - c(2350.0f));
    hornK1 = Float4(k1a, k1b, k1a, k1b);

    pacingStep = kUpdatesPerSecond * static_cast<float>(blockSize) / sampleRate;
    // One over the frames in an update period: at 48 kHz 0.009078941 s is 436 frames, so a step
    // made with it reaches its target at about the next rotor update.
    interpolation = 1.001f / static_cast<float>(std::max(1, static_cast<int>(0.009078941f * sampleRate + 0.5f)));

    int length = 1;
    // The longest path is the drum reflection, 1.62 + 0.4 = 2.02 ms, or 97 frames at 48 kHz, which
    // gives a length of 128. Horn and drum lines lie one after the other in a single block.
    while (static_cast<float>(length) <= kLineSeconds * sampleRate)
        length <<= 1;
    lines = std::make_unique<float[]>(2 * static_cast<std::size_t>(length));
    lineLength = length;
    writeIndex = 0;

    // Crossover, horn peak and drum peak from the rotary grids.
    const float scale = cabinetScaleMode ? omega : 2.0f / sampleRate;
    auto lane = [&](float row, float note) {
        return RotaryGridLookup(RotaryGridColumn(note, scale), RotaryGridRow(row));
    };
    const RotaryGridValues crossover = lane(0.5f, 79.0f), hornPeak = lane(0.7f, 95.0f), drumPeak = lane(0.69f, 59.2f);
    // Lane 1 must stay 0: it is no filter, and Process uses it to hold the horn band for one
    // frame.
    cabinetF = Float4(crossover.g1, 0.0f, hornPeak.g1, drumPeak.g1);
    cabinetQ = Float4(crossover.g2, 0.0f, hornPeak.g2, drumPeak.g2);

    wetRamp.Configure(sampleRate, blockSize);
}

// The rotors keep turning through a reset; only the sound is cleared.
void Rotator::DoReset() {
    if (lines) std::fill_n(lines.get(), 2 * lineLength, 0.0f);
    writeIndex = 0;
    cabinetA = cabinetB = hornS = hornV = Float4(0.0f);
}

void Rotator::DoRestart() {
    for (Rotor* r : {&horn, &drum})
        r->angle = r->speed = r->acceleration = 0.0f;
    modulation = modulationStep = Float4(0.0f);
    interpolation = 0.0f;
    mixCounter = 0;
}

void Rotator::DoSwitchOn(bool smooth) {
    wetRamp.SetTarget(0, wetValue);
    wetRamp.MarkPending();
    wetRamp.step[0] = Float4(0.0f);
    wetRamp.countdown = 0;
    if (!smooth) wetRamp.JumpToTarget();
}

void Rotator::DoSwitchOff(bool smooth) {
    // A wet level of 0 returns the input unchanged, so this one lane is enough to bypass the
    // effect.
    wetRamp.Request(0, 0.0f);
    if (!smooth) wetRamp.JumpToTarget();
}

void Rotator::setParamSlowFast(bool on) {
    if (on == fast) return;
    fast = on;
    SelectSpeeds();
}

void Rotator::SelectSpeeds() {
    // Changes the targets only; UpdateRotors lets the real speeds glide there. The speed setters
    // call this too, so that a new value reaches the target if its range is in use.
    horn.target = fast ? horn.fast : horn.slow;
    drum.target = fast ? drum.fast : drum.slow;
}

void Rotator::setParamTrblSlow(float x) {
    horn.slow = 1.44f * x;
    SelectSpeeds();
}
void Rotator::setParamTrblFast(float x) {
    horn.fast = 1.44f + 10.360001f * x;
    SelectSpeeds();
}
void Rotator::setParamBassSlow(float x) {
    drum.slow = 1.44f * x;
    SelectSpeeds();
}
void Rotator::setParamBassFast(float x) {
    drum.fast = 1.44f + 9.559999f * x;
    SelectSpeeds();
}

void Rotator::setParamTrblAccel(float x) {
    // The knob sets a corner frequency in semitones. At x = 1 it is 8.18 Hz and the coefficient
    // 0.47, so each update closes 47 percent of the gap to the target speed. The drum's scale lies
    // 31 semitones lower, about six times slower.
    horn.acceleration = NoteHz(90.0f * x - 90.0f) * kAccelerationScale;
}
void Rotator::setParamBassAccel(float x) {
    drum.acceleration = NoteHz(90.0f * x - 121.0f) * kAccelerationScale;
}

void Rotator::setParamBalance(float x) {
    balance = x;
    mixCounter = 0;
}
void Rotator::setParamPan(float x) {
    pan = x;
    mixCounter = 0;
}
void Rotator::setParamDistance(float x) {
    nearness = 1.0f - x;
    mixCounter = 0;
}

void Rotator::setParamWet(float x) {
    wetValue = x;
    if (IsOn()) wetRamp.Request(0, x);
}

void Rotator::ProcessControl() {
    FinishSwitchOffAfterRamp(wetRamp);
    if (mixCounter < 1) {
        // The balance, pan and distance setters zero this counter, so a change is picked up at the
        // next call instead of waiting for the count to run out.
        mixCounter = wetRamp.blockCount;
        RetargetMix();
    } else {
        --mixCounter;
    }
    // Turns blocks into rotor updates. With a step of 0.15 the count falls from 1 to -0.05 on the
    // seventh call, one update runs, and 0.95 is carried on, so the average rate holds even if it
    // is no whole number of blocks.
    pacing -= pacingStep;
    if (pacing < 0.0f) {
        pacing += 1.0f;
        UpdateRotors();
    }
}

void Rotator::RetargetMix() {
    const float c = wetRamp.rate;
    const float b = balance, p = pan, u = nearness;
    // Pan moves horn and drum in opposite directions: at 0 the horn's direct sound is at
    // microphone 1 and the drum's at microphone 2, at 0.5 both are centred. Balance 1 leaves only
    // the horn.
    const float hd1 = (1.0f - p) * b * kHornDirectGain, hd2 = p * b * kHornDirectGain;
    const float dd1 = p * (1.0f - b) * kDrumDirectGain, dd2 = (1.0f - p) * (1.0f - b) * kDrumDirectGain;
    const Float4 hornTarget(hd1, kReflection * hd2, hd2, kReflection * hd1);
    const Float4 drumTarget(dd1, kReflection * dd2, dd2, kReflection * dd1);
    const Float4 sign(1.0f, -1.0f, 1.0f, -1.0f); // reflections get louder as the direct paths get quieter
    hornGainStep = (hornTarget - hornGain) * Float4(c);
    drumGainStep = (drumTarget - drumGain) * Float4(c);
    // Process applies gain - m * depth. With nearness 1 a direct path goes from twice its gain at
    // m = -1 to silence at m = 1; with nearness 0 the level does not move at all.
    hornDepthStep = (hornTarget * sign * Float4(u) - hornDepth) * Float4(c);
    drumDepthStep = (drumTarget * sign * Float4(u) - drumDepth) * Float4(c);
}

void Rotator::UpdateRotors() {
    for (Rotor* r : {&horn, &drum}) {
        // Speeds are in turns per second. The tiny constant makes a stopping rotor settle just
        // above zero instead of decaying into denormal numbers.
        r->speed += r->acceleration * (r->target - r->speed) + 1e-12f;
        if (r->target == 0.0f) {
            // Brake towards the rest angle, where the microphones sit symmetrically about the rotor.
            float h = r == &horn ? r->spread * 0.5f + r->angle - 32.0f : r->angle - r->spread * 0.5f - 32.0f;
            // Brings the error into -64 .. 64 so that the rotor takes the shorter way to rest: an
            // error of 100 becomes -28, and it creeps forward instead of back.
            h = Wrap128(h + 64.0f) - 64.0f;
            r->angle -= kBrake * h + 1e-12f;
        }
        // Angles count 128 to a turn, so 1 turn per second is 1.162 units per update. Wrapping
        // here keeps the float from growing and losing precision.
        r->angle = Wrap128(r->angle + r->speed * kAnglePerRevolution);
        if (!std::isfinite(r->angle)) r->angle = 0.0f;
    }
    const Float4 target(RotorCurve(horn.angle), RotorCurve(horn.angle + horn.spread), RotorCurve(drum.angle),
                        RotorCurve(drum.angle - drum.spread));
    // Measured from where the interpolation really is, so the error from uneven update spacing is
    // made up in the next period instead of adding up.
    modulationStep = (target - modulation) * Float4(interpolation);
}

int Rotator::Process(const float* const* in, float* const* out, int frames) {
    // The channel pointers in locals: stores to the outputs cannot change them.
    const float* const inL = in[0];
    const float* const inR = in[1];
    float* const outL = out[0];
    float* const outR = out[1];
    float* const hornLine = lines.get();
    float* const drumLine = lines.get() + lineLength;
    const int mask = lineLength - 1;
    const Float4 maxDelay(static_cast<float>(lineLength - 2));
    int index = writeIndex;
    Float4 m = modulation, hg = hornGain, hd = hornDepth, dg = drumGain, dd = drumDepth;
    const Float4 mStep = modulationStep, hgStep = hornGainStep, hdStep = hornDepthStep;
    const Float4 dgStep = drumGainStep, ddStep = drumDepthStep;
    float wet = wetRamp.current[0].First();
    const float wetStep = wetRamp.step[0].First();
    Float4 a = cabinetA, b = cabinetB, s = hornS, v = hornV;
    const Float4 kf = cabinetF, kq = cabinetQ, k0 = hornK0, k1 = hornK1;
    const bool cabinet = cabinetOn;
    const float ms = samplesPerMs;
    // Delays in ms as base + slope * m, lanes direct 1, reflection 1, direct 2, reflection 2.
    const Float4 hornBase = Float4(0.44f, 1.54f, 0.44f, 1.54f) * Float4(ms);
    const Float4 hornSlope = Float4(0.44f, -0.44f, 0.44f, -0.44f) * Float4(ms);
    const Float4 drumBase = Float4(0.4f, 1.62f, 0.4f, 1.62f) * Float4(ms);
    const Float4 drumSlope = Float4(0.4f, -0.4f, 0.4f, -0.4f) * Float4(ms);

    for (int n = 0; n < frames; ++n) {
        const float xl = inL[n], xr = inR[n];
        // Cabinet: a crossover on the mono sum into horn and drum bands, each with its resonant peak.
        if (cabinet) {
            // Both bands are taken from the previous frame's state, so they stay aligned with each
            // other.
            const float hornBand = a.Get<1>(), drumBand = a.Get<0>();
            const float mono = xl + xr;
            const Float4 e = (Float4(mono, mono, hornBand, drumBand) - b) * kq - a;
            // The order matters: b takes the new e, then a takes the new b. In lane 0, a is the
            // low band for the drum and e the high band for the horn; in lanes 2 and 3, b is the
            // resonance added to each band.
            b += kf * e;
            a += kf * b;
            // Keeps the high band for the next frame, when it is read as hornBand.
            a.Set(1, e.Get<0>());
            hornLine[index] = hornBand + kHornPeak * b.Get<2>();
            drumLine[index] = drumBand + kDrumPeak * b.Get<3>();
        } else {
            // Without the cabinet there is no crossover: the right input drives the horn and the
            // left one the drum, while the filter state stays frozen.
            hornLine[index] = xr;
            drumLine[index] = xl;
        }

        wet += wetStep;
        m += mStep;
        hg += hgStep;
        hd += hdStep;
        dg += dgStep;
        dd += ddStep;
        // One frame behind the one just written, so a delay of 0 still lags by one frame.
        const int read = (index - 1) & mask;
        index = (index + 1) & mask;

        // Each microphone hears a direct and a reflected path whose lengths follow the rotor.
        const Float4 hm(m.Get<0>(), m.Get<0>(), m.Get<1>(), m.Get<1>());
        const Float4 dm(m.Get<2>(), m.Get<2>(), m.Get<3>(), m.Get<3>());
        auto taps = [&](const float* line, Float4 delays) {
            // At the limit of lineLength - 2 the second tap wraps onto the newest frame, but f is
            // 0 there, so it has no weight.
            const Float4 d = Clamp(delays, Float4(0.0f), maxDelay);
            const Int4 whole = Truncate(d);
            const Float4 f = d - ToFloat(whole);
            alignas(16) float y0[4], y1[4];
            for (int lane = 0; lane < 4; ++lane) {
                y0[lane] = line[(read - whole[lane]) & mask];
                y1[lane] = line[(read - whole[lane] - 1) & mask];
            }
            const Float4 a0 = Float4::Load(y0);
            return a0 + f * (Float4::Load(y1) - a0);
        };
        const Float4 hornTaps = taps(hornLine, hornBase + hornSlope * hm);
        const Float4 drumTaps = taps(drumLine, drumBase + drumSlope * dm);

        // Horn paths: level by the path length, then a low-pass that darkens as the horn turns away.
        const Float4 amplitude = hornTaps * (hg - hm * hd);
        const Float4 k = k0 - hm * k1;
        // A two-state resonant filter: s is its band-pass state and v the low-pass that is heard.
        // v has to be updated after s, with the new value.
        s += k * (amplitude - Float4(kHornDamping) * s - v);
        v += k * s;
        const Float4 drumOut = drumTaps * (dg - dm * dd);

        // Both reflections go to both outputs, while each direct path goes to its own side.
        const float shared = v.Get<1>() + v.Get<3>() + drumOut.Get<1>() + drumOut.Get<3>();
        outL[n] = xl + wet * (shared + v.Get<0>() + drumOut.Get<0>() - xl);
        outR[n] = xr + wet * (shared + v.Get<2>() + drumOut.Get<2>() - xr);
    }

    writeIndex = index;
    modulation = m;
    hornGain = hg;
    hornDepth = hd;
    drumGain = dg;
    drumDepth = dd;
    // Only lane 0 of the ramp is in use; the stepped value goes back so that the control side sees
    // the real level.
    wetRamp.current[0].Set(0, wet);
    cabinetA = a;
    cabinetB = b;
    hornS = s;
    hornV = v;
    return frames;
}

} // namespace MV::DSP
