/*
 * Runs a mono distortion: the averaged input passes a treble section and a bass coupling, then a
 * gain stage with a resonant tone section, a table clipper, and two low-passes that are summed and
 * mixed with the dry signal. The setters turn each control into filter coefficients or ramped
 * gains, and several share state: distortion also moves the tone section, and volume also scales
 * the balls path. Process works on local copies of the filter state and stores them back at the
 * end of the block. Three values pass from one sample to the next: the feed, the clipped signal
 * and the squared drive.
 */
#include "dsp/pedals/Cat.h"

#include "dsp/base/GainTable.h"

#include <algorithm>
#include <cmath>

namespace MV::DSP {
namespace {

// The two upper sections have no low feedback: the filter and balls low-passes.
const Float4 kLowFeedback(1.0f, 1.0f, 0.0f, 0.0f);
constexpr float kFeedWeight = 0.1f;

// The damping's ceiling on a resonant section's coefficient, from beta = 1 - damping / 2.
float ResonanceCeiling(float beta) {
    // Beta 0 gives 0.7352; beta 0.65, reached at full distortion, gives about 1.108.
    return (beta + 1.3075f) * beta * 0.293f + 0.7352f;
}

} // namespace

bool Cat::DoInit() {
    diodes = std::make_unique<WaveShapingTables::Rat>();
    diodes->BuildWorkingTable(true, 0.5f, kTableScale, 0.0f, true);
    clipper.Bind(*diodes);
    ramp.Reset();
    // The scale has to be a ramp target before setParamDistortion runs, since that method
    // multiplies its gain by it.
    ramp.SetTarget(kInputScale, diodes->InputScale());
    ramp.SetCurrent(kInputScale, diodes->InputScale());
    rootDistortion = 0.0f;
    toneNote = 128.0f;
    toneCeiling = ResonanceCeiling(0.0f);
    volumeGain = ballsGainMinusOne = 0.0f;
    bass = balls = filter = tone = distortion = treble = 0.0f;
    highPassCoefficients = Float4(0.0f);
    sectionCoefficients = Float4(0.0f);
    sectionDamping = Float4(0.46f, 2.0f, 1.0f, 1.0f);
    DoReset();
    return true;
}

void Cat::DoSetup() {
    ramp.Configure(sampleRate, blockSize);
    omega0 = kTwoPiApprox / sampleRate;
    highPassCoefficients.Set(2, OnePoleCoefficient(omega0, NoteHz(-2.0f)));
    highPassCoefficients.Set(3, OnePoleCoefficient(omega0, NoteHz(0.0f)));
    // The coefficients depend on omega0, so the stored control values are applied again. Volume
    // has no part that depends on the rate and is left out.
    setParamBass(bass);
    setParamTreble(treble);
    setParamTone(tone);
    setParamDistortion(distortion);
    setParamFilter(filter);
    setParamBalls(balls);
}

void Cat::DoReset() {
    clipper.Reset();
    highPasses.Reset();
    postHighPasses.Reset();
    sections.Reset();
    postSections.Reset();
    feed = clipped = driveSquared = 0.0f;
}

void Cat::DoSwitchOn(bool smooth) {
    ramp.Request(kMix, 1.0f);
    if (!smooth) ramp.JumpToTarget();
}

void Cat::DoSwitchOff(bool smooth) {
    ramp.Request(kMix, 0.0f);
    if (!smooth) ramp.JumpToTarget();
}

void Cat::setParamVolume(float x) {
    // DbGain(-40) is taken off so that volume 0 is silent; the factor puts volume 1 back at 0.451849.
    volumeGain = 0.451849f * (DbGain(40.0f * x - 40.0f) - 0.01f) * 1.010101f;
    Request(kVolume, volumeGain);
    // The balls gain is a product with the volume, so it must be requested again whenever either
    // control moves.
    Request(kBallsVolume, ballsGainMinusOne * volumeGain);
}

void Cat::setParamBalls(float x) {
    balls = x;
    // The low-passed path is added to the main one, hence the gain minus one: 0.5 gives 0 dB and
    // adds nothing, 1 adds 99 times, and 0 subtracts 0.99.
    ballsGainMinusOne = DbGain(80.0f * x - 40.0f) - 1.0f;
    Request(kBallsVolume, ballsGainMinusOne * volumeGain);
    // The corner stays at note 43, about 98 Hz, up to the middle of the control, then falls to
    // note 3 as the boost grows.
    sectionCoefficients.Set(3, OnePoleCoefficient(omega0, NoteHz(43.0f - std::max(0.0f, 80.0f * x - 40.0f))));
}

void Cat::setParamDistortion(float x) {
    distortion = std::clamp(x, 0.0f, 1.0f);
    rootDistortion = std::sqrt(distortion);
    // Beta stays 0 until the root passes about 0.398, a distortion of about 0.16. Distortion 0.25
    // has root 0.5, so beta is 0.11 and the damping 1.78.
    const float beta = std::max(0.0f, 1.08f * rootDistortion - 0.43f);
    sectionDamping.Set(1, 2.0f - 2.0f * beta);
    toneCeiling = ResonanceCeiling(beta);
    // Must follow the new root and ceiling, as UpdateTone reads both.
    UpdateTone();
    // Distortion 0 gives gain 0, which leaves only the unity path. At 0.25 it is (31.62 - 1) *
    // 1.78, about 54.5 times the input scale.
    const float gain = (DbGain(60.0f * rootDistortion) - 1.0f) * ramp.Target(kInputScale) * (2.0f - 2.0f * beta);
    Request(kDistortionGain, gain);
}

void Cat::setParamTone(float x) {
    tone = x;
    toneNote = 128.0f + 24.0f * x;
    UpdateTone();
}

void Cat::UpdateTone() {
    // Full distortion lowers the corner by 67 semitones: with tone 0 it goes from note 128 to 61.
    sectionCoefficients.Set(1, OnePoleCoefficient(omega0, NoteHz(toneNote - 67.0f * rootDistortion), toneCeiling));
}

void Cat::setParamFilter(float x) {
    filter = x;
    // Turning the control up darkens the sound: the note falls from 135 to 75, about 622 Hz.
    sectionCoefficients.Set(2, OnePoleCoefficient(omega0, NoteHz(135.0f - 60.0f * x)));
}

void Cat::setParamBass(float x) {
    bass = x;
    // The cube packs most of the movement near 0: the note is about 115 at 0, 10 at 0.5 and -5 at
    // 1.
    const float k = 4.93f * (1.0f - x);
    highPassCoefficients.Set(1, OnePoleCoefficient(omega0, NoteHz(k * k * k - 5.0f)));
}

void Cat::setParamTreble(float x) {
    treble = x;
    sectionCoefficients.Set(0, OnePoleCoefficient(omega0, NoteHz(60.0f * x + 70.0f), kTrebleCeiling));
}

float Cat::displayDriveLamp() const {
    if (IsOff()) return 0.0f;
    // The lamp stays dark until the envelope exceeds a quarter of the scaled table size, and is
    // full at 1.25 times it.
    return std::clamp(postHighPasses.state[3] / (kTableSize * 1.052f) - 0.25f, 0.0f, 1.0f);
}

int Cat::Process(const float* const* in, float* const* out, int frames) {
    Float4 gains = ramp.current[0], mixLanes = ramp.current[1];
    const Float4 gainSteps = ramp.step[0], mixSteps = ramp.step[1];
    OnePole4 hp = highPasses, hpPost = postHighPasses;
    StateVariable4 sv = sections, svPost = postSections;
    TableClipper4x clip = clipper;
    const Float4 hpCoefficients = highPassCoefficients, svCoefficients = sectionCoefficients,
                 svDamping = sectionDamping;
    float v = feed, d = clipped, q2 = driveSquared;

    for (int n = 0; n < frames; ++n) {
        gains += gainSteps;
        mixLanes += mixSteps;
        const float x = (in[0][n] + in[1][n]) * 0.5f;
        const float u = 2.0f * x;

        // Lanes: the input, the bass coupling of the op-amp's feed; the treble and tone sections around the gain
        // stage.
        const float e1 = hp.HighPass(Float4(u, v, 0.0f, 0.0f), hpCoefficients).Get<1>();
        sv.Step(Float4(u, e1, 0.0f, 0.0f), svCoefficients, svDamping, kLowFeedback);
        v = sv.low.Get<0>() + kFeedWeight * u;

        // After the clipper, lanes 2 and 3: its DC block at 7.28 Hz and the lamp envelope of the drive signal (its
        // state); then the filter and balls low-passes.
        const float e2 = hpPost.HighPass(Float4(0.0f, 0.0f, d, q2), hpCoefficients).Get<2>();
        svPost.Step(Float4(0.0f, 0.0f, e2, e2), svCoefficients, svDamping, kLowFeedback);

        // The gain stage: unity plus the band-passed part times the distortion gain, in table steps.
        const float drive = e1 * gains.Get<kInputScale>() + sv.band.Get<1>() * gains.Get<kDistortionGain>();
        q2 = drive * drive;
        d = clip.Run(drive);

        const float wet =
            svPost.band.Get<2>() * gains.Get<kVolume>() + svPost.band.Get<3>() * gains.Get<kBallsVolume>();
        // kMix counts across both ramp groups, so 4 is taken off to index the second. At mix 0
        // both outputs carry the averaged input.
        const float y = x + (wet - x) * mixLanes.Get<kMix - 4>();
        out[0][n] = y;
        out[1][n] = y;
    }

    ramp.current[0] = gains;
    ramp.current[1] = mixLanes;
    highPasses = hp;
    postHighPasses = hpPost;
    sections = sv;
    postSections = svPost;
    clipper = clip;
    feed = v;
    clipped = d;
    driveSquared = q2;
    return frames;
}

} // namespace MV::DSP
