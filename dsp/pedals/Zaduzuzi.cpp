#include "dsp/pedals/Zaduzuzi.h"

#include "dsp/base/GainTable.h"

#include <algorithm>

namespace MV::DSP {

bool Zaduzuzi::DoInit() {
    diodes = std::make_unique<WaveShapingTables::TS9>();
    diodes->BuildWorkingTable(true, 0.5f, 1.0f, 0.0f, true);
    clipper.Bind(*diodes);
    ramp.Reset();
    setParamVolume(0.5f);
    setParamTone(0.5f);
    setParamDrive(0.5f);
    setParamBass(0.5f);
    setParamBright(0.5f);
    setParamClean(0.5f);
    ramp.JumpToTarget();
    DoReset();
    ramp.SetCurrent(kVolume, 0.0f);
    ramp.SetTarget(kVolume, 0.0f);
    ramp.SetCurrent(kBypass, 1.0f);
    ramp.SetTarget(kBypass, 1.0f);
    return true;
}

void Zaduzuzi::DoRelease() {
    diodes.reset();
}

void Zaduzuzi::DoSetup() {
    ramp.Configure(sampleRate, blockSize);
    omega0 = kTwoPiApprox / sampleRate;
    couplingCoefficient = OnePoleCoefficient(omega0, kCouplingHz);
    highPassCoefficients.Set(1, 0.0f);
    highPassCoefficients.Set(2, OnePoleCoefficient(omega0, kCleanHz));
    highPassCoefficients.Set(3, 0.0f);
    lowPassCoefficients.Set(0, OnePoleCoefficient(omega0, kEnvelopeHz));
    lowPassCoefficients.Set(3, 0.0f);
    UpdateDriveLowPass();
    setParamTone(tone);
    setParamBass(bass);
}

void Zaduzuzi::DoReset() {
    clipper.Reset();
    highPasses.Reset();
    outputCoupling.Reset();
    lowPasses.Reset();
    cleanDelay = Float4(0.0f);
    inputHighPassed = 0.0f;
    mix = 0.0f;
}

void Zaduzuzi::DoSwitchOn(bool smooth) {
    ramp.SetTarget(kVolume, kVolumeScale * volume);
    ramp.SetTarget(kBypass, 0.0f);
    ramp.MarkPending();
    if (!smooth) ramp.JumpToTarget();
}

void Zaduzuzi::DoSwitchOff(bool smooth) {
    ramp.SetTarget(kVolume, 0.0f);
    ramp.SetTarget(kBypass, 1.0f);
    ramp.MarkPending();
    if (!smooth) ramp.JumpToTarget();
}

void Zaduzuzi::setParamVolume(float v) {
    volume = v;
    if (IsOn()) ramp.Request(kVolume, kVolumeScale * v);
}

void Zaduzuzi::setParamDrive(float d) {
    drive = d;
    UpdateDriveLowPass();
    ramp.Request(kDriveGain, (kTableSize / 32.0f) * DbGain(20.0f * d + 35.2f), IsOff());
}

void Zaduzuzi::setParamBright(float b) {
    brightBase = 130.0f + 40.0f * b;
    UpdateDriveLowPass();
}

void Zaduzuzi::setParamBass(float b) {
    bass = b;
    highPassCoefficients.Set(0, OnePoleCoefficient(omega0, NoteHz(114.0f - 80.0f * b)));
}

void Zaduzuzi::setParamTone(float t) {
    tone = t;
    lowPassCoefficients.Set(1, OnePoleCoefficient(omega0, NoteHz(67.0f + 45.0f * t * t)));
}

void Zaduzuzi::setParamClean(float c) {
    ramp.Request(kCleanGain, 0.5f * DbGain(40.0f * c - 13.0f), IsOff());
}

void Zaduzuzi::UpdateDriveLowPass() {
    lowPassCoefficients.Set(2, OnePoleCoefficient(omega0, NoteHz(brightBase - 40.0f * drive)));
}

float Zaduzuzi::displayDriveLamp() const {
    if (IsOff()) return 0.0f;
    const float envelope = lowPasses.state[0];
    return std::clamp(envelope / (kTableSize * 0.2409375f) - 0.25f, 0.0f, 1.0f);
}

int Zaduzuzi::Process(const float* const* in, float* const* out, int frames) {
    // The state lives in locals for the loop: the outputs may alias nothing of ours, but the compiler cannot know.
    Float4 gains = ramp.current[0];
    const Float4 gainSteps = ramp.step[0];
    OnePole4 hpState = highPasses, lpState = lowPasses;
    OnePole coupling = outputCoupling;
    const Float4 hpCoefficients = highPassCoefficients;
    TableClipper4x clip = clipper;
    Float4 clean = cleanDelay;
    float previousHighPassed = inputHighPassed, previousMix = mix;
    const Float4 lpCoefficients = lowPassCoefficients;

    for (int n = 0; n < frames; ++n) {
        gains += gainSteps;
        const float x = (in[0][n] + in[1][n]) * 0.5f;

        // Lanes: bass high-pass of last sample's input high-pass, (the output coupling), the input's 20.6 Hz
        // high-pass, and the dry input. The coupling of last sample's mix runs on its own so that the drive path
        // need not wait for the clipper of the sample before.
        const Float4 hp = hpState.HighPass(Float4(previousHighPassed, 0.0f, x, x), hpCoefficients);
        const float bassCut = hp.Get<0>(), highPassed = hp.Get<2>();
        const float coupled = coupling.HighPass(previousMix, couplingCoefficient);

        const float u = bassCut * gains.Get<kDriveGain>();
        clean = ShiftIn(clean, highPassed * gains.Get<kCleanGain>());
        const float clipped = clip.Run(u);

        // Lanes: the drive envelope, the tone control on the coupled output, the drive low-pass after the clipper.
        const Float4 lp = lpState.LowPass(Float4(u * u, coupled * gains.Get<kVolume>(), clipped, 0.0f), lpCoefficients);

        previousMix = clean.Get<3>() + lp.Get<2>();
        previousHighPassed = highPassed;
        const float y = x * gains.Get<kBypass>() + lp.Get<1>();
        out[0][n] = y;
        out[1][n] = y;
    }

    ramp.current[0] = gains;
    highPasses = hpState;
    outputCoupling = coupling;
    lowPasses = lpState;
    clipper = clip;
    cleanDelay = clean;
    inputHighPassed = previousHighPassed;
    mix = previousMix;
    return frames;
}

} // namespace MV::DSP
