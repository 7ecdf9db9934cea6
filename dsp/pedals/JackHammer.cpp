/*
 * Averages both inputs to mono, runs the circuit in four sub-samples per frame and writes one
 * dry/wet blend to both outputs. The signal passes the input op-amp, the second op-amp, the
 * clipping curves, the bass/treble network, the contour filter and the low resonance. Setters turn
 * knob values into ramp targets, some of which are filter coefficients; ProcessControl ticks the
 * ramp and raises refresh when the sections must take new coefficients. DoSetup has to come before
 * audio, since the corners depend on the sample rate.
 */
#include "dsp/pedals/JackHammer.h"

#include "dsp/base/GainTable.h"

#include <algorithm>
#include <cmath>

namespace MV::DSP {
namespace {

constexpr float kUnbounded = 3.0e38f;

// The contour depth's frequency weighting.
float ContourWeight(float f) {
    // The three lines meet at the joints: 0.4 gives -41.8 and 0.6 gives -32.6 from either side.
    // The weight stays negative over 0 to 1, which makes the depth in ApplyLevel a cut and not a
    // boost.
    if (f < 0.4f) return -30.0f * f - 29.8f;
    if (f < 0.6f) return 46.0f * f - 60.2f;
    return -13.5f * f - 24.5f;
}

} // namespace

bool JackHammer::DoInit() {
    distortionCurve = std::make_unique<WaveShapingTables::JackhammerDistortion>();
    overdriveCurve = std::make_unique<WaveShapingTables::JackhammerOverdrive>();
    overdriveCurve->BuildWorkingTable(true, 0.508f, 0.28840315f, 0.0f, true);
    distortionCurve->BuildWorkingTable(true, 0.516f, 0.2917427f, 0.0f, true);
    overdrive.Bind(*overdriveCurve);
    distortion.Bind(*distortionCurve);
    overdriveScale = overdriveCurve->InputScale();
    overdriveCentre = overdriveCurve->CentreFraction();
    distortionScale = distortionCurve->InputScale();
    distortionCentre = distortionCurve->CentreFraction();
    ramp.Reset();
    gain = volume = bass = treble = contour = frequency = 0.0f;
    distortionMode = false;
    refresh = false;
    errorBound = Float4(kUnbounded, kUnbounded, 2.9f, 2.31f);
    damping = Float4(0.0f);
    coefficients = {};
    return true;
}

void JackHammer::DoRelease() {
    distortionCurve.reset();
    overdriveCurve.reset();
}

// Corners are note numbers, twelve to the octave: 79 is 783.99 Hz. omega0 already counts the
// oversampling, so the result suits sections stepped once per sub-sample.
float JackHammer::Coefficient(float note) const {
    return OnePoleCoefficient(omega0, NoteHz(note));
}

void JackHammer::DoSetup() {
    ramp.Configure(sampleRate, blockSize, 0.02f, kOversampling);
    // Has to precede every call of Coefficient, those inside the setters below included.
    omega0 = kTwoPiApprox / (static_cast<float>(kOversampling) * sampleRate);
    // The zeros are lanes that ramp or are not used. CopyCoefficients fills the ramped ones in the
    // next block, which refresh at the end forces.
    coefficients.stage = Float4(0.0f, Coefficient(44.1f), Coefficient(79.0f), 0.0f);
    coefficients.lowPass = Float4(Coefficient(122.0f), 0.0f, 0.0f, Coefficient(130.0f));
    coefficients.output = Float4(Coefficient(36.0f), Coefficient(107.0f), Coefficient(115.5f), 0.0f);
    coefficients.highPass = Float4(0.0f);
    damping = Float4(1.0f, 0.769230783f, 1.0f, 1.0f);
    setParamGain(gain);
    setParamMode(distortionMode);
    ApplyTone();
    ApplyLevel();
    refresh = true;
}

void JackHammer::DoReset() {
    // The coefficient lanes, 12 to 19, go straight to their targets while the gains keep gliding.
    // Lane 13 is vector 3, position 1. The step is cleared too, or the next block would carry the
    // lane past its target.
    for (int lane = kInputCorner; lane <= kBassCorner3; ++lane) {
        ramp.SetCurrent(lane, ramp.Target(lane));
        ramp.step[lane >> 2].Set(lane & 3, 0.0f);
    }
    oversampler.Reset();
    X = opAmps = contourBand = contourLow = Float4(0.0f);
    opAmpLowPasses.Reset();
    outputLowPasses.Reset();
    U.Reset();
    opAmpOutput.Reset();
    outputSections.Reset();
}

void JackHammer::DoSwitchOn(bool smooth) {
    ramp.Request(kMix, 1.0f);
    if (!smooth) ramp.JumpToTargetAndReport();
}

void JackHammer::DoSwitchOff(bool smooth) {
    ramp.Request(kMix, 0.0f);
    if (!smooth) ramp.JumpToTargetAndReport();
}

// Both curves are computed in either mode and only their weights cross over, so a change made
// while on glides.
void JackHammer::setParamMode(bool on) {
    distortionMode = on;
    ramp.SetTarget(kOverdriveLevel, on ? 0.0f : 1.0f);
    ramp.SetTarget(kDistortionLevel, on ? 0.38f : 0.0f);
    ramp.SetTarget(kContourFeed, on ? 5.45654249f : 0.67880404f);
    ramp.SetTarget(kModeCorner, Coefficient(on ? 64.0f : 80.0f));
    ramp.MarkPending();
    JumpIfOff();
}

// Gain 0 leaves the first op-amp at unity and gives the second 15.1 dB; gain 1 adds 49 times the
// signal above the first op-amp's corner and gives the second 36.8 dB. The input-stage corner
// drops from note 200.6 to 125 on the way, so more gain means less bandwidth.
void JackHammer::setParamGain(float x) {
    gain = x;
    const float g = x;
    ramp.SetTarget(kInputGain, 49.0f * g);
    ramp.SetTarget(kInputCorner, Coefficient(((160.12f - 41.667f * g) * g - 194.05f) * g + 200.6f));
    ramp.SetTarget(kSecondGain, DbGain(((33.705f * g - 17.549f) * g + 5.5776f) * g + 15.089f));
    ramp.SetTarget(kSecondStage, Coefficient(((73.406f * g - 35.526f) * g - 6.2544f) * g + 16.768f));
    ramp.MarkPending();
    JumpIfOff();
}

void JackHammer::setParamVolume(float x) {
    volume = x;
    ApplyLevel();
}

void JackHammer::setParamContour(float x) {
    contour = x;
    ApplyLevel();
}

void JackHammer::setParamFrequency(float x) {
    frequency = x;
    ApplyLevel();
}

// Volume, contour and frequency ramp even while off.
void JackHammer::ApplyLevel() {
    const float c = contour;
    const float contourFrequency = Coefficient(67.3f * frequency + 46.0f);
    ramp.SetTarget(kContourFrequency, contourFrequency);
    // The damping is held under 3.3075 - sqrt(w), which keeps the filter stable at high coefficients.
    const float w = std::max(0.0f, 13.651877f * contourFrequency - 8.327304f);
    // The limit is 3.3075 up to a coefficient of 0.61 and falls to 1 at a coefficient of 1.
    // Contour alone asks for 1.47 at 0 and 3.08 at 1. The damping does not ramp: the next block
    // uses the new value whole.
    damping.Set(0, std::min(1.0f / ((0.2803f * c - 0.63561f) * c + 0.67967f), 3.3075f - std::sqrt(w)));
    // Contour 0 gives 0 dB, a weight of 1, which bypasses the filter. The deepest cut is about -42
    // dB, at contour 1 and frequency 0.4.
    ramp.SetTarget(kContourDepth,
                   DbGain(ContourWeight(frequency) * ((-16.764f * c - 1.6142f) * c - 11.765f) * c * -0.033333335f));
    const float k = 2.0f * (1.0294051f * volume - 0.02940517f) * volume;
    // Up to frequency 0.75 the whole volume goes to the plain resonance output. Above that it
    // moves to the copy low-passed at 9397 Hz: half each at 0.875, all of it at 1. The two weights
    // sum to k.
    const float s = std::max(0.0f, 4.0f * frequency - 3.0f);
    ramp.SetTarget(kVolumeHigh, k * s);
    ramp.SetTarget(kVolumeLow, k * (1.0f - s));
    ramp.MarkPending();
}

void JackHammer::setParamBass(float x) {
    bass = x;
    ApplyTone();
}

void JackHammer::setParamTreble(float x) {
    treble = x;
    ApplyTone();
}

void JackHammer::ApplyTone() {
    const float b = bass, t = treble;
    // Must be set before kToneE2, which reads this target back.
    ramp.SetTarget(kBassCorner2, Coefficient((((246.21f * b - 662.3f) * b + 661.73f) * b - 306.81f) * b + 150.25f));
    // With treble at 0 the network is a shelf: lows pass at level, 0.16 to 0.91 over the bass
    // range, and highs settle near 0.09226 whatever the bass.
    const float level = (1.3646511f - 0.6166992f * b) * b + 0.16405898f;
    ramp.SetTarget(kToneE0, level * (1.0f - t));
    // 0.09226: the gain table's value at the network's resting point. The weight follows the bass corner being set,
    // not the one the filter runs with at this moment: that is 0 before the first block and a ramp's last step
    // after a glide, so a fresh unit and one whose values are written again would start apart.
    ramp.SetTarget(kToneE2, (ramp.Target(kBassCorner2) - 1.0f) * (1.0f - t) * (level - 0.09226f));
    ramp.SetTarget(kBassCorner4, Coefficient(45.0f - 48.0f * b));
    ramp.SetTarget(kBassCorner1, Coefficient(39.0f * b + 66.0f));
    ramp.SetTarget(kBassCorner3, Coefficient(42.0f - 42.0f * b));
    const float a = 0.9772372f * (((1.2467073f * b - 2.826896f) * b + 2.3681037f) * b + 0.17368972f);
    // Treble fades from the E0 and E2 pair to this one, whose weights sum to t. Bass moves the
    // share from E1 to E3, with a going from 0.17 to 0.94.
    ramp.SetTarget(kToneE1, (1.0f - a) * t);
    ramp.SetTarget(kToneE3, a * t);
    ramp.MarkPending();
    JumpIfOff();
}

void JackHammer::ProcessControl() {
    // New coefficients are due when a glide has just begun, or when the tick went from Requested
    // straight to Finished. A glide under way needs nothing here, as Run leaves refresh set while
    // the ramp runs.
    const RampState before = ramp.state;
    ramp.Tick();
    if ((ramp.state == RampState::Started && before != RampState::Started) ||
        (ramp.state == RampState::Finished && before == RampState::Requested))
        refresh = true;
    CompleteSwitchOffIfFinished(ramp);
}

void JackHammer::CopyCoefficients(const Float4* lanes, Coefficients& c) {
    // Enumerators count across the whole ramp, so the vector's first lane is subtracted:
    // kModeCorner - 12 is position 2 of lanes[3]. Fixed coefficients are read back from c and so
    // survive.
    const Float4 c3 = lanes[3], c4 = lanes[4];
    c.stage = Float4(c3.Get<kContourFrequency - 12>(), c.stage.Get<1>(), c.stage.Get<2>(), c3.Get<kSecondStage - 12>());
    c.lowPass = Float4(c.lowPass.Get<0>(), c3.Get<kModeCorner - 12>(), c3.Get<kInputCorner - 12>(), c.lowPass.Get<3>());
    c.output = Float4(c.output.Get<0>(), c.output.Get<1>(), c.output.Get<2>(), c4.Get<kBassCorner4 - 16>());
    c.highPass = Float4(0.0f, c4.Get<kBassCorner1 - 16>(), c4.Get<kBassCorner2 - 16>(), c4.Get<kBassCorner3 - 16>());
}

int JackHammer::Process(const float* const* in, float* const* out, int frames) {
    // While nothing moves every step is 0: the ramp lanes are constants for the block.
    if (ramp.running || refresh)
        Run<true>(in, out, frames);
    else
        Run<false>(in, out, frames);
    return frames;
}

template <bool Moving>
void JackHammer::Run(const float* const* in, float* const* out, int frames) {
    CatmullRomOversampler<kOversampling> os = oversampler;
    Float4 lanes[ParamRampGroup6::kVectors], steps[ParamRampGroup6::kVectors];
    for (int v = 0; v < ParamRampGroup6::kVectors; ++v) {
        lanes[v] = ramp.current[v];
        steps[v] = ramp.step[v];
    }
    Coefficients k = coefficients;
    bool copy = refresh;
    const TableShaper odCurve = overdrive, distCurve = distortion;
    const float odScale = overdriveScale, odCentre = overdriveCentre;
    const float distScale = distortionScale, distCentre = distortionCentre;

    // Lane by lane: the sections depend on each other only a sub-sample apart. Stage lanes: the contour filter,
    // the 104.43 Hz resonance, the input op-amp, the second op-amp.
    float x0 = X.Get<0>(), x1 = X.Get<1>(), x3 = X.Get<3>();
    float s0 = contourBand.Get<0>(), s1 = contourBand.Get<1>(), s2 = opAmps.Get<2>(), s3 = opAmps.Get<3>();
    float o0 = contourLow.Get<0>(), o1 = contourLow.Get<1>();
    float t0 = outputLowPasses.state.Get<0>(), t1 = outputLowPasses.state.Get<1>();
    float t2 = opAmpLowPasses.state.Get<2>(), t3 = opAmpLowPasses.state.Get<3>();
    float u1 = U.state.Get<1>(), u2 = U.state.Get<2>(), u3 = U.state.Get<3>();
    float v0 = outputSections.state.Get<0>(), v1 = opAmpOutput.state.Get<1>();
    float v2 = outputSections.state.Get<2>(), v3 = outputSections.state.Get<3>();
    const float f0 = damping.Get<0>(), f1 = damping.Get<1>(), f2 = damping.Get<2>(), f3 = damping.Get<3>();
    const float bound2 = errorBound.Get<2>(), bound3 = errorBound.Get<3>();
    float i0 = k.stage.Get<0>(), i3 = k.stage.Get<3>(), tc1 = k.lowPass.Get<1>(), tc2 = k.lowPass.Get<2>();
    float uc1 = k.highPass.Get<1>(), uc2 = k.highPass.Get<2>(), uc3 = k.highPass.Get<3>(), vc3 = k.output.Get<3>();
    const float i1 = k.stage.Get<1>(), i2 = k.stage.Get<2>(), tc0 = k.lowPass.Get<0>(), tc3 = k.lowPass.Get<3>();
    const float vc0 = k.output.Get<0>(), vc1 = k.output.Get<1>(), vc2 = k.output.Get<2>();

    for (int n = 0; n < frames; ++n) {
        const float x = (in[0][n] + in[1][n]) * 0.5f;
        alignas(16) float subSamples[kOversampling]; // by age, 0 the latest
        os.Interpolate(x)[0].Store(subSamples);
        float o[kOversampling];
        for (int m = 0; m < kOversampling; ++m) {
            if constexpr (Moving) {
                for (int v = 0; v < ParamRampGroup6::kVectors; ++v)
                    lanes[v] += steps[v];
                if (copy) {
                    CopyCoefficients(lanes, k);
                    i0 = k.stage.Get<0>();
                    i3 = k.stage.Get<3>();
                    tc1 = k.lowPass.Get<1>();
                    tc2 = k.lowPass.Get<2>();
                    uc1 = k.highPass.Get<1>();
                    uc2 = k.highPass.Get<2>();
                    uc3 = k.highPass.Get<3>();
                    vc3 = k.output.Get<3>();
                    // Without a running ramp the one copy in the first sub-sample is enough; with
                    // one, every sub-sample copies.
                    copy = ramp.running;
                }
            }
            const Float4 gains = lanes[0], tone = lanes[1], mode = lanes[2];
            // The oldest sub-sample, index 3, goes first; Decimate below gets its inputs latest
            // first again.
            const float x2 = subSamples[kOversampling - 1 - m];

            // The contour filter and the low resonance (two-integrator sections), and the two op-amps with their
            // slew limits (integrators of the clamped error).
            const float c0 = x0 - (f0 * s0 + o0);
            const float c1 = x1 - (f1 * s1 + o1);
            // The integrator moves by at most bound times coefficient per sub-sample, which is the
            // slew limit. At full gain a step of 0.06 from rest already meets it: 0.06 * 49 is
            // 2.94, above 2.9.
            const float c2 = std::clamp(x2 * gains.Get<kInputGain>() - f2 * s2, -bound2, bound2);
            const float c3 = std::clamp(x3 * gains.Get<kSecondGain>() - f3 * s3, -bound3, bound3);
            s0 += c0 * i0;
            s1 += c1 * i1;
            s2 += c2 * i2;
            s3 += c3 * i3;
            o0 += s0 * i0;
            o1 += s1 * i1;

            // The contour output and its depth.
            float q = c0 + o0;
            // High-pass plus low-pass makes a notch, and the depth weight blends the unfiltered
            // input back in: at 1, q is x0.
            q += (x0 - q) * mode.Get<kContourDepth - 8>();

            // Low-passes: 9397 Hz after the resonance, the mode corner, the input stage's corner, 14917 Hz.
            t0 += tc0 * (s1 - t0);
            t1 += tc1 * (q - t1);
            t2 += tc2 * ((x2 + c2) - t2);
            t3 += tc3 * (c3 - t3);
            const float w = t0 * gains.Get<kVolumeHigh>() + s1 * gains.Get<kVolumeLow>();

            // The two clipping curves, crossfaded by the mode.
            const float clipped = odCurve.Shape(t3 * odScale + odCentre) * mode.Get<kOverdriveLevel - 8>() +
                                  distCurve.Shape(t3 * distScale + distCentre) * mode.Get<kDistortionLevel - 8>();

            // The bass/treble network's couplings, then the output sections (all from their states before).
            const float e0 = clipped, e1 = clipped - u1, e2 = clipped - u2, e3 = clipped - u3;
            u1 += uc1 * e1;
            u2 += uc2 * e2;
            u3 += uc3 * e3;
            const float g0 = t1 - v0;
            v0 += vc0 * g0;
            v1 += vc1 * (t2 - v1);
            const float g2 = w - v2;
            v2 += vc2 * g2;
            const float g3 = tone.Get<kToneE2 - 4>() * e2 + tone.Get<kToneE0 - 4>() * e0 - v3;
            v3 += vc3 * g3;

            // Handovers to the next sub-sample: tone network to contour filter, contour output to
            // resonance, first op-amp to second. Assigning them before the sections above have
            // read the old values would remove that delay and change the response.
            x0 = tone.Get<kToneE1 - 4>() * e1 + tone.Get<kToneE3 - 4>() * e3 + g3;
            x1 = q + mode.Get<kContourFeed - 8>() * g0;
            x3 = v1;
            o[m] = w + kPresence * g2;
        }
        const float wet = os.Decimate({Float4(o[3], o[2], o[1], o[0])});
        const float y = x + (wet - x) * lanes[5].Get<kMix - 20>();
        out[0][n] = y;
        out[1][n] = y;
    }

    if constexpr (Moving) {
        for (int v = 0; v < ParamRampGroup6::kVectors; ++v)
            ramp.current[v] = lanes[v];
    }
    // Still true after a block with the ramp running, so the first block after the glide goes
    // through Run<true> once more, takes the final coefficients and clears it.
    refresh = copy;
    coefficients = k;
    oversampler = os;
    X = Float4(x0, x1, 0.0f, x3);
    opAmps = Float4(0.0f, 0.0f, s2, s3);
    contourBand = Float4(s0, s1, 0.0f, 0.0f);
    contourLow = Float4(o0, o1, 0.0f, 0.0f);
    opAmpLowPasses.state = Float4(0.0f, 0.0f, t2, t3);
    outputLowPasses.state = Float4(t0, t1, 0.0f, 0.0f);
    U.state = Float4(0.0f, u1, u2, u3);
    opAmpOutput.state = Float4(0.0f, v1, 0.0f, 0.0f);
    outputSections.state = Float4(v0, 0.0f, v2, v3);
}

} // namespace MV::DSP
