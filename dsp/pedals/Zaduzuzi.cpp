#include "dsp/pedals/Zaduzuzi.h"

#include "dsp/base/GainTable.h"
#include "dsp/base/VectorUnit.h"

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
    VectorDispatch::Process(*this, in, out, frames);
    return frames;
}

void Zaduzuzi::Run(const float* const* in, float* const* out, int frames) {
    // Between knob turns the gains are constants for the block.
    if (AllBitsZero(ramp.step[0]))
        RunSpans<false>(in, out, frames);
    else
        RunSpans<true>(in, out, frames);
}

template <bool Gliding>
void Zaduzuzi::RunSpans(const float* const* in, float* const* out, int frames) {
    // The state lives in locals for the loop: the outputs may alias nothing of ours, but the compiler cannot know.
    Float4 gains = ramp.current[0];
    const Float4 gainSteps = ramp.step[0];
    OnePole4 hpState = highPasses, lpState = lowPasses;
    OnePole coupling = outputCoupling;
    const Float4 hpCoefficients = highPassCoefficients;
    // The last sample's input high-pass in lane 2, as the high-passes left it.
    Float4 previousHighPassed(inputHighPassed);
    float previousMix = mix;
    const Float4 lpCoefficients = lowPassCoefficients;
    OnePole toneState{lpState.state[1]};
    const float toneCoefficient = lpCoefficients[1];

    // Frames go through in spans of three passes. Only the output side carries a loop from frame to frame (last
    // sample's mix through the coupling and the tone control); the input filters and the clipper depend on the input
    // alone, so run ahead of it they keep the clipper's long chain out of the loop's way, and the next span's input
    // filters share a loop with this span's output side, their chains side by side. Every sample meets the same
    // operations in the same order as frame by frame.
    constexpr int kSpan = 32;
    alignas(16) Float4 spanGains[2][Gliding ? kSpan : 1];
    // The clean path runs three samples late, to line up with the clipper: each span's clean inputs follow the last
    // four of the span before.
    constexpr int kCleanLead = 4;
    alignas(16) float dry[2][kSpan], cleanIn[2][kCleanLead + kSpan];
    cleanDelay.Shuffle<3, 2, 1, 0>().Store(cleanIn[0]);
    alignas(32) float clipped[kSpan];
    SpanClipper4x::Span drive[2];
    const bool wide = ActiveVectorUnit() == VectorUnit::Wide;

    // Read once: the compiler cannot tell that the output stores leave the channel pointers alone.
    const float* const left = in[0];
    const float* const right = in[1];
    float* const outLeft = out[0];
    float* const outRight = out[1];

    // Lanes: bass high-pass of last sample's input high-pass, (its copy, through a coefficient of 0), the input's
    // 20.6 Hz high-pass, and the dry input.
    const auto inputSide = [&](int b, int start, int n) {
        if constexpr (Gliding) {
            gains += gainSteps;
            spanGains[b][n] = gains;
        }
        const float x = (left[start + n] + right[start + n]) * 0.5f;
        const Float4 hp = hpState.HighPass(ShuffleTwo<2, 2, 0, 0>(previousHighPassed, LowLane(x)), hpCoefficients);
        // The bass high-pass at the drive gain, the 20.6 Hz high-pass at the clean gain.
        static_assert(kDriveGain == 0 && kCleanGain == 2);
        const Float4 gained = hp * gains;
        dry[b][n] = x;
        drive[b].Samples()[n] = gained.Get<kDriveGain>();
        cleanIn[b][kCleanLead + n] = gained.Get<kCleanGain>();
        previousHighPassed = hp;
    };
    // The clipper a span at a time, eight samples side by side on the wide unit.
    const auto clipSpan = [&](int b, int count) {
        if (wide)
            clipper.RunWide(drive[b], clipped, count);
        else
            clipper.Run(drive[b], clipped, count);
    };
    // Lanes: the drive envelope, (a copy of it at the tone control's coefficient, whose state is the tone control's
    // again when the block ends), the drive low-pass after the clipper, (its copy, through a coefficient of 0). The
    // tone control on the coupled output runs on its own, so that the next frame's drive low-pass need not wait for
    // the coupling of this one.
    const auto outputSide = [&](int b, int start, int n) {
        const Float4 g = Gliding ? spanGains[b][n] : gains;
        const float coupled = coupling.HighPass(previousMix, couplingCoefficient);
        const float u = drive[b].Samples()[n];
        const Float4 lp = lpState.LowPass(PairBroadcast<0>(LowLane(u * u), LowLane(clipped[n])), lpCoefficients);
        toneState.LowPass(coupled * g.Get<kVolume>(), toneCoefficient);
        previousMix = cleanIn[b][kCleanLead + n - 3] + lp.Get<2>();
        const float y = dry[b][n] * g.Get<kBypass>() + toneState.state;
        outLeft[start + n] = y;
        outRight[start + n] = y;
    };

    // Each span's clipper input is begun a loop before it is clipped: the clipper's loads read across the samples
    // Begin writes, and would wait for stores still under way. The clipper, the most of the block's code, is inlined
    // once, at the head of the span loop: a second copy for the first span kept the block from staying in the
    // instruction cache beside the rest of the rack.
    int b = 0;
    int count = std::min(kSpan, frames);
    clipper.Begin(drive[b], count);
    for (int n = 0; n < count; ++n)
        inputSide(b, 0, n);
    for (int start = 0;; start += kSpan) {
        clipSpan(b, count);
        const int next = start + kSpan;
        const int nextCount = std::clamp(frames - next, 0, kSpan);
        if (nextCount > 0) clipper.Begin(drive[b ^ 1], nextCount);
        int n = 0;
        for (; n < nextCount; ++n) {
            inputSide(b ^ 1, next, n);
            outputSide(b, start, n);
        }
        for (; n < count; ++n)
            outputSide(b, start, n);
        Float4::LoadUnaligned(cleanIn[b] + count).Store(cleanIn[b ^ 1]);
        b ^= 1;
        // After the last span there is none to clip; the clipped span is free once the output side has read it.
        if (nextCount == 0) break;
        count = nextCount;
    }
    lpState.state.Set(1, toneState.state);

    ramp.current[0] = gains;
    highPasses = hpState;
    outputCoupling = coupling;
    lowPasses = lpState;
    cleanDelay = Float4::Load(cleanIn[b]).Shuffle<3, 2, 1, 0>();
    inputHighPassed = previousHighPassed.Get<2>();
    mix = previousMix;
}

} // namespace MV::DSP
