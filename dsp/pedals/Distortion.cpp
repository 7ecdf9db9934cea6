/*
 * The input passes a mid shelf, two treble low-passes with a coupling between them, and the bass
 * coupling before it reaches the drive gain and clipper; three weighted paths then form the tone
 * control. Filters in one vector step together, so in Process the stages ahead of the clipper read
 * the state their predecessor left on the previous sample. Settings behind rate-dependent
 * coefficients are stored so that DoSetup can rebuild them, while gains and the dry/wet mix travel
 * through ramped lanes.
 */
#include "dsp/pedals/Distortion.h"

#include "dsp/base/GainTable.h"

#include <algorithm>

namespace MV::DSP {

Distortion::Distortion()
    : diodes(std::make_unique<WaveShapingTables::MT2>()) {}

bool Distortion::DoInit() {
    ramp.Reset();
    bass = treble = midHz = volume = tone = 0.0f;
    diodes->BuildWorkingTable(true, 0.4958f, 1.0f, 0.0f, true);
    clipper.Bind(*diodes);
    return true;
}

void Distortion::DoSetup() {
    ramp.Configure(sampleRate, blockSize);
    omega0 = kTwoPiApprox / sampleRate;
    highPassCoefficients.Set(1, OnePoleCoefficient(omega0, NoteHz(20.0f)));
    highPassCoefficients.Set(3, OnePoleCoefficient(omega0, NoteHz(0.0f)));
    lowPassCoefficients.Set(2, OnePoleCoefficient(omega0, NoteHz(63.0f)));
    // The shelf is the input plus its high-passed part times -0.29205: well below the corner the
    // gain stays 1, well above it becomes 0.70795.
    ramp.SetTarget(kShelfDepth, kShelf - 1.0f);
    ramp.MarkPending();
    midScale = omega0 * (kShelf + 1.0f) * 0.5f;
    UpdateMid();
    // The bright correction is a shelf from kBrightLow up to 1: its corner moves by 2 / (B + 1).
    lowPassCoefficients.Set(3, OnePoleCoefficient(omega0, NoteHz(77.0f) * 2.0f / (kBrightLow + 1.0f)));
    if (IsOff()) ramp.JumpToTarget();
    setParamBass(bass);
    setParamTreble(treble);
    ApplyToneMix();
}

void Distortion::DoReset() {
    clipper.Reset();
    highPasses.Reset();
    lowPasses.Reset();
    toneLowPasses.Reset();
    driveSquared = 0.0f;
}

void Distortion::DoSwitchOn(bool smooth) {
    ramp.Request(kMix, 1.0f);
    if (!smooth) ramp.JumpToTarget();
}

void Distortion::DoSwitchOff(bool smooth) {
    ramp.Request(kMix, 0.0f);
    if (!smooth) ramp.JumpToTarget();
}

void Distortion::setParamDrive(float x) {
    // Squaring x keeps the lower half gentle: 0 gives 56.2 dB, 0.5 gives 62.8 dB and 1 gives 82.5
    // dB, before the table factor of 4.
    ramp.Request(kDriveGain, (kTableSize / 64.0f) * DbGain(26.3f * x * x + 56.2f), IsOff());
}

void Distortion::setParamBass(float x) {
    bass = x;
    highPassCoefficients.Set(0, OnePoleCoefficient(omega0, NoteHz(114.0f - 80.0f * x)));
}

void Distortion::setParamMid(float x) {
    midHz = NoteHz(80.0f * x + 40.0f);
    UpdateMid();
}

void Distortion::UpdateMid() {
    // This coefficient does not go through OnePoleCoefficient, so it has its own upper limit,
    // which works out at 1.4159 with the present kShelf.
    highPassCoefficients.Set(2, std::min(std::min(2.0f * kShelf, 1.5f), midScale * midHz));
}

void Distortion::setParamTreble(float x) {
    treble = x;
    const float a = OnePoleCoefficient(omega0, NoteHz(40.0f * x + 100.0f));
    lowPassCoefficients.Set(0, a);
    lowPassCoefficients.Set(1, a);
}

void Distortion::setParamVolume(float x) {
    volume = x;
    ApplyToneMix();
}

void Distortion::setParamTone(float x) {
    tone = x;
    ApplyToneMix();
}

// Volume 1 and tone 0.5 give g = 0.398, dark 0.199, direct 0.175 and bright -0.151. Low
// frequencies pass through both direct and bright and keep about 0.025 of the two, which is
// kBrightLow times direct; high ones keep the full 0.175.
void Distortion::ApplyToneMix() {
    const float g = 0.398f * volume;
    const bool jump = IsOff();
    ramp.Request(kDark, (1.0f - tone) * g, jump);
    ramp.Request(kDirect, tone * g * 0.881f, jump);
    ramp.Request(kBright, (kBrightLow - 1.0f) * tone * g * 0.881f, jump);
}

int Distortion::Process(const float* const* in, float* const* out, int frames) {
    Float4 lanesA = ramp.current[0], lanesB = ramp.current[1];
    const Float4 stepsA = ramp.step[0], stepsB = ramp.step[1];
    OnePole4 hp = highPasses, lp = lowPasses, tone = toneLowPasses;
    TableClipper4x clip = clipper;
    const Float4 hpCoefficients = highPassCoefficients, lpCoefficients = lowPassCoefficients;
    float q2 = driveSquared;

    for (int n = 0; n < frames; ++n) {
        lanesA += stepsA;
        lanesB += stepsB;
        const float x = (in[0][n] + in[1][n]) * 0.5f;
        const float u = 2.0f * x;

        // Lanes: the bass coupling into the gain stage, the 25.96 Hz coupling between the treble low-passes, the
        // mid shelf's high-pass of the input, and the drive envelope (its state).
        const Float4 e = hp.HighPass(Float4(lp.state.Get<0>(), lp.state.Get<1>(), u, q2), hpCoefficients);

        // An input sample enters lp lane 1 now, lane 0 on the next sample and the drive on the one
        // after, because e is taken before lp is stepped below.
        const float drive = e.Get<0>() * lanesA.Get<kDriveGain>();
        q2 = drive * drive;
        const float d = clip.Run(drive);

        // Lanes 0 and 1: the two treble low-passes (the second after the -3 dB shelf); lanes 2 and 3 after the
        // clipper: the dark tone path and the bright correction.
        lp.LowPass(Float4(e.Get<1>(), u + e.Get<2>() * lanesA.Get<kShelfDepth>(), 0.0f, 0.0f), lpCoefficients);
        const Float4 y = tone.LowPass(Float4(0.0f, 0.0f, d * lanesB.Get<kDark - 4>(), d * lanesB.Get<kBright - 4>()),
                                      lpCoefficients);
        const float wet = y.Get<2>() + d * lanesB.Get<kDirect - 4>() + y.Get<3>();
        const float output = x + (wet - x) * lanesA.Get<kMix>();
        out[0][n] = output;
        out[1][n] = output;
    }

    ramp.current[0] = lanesA;
    ramp.current[1] = lanesB;
    highPasses = hp;
    lowPasses = lp;
    toneLowPasses = tone;
    clipper = clip;
    driveSquared = q2;
    return frames;
}

} // namespace MV::DSP
