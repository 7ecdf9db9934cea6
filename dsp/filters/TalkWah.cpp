/*
 * Turns the mean of the two input channels into three resonances that glide between vowel shapes.
 * The parameter setters work out notes and decibels and hand them to the ramp as targets; Process
 * advances the ramp's lanes one step per frame and writes them back after the block. Switching off
 * fades the formant gains out and the dry path in, and switching on runs the setters again to
 * bring the gains back.
 */
#include "dsp/filters/TalkWah.h"

#include "dsp/base/Filters.h"
#include "dsp/base/GainTable.h"

#include <algorithm>

namespace MV::DSP {

namespace {
// Formant notes of the four vowel shapes, at mouth 0, 1/3, 2/3 and 1.
constexpr float kVowels[4][TalkWah::kFormants] = {
    {52.5f, 79.8f, 95.6f},
    {75.8f, 85.8f, 97.6f},
    {77.5f, 92.9f, 98.4f},
    {52.5f, 96.9f, 103.4f},
};
constexpr float kSegmentStarts[3] = {0.0f, 0.333333f, 0.666666f};
} // namespace

bool TalkWah::DoInit() {
    ramp.Reset();
    size = 0.496f;
    level30 = 15.0f;
    offsets[1] = -7.0f;
    offsets[2] = -12.0f;
    mouth = 0.0f;
    tilt = 0.0f;
    trebleGain = DbGain(-15.0f);
    for (int k = 0; k < kFormants; ++k) {
        notes[k] = kVowels[0][k];
        shifts[k] = 0.0f;
    }
    ramp.Request(kInputScale, 2.0f, true);
    // Each damping is the inverse of its resonator's Q: 0.14, 0.08 and 0.04 give about 7, 12.5 and
    // 25.
    damping = Float4(0.14f, 0.08f, 0.04f, 0.0f);
    firstFormantOnly = true;
    treble = false;
    DoReset();
    return true;
}

void TalkWah::DoSetup() {
    ramp.Configure(sampleRate, blockSize);
    omega0 = kTwoPiApprox / sampleRate;
    kiloRate = sampleRate / 1000.0f;
    // The setters read omega0 and kiloRate, so both must already hold the new rate.
    setParamMouth(mouth);
    setParamSize(size);
    setParamTrbl(treble);
}

void TalkWah::DoReset() {
    previousInput = 0.0f;
    band = low = Float4(0.0f);
}

void TalkWah::DoSwitchOn(bool smooth) {
    ramp.Request(kDry, 0.0f);
    setParamMouth(mouth);
    setParamSize(size);
    setParamTrbl(treble);
    if (!smooth) ramp.JumpToTarget();
}

void TalkWah::DoSwitchOff(bool smooth) {
    for (int k = 0; k < kFormants; ++k)
        ramp.Request(kGain1 + k, 0.0f);
    ramp.Request(kDry, 1.0f);
    if (!smooth) ramp.JumpToTarget();
}

void TalkWah::setParamMouth(float x) {
    mouth = x;
    const int segment = x < kSegmentStarts[1] ? 0 : (x < kSegmentStarts[2] ? 1 : 2);
    // Position within the segment: mouth 0.5 lies in segment 1 with t near 0.5, so the first note
    // is 75.8 + 0.5 * 1.7 = 76.65.
    const float t = 3.0f * (x - kSegmentStarts[segment]);
    for (int k = 0; k < kFormants; ++k)
        notes[k] = kVowels[segment][k] + t * (kVowels[segment + 1][k] - kVowels[segment][k]);
    UpdateGains();
    UpdateFrequencies();
}

void TalkWah::setParamSize(float x) {
    size = x;
    const float s = 20.0f * x - 10.0f;
    shifts[0] = s;
    shifts[1] = shifts[2] = firstFormantOnly ? 0.0f : s;
    UpdateGains();
    UpdateFrequencies();
}

void TalkWah::setParamLevel(float x) {
    level30 = 30.0f * x;
    UpdateGains();
}

// At 48 kHz the treble scale is 48 * 0.178 * 2 = 17.1; a first difference gains 0.131 at 1 kHz,
// which makes about 2.2 against the plain 2.
void TalkWah::setParamTrbl(bool on) {
    treble = on;
    const bool jump = IsOff();
    // With treble on the input is a first difference, scaled so that it meets the plain input near 1 kHz.
    ramp.Request(kInputScale, on ? kiloRate * trebleGain * 2.0f : 2.0f, jump);
    ramp.Request(kTrebleFlag, on ? 1.0f : 0.0f, jump);
}

void TalkWah::UpdateGains() {
    // Moving a control while off must not raise the gains that the switch-off sent to zero.
    if (!IsOn()) return;
    for (int k = 0; k < kFormants; ++k)
        ramp.Request(kGain1 + k, DbGain(level30 + offsets[k] + tilt * (FormantNote(k) - 90.0f)));
}

void TalkWah::UpdateFrequencies() {
    // Limited to 1 so that the resonators stay stable at low rates; from 44.1 kHz up no formant reaches it.
    for (int k = 0; k < kFormants; ++k)
        ramp.Request(k, std::clamp(omega0 * NoteHz(FormantNote(k)), 0.0f, kMaxCoefficient), IsOff());
}

void TalkWah::Process(const float* const* in, float* const* out, int frames) {
    Float4 v0 = ramp.current[0], v1 = ramp.current[1], v2 = ramp.current[2];
    const Float4 d0 = ramp.step[0], d1 = ramp.step[1], d2 = ramp.step[2];
    Float4 b = band, l = low;
    const Float4 d = damping;
    const Float4 formantLanes(1.0f, 1.0f, 1.0f, 0.0f);
    float previous = previousInput;
    for (int n = 0; n < frames; ++n) {
        v0 += d0, v1 += d1, v2 += d2;
        const float x = (in[0][n] + in[1][n]) * 0.5f;
        const float flag = v1.Get<kTrebleFlag - 4>();
        const float X = v0.Get<kInputScale>() * (x - previous);
        // A flag of 0 leaves nothing to subtract in the next frame, and a flag of 1 gives the full
        // difference.
        previous = flag * x;
        // Three resonators, one lane each; the fourth lane's coefficient is masked off.
        const Float4 f = v0 * formantLanes;
        const Float4 h = d * (Float4(X) - b) - l;
        b += f * h;
        // Takes the band just updated: with last frame's band, a lane would grow once f exceeded
        // its damping.
        l += f * b;
        const float y = HorizontalSum(v1 * formantLanes * b) + v2.Get<0>() * x;
        out[0][n] = y;
        out[1][n] = y;
    }
    ramp.current[0] = v0, ramp.current[1] = v1, ramp.current[2] = v2;
    band = b, low = l;
    previousInput = previous;
}

} // namespace MV::DSP
