/*
 * Delays a stereo signal in two stages, a pre-delay for each side and then an echo loop with
 * feedback and cross feedback, and mixes the result with the dry input. Both stages share one ring
 * of four-lane frames: lanes 0 and 1 hold the left and right echo, lanes 2 and 3 the left and
 * right pre-delay. The setters only move targets in the ramp, and Run advances its current values
 * by one step per sample. DoSetup has to come before processing, as it allocates the ring and sets
 * the limit for the delays.
 */
#include "dsp/delays/DualDelay.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace MV::DSP {
namespace {

constexpr int kFirstNote = 13, kLastNote = 28;
constexpr float kSlowestHz = 0.5f; // 2 s
constexpr float kFastestDelayHz = 1000.0f;

} // namespace

DualDelay::DualDelay() {
    for (int k = 0; k < 4; ++k) {
        SyncHelper& s = times[k];
        s.SetReversed(true);
        s.SetNoteRange(kFirstNote, kLastNote);
        // Relies on the echo times coming before the pre-delays in the enum. Echoes stop at 1000
        // Hz, which is 1 ms or 48 samples at 48 kHz; pre-delays may go on to FLT_MAX, where the
        // delay is practically 0.
        if (k < kPreDelayLeft) {
            s.SetRange(kSlowestHz, kFastestDelayHz);
            s.SetCurve(SyncHelper::kPeriodPower, 2.0f);
        } else {
            s.SetRange(kSlowestHz, FLT_MAX);
            s.SetCurve(SyncHelper::kPeriodLinear, 2.0f);
        }
        s.SetNormalised(0.0);
    }
}

bool DualDelay::DoInit() {
    ramp.Reset();
    setParamInputMute(inputMute);
    return true;
}

void DualDelay::DoRelease() {
    // One frame is kept so that the pointer is never null. DoSetup must run again before the next
    // Process.
    ring = std::make_unique<Float4[]>(1);
    ringFrames = 1;
}

void DualDelay::DoSetup() {
    ramp.Configure(sampleRate, blockSize);
    for (auto& t : times)
        t.SetSampleRate(sampleRate, blockSize);
    // The two extra frames are the ones UpdateDelays takes off again for its limit, so that the
    // full maximum delay can still be interpolated inside the ring.
    ringFrames = static_cast<int>(kMaxDelayMs * sampleRate * 0.001f + 2.0f);
    ring = std::make_unique<Float4[]>(static_cast<std::size_t>(ringFrames));
    recorded.Restart(static_cast<std::size_t>(ringFrames));
    UpdateDelays();
}

// The ring is erased by forgetting what it holds, not by clearing it: on the audio thread that costs nothing.
void DualDelay::DoReset() {
    recorded.Restart();
    // These carry the feedback from one sample to the next outside the ring, so forgetting the
    // ring alone would let one old sample back in.
    lastLeft = lastRight = 0.0f;
    position = 0;
    UpdateDelays();
}

void DualDelay::DoSwitchOn(bool smooth) {
    UpdateMix();
    if (!smooth) ramp.JumpToTarget();
    // Comes after the jump, which would otherwise settle this gain too. The input thus fades in
    // from silence even when the switch is not smooth.
    ramp.SetCurrent(kInputGain, 0.0f);
    ramp.MarkPending();
}

void DualDelay::DoSwitchOff(bool smooth) {
    ramp.SetTarget(kWet, 0.0f);
    ramp.SetTarget(kDry, 1.0f);
    ramp.MarkPending();
    if (!smooth) ramp.JumpToTarget();
}

void DualDelay::Apply() {
    ramp.MarkPending();
    if (IsOff()) ramp.JumpToTarget();
}

// A rate r gives a delay of fs / r samples; a rate that is not positive (or NaN) is no delay at all.
void DualDelay::UpdateDelays() {
    const float longest = static_cast<float>(ringFrames - 2);
    for (int k = 0; k < 4; ++k) {
        const double hz = times[k].GetValue(SyncHelper::kRate);
        // At 48 kHz a rate of 2 Hz gives 24000 samples. The index k serves as time, ramp slot and
        // ring lane alike.
        const float d = hz > 0.0 ? static_cast<float>(sampleRate / hz) : 0.0f;
        ramp.SetTarget(k, d >= 0.0f ? std::min(d, longest) : 0.0f);
    }
    Apply();
}

void DualDelay::SetTime(Time which, float x) {
    times[which].SetNormalised(x);
    UpdateDelays();
}

void DualDelay::setParamSync(bool on) {
    times[kTimeLeft].SetSync(on);
    times[kTimeRight].SetSync(on);
    UpdateDelays();
}

void DualDelay::setParamPreSync(bool on) {
    times[kPreDelayLeft].SetSync(on);
    times[kPreDelayRight].SetSync(on);
    UpdateDelays();
}

void DualDelay::onTap(bool pressed) {
    // One measurement of the beat sets both sides, so that they take the same time.
    SyncHelper& left = times[kTimeLeft];
    left.TapTempo(pressed);
    // Before an interval has been measured, and on release, the right side keeps its own rate.
    if (pressed && left.Tap().HasTempo() && left.Tap().GetAverageInterval() != 0)
        times[kTimeRight].SetRate(left.GetRate());
    UpdateDelays();
}

void DualDelay::OnTempo(double beatsPerMinute) {
    for (auto& t : times)
        t.OnTempo(beatsPerMinute);
    UpdateDelays();
}

void DualDelay::GetTimeText(Time which, float x, std::u16string& out) const {
    const SyncHelper& s = times[which];
    if (s.IsSync())
        s.GetValueText(x, out);
    else
        s.GetPeriodText(x, out);
}

// Each side's own feedback plus the cross feedback stays at or below 1; the cross feedback gives way.
void DualDelay::UpdateFeedback() {
    // With a limit of 1, sides at 0.7 and 0.5 and a cross feedback of 0.4, the cross feedback
    // drops to 0.3. The reduced value is stored, so lowering a side later does not bring the old
    // one back.
    if (feedbackLeft + crossFeedback > kFeedbackLimit) crossFeedback = kFeedbackLimit - feedbackLeft;
    if (feedbackRight + crossFeedback > kFeedbackLimit) crossFeedback = kFeedbackLimit - feedbackRight;
    ramp.SetTarget(kFeedbackLeft, feedbackLeft);
    ramp.SetTarget(kFeedbackRight, feedbackRight);
    ramp.SetTarget(kCross, crossFeedback);
    Apply();
}

void DualDelay::setParamFeedbackLeft(float x) {
    feedbackLeft = x;
    UpdateFeedback();
}

void DualDelay::setParamFeedbackRight(float x) {
    feedbackRight = x;
    UpdateFeedback();
}

void DualDelay::setParamCrossFeedback(float x) {
    crossFeedback = x;
    UpdateFeedback();
}

void DualDelay::setParamLevelLeft(float x) {
    levelLeft = x;
    ramp.SetTarget(kLevelLeft, x);
    Apply();
}

void DualDelay::setParamLevelRight(float x) {
    levelRight = x;
    ramp.SetTarget(kLevelRight, x);
    Apply();
}

void DualDelay::setParamWidth(float x) {
    width = x;
    // At 1 the sides stay apart, at 0.5 both outputs carry the same blend, and at 0 the echoes
    // change sides.
    ramp.SetTarget(kWidth, x);
    ramp.SetTarget(kWidthComplement, 1.0f - x);
    Apply();
}

void DualDelay::UpdateMix() {
    // A mix of 0.25 gives wet 0.5 and dry 1, 0.5 gives 1 and 1, 0.75 gives wet 1 and dry 0.5.
    ramp.SetTarget(kWet, mix <= 0.5f ? 2.0f * mix : 1.0f);
    ramp.SetTarget(kDry, mix <= 0.5f ? 1.0f : 2.0f * (1.0f - mix));
}

void DualDelay::setParamMix(float x) {
    mix = x;
    UpdateMix();
    Apply();
}

void DualDelay::setParamInputMute(bool on) {
    inputMute = on;
    // Silences only what enters the ring: echoes already running continue, and the dry signal
    // still passes.
    ramp.SetTarget(kInputGain, on ? 0.0f : 1.0f);
    Apply();
}

int DualDelay::Process(const float* const* in, float* const* out, int frames) {
    return recorded.Full() ? Run<false>(in, out, frames) : Run<true>(in, out, frames);
}

template <bool Erased>
int DualDelay::Run(const float* const* in, float* const* out, int frames) {
    Float4 delays = ramp.current[0], gains = ramp.current[1], mixes = ramp.current[2], io = ramp.current[3];
    const Float4 delaySteps = ramp.step[0], gainSteps = ramp.step[1], mixSteps = ramp.step[2], ioSteps = ramp.step[3];
    float* f = reinterpret_cast<float*>(ring.get());
    const int n = ringFrames;
    const Float4 size(static_cast<float>(n)), last(static_cast<float>(n - 1));
    int pos = position;
    float yL = lastLeft, yR = lastRight;
    WrittenSpan held = recorded;
    // Linear interpolation of one lane between frames i and i + 1 (wrapping), weight `frac` on the newer. A frame
    // written before the last erase reads as silence.
    auto read = [&](int lane, int i, float frac) {
        const int j = i + 1 == n ? 0 : i + 1;
        float a = f[4 * i + lane];
        float b = f[4 * j + lane];
        if constexpr (Erased) {
            // The argument is the frame's age in samples, corrected for the wrap; the frame being
            // written has age 0.
            a = held.Holds(pos >= i ? pos - i : pos - i + n) ? a : 0.0f;
            b = held.Holds(pos >= j ? pos - j : pos - j + n) ? b : 0.0f;
        }
        return a + (b - a) * frac;
    };

    for (int k = 0; k < frames; ++k) {
        delays += delaySteps;
        gains += gainSteps;
        mixes += mixSteps;
        io += ioSteps;
        if (pos == n) pos = 0;
        // With 1000 frames, position 10 and a delay of 25.5, the result is -15.5, wrapped to
        // 984.5: frames 984 and 985 at equal weight. Adding the size to a tiny negative number can
        // round to the size itself, which the second Select takes back to 0.
        Float4 r = Float4(static_cast<float>(pos)) - delays;
        r = Select(r < Float4(0.0f), r + size, r);
        r = Select(r >= size, r - size, r);
        r = Clamp(r, Float4(0.0f), last);
        const Int4 whole = Truncate(r);
        const Float4 frac = r - ToFloat(whole);
        alignas(16) std::int32_t i[4];
        whole.Store(i);
        alignas(16) float fr[4];
        frac.Store(fr);

        const float xL = in[0][k], xR = in[1][k];
        const float wet = mixes.Get<1>();
        // Scaling by wet here as well as at the output means that switching off also stops feeding
        // the ring.
        const float send = io.Get<1>() * wet;
        f[4 * pos + 2] = xL * send;
        f[4 * pos + 3] = xR * send;
        if constexpr (Erased) held.Wrote(); // once full, the span stays full until the next erase
        const float pL = read(2, i[2], fr[2]);
        const float pR = read(3, i[3], fr[3]);
        const float cross = mixes.Get<0>();
        // The order matters: pre-delay written, then read, echo written, then read. So a delay of
        // 0 finds the current sample, while the feedback uses the outputs of the previous one.
        f[4 * pos + 0] = pL + gains.Get<0>() * yL + cross * yR;
        f[4 * pos + 1] = pR + gains.Get<1>() * yR + cross * yL;
        yL = read(0, i[0], fr[0]);
        yR = read(1, i[1], fr[1]);
        ++pos;

        const float l = gains.Get<2>() * yL, rr = gains.Get<3>() * yR;
        const float w = mixes.Get<2>(), wc = mixes.Get<3>(), dry = io.Get<0>();
        out[0][k] = wet * (w * l + wc * rr) + dry * xL;
        out[1][k] = wet * (wc * l + w * rr) + dry * xR;
    }

    ramp.current[0] = delays;
    ramp.current[1] = gains;
    ramp.current[2] = mixes;
    ramp.current[3] = io;
    position = pos;
    recorded = held;
    lastLeft = yL;
    lastRight = yR;
    return frames;
}

} // namespace MV::DSP
