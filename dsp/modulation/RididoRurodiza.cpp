/*
 * Delays the stereo input by a time that an LFO moves, adds the delayed signal to the direct one
 * and feeds the sum back into the line. The mix and colour setters store their value and ask the
 * ramp for new gains only while the effect is on; DoSwitchOn requests them from the stored values,
 * and DoSwitchOff aims at plain pass-through. Process steps those gains every frame and keeps its
 * delay, feedback and phase state in members between blocks. DoSetup must come before Process, as
 * it allocates the line and works out the per-frame coefficients.
 */
#include "dsp/modulation/RididoRurodiza.h"

#include "dsp/base/GainTable.h"
#include "dsp/modulation/ModulationCommon.h"
#include "gp/text/Numbers.h"

#include <algorithm>
#include <cmath>

namespace MV::DSP {

RididoRurodiza::RididoRurodiza() {
    lfo.SetRange(0.028500177f, 11.428572f);
    lfo.SetNoteRange(13, 37);
    lfo.SetCurve(SyncHelper::kPeriodPower, 4.0f);
}

bool RididoRurodiza::DoInit() {
    ramp.Reset();
    rotate = depth = dryWet = color = 0.0f;
    staticMode = invert = false;
    smoothing = coefficients = feedback = Float4(0.0f);
    sweep = 0.0f;
    DoReset();
    return true;
}

void RididoRurodiza::DoRelease() {
    buffer.reset();
    frames = 0;
}

void RididoRurodiza::DoSetup() {
    ramp.Configure(sampleRate, blockSize);
    lfo.SetSampleRate(sampleRate, blockSize);
    lfo.SetSync(lfo.IsSync()); // refreshes the phase step for the new rate
    // The smallest power of two above the longest static delay, so that indices can wrap with a
    // mask: 7.74 ms at 48 kHz is 371.5 frames and gives 512.
    int length = 1;
    while (static_cast<float>(length) <= kBufferSeconds * sampleRate)
        length <<= 1;
    if (length != frames) {
        buffer = std::make_unique<float[]>(2 * static_cast<std::size_t>(length));
        frames = length;
    }
    std::fill_n(buffer.get(), 2 * frames, 0.0f);
    const float k = kDelaySmootherHz * kTwoPi / sampleRate, e = kEmphasisHz * kTwoPi / sampleRate;
    coefficients = Float4(k, k, e, e);
    UpdateDepth();
}

void RididoRurodiza::DoReset() {
    smoothing = feedback = Float4(0.0f);
    writeIndex = 0;
    // The buffer is null until DoSetup and again after DoRelease, and DoInit calls this too, hence
    // the test.
    if (buffer) std::fill_n(buffer.get(), 2 * frames, 0.0f);
}

void RididoRurodiza::DoSwitchOn(bool smooth) {
    UpdateMix();
    UpdateColor();
    ramp.MarkPending();
    if (!smooth) ramp.JumpToTarget();
}

void RididoRurodiza::DoSwitchOff(bool smooth) {
    // With these four targets nothing is fed back and the output is 1 * input, so the ramp ends in
    // a plain pass-through.
    ramp.SetTarget(kRegeneration, 0.0f);
    ramp.SetTarget(kDry, 1.0f);
    ramp.SetTarget(kWet, 0.0f);
    ramp.SetTarget(kColorGain, 1.0f);
    ramp.MarkPending();
    if (!smooth) ramp.JumpToTarget();
}

void RididoRurodiza::setParamRotate(float x) {
    // Maps the knob to 0 .. 2 in phase units, where 2 is a full cycle: 0.75 gives 0.5 (+90
    // degrees), 0.25 gives 1.5 (-90 degrees). As it is never negative, Process needs only the
    // upper wrap for q.
    rotate = x >= 0.5f ? 2.0f * x - 1.0f : 2.0f * x + 1.0f;
}

void RididoRurodiza::setParamDepth(float x) {
    depth = x;
    UpdateDepth();
}

void RididoRurodiza::setParamStatic(bool on) {
    staticMode = on;
    UpdateDepth();
}

// Static: a fixed 0.464 .. 7.74 ms. Sweeping: a centre of 1.79 .. 4.85 ms, swept down to 0.218 ms.
void RididoRurodiza::UpdateDepth() {
    const float unit = 0.000256f * sampleRate;
    if (staticMode) {
        centreDelay = ((4.248f * depth + 1.644f) * 6.6902f - 9.1847f) * unit;
        sweep = 0.0f;
    } else {
        centreDelay = ((1.784f * depth + 2.42f) * 6.6902f - 9.1847f) * unit;
        // Process adds (|p| - 0.5) * sweep, so |p| = 0 lands on the 0.218 ms floor and |p| = 1
        // lies as far above the centre: at depth 1 the target moves between 0.218 and 9.48 ms
        // around 4.85 ms.
        sweep = 2.0f * (centreDelay - 0.00021775354f * sampleRate);
    }
}

void RididoRurodiza::setParamColor(float x) {
    color = x;
    if (IsOn()) UpdateColor();
}

void RididoRurodiza::UpdateColor() {
    const float gain = color <= 0.5f ? 1.0f : DbGain(15.0f - 30.0f * color);
    // Keeps the loop gain below 1: with dryWet in 0 .. 1 its high-frequency peak is about 0.3 *
    // 2.51 (emphasis) * 1.26 (mix gain) = 0.95. Raising any of the three can make the feedback
    // grow without end.
    ramp.Request(kRegeneration, 0.3f * color);
    ramp.Request(kColorGain, gain);
}

void RididoRurodiza::setParamInvert(bool on) {
    invert = on;
    if (IsOn()) UpdateMix();
}

void RididoRurodiza::setParamDryWet(float x) {
    dryWet = x;
    if (IsOn()) UpdateMix();
}

void RididoRurodiza::UpdateMix() {
    ramp.Request(kDry, kMixGain * (1.0f - dryWet));
    ramp.Request(kWet, kMixGain * (invert ? -dryWet : dryWet));
}

float RididoRurodiza::displayLfoLamp() const {
    if (IsOff() || staticMode) return 0.0f;
    return LfoLamp(lastPhase > 0.0f, static_cast<float>(lfo.GetRate()));
}

void RididoRurodiza::GetRotateText(float x, std::u16string& out) {
    const float degrees = (x - 0.5f) * 360.0f;
    out = GP::FormatWideValue(u"%+3.0f deg", degrees);
}

int RididoRurodiza::Process(const float* const* in, float* const* out, int count) {
    // The channel pointers in locals: stores to the outputs cannot change them.
    const float* const inL = in[0];
    const float* const inR = in[1];
    float* const outL = out[0];
    float* const outR = out[1];
    Float4 gains = ramp.current[0];
    const Float4 steps = ramp.step[0];
    Float4 smooth = smoothing, previous = feedback;
    const Float4 k = coefficients;
    const float centre = centreDelay, amplitude = sweep, rot = rotate;
    const int mask = frames - 1;
    const float longest = static_cast<float>(frames - 2);
    float* const buf = buffer.get();
    int index = writeIndex;
    float p = lastPhase;
    // From here on sweep names the LFO block and hides the member, which was read into amplitude
    // above.
    LfoBlock sweep(lfo, sampleRate, count);

    for (int n = 0; n < count; ++n) {
        gains += steps;
        const float regeneration = gains.Get<kRegeneration>();

        // Triangle sweep around the centre delay; the right channel's phase is rotated.
        p = sweep.Next();
        float q = p + rot;
        if (q > 1.0f) q -= 2.0f;
        const Float4 target(centre + (std::fabs(p) - 0.5f) * amplitude, centre + (std::fabs(q) - 0.5f) * amplitude,
                            previous.Get<2>(), previous.Get<3>());
        const Float4 before = smooth;
        // Lanes 0 and 1 glide, so a jump in Depth or Static does not jump the read position. Lanes
        // 2 and 3 low-pass the feedback, whose emphasis below needs the value from before this
        // step.
        smooth += k * (target - smooth);

        // Regeneration with the feedback lifted by 8 dB above 147 Hz.
        const float xl = inL[n], xr = inR[n];
        const float el = xl + regeneration * (target.Get<2>() + kEmphasis * (target.Get<2>() - before.Get<2>()));
        const float er = xr + regeneration * (target.Get<3>() + kEmphasis * (target.Get<3>() - before.Get<3>()));
        buf[2 * index] = el;
        buf[2 * index + 1] = er;

        auto read = [&](float delay, int channel) {
            // The write index moves downwards, so older frames lie at higher indices. A delay of
            // 22.29 mixes 0.71 of the frame 22 back with 0.29 of the one 23 back; the limit leaves
            // room for that second frame.
            const float d = SafeDelay(delay, 0.0f, longest);
            const int whole = static_cast<int>(d);
            const float f = d - static_cast<float>(whole);
            return (1.0f - f) * buf[2 * ((index + whole) & mask) + channel] +
                   f * buf[2 * ((index + whole + 1) & mask) + channel];
        };
        const float yl = read(smooth.Get<0>(), 0), yr = read(smooth.Get<1>(), 1);
        index = (index - 1) & mask;

        const float ml = gains.Get<kWet>() * yl + gains.Get<kDry>() * el;
        const float mr = gains.Get<kWet>() * yr + gains.Get<kDry>() * er;
        // Taken before the colour gain, which therefore changes the output level but not the loop.
        previous = Float4(0.0f, 0.0f, ml, mr);
        outL[n] = gains.Get<kColorGain>() * ml;
        outR[n] = gains.Get<kColorGain>() * mr;
    }

    ramp.current[0] = gains;
    smoothing = smooth;
    feedback = previous;
    writeIndex = index;
    lastPhase = p;
    return count;
}

} // namespace MV::DSP
