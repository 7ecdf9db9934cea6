/*
 * The mean of both inputs passes a pre-EQ, a clipper running at four times the rate, and a
 * post-EQ, then is mixed with the dry mean and sent to both outputs. Pre-EQ and post-EQ share one
 * set of coefficients: lane 0 serves the first, lanes 2 and 3 the second, with separate filter
 * states. The setters write filter coefficients directly but send gains through the ramp. Several
 * values depend on two controls, so the setters cache their halves, and DoSetup replays the
 * controls that depend on the sample rate.
 */
#include "dsp/pedals/Zone.h"

#include "dsp/base/GainTable.h"

#include <algorithm>

namespace MV::DSP {
namespace {

// The pre-treble low-pass has no low feedback; the other sections are resonant.
const Float4 kAllLowFeedback(1.0f);
const Float4 kSecondLowFeedback(0.0f, 0.0f, 1.0f, 1.0f);

// Upper limit for a resonant section's coefficient, rising with beta while the damping 2 - 2 beta
// falls. At beta = 0.5 it is about 1.0, at 0.97 about 1.38.
float ResonanceCeiling(float beta) {
    return (beta + 1.3075f) * beta * 0.293f + 0.7352f;
}

} // namespace

bool Zone::DoInit() {
    diodes = std::make_unique<WaveShapingTables::MT2>();
    ramp.Reset();
    diodes->BuildWorkingTable(true, 0.49580118f, 1.0f, 0.0f, true);
    clipper.Bind(*diodes);
    highPassCoefficients = firstCoefficients = secondCoefficients = Float4(0.0f);
    firstDamping = Float4(1.0f);
    secondDamping = Float4(1.0f, 1.0f, 0.264f, 0.574f);
    ramp.SetCurrent(kLowResonance, 0.3069529f);
    ramp.SetTarget(kLowResonance, 0.3069529f);
    ramp.SetCurrent(kPresence, 0.574f * 2.1623f);
    ramp.SetTarget(kPresence, 0.574f * 2.1623f);
    omega0 = 0.0f;
    bass = midFreq = treble = preBass = preMidFreq = preTreble = 0.0f;
    driveGain = midCorner = preMidCeiling = midCeiling = 0.0f;
    return true;
}

void Zone::DoSetup() {
    ramp.Configure(sampleRate, blockSize);
    omega0 = kTwoPiApprox / sampleRate;
    const float e = kPostShelfLevel;
    // The same shelf formula as in setParamTreble, with a fixed level and note 80.
    highPassCoefficients.Set(2, std::min(std::min(2.0f * e, 1.5f), (e + 1.0f) * 0.5f * omega0 * NoteHz(80.0f)));
    Request(kPostShelf, e - 1.0f);
    secondCoefficients.Set(2, OnePoleCoefficient(omega0, NoteHz(44.0f)));
    secondCoefficients.Set(3, OnePoleCoefficient(omega0, NoteHz(111.0f)));
    // These corners scale with omega0, so they are replayed after it. The mid gain and damping do
    // not; setParamMidFreq reuses the cached midCeiling.
    setParamBass(bass);
    setParamMidFreq(midFreq);
    setParamTreble(treble);
    setParamPreBass(preBass);
    setParamPreMidFreq(preMidFreq);
    setParamPreTreble(preTreble);
}

void Zone::DoReset() {
    clipper.Reset();
    highPasses.Reset();
    postHighPasses.Reset();
    first.Reset();
    second.Reset();
    postFirst.Reset();
    postSecond.Reset();
    clipped = postBass = 0.0f;
}

void Zone::DoSwitchOn(bool smooth) {
    ramp.Request(kMix, 1.0f);
    if (!smooth) ramp.JumpToTarget();
}

void Zone::DoSwitchOff(bool smooth) {
    ramp.Request(kMix, 0.0f);
    if (!smooth) ramp.JumpToTarget();
}

void Zone::setParamDistortion(float x) {
    driveGain = (kTableSize / 32.0f) * DbGain(40.0f * x + 52.5f);
    // The drive lane is the product of distortion gain and pre-mid damping, so this setter and
    // setParamPreMidQ both rebuild it from the other's stored half.
    Request(kDrive, firstDamping[0] * driveGain);
}

void Zone::setParamPreMidQ(float x) {
    // The clamp keeps beta within 0.49..0.97 and the damping within 1.02..0.06; unclamped, the
    // damping would reach 0 at x = 1.0625. Scaling the drive by the damping offsets the band's
    // growth as the resonance sharpens.
    const float q = std::clamp(x, 0.0f, 1.0f);
    const float beta = 0.48f * (q - 0.5f) + 0.73f;
    firstDamping.Set(0, 2.0f - 2.0f * beta);
    preMidCeiling = ResonanceCeiling(beta);
    Request(kDrive, driveGain * (2.0f - 2.0f * beta));
}

void Zone::setParamPreMidFreq(float x) {
    preMidFreq = x;
    firstCoefficients.Set(0, OnePoleCoefficient(omega0, NoteHz(24.0f * (x - 0.5f) + 82.0f), preMidCeiling));
}

void Zone::setParamPreBass(float x) {
    preBass = x;
    // Turning up lowers the corner and lets more bass into the clipper: note 95 (about 1976 Hz) at
    // 0, note 47 (about 123 Hz) at 0.5.
    highPassCoefficients.Set(0, OnePoleCoefficient(omega0, NoteHz(47.0f - 96.0f * (x - 0.5f))));
}

void Zone::setParamPreTreble(float x) {
    preTreble = x;
    secondCoefficients.Set(0, OnePoleCoefficient(omega0, NoteHz(80.0f * (x + 0.5f))));
}

void Zone::setParamVolume(float x) {
    Request(kVolume, DbGain(40.0f * x - 45.5f));
}

void Zone::setParamBass(float x) {
    bass = x;
    const float beta = 0.381f * x + 0.44f;
    firstDamping.Set(2, 2.0f - 2.0f * beta);
    // The band is added to its own input, so its gain is the peak gain minus 1, times the damping
    // to cancel the resonance. At x = 0.5 the gain is 0 dB and the lane 0, leaving the signal
    // flat; at x = 1 it is 7.91 * 0.358, about 2.83, for a 19 dB peak.
    Request(kBassBand, (DbGain(38.0f * x - 19.0f) - 1.0f) * (2.0f - 2.0f * beta));
    firstCoefficients.Set(2, OnePoleCoefficient(omega0, NoteHz(44.0f), ResonanceCeiling(beta)));
}

void Zone::setParamMid(float x) {
    const float beta = 0.529f * x + 0.225f;
    firstDamping.Set(3, 2.0f - 2.0f * beta);
    Request(kMidBand, (DbGain(32.7f * x - 16.2f) - 1.0f) * (2.0f - 2.0f * beta));
    midCeiling = ResonanceCeiling(beta);
    // Lane 3 takes the smaller of ceiling and corner. Both are cached, so setParamMid and
    // setParamMidFreq may come in either order.
    firstCoefficients.Set(3, std::min(midCeiling, midCorner));
}

void Zone::setParamMidFreq(float x) {
    midFreq = x;
    midCorner = omega0 * NoteHz(56.0f * x + 55.0f);
    firstCoefficients.Set(3, std::min(midCeiling, midCorner));
}

void Zone::setParamTreble(float x) {
    treble = x;
    const float d = DbGain(34.0f * x - 17.0f);
    highPassCoefficients.Set(3, std::min(std::min(2.0f * d, 1.5f), (d + 1.0f) * 0.5f * omega0 * NoteHz(87.0f)));
    // The high-passed part is added d - 1 times, so highs end up at gain d and lows at 1. At x =
    // 0.5, d = 1 and the shelf vanishes.
    Request(kTrebleShelf, d - 1.0f);
}

int Zone::Process(const float* const* in, float* const* out, int frames) {
    Float4 lanesA = ramp.current[0], lanesB = ramp.current[1], lanesC = ramp.current[2];
    const Float4 stepsA = ramp.step[0], stepsB = ramp.step[1], stepsC = ramp.step[2];
    // Filters and clipper run on local copies, which must all be written back after the loop, or
    // the next block would resume from old state.
    OnePole4 hp = highPasses, hpPost = postHighPasses;
    StateVariable4 s1 = first, s2 = second, s1Post = postFirst, s2Post = postSecond;
    TableClipper4x clip = clipper;
    const Float4 kCoefficients = highPassCoefficients, gCoefficients = firstCoefficients, dDamping = firstDamping,
                 hCoefficients = secondCoefficients, eDamping = secondDamping;
    float r2 = clipped, r3 = postBass;

    for (int n = 0; n < frames; ++n) {
        lanesA += stepsA;
        lanesB += stepsB;
        lanesC += stepsC;
        const float x = (in[0][n] + in[1][n]) * 0.5f;

        // The pre-EQ: the pre-bass coupling, the resonant pre-mid band scaled by the drive, the pre-treble low-pass.
        const Float4 e0 = hp.HighPass(Float4(2.0f * x, 0.0f, 0.0f, 0.0f), kCoefficients);
        s1.Step(Float4(e0.Get<0>() * lanesA.Get<kDrive>(), 0.0f, 0.0f, 0.0f), gCoefficients, dDamping, kAllLowFeedback);
        s2.Step(Float4(s1.band.Get<0>(), 0.0f, 0.0f, 0.0f), hCoefficients, eDamping, kSecondLowFeedback);

        // The post-EQ, lanes 2 and 3: the post shelf's and the treble shelf's high-passes and shelves, the bass and
        // mid peaks, the 103.83 Hz and 4978.03 Hz resonances.
        const Float4 e = hpPost.HighPass(Float4(0.0f, 0.0f, r2, r3), kCoefficients);
        const float f2 = r2 + lanesA.Get<kPostShelf>() * e.Get<2>();
        const float f3 = r3 + lanesA.Get<kTrebleShelf>() * e.Get<3>();
        s1Post.Step(Float4(0.0f, 0.0f, f2, f3), gCoefficients, dDamping, kAllLowFeedback);
        const float f2p = f2 + lanesB.Get<kBassBand - 4>() * s1Post.band.Get<2>();
        const float f3p = f3 + lanesB.Get<kMidBand - 4>() * s1Post.band.Get<3>();
        s2Post.Step(Float4(0.0f, 0.0f, f2p, f3p), hCoefficients, eDamping, kSecondLowFeedback);
        // Replaces r3 only after lane 3 has consumed the old value above.
        r3 = lanesB.Get<kLowResonance - 4>() * s2Post.band.Get<2>() + f2p;
        const float wet = (lanesB.Get<kPresence - 4>() * s2Post.band.Get<3>() + f3p) * lanesA.Get<kVolume>();
        // At mix 0 both outputs carry the mean of the inputs, not the separate channels.
        const float y = x + (wet - x) * lanesC.Get<kMix - 8>();
        out[0][n] = y;
        out[1][n] = y;

        // Runs last, so the post-EQ meets this result in the next frame, or in the next block by
        // way of the clipped member.
        r2 = clip.Run(s2.band.Get<0>());
    }

    ramp.current[0] = lanesA;
    ramp.current[1] = lanesB;
    ramp.current[2] = lanesC;
    highPasses = hp;
    first = s1;
    second = s2;
    postFirst = s1Post;
    postSecond = s2Post;
    postHighPasses = hpPost;
    clipper = clip;
    clipped = r2;
    postBass = r3;
    return frames;
}

} // namespace MV::DSP
