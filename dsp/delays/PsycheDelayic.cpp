/*
 * Shifts or reverses echoes by moving two read heads per channel through a stereo ring buffer and
 * feeding their sum back into it. Setters turn parameters into ramp targets, and UpdateDelays
 * derives the start delay and crossfade step from the delay time and the sweep that UpdateSpeeds
 * leaves. For each frame, Process sets the crossfade, restarts heads that begin to sound, moves
 * the heads, writes the input and then reads, working on a Block copied from the members and
 * stored back at the end. A new delay time reaches a sounding head at its next restart.
 */
#include "dsp/delays/PsycheDelayic.h"

#include "dsp/base/GainTable.h"
#include "gp/text/Numbers.h"

#include <algorithm>
#include <cmath>

namespace MV::DSP {
namespace {

constexpr float kOneHzNote = -36.3763f; // NoteHz(note + kOneHzNote) = 2^(note / 12)

int PitchOf(float x) {
    // The range 0 to 1 covers -12 to 12 semitones in whole steps: 0.5 gives 0 and 0.75 gives 6.
    // GetPitchText shares this rounding, so the text names the pitch that is played.
    return static_cast<int>(std::nearbyint(24.0f * x - 12.0f));
}

// The six-point cubic convolution kernel at distance u >= 0.
Float4 Kernel(Float4 u) {
    // The pieces give 1 at distance 0 and 0 at distances 1, 2 and 3, so they join without a jump,
    // and an unstretched read at a whole delay returns the stored sample unchanged.
    const Float4 near = (Float4(4.0f / 3.0f) * u - Float4(7.0f / 3.0f)) * u * u + Float4(1.0f);
    const Float4 middle = ((Float4(-7.0f / 12.0f) * u + Float4(3.0f)) * u - Float4(59.0f / 12.0f)) * u + Float4(2.5f);
    const Float4 far = ((Float4(1.0f / 12.0f) * u - Float4(2.0f / 3.0f)) * u + Float4(1.75f)) * u - Float4(1.5f);
    return Select(u < Float4(1.0f), near,
                  Select(u < Float4(2.0f), middle, Select(u < Float4(3.0f), far, Float4(0.0f))));
}

} // namespace

PsycheDelayic::PsycheDelayic() {
    delay.SetRanges(0.16666666f, 0.49999997f, 199.99998f, 199.99998f);
    delay.SetNoteRange(7, 34);
    delay.SetCurve(SyncHelper::kPitchLinear, 2.0f);
    delay.SetReversed(true);
    delay.SetNormalised(0.0);
    ramp.Reset();
}

bool PsycheDelayic::DoInit() {
    ramp.Reset();
    pitch = 0;
    detune = 0.0f;
    reverse = stereoReverse = stereoDetune = inputMute = false;
    wet = 0.5f;
    UpdateMix();
    setParamFeedback(0.5f);
    stereoFactor = 1.0f;
    // UpdateDelays, reached from here, reads stereoFactor, and DoReset copies the start delays it
    // computes into the heads, so these steps keep their order.
    UpdateRatios();
    setParamCross(0.0f);
    DoReset();
    return true;
}

void PsycheDelayic::DoRelease() {
    line.Release();
}

void PsycheDelayic::DoSetup() {
    ramp.Configure(sampleRate, blockSize);
    delay.SetSampleRate(sampleRate, blockSize);
    line.Allocate(PowerOfTwoAbove(kMaxDelayMs * 0.001 * sampleRate));
    UpdateDelays();
}

// The line is erased: what was written before reads as silence, however far back a head reaches.
void PsycheDelayic::DoReset() {
    lastLeft = lastRight = 0.0f;
    write = 0;
    recorded.Restart(line.Size());
    for (int h = 0; h < 4; ++h) {
        headActive[h] = true;
        headWhole[h] = startWhole[h / 2];
        headFraction[h] = startFraction[h / 2];
    }
    for (int c = 0; c < 2; ++c) {
        phase[c] = 0.0f;
        fadeSign[c] = 0.5f;
    }
}

void PsycheDelayic::DoSwitchOn(bool smooth) {
    UpdateMix();
    if (!smooth) ramp.JumpToTarget();
    // Set after the jump, so the input still ramps in from its present gain when the dry and wet
    // gains have switched at once.
    ramp.SetTarget(kInputGain, inputMute ? 0.0f : 1.0f);
    ramp.MarkPending();
}

void PsycheDelayic::DoSwitchOff(bool smooth) {
    ramp.SetTarget(kDry, 1.0f);
    ramp.SetTarget(kWet, 0.0f);
    ramp.SetTarget(kInputGain, 0.0f);
    ramp.MarkPending();
    if (!smooth) ramp.JumpToTarget();
}

void PsycheDelayic::Apply() {
    ramp.MarkPending();
    if (IsOff()) ramp.JumpToTarget();
}

void PsycheDelayic::UpdateMix() {
    const float x = wet, y = (1.0f - wet) * (1.0f - wet);
    // Dry is 1 at wet 0 and 0 at wet 1, and the wet gain mirrors it. At wet 0.5 both are 1 + 0.25
    // * (0.067 - 1.268) = 0.70, close to equal power.
    ramp.SetTarget(kDry, 1.0f + x * x * (0.26795f * x * x - 1.26795f));
    ramp.SetTarget(kWet, 1.0f + y * (0.26795f * y - 1.26795f));
}

void PsycheDelayic::UpdateRatios() {
    // Without stereoDetune the detune, a fraction of a semitone, acts on the left channel alone;
    // with it both channels share one ratio. Pitch 12 and detune 0.25 make 2^(12.25 / 12) = 2.029
    // on the left, against 2 on an undetuned right.
    ratioLeft = NoteHz(static_cast<float>(pitch) + detune + kOneHzNote);
    ratioRight = stereoDetune ? ratioLeft : NoteHz(static_cast<float>(pitch) + kOneHzNote);
    UpdateSpeeds();
}

// A head's delay changes by s samples per sample: 1 - r plays at the ratio r, 1 + r plays it backwards.
void PsycheDelayic::UpdateSpeeds() {
    const float left = reverse ? 1.0f + ratioLeft : 1.0f - ratioLeft;
    // stereoReverse flips the right channel relative to the left: with both flags set the left
    // plays backwards and the right forwards.
    const float right = reverse == stereoReverse ? 1.0f - ratioRight : 1.0f + ratioRight;
    ramp.SetTarget(kSpeedLeft, left);
    ramp.SetTarget(kSpeedLeft + 1, left);
    ramp.SetTarget(kSpeedRight, right);
    const float speeds[2] = {left, right};
    for (int c = 0; c < 2; ++c) {
        // A speed of s changes the delay by 1000 s ms per second. The factor 500 is half of that,
        // for the part of the sweep on one side of the nominal delay.
        sweep[c] = std::fabs(500.0f * speeds[c]);
        direction[c] = 500.0f * speeds[c] < 0.0f ? -1.0f : 1.0f;
    }
    if (IsOff()) ramp.JumpToTarget();
    UpdateDelays();
}

// Each head sounds for half a crossfade cycle and sweeps one delay time in it: from 0 to c (down) or 2c to c (up).
void PsycheDelayic::UpdateDelays() {
    const double hz = delay.GetValue(SyncHelper::kRate);
    delayMs = hz > 0.0 ? static_cast<float>(1000.0 / hz) : kMaxDelayMs;
    const float samplesPerMs = sampleRate * 0.001f;
    const float longest = static_cast<float>(line.Mask()) - 16.0f;
    for (int c = 0; c < 2; ++c) {
        const float ms = c == 0 ? delayMs : stereoFactor * delayMs;
        // The floor on the rate keeps the crossfade running when the speed is near 0, as at pitch
        // 0, where the heads barely move and start close to the nominal delay.
        const float rate = ms > 0.0f ? std::max(kSlowestCrossfadeHz, sweep[c] / ms) : kSlowestCrossfadeHz;
        // A full gain cycle spans four units of phase, as the phase covers two units between
        // changes of sign.
        phaseStep[c] = 4.0f * rate / sampleRate;
        // A head passes its nominal delay at its loudest, half a cycle after its start. For 100 ms
        // at ratio 2 the speed is -1, the sweep 500 and the rate 5 Hz, so the head starts at 100 +
        // 500 / 5 = 200 ms and is at 100 ms after 0.1 s.
        const float wanted = (ms - (sweep[c] / rate) * direction[c]) * samplesPerMs;
        const float start = wanted >= 0.0f ? std::min(wanted, longest) : 0.0f; // NaN starts at the newest
        startWhole[c] = static_cast<int>(start);
        startFraction[c] = start - static_cast<float>(startWhole[c]);
    }
    // While off nothing plays: the heads wait at the new start, as after a Reset. While on they take it at their
    // next restart, which is what keeps a change of time free of clicks.
    if (IsOff())
        for (int h = 0; h < 4; ++h) {
            headWhole[h] = startWhole[h / 2];
            headFraction[h] = startFraction[h / 2];
        }
}

void PsycheDelayic::setParamDelay(float x) {
    delay.SetNormalised(x);
    UpdateDelays();
}

void PsycheDelayic::setParamTempoSync(bool on) {
    delay.SetSync(on);
    UpdateDelays();
}

void PsycheDelayic::onTap(bool pressed) {
    delay.TapTempo(pressed);
    UpdateDelays();
}

void PsycheDelayic::OnTempo(double beatsPerMinute) {
    delay.OnTempo(beatsPerMinute);
    if (delay.IsSync()) UpdateDelays();
}

void PsycheDelayic::setParamStereoDelay(float x) {
    // The right channel's delay runs from the full time at 0 down to half at 1. The comparison
    // also sends NaN to 0, so the factor stays within 0.5 to 1.
    stereoFactor = 1.0f - 0.5f * (x >= 0.0f ? std::min(x, 1.0f) : 0.0f);
    UpdateDelays();
}

void PsycheDelayic::setParamPitch(float x) {
    pitch = PitchOf(x);
    UpdateRatios();
}

void PsycheDelayic::setParamDetune(float x) {
    detune = x - 0.5f;
    UpdateRatios();
}

void PsycheDelayic::setParamStereoDetune(bool on) {
    if (on == stereoDetune) return;
    stereoDetune = on;
    UpdateRatios();
}

void PsycheDelayic::setParamReverse(bool on) {
    if (on == reverse) return;
    reverse = on;
    UpdateSpeeds();
}

void PsycheDelayic::setParamStereoReverse(bool on) {
    if (on == stereoReverse) return;
    stereoReverse = on;
    UpdateSpeeds();
}

void PsycheDelayic::setParamWet(float x) {
    wet = x;
    // Unless the effect is on, the ramp holds the targets set by DoSwitchOff, and a new mix here
    // would bring the wet signal back. The value is kept, and DoSwitchOn applies it.
    if (!IsOn()) return;
    UpdateMix();
    ramp.MarkPending();
}

void PsycheDelayic::setParamFeedback(float x) {
    ramp.SetTarget(kFeedback, x);
    Apply();
}

void PsycheDelayic::setParamCross(float x) {
    ramp.SetTarget(kCross, x);
    Apply();
}

void PsycheDelayic::setParamInputMute(bool on) {
    inputMute = on;
    if (!IsOn()) return;
    ramp.SetTarget(kInputGain, on ? 0.0f : 1.0f);
    ramp.MarkPending();
}

void PsycheDelayic::GetDelayText(float x, std::u16string& out) const {
    if (delay.IsSync())
        delay.GetValueText(x, out);
    else
        delay.GetPeriodText(x, out);
}

void PsycheDelayic::GetPitchText(float x, std::u16string& out) {
    const int n = PitchOf(x);
    out = GP::FormatInt(n == 0 ? u"%2d" : u"%+2d", n);
}

void PsycheDelayic::GetDetuneText(float x, std::u16string& out) {
    const int n = static_cast<int>(std::nearbyint((x - 0.5f) * 100.0f));
    out = GP::FormatInt(n == 0 ? u"%2d ct" : u"%+2d ct", n);
}

void PsycheDelayic::GetStereoDelayText(float x, std::u16string& out) {
    out = GP::FormatWideValue(u"%1.2f", 1.0f - 0.5f * x);
}

[[gnu::always_inline]] inline PsycheDelayic::Block PsycheDelayic::LoadBlock() {
    Block b;
    b.mix = ramp.current[0];
    b.motion = ramp.current[1];
    b.mixStep = ramp.step[0];
    b.motionStep = ramp.step[1];
    b.buffer = line.Data();
    b.mask = line.Mask();
    b.w = write;
    b.yL = lastLeft;
    b.yR = lastRight;
    for (int c = 0; c < 2; ++c) {
        b.ph[c] = phase[c];
        b.sg[c] = fadeSign[c];
    }
    alignas(16) std::int32_t whole[4];
    alignas(16) float fraction[4];
    b.active = 0;
    for (int h = 0; h < 4; ++h) {
        whole[h] = headWhole[h];
        fraction[h] = headFraction[h];
        b.active |= headActive[h] ? 1 << h : 0;
    }
    b.wholes = Int4::Load(whole);
    b.fractions = Float4::Load(fraction);
    // Pitching up stretches the kernel by 1/r so that it also filters what would alias.
    // A ratio within the exponential table's error of 1 is no transposition.
    constexpr float kUnity = 1.0001f;
    // At ratio 2 the stretch is 0.5 and the taps per side come to 3 / 0.5 = 6. Ratios up to the
    // threshold, pitching down included, keep the kernel at its natural width.
    const float qLeft = ratioLeft > kUnity ? 1.0f / ratioLeft : 1.0f;
    const float qRight = ratioRight > kUnity ? 1.0f / ratioRight : 1.0f;
    b.q = Float4(qLeft, qLeft, qRight, qRight);
    b.taps = static_cast<int>(std::ceil(3.0f / std::min(qLeft, qRight)));
    b.linear = sampleRate > kLinearReadAbove;
    b.unstretched = qLeft == 1.0f && qRight == 1.0f;
    // How far either side of a head's delay its read reaches.
    b.reach = b.linear ? 1 : (b.unstretched ? 3 : b.taps);
    b.held = recorded;
    b.erased = false;
    return b;
}

[[gnu::always_inline]] inline void PsycheDelayic::StoreBlock(Block& b) {
    ramp.current[0] = b.mix;
    ramp.current[1] = b.motion;
    write = b.w;
    recorded = b.held;
    lastLeft = b.yL;
    lastRight = b.yR;
    for (int c = 0; c < 2; ++c) {
        phase[c] = b.ph[c];
        fadeSign[c] = b.sg[c];
    }
    alignas(16) std::int32_t whole[4];
    alignas(16) float fraction[4];
    b.wholes.Store(whole);
    b.fractions.Store(fraction);
    for (int h = 0; h < 4; ++h) {
        headWhole[h] = whole[h];
        headFraction[h] = fraction[h];
        headActive[h] = (b.active >> h) & 1;
    }
}

// Parabolic crossfade between the heads of a channel, turning over every half cycle.
[[gnu::always_inline]] inline Float4 PsycheDelayic::CrossfadeGains(Block& b) {
    for (int c = 0; c < 2; ++c) {
        b.ph[c] += phaseStep[c];
        // A phase of 1.01 becomes -0.99, which has nearly the same square. Both gains are close to
        // 0.4999 there, so the sign can flip without an audible step.
        if (b.ph[c] > 1.0f) {
            b.ph[c] -= 2.0f;
            b.sg[c] = -b.sg[c];
        }
    }
    const float wL = (b.ph[0] * b.ph[0] - 1.0f) * b.sg[0], wR = (b.ph[1] * b.ph[1] - 1.0f) * b.sg[1];
    // With 0.4999 in place of a half, a head's gain turns slightly negative while the phase is
    // within about 0.014 of 0. That clears its active bit in Process, and the restart follows when
    // the gain turns positive again.
    return Float4(0.4999f + wL, 0.4999f - wL, 0.4999f + wR, 0.4999f - wR);
}

// A head that fades in starts at its channel's delay.
[[gnu::always_inline]] inline void PsycheDelayic::StartHeads(Block& b, int starting) {
    alignas(16) std::int32_t whole[4];
    alignas(16) float fraction[4];
    b.wholes.Store(whole);
    b.fractions.Store(fraction);
    for (int h = 0; h < 4; ++h) {
        // A head in this set has just left its silent point, so it jumps at almost no gain while
        // the other head of the pair carries the sound.
        if (starting & (1 << h)) {
            whole[h] = startWhole[h / 2];
            fraction[h] = startFraction[h / 2];
        }
    }
    b.wholes = Int4::Load(whole);
    b.fractions = Float4::Load(fraction);
}

// Head motion: the fraction carries into the whole delay.
[[gnu::always_inline]] inline void PsycheDelayic::MoveHeads(Block& b) {
    const Float4 speed(b.motion.Get<0>(), b.motion.Get<1>(), b.motion.Get<2>(), b.motion.Get<2>());
    const Float4 moved = b.fractions + speed;
    // Floor, not truncation, keeps the fraction from going negative when the delay falls: 0.25
    // with speed -0.5 gives -0.25, so the whole delay drops by 1 and the fraction becomes 0.75.
    const Float4 carry = Floor(moved);
    b.wholes = b.wholes + Truncate(carry);
    b.fractions = moved - carry;
}

// The heads read around previous - delay, that is from delay + 1 - reach to delay + 1 + reach back.
[[gnu::always_inline]] inline bool PsycheDelayic::ReachesErased(const Block& b) {
    alignas(16) std::int32_t d[4];
    b.wholes.Store(d);
    const int nearest = std::min(std::min(d[0], d[1]), std::min(d[2], d[3])) + 1 - b.reach;
    const int farthest = std::max(std::max(d[0], d[1]), std::max(d[2], d[3])) + 1 + b.reach;
    return nearest < 0 || !b.held.Holds(farthest);
}

// Frames a0 and a1 of the left line, a2 and a3 of the right; silence where written before the last erase.
[[gnu::always_inline]] inline Float4 PsycheDelayic::Gather(const Block& b, int a0, int a1, int a2, int a3) {
    const Float4 v(b.buffer[a0 & b.mask].left, b.buffer[a1 & b.mask].left, b.buffer[a2 & b.mask].right,
                   b.buffer[a3 & b.mask].right);
    if (!b.erased) [[likely]]
        return v;
    auto heard = [&](int a) { return b.held.Holds((b.w - a) & b.mask) ? 1.0f : 0.0f; };
    return v * Float4(heard(a0), heard(a1), heard(a2), heard(a3));
}

[[gnu::always_inline]] inline Float4 PsycheDelayic::ReadLinear(const Block& b, const std::int32_t* i) {
    const Float4 f = b.fractions;
    const Float4 u = Gather(b, i[0], i[1], i[2], i[3]), v = Gather(b, i[0] - 1, i[1] - 1, i[2] - 1, i[3] - 1);
    return u + f * (v - u);
}

// Kernel taps at whole distances: each weight lies in a known piece of the kernel.
[[gnu::always_inline]] inline Float4 PsycheDelayic::ReadUnstretched(const Block& b, const std::int32_t* i) {
    const Float4 f = b.fractions;
    const int i0 = i[0], i1 = i[1], i2 = i[2], i3 = i[3];
    // f and back are the distances to the frames on the newer and the older side of the read
    // point. At f = 0 the older side's arguments are 1, 2 and 3, where the pieces used are 0.
    const Float4 back = Float4(1.0f) - f;
    const Float4 one(1.0f), two(2.0f);
    auto near = [](Float4 u) { return (Float4(4.0f / 3.0f) * u - Float4(7.0f / 3.0f)) * u * u + Float4(1.0f); };
    auto middle = [](Float4 u) {
        return ((Float4(-7.0f / 12.0f) * u + Float4(3.0f)) * u - Float4(59.0f / 12.0f)) * u + Float4(2.5f);
    };
    auto far = [](Float4 u) {
        return ((Float4(1.0f / 12.0f) * u - Float4(2.0f / 3.0f)) * u + Float4(1.75f)) * u - Float4(1.5f);
    };
    return near(f) * Gather(b, i0 + 1, i1 + 1, i2 + 1, i3 + 1) +
           middle(f + one) * Gather(b, i0 + 2, i1 + 2, i2 + 2, i3 + 2) +
           far(f + two) * Gather(b, i0 + 3, i1 + 3, i2 + 3, i3 + 3) + near(back) * Gather(b, i0, i1, i2, i3) +
           middle(back + one) * Gather(b, i0 - 1, i1 - 1, i2 - 1, i3 - 1) +
           far(back + two) * Gather(b, i0 - 2, i1 - 2, i2 - 2, i3 - 2);
}

// The kernel stretched by 1/r when pitching up, over as many taps as it then spans.
[[gnu::always_inline]] inline Float4 PsycheDelayic::ReadStretched(const Block& b, const std::int32_t* i) {
    const Float4 f = b.fractions, q = b.q;
    const int i0 = i[0], i1 = i[1], i2 = i[2], i3 = i[3];
    Float4 sum;
    const Float4 back = Float4(1.0f) - f;
    for (int j = 0; j < b.taps; ++j) {
        const Float4 jf(static_cast<float>(j));
        sum += Kernel(q * (f + jf)) * Gather(b, i0 + 1 + j, i1 + 1 + j, i2 + 1 + j, i3 + 1 + j);
        sum += Kernel(q * (back + jf)) * Gather(b, i0 - j, i1 - j, i2 - j, i3 - j);
    }
    // The stretched kernel's weights add up to about 1 / q, so the factor q brings the level back
    // to that of the plain kernel.
    return q * sum;
}

int PsycheDelayic::Process(const float* const* in, float* const* out, int frames) {
    Block b = LoadBlock();
    for (int n = 0; n < frames; ++n) {
        b.mix += b.mixStep;
        b.motion += b.motionStep;

        const Float4 gains = CrossfadeGains(b);
        const int sounding = LaneBits(gains > Float4(0.0f));
        // Comparing with last frame's bits finds the heads whose gain has just turned positive.
        // This precedes MoveHeads, so a fresh head is read one step on from its start.
        if (const int starting = sounding & ~b.active) [[unlikely]]
            StartHeads(b, starting);
        b.active = sounding;

        const float cross = b.mix.Get<kCross>(), feedback = b.mix.Get<kFeedback>(), inputGain = b.motion.Get<3>();
        // Cross blends the previous frame's wet outputs: 0 returns each to its own side, 1 swaps
        // them and 0.5 sends their mean to both.
        const float fbL = b.yL + cross * (b.yR - b.yL), fbR = b.yR + cross * (b.yL - b.yR);
        const float xL = in[0][n], xR = in[1][n];
        MoveHeads(b);

        const int previous = b.w;
        b.w = (b.w + 1) & b.mask;
        b.buffer[b.w] = {inputGain * xL + feedback * fbL, inputGain * xR + feedback * fbR};
        b.held.Wrote();

        alignas(16) std::int32_t i[4];
        (Int4(previous) - b.wholes).Store(i);
        b.erased = false;
        if (!b.held.Full()) [[unlikely]]
            b.erased = ReachesErased(b);
        const Float4 v = b.linear ? ReadLinear(b, i) : b.unstretched ? ReadUnstretched(b, i) : ReadStretched(b, i);
        const Float4 heard = Max(gains, Float4(0.0f)) * v;
        b.yL = heard.Get<0>() + heard.Get<1>();
        b.yR = heard.Get<2>() + heard.Get<3>();

        const float dry = b.mix.Get<kDry>(), wetGain = b.mix.Get<kWet>();
        // Dry uses the input before inputGain, so muting the input silences what enters the line
        // and leaves the direct sound.
        out[0][n] = dry * xL + wetGain * b.yL;
        out[1][n] = dry * xR + wetGain * b.yR;
    }
    StoreBlock(b);
    return frames;
}

} // namespace MV::DSP
