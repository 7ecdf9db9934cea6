/*
 * Splits the stereo input into a low-pass and a high-pass branch and sums them with a dry share.
 * The setters turn control values into targets on one ramp, and Process walks that ramp one step
 * per sample, holding both branches in a single four-lane state. Only the switch hooks move the
 * dry lanes, so switching on or off is a crossfade between the branches and the input.
 */
#include "dsp/filters/CustomEQ.h"

#include "dsp/base/Filters.h"
#include "dsp/base/GainTable.h"
#include "gp/text/Numbers.h"

namespace MV::DSP {

std::u16string CustomEQ::PitchText(float x) {
    return GP::FormatWideValue(u"%.0f Hz", NoteHz(70.0f * x + 40.0f));
}

bool CustomEQ::DoInit() {
    tone = level = pitch = notch = 0.5f;
    omega0 = 0.0f;
    ramp.Reset();
    UpdateGains();
    UpdateFilters();
    DoReset();
    return true;
}

void CustomEQ::DoSetup() {
    ramp.Configure(sampleRate, blockSize);
    omega0 = kTwoPiApprox / sampleRate;
    UpdateFilters();
}

void CustomEQ::DoReset() {
    states = Float4(0.0f);
}

void CustomEQ::DoSwitchOn(bool smooth) {
    ramp.Request(kDryLeft, 0.0f);
    ramp.Request(kDryRight, 0.0f);
    // UpdateGains returns at once unless IsOn(), so the branches fade in only if that state
    // already holds here.
    UpdateGains();
    if (!smooth) ramp.JumpToTarget();
}

void CustomEQ::DoSwitchOff(bool smooth) {
    ramp.Request(kDryLeft, 1.0f);
    ramp.Request(kDryRight, 1.0f);
    ramp.Request(kLowGain, 0.0f);
    ramp.Request(kHighGain, 0.0f);
    if (!smooth) ramp.JumpToTarget();
}

void CustomEQ::setParamTone(float x) {
    tone = x;
    UpdateGains();
}
void CustomEQ::setParamLevel(float x) {
    level = x;
    UpdateGains();
}
void CustomEQ::setParamPitch(float x) {
    pitch = x;
    UpdateFilters();
}
void CustomEQ::setParamNotch(float x) {
    notch = x;
    UpdateFilters();
}

void CustomEQ::UpdateGains() {
    // Changes made while off or fading out wait for the next switch-on.
    if (!IsOn()) return;
    // Level 0.5 gives g = 1; tone 0.25 then makes low 1.5 and high 0.5. The two gains sum to 2 g
    // at every tone setting.
    const float g = DbGain(40.0f * level - 20.0f);
    ramp.Request(kLowGain, 2.0f * (1.0f - tone) * g);
    ramp.Request(kHighGain, 2.0f * tone * g);
}

void CustomEQ::UpdateFilters() {
    const float centre = 70.0f * pitch + 40.0f;
    // Pitch 0.5 and notch 0.5 put the corners at notes 50 and 100, either side of 75. Unlike the
    // gains, corners changed while off are requested at once, as a jump.
    ramp.Request(kLowCoefficient, OnePoleCoefficient(omega0, NoteHz(centre - 50.0f * notch)), IsOff());
    ramp.Request(kHighCoefficient, OnePoleCoefficient(omega0, NoteHz(centre + 50.0f * notch)), IsOff());
}

void CustomEQ::Process(const float* const* in, float* const* out, int frames) {
    Float4 v0 = ramp.current[0], v1 = ramp.current[1];
    const Float4 d0 = ramp.step[0], d1 = ramp.step[1];
    Float4 s = states;
    for (int n = 0; n < frames; ++n) {
        v0 += d0;
        v1 += d1;
        const float l = in[0][n], r = in[1][n];
        const Float4 x(l, r, l, r);
        // Lanes 0, 1: the low branch's one-pole low-pass; lanes 2, 3: the high branch's high-pass (before the state).
        const Float4 gains = PairBroadcast<kLowGain>(v0, v0.Broadcast<kHighGain>());
        const Float4 coefficients = PairBroadcast<kLowCoefficient>(v0, v0.Broadcast<kHighCoefficient>());
        // w must be taken before s moves: its upper lanes, input minus old state, are the
        // high-pass output, while the low-pass output is s after the update.
        const Float4 w = gains * x - s;
        s += coefficients * w;
        const Float4 y = HighHalves(w, w) + s + v1 * x;
        out[0][n] = y.Get<0>();
        out[1][n] = y.Get<1>();
    }
    ramp.current[0] = v0, ramp.current[1] = v1;
    states = s;
}

} // namespace MV::DSP
