/*
 * Turns the pedal position into filter settings and runs the filter frame by frame. The setters
 * store a value and recompute what depends on it; the results become targets of ramp lanes, which
 * Process moves by one step per frame. FrequencyCurve and ResonanceCurve share frequencyLimit, so
 * either can hold the frequency target down. LevelCurve ends in Weights, which also runs alone
 * when only the morph changes.
 */
#include "dsp/filters/WahWah.h"

#include "dsp/base/Filters.h"
#include "dsp/base/GainTable.h"

#include <algorithm>

namespace MV::DSP {

bool WahWah::DoInit() {
    ramp.Reset();
    pedal = 0.65f;
    morph = 0.86f;
    pitchMin = 76.0f, pitchMid = -0.04f, pitchMax = 97.5f;
    resMin = 0.91f, resMid = 0.44f, resMax = 0.825f;
    levelMin = 6.4f, levelMid = -0.5f, levelMax = 10.0f;
    frequencyLimit = 0.7352f;
    setParamDry(0.0f);
    FrequencyCurve();
    ResonanceCurve();
    LevelCurve();
    return true;
}

void WahWah::DoSetup() {
    ramp.Configure(sampleRate, blockSize);
    omega0 = kTwoPiApprox / sampleRate;
    FrequencyCurve();
    ResonanceCurve();
}

void WahWah::DoReset() {
    band = low = 0.0f;
}

void WahWah::DoSwitchOn(bool smooth) {
    ramp.Request(kFilterGain, 2.0f);
    // Switch-off leaves the dry lane heading for 1, so the stored setting has to be asked for
    // again.
    setParamDry(dry);
    if (!smooth) ramp.JumpToTarget();
}

void WahWah::DoSwitchOff(bool smooth) {
    ramp.Request(kFilterGain, 0.0f);
    ramp.Request(kDry, 1.0f);
    if (!smooth) ramp.JumpToTarget();
}

void WahWah::setParamPedal(float x) {
    pedal = x;
    FrequencyCurve();
    ResonanceCurve();
    LevelCurve();
}

void WahWah::setParamLpBpHp(float x) {
    morph = 2.0f * x;
    Weights();
}

void WahWah::setParamPitchMin(float x) {
    pitchMin = 50.0f * (x + 1.0f);
    FrequencyCurve();
}
void WahWah::setParamPitchMid(float x) {
    pitchMid = x - 0.5f;
    FrequencyCurve();
}
void WahWah::setParamPitchMax(float x) {
    pitchMax = 50.0f * x + 70.0f;
    FrequencyCurve();
}
void WahWah::setParamResMin(float x) {
    resMin = 0.35f * x + 0.6f;
    ResonanceCurve();
}
void WahWah::setParamResMid(float x) {
    resMid = x - 0.5f;
    ResonanceCurve();
}
void WahWah::setParamResMax(float x) {
    resMax = 0.35f * x + 0.6f;
    ResonanceCurve();
}
void WahWah::setParamLvlMin(float x) {
    levelMin = 10.0f * x;
    LevelCurve();
}
void WahWah::setParamLvlMid(float x) {
    levelMid = x - 0.5f;
    LevelCurve();
}
void WahWah::setParamLvlMax(float x) {
    levelMax = 10.0f * x;
    LevelCurve();
}

void WahWah::setParamDry(float x) {
    dry = x;
    // Subtracting 0.001 makes x = 0 true silence instead of -60 dB; the factor 1.001001 restores
    // the top, so x = 1 gives 2, equal to the filter gain.
    if (IsOn()) Set(kDry, 2.0f * 1.001001f * (DbGain(60.0f * x - 60.0f) - 0.001f));
}

void WahWah::FrequencyCurve() {
    // With the defaults, pedal 0.65 bends to 0.6136 and gives note 76 + 0.6136 * 21.5 = 89.2,
    // about 1.4 kHz.
    const float note = pitchMin + PedalCurve(pedal, pitchMid) * (pitchMax - pitchMin);
    Set(kFrequency, std::clamp(omega0 * NoteHz(note), 0.0f, frequencyLimit));
}

void WahWah::ResonanceCurve() {
    // For parameters within 0 to 1 the bent curve overshoots the ends by at most 0.125, so c peaks
    // at 0.6 + 1.125 * 0.35 = 0.994 and the damping stays positive.
    const float c = resMin + PedalCurve(pedal, resMid) * (resMax - resMin);
    // The highest coefficient at which the filter stays stable for this resonance.
    frequencyLimit = (c + 1.3075f) * c * 0.293f + 0.7352f;
    if (frequencyLimit < ramp.Target(kFrequency)) Set(kFrequency, frequencyLimit);
    Set(kDamping, 2.0f - 2.0f * c);
}

void WahWah::LevelCurve() {
    level = DbGain(levelMin + PedalCurve(pedal, levelMid) * (levelMax - levelMin));
    Weights();
}

void WahWah::Weights() {
    // At level 1, morph 0 leaves the low-pass, 1 the band-pass, 1.5 equal halves of band-pass and
    // high-pass, and 2 the high-pass.
    Set(kHighWeight, level * std::max(0.0f, morph - 1.0f));
    Set(kBandWeight, level * std::min(morph, 1.0f));
}

void WahWah::Process(const float* const* in, float* const* out, int frames) {
    Float4 v0 = ramp.current[0], v1 = ramp.current[1];
    const Float4 d0 = ramp.step[0], d1 = ramp.step[1];
    float b = band, l = low;
    for (int n = 0; n < frames; ++n) {
        v0 += d0;
        v1 += d1;
        const float x = (in[0][n] + in[1][n]) * 0.5f;
        const float f = v0.Get<kFrequency>(), q = v0.Get<kDamping>();
        // State-variable filter; the input is scaled by the damping so that the peak keeps its level.
        const float h = q * (x - b) - l;
        b += f * h;
        // The tiny constant keeps the states from decaying into denormals during silence.
        l += f * b + 1e-12f;
        const float y =
            (((h - b) * v0.Get<kHighWeight>() + b - l) * v0.Get<kBandWeight>() + l) * v1.Get<kFilterGain - 4>() +
            v1.Get<kDry - 4>() * x;
        out[0][n] = y;
        out[1][n] = y;
    }
    ramp.current[0] = v0, ramp.current[1] = v1;
    band = b, low = l;
}

} // namespace MV::DSP
