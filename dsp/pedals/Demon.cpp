/*
 * The mean of the inputs is band-limited, raised by a resonant boost band and clipped, then shaped
 * by the bright low-pass and the treble, bass and mid stages. Those later stages hand values on
 * through d, t and s, which are read one sample after they were written, so the order of updates
 * in Process matters. Gain knobs go to ramped lanes through Request, whereas frequency knobs set
 * coefficients directly and are stored, because DoSetup recomputes them for a new sample rate.
 */
#include "dsp/pedals/Demon.h"

#include "dsp/base/GainTable.h"

#include <algorithm>

namespace MV::DSP {
namespace {

// The boost and treble bands are resonant sections; the lamp envelope is a plain one-pole.
const Float4 kLowFeedback(1.0f, 1.0f, 0.0f, 0.0f);

} // namespace

Demon::Demon()
    : diodes(std::make_unique<WaveShapingTables::TS9>()) {}

bool Demon::DoInit() {
    ramp.Reset();
    bottomF = boostF = bassF = midF = trebleF = brightF = 0.0f;
    diodes->BuildWorkingTable(true, 0.5f, kTableScale, 0.0f, true);
    clipper.Bind(*diodes);
    ramp.SetCurrent(kInputScale, diodes->InputScale());
    ramp.SetTarget(kInputScale, diodes->InputScale());
    highPassCoefficients = lowPassCoefficients = bandCoefficients = Float4(0.0f);
    bandDamping = Float4(0.61f, 0.464f, 1.0f, 1.0f);
    midGain = volumeGain = 0.0f;
    scoop = false;
    ramp.SetCurrent(kMix, 1.0f);
    ramp.SetTarget(kMix, 1.0f);
    return true;
}

void Demon::DoSetup() {
    ramp.Configure(sampleRate, blockSize);
    omega0 = kTwoPiApprox / sampleRate;
    highPassCoefficients.Set(1, OnePoleCoefficient(omega0, NoteHz(-21.0f)));
    bandCoefficients.Set(3, OnePoleCoefficient(omega0, NoteHz(0.0f)));
    highPassCoefficients.Set(2, OnePoleCoefficient(omega0, NoteHz(13.0f)));
    lowPassCoefficients.Set(0, OnePoleCoefficient(omega0, NoteHz(111.0f)));
    setParamBottomF(bottomF);
    setParamBoostF(boostF);
    setParamBassF(bassF);
    setParamMidF(midF);
    setParamTrebleF(trebleF);
    setParamBrightF(brightF);
}

// The four floats are delayed signal just like the filter states; left uncleared, they would feed
// old sound into the first samples after a reset.
void Demon::DoReset() {
    clipper.Reset();
    highPasses.Reset();
    lowPasses.Reset();
    postHighPasses.Reset();
    postLowPasses.Reset();
    bands.Reset();
    postBands.Reset();
    clipped = trebleStage = bassStage = driveSquared = 0.0f;
}

void Demon::DoSwitchOn(bool smooth) {
    ramp.Request(kMix, 1.0f);
    if (!smooth) ramp.JumpToTarget();
}

void Demon::DoSwitchOff(bool smooth) {
    ramp.Request(kMix, 0.0f);
    if (!smooth) ramp.JumpToTarget();
}

void Demon::setParamVolume(float x) {
    // volumeGain is kept without the scoop's factor, so that setParamScoop can switch that factor
    // in and out without knowing the knob.
    volumeGain = 0.6f * DbGain(37.0f * x - 40.0f);
    Request(kVolume, scoop ? volumeGain * kScoopVolume : volumeGain);
}

void Demon::setParamGain(float x) {
    // DbGain(-28) is taken off so that gain 0 leaves the boost band out.
    Request(kBoost, (DbGain(28.0f * (0.98f * x + 0.02f) - 28.0f) - 0.039810717f) * 1.0414613f * (0.61f * 851.10004f));
}

// The bass band is added to the unfiltered signal, which already counts as 1, hence the - 1: at x
// = 0, -2 dB is 0.794 and the lane gets -0.206, a cut.
void Demon::setParamBass(float x) {
    Request(kBass, DbGain(30.0f * x - 2.0f) - 1.0f);
}

// The gain crosses zero near x = 0.33; below that the band is subtracted, down to -1.107 at 0.
// With scoop on, the value is only stored until setParamScoop(false) requests it.
void Demon::setParamMid(float x) {
    midGain = (DbGain(25.5f * x - 4.2f) - 1.6166f) * 1.107f;
    if (!scoop) Request(kMid, midGain);
}

void Demon::setParamTreble(float x) {
    Request(kTreble, (DbGain(16.163f * x + 1.387f) - 1.7f) * 0.464f);
}

void Demon::setParamScoop(bool on) {
    scoop = on;
    Request(kMid, on ? kScoopMid : midGain);
    Request(kVolume, on ? volumeGain * kScoopVolume : volumeGain);
}

void Demon::setParamBottomF(float x) {
    bottomF = x;
    highPassCoefficients.Set(0, OnePoleCoefficient(omega0, NoteHz(126.0f - 120.0f * x)));
}

void Demon::setParamBoostF(float x) {
    boostF = x;
    bandCoefficients.Set(0, OnePoleCoefficient(omega0, NoteHz(24.0f * x + 68.5f), 1.1429791f));
}

void Demon::setParamBassF(float x) {
    bassF = x;
    lowPassCoefficients.Set(2, OnePoleCoefficient(omega0, NoteHz(48.0f * x + 43.0f)));
}

// Both corners move by the same 24 notes and stay 32 notes apart, so the band keeps its width in
// octaves as it shifts.
void Demon::setParamMidF(float x) {
    midF = x;
    highPassCoefficients.Set(3, OnePoleCoefficient(omega0, NoteHz(24.0f * x + 53.2f)));
    lowPassCoefficients.Set(3, OnePoleCoefficient(omega0, NoteHz(24.0f * x + 85.2f)));
}

void Demon::setParamTrebleF(float x) {
    trebleF = x;
    bandCoefficients.Set(1, OnePoleCoefficient(omega0, NoteHz(24.0f * x + 92.5f), 1.2022374f));
}

void Demon::setParamBrightF(float x) {
    brightF = x;
    // The square spreads out the top of the range: x = 0 gives note 49, 0.5 gives 124 and 1 gives
    // 149.
    const float k = 1.0f - x;
    lowPassCoefficients.Set(1, OnePoleCoefficient(omega0, NoteHz(149.0f - 100.0f * k * k)));
}

float Demon::displayDriveLamp() const {
    if (IsOff()) return 0.0f;
    // Lane 3 holds the smoothed square of the drive. The lamp starts at a value of about 54.6 (300
    // / 65536 * 54.6 = 0.25) and is full at about 273.
    return std::clamp(300.0f / (kTableSize * kTableSize) * bands.band.Get<3>() - 0.25f, 0.0f, 1.0f);
}

int Demon::Process(const float* const* in, float* const* out, int frames) {
    Float4 lanesA = ramp.current[0], lanesB = ramp.current[1];
    const Float4 stepsA = ramp.step[0], stepsB = ramp.step[1];
    OnePole4 hp = highPasses, lp = lowPasses, hpPost = postHighPasses, lpPost = postLowPasses;
    StateVariable4 sv = bands, svPost = postBands;
    TableClipper4x clip = clipper;
    const Float4 hpCoefficients = highPassCoefficients, lpCoefficients = lowPassCoefficients,
                 svCoefficients = bandCoefficients, svDamping = bandDamping;
    float d = clipped, t = trebleStage, s = bassStage, q2 = driveSquared;

    for (int n = 0; n < frames; ++n) {
        lanesA += stepsA;
        lanesB += stepsB;
        const float x = (in[0][n] + in[1][n]) * 0.5f;

        // Lane 0: the bottom coupling of the input and its 4978 Hz low-pass. Lanes 1 to 3 after the clipper: its
        // coupling and the bright low-pass, the bass stage's coupling and low-pass, the mid band's two corners.
        const float p =
            lp.LowPass(hp.HighPass(Float4(2.0f * x, 0.0f, 0.0f, 0.0f), hpCoefficients), lpCoefficients).Get<0>() *
            lanesA.Get<kInputScale>();
        const Float4 l = lpPost.LowPass(hpPost.HighPass(Float4(0.0f, d, t, s), hpCoefficients), lpCoefficients);
        const float v = l.Get<1>() * lanesA.Get<kVolume>();

        // The boost band around the gain stage with the lamp envelope; the treble band after the volume.
        sv.Step(Float4(p * lanesB.Get<kBoost - 4>(), 0.0f, 0.0f, q2), svCoefficients, svDamping, kLowFeedback);
        svPost.Step(Float4(0.0f, v * lanesB.Get<kTreble - 4>(), 0.0f, 0.0f), svCoefficients, svDamping, kLowFeedback);

        const float drive = sv.band.Get<0>() + p;
        q2 = drive * drive;
        d = clip.Run(drive);

        // These updates run from the last stage back to the first: wet needs the s, and s needs
        // the t, that went into this sample's filters. In forward order the plain signal would run
        // a sample ahead of its filtered part.
        const float wet = s + l.Get<3>() * lanesA.Get<kMid>();
        s = t + l.Get<2>() * lanesA.Get<kBass>();
        t = svPost.band.Get<1>() + v;

        const float y = x + (wet - x) * lanesB.Get<kMix - 4>();
        out[0][n] = y;
        out[1][n] = y;
    }

    ramp.current[0] = lanesA;
    ramp.current[1] = lanesB;
    highPasses = hp;
    lowPasses = lp;
    postHighPasses = hpPost;
    postLowPasses = lpPost;
    bands = sv;
    postBands = svPost;
    clipper = clip;
    clipped = d;
    trebleStage = t;
    bassStage = s;
    driveSquared = q2;
    return frames;
}

} // namespace MV::DSP
