/*
 * Runs a stereo ring buffer read by four modulated taps, two per line, whose cross mix is both the
 * wet output and the feedback. Setters derive tap delays, filter coefficients and gain targets,
 * and the feedback limit follows the filters' combined peak. ProcessControl advances the
 * modulation by one block and prepares a glide to the new delays; Process follows that glide and
 * writes the filtered input and feedback to the line before reading it. The modulation steps are
 * per block, so ProcessControl has to run once for each block.
 */
#include "dsp/delays/QuadDelay.h"

#include "dsp/base/Filters.h"
#include "dsp/base/GainTable.h"
#include "gp/text/Numbers.h"

#include <algorithm>
#include <cmath>

namespace MV::DSP {
namespace {

constexpr float kOneHzNote = -36.3763f; // NoteHz(kOneHzNote) = 1 Hz
constexpr float kDetune[4] = {1.029f, 0.917f, 0.972f, 1.091f};

float HighHz(float x) {
    // The range 0 to 1 covers notes 40 to 120, about 82 Hz to 8.4 kHz. LowHz runs the other way,
    // from 8.4 kHz at 0 down to about 8 Hz at 1.
    return NoteHz(80.0f * x + 40.0f);
}
float LowHz(float x) {
    return NoteHz(120.0f * (1.0f - x));
}

} // namespace

QuadDelay::QuadDelay() {
    delay.SetRanges(0.16666666f, 0.49999997f, 199.99998f, 199.99998f);
    delay.SetNoteRange(7, 34);
    delay.SetCurve(SyncHelper::kPitchLinear, 2.0f);
    delay.SetReversed(true);
    delay.SetNormalised(0.0);
}

bool QuadDelay::DoInit() {
    ramp.Reset();
    sign = 1.0f;
    invert = delaySync = inputMute = false;
    dryWet = 1.0f;
    halfFeedback = 0.0f;
    diffusion = 0.0f;
    depthFactor = 0.0f;
    rateNote = -60.0f;
    ramp.SetTarget(kInputGain, 1.0f);
    delayPosition = static_cast<float>(delay.GetValue(SyncHelper::kPosition));
    DoReset();
    return true;
}

void QuadDelay::DoRelease() {
    line.Release();
    lineRate = 0.0f;
}

void QuadDelay::DoSetup() {
    ramp.Configure(sampleRate, blockSize);
    delay.SetSampleRate(sampleRate, blockSize);
    if (!(sampleRate == lineRate)) {
        line.Allocate(PowerOfTwoAbove(kMaxDelayMs * 0.001 * sampleRate));
        write = 0;
        lineRate = sampleRate;
    }
    blocksPerSecond = sampleRate / static_cast<float>(blockSize);
    omega0 = kTwoPiApprox / sampleRate;
    delayPosition = static_cast<float>(delay.GetValue(SyncHelper::kPosition));
    // The coefficients depend on omega0, and the tap limits on depth and the line's mask, so these
    // calls follow the steps above and UpdateTaps comes last.
    setParamBass(lowValue);
    setParamLpf(highValue);
    depth = Float4(depthFactor * sampleRate);
    UpdateTaps();
}

// The whole line is erased, so that nothing of an earlier performance can come back through a long delay: what
// was written before reads as silence.
void QuadDelay::DoReset() {
    filter = wet = Float4(0.0f);
    recorded.Restart(line.Size());
    write = 0;
}

void QuadDelay::DoRestart() {
    phases = Float4(0.0f);
    modulated = residual = residualStep = Float4(0.0f);
}

void QuadDelay::DoSwitchOn(bool smooth) {
    UpdateMix();
    // With the old target cleared, the next ProcessControl puts the whole tap delay into the
    // residual, so the taps glide out from 0.
    modulated = residual = residualStep = Float4(0.0f);
    if (!smooth) ramp.JumpToTarget();
    ramp.SetCurrent(kInputGain, 0.0f);
    ramp.MarkPending();
}

void QuadDelay::DoSwitchOff(bool smooth) {
    ramp.SetTarget(kWet, 0.0f);
    ramp.SetTarget(kDry, 1.0f);
    ramp.MarkPending();
    if (!smooth) ramp.JumpToTarget();
}

void QuadDelay::Apply() {
    ramp.MarkPending();
    if (IsOff()) ramp.JumpToTarget();
}

void QuadDelay::UpdateMix() {
    const float x = 1.0f - dryWet, u = dryWet;
    // The half offsets the cross mix in Process, whose tap weights add up to 2 per side. At an
    // even mix the curve gives (1.828 - 0.414) * 0.5 = 0.707 before it.
    ramp.SetTarget(kWet, (1.828f - 0.828f * x) * x * sign * 0.5f);
    ramp.SetTarget(kDry, (1.828f - 0.828f * u) * u);
}

void QuadDelay::UpdateTaps() {
    const double hz = delay.GetValue(SyncHelper::kRate);
    const float d = hz > 0.0 ? static_cast<float>(static_cast<int>(sampleRate / hz + 0.5)) : 0.0f;
    const float g = diffusion;
    const float f = NoteHz(rateNote);
    Float4 taps;
    if (delaySync) {
        // 1224.3763 is 36.3763 plus 99 octaves of 12 notes, so the quotient is log2 of the rate
        // plus 99, and rounding it picks the octave. Rate note -60 is about 0.2555 Hz: 97.03
        // rounds to 97, which gives 0.25 Hz.
        const float octave = 12.0f * std::floor((rateNote + 1224.3763f) / 12.0f + 0.5f) - 1224.3763f;
        lockedRate = NoteHz(octave); // the power of two nearest to f
        const float perBlock = 4.0f / blocksPerSecond;
        increments = Float4(delay.IsSync() ? perBlock * tempoFactor * lockedRate : perBlock * f);
        taps = Float4(1.0f - 0.5f * g, 1.0f, 1.0f + 0.5f * g, 1.0f + g) * Float4(d);
    } else {
        // Free-running taps get four slightly different rates and uneven spacing, where the branch
        // above gives them one rate and puts them at 0.5, 1, 1.5 and 2 delays at full diffusion.
        increments = Float4(4.0f * f / blocksPerSecond) * Float4(kDetune[0], kDetune[1], kDetune[2], kDetune[3]);
        taps = Float4(1.0f - 0.294822f * g, 1.0f, 1.0f + 0.593571f * g, 1.0f + g) * Float4(d);
    }
    const Float4 longest = Float4(static_cast<float>(line.Mask())) - depth;
    // The triangle swings each tap by depth to either side, so the centres stay at least depth
    // away from 0 and from the end of the line.
    baseTaps = Min(Max(taps, depth), longest);
    // A change of the taps realigns the four phases to the first.
    phases = phases.Broadcast<0>();
}

void QuadDelay::setParamDelayTime(float x) {
    delay.SetNormalised(x);
    delayPosition = static_cast<float>(delay.GetValue(SyncHelper::kPosition));
    UpdateTaps();
}

void QuadDelay::setParamTempoSync(bool on) {
    delay.SetSync(on);
    delayPosition = static_cast<float>(delay.GetValue(SyncHelper::kPosition));
    UpdateTaps();
}

void QuadDelay::onTap(bool pressed) {
    delay.TapTempo(pressed);
    delayPosition = static_cast<float>(delay.GetValue(SyncHelper::kPosition));
    UpdateTaps();
}

void QuadDelay::setParamDiffusion(float x) {
    diffusion = x;
    UpdateTaps();
}

void QuadDelay::setParamDelaySync(bool on) {
    delaySync = on;
    UpdateTaps();
}

void QuadDelay::setParamModRate(float x) {
    rateNote = 80.0f * x - 60.0f;
    UpdateTaps();
}

// 0.185 ms * 148.4^x of sweep, none at 0.
void QuadDelay::setParamModDepth(float x) {
    depthFactor = x <= 0.0f ? 0.0f : 1.85e-4f * DbGain(43.43f * x);
    depth = Float4(depthFactor * sampleRate);
    UpdateTaps();
}

void QuadDelay::setParamLpf(float x) {
    highValue = x;
    coefficients.Set(2, OnePoleCoefficient(omega0, HighHz(x), 0.99f));
    coefficients.Set(3, coefficients[2]);
    UpdateFeedback();
}

void QuadDelay::setParamBass(float x) {
    lowValue = x;
    coefficients.Set(0, OnePoleCoefficient(omega0, LowHz(x), 0.99f));
    coefficients.Set(1, coefficients[0]);
    UpdateFeedback();
}

// The line's band-pass: the low-pass (k2) of the line input, one frame late, less its own low-pass (k0), that is
// k2 z^-1 / (1 - (1 - k2) z^-1) times (1 - z^-1) / (1 - (1 - k0) z^-1). Its largest magnitude over the band, on a
// grid of 128 frequencies: enough for two broad one-pole sections.
float QuadDelay::FilterPeak() const {
    constexpr int kSteps = 128;
    const double k0 = coefficients[0], k2 = coefficients[2];
    const double a0 = 1.0 - k0, a2 = 1.0 - k2;
    double peak = 0.0;
    for (int i = 0; i <= kSteps; ++i) {
        const double c = std::cos(3.141592653589793 * i / kSteps);
        // These are squared magnitudes: |1 - a z^-1|^2 is 1 - 2 a cos w + a^2, and the high-pass's
        // zero at 0 Hz gives 2 - 2 cos w. The root is taken once, after the search.
        const double lowPass = (1.0 - 2.0 * a2 * c + a2 * a2), highPass = (1.0 - 2.0 * a0 * c + a0 * a0);
        peak = std::max(peak, k2 * k2 * (2.0 - 2.0 * c) / (lowPass * highPass));
    }
    return static_cast<float>(std::sqrt(peak));
}

void QuadDelay::UpdateFeedback() {
    const float peak = FilterPeak();
    // The ceiling holds feedback times cross mix gain times filter peak to at most kLoopCeiling,
    // so a higher peak allows less feedback. A peak of 0 leaves 0.5, which is what
    // setParamFeedback asks for at x = 1.
    feedbackCeiling = peak > 0.0f ? std::min(0.5f, kLoopCeiling / (kCrossMixGain * peak)) : 0.5f;
    ramp.SetTarget(kFeedback, sign * std::min(halfFeedback, feedbackCeiling));
    Apply();
}

void QuadDelay::setParamFeedback(float x) {
    halfFeedback = 0.5f * x;
    UpdateFeedback();
}

void QuadDelay::setParamInvert(bool on) {
    if (on == invert) return;
    invert = on;
    sign = on ? -1.0f : 1.0f;
    // The sign sits in both the wet gain and the feedback, so the echoes alternate: the first is
    // inverted, the second inverted twice.
    UpdateMix();
    UpdateFeedback();
}

void QuadDelay::setParamWet(float x) {
    dryWet = 1.0f - x;
    if (!IsOn()) return;
    UpdateMix();
    ramp.MarkPending();
}

void QuadDelay::setParamInputMute(bool on) {
    inputMute = on;
    ramp.SetTarget(kInputGain, on ? 0.0f : 1.0f);
    Apply();
}

void QuadDelay::OnTempo(double beatsPerMinute) {
    delay.OnTempo(beatsPerMinute);
    delayPosition = static_cast<float>(delay.GetValue(SyncHelper::kPosition));
    // The factor is 1 at 120 beats per minute, the tempo at which the synced modulation runs at
    // lockedRate itself.
    tempoFactor = static_cast<float>(beatsPerMinute * 0.008333333333333333);
    UpdateTaps();
}

void QuadDelay::OnPosition(double beats, bool /*playing*/) {
    if (!delaySync || !delay.IsSync() || !std::isfinite(beats)) return;
    // Two beats last one second at 120 per minute, so half the beats times lockedRate counts
    // cycles. At beat 0 the fraction is 0.5 and the phase 1, the top of the triangle; with 0.25
    // Hz, beat 4 gives phase -1, the bottom.
    const double b = 0.5 * lockedRate * beats + 100.5;
    phases = Float4(static_cast<float>(4.0 * (b - std::floor(b)) - 1.0));
}

void QuadDelay::GetDelayText(float x, std::u16string& out) const {
    if (delay.IsSync())
        delay.GetValueText(x, out);
    else
        delay.GetPeriodText(x, out);
}

void QuadDelay::GetHighText(float x, std::u16string& out) {
    out = GP::FormatWideValue(u"%4.0f Hz", HighHz(x));
}

void QuadDelay::GetLowText(float x, std::u16string& out) {
    out = GP::FormatWideValue(u"%4.0f Hz", LowHz(x));
}

void QuadDelay::GetModRateText(float x, std::u16string& out) {
    out = GP::FormatWideValue(u"%2.2f Hz", NoteHz(80.0f * x - 60.0f));
}

void QuadDelay::ProcessControl() {
    FinishSwitchOffAfterRamp(ramp);
    // Phases run over [-1, 3), four units per cycle; wrapped by whole cycles so that no increment can run away.
    phases += increments;
    alignas(16) float p[4];
    phases.Store(p);
    // A phase of 3.5 gives floor(1.125) = 1 and wraps to -0.5. A value that is not finite restarts
    // at -1, as it would otherwise persist from block to block.
    for (float& v : p)
        v = std::isfinite(v) ? v - 4.0f * std::floor((v + 1.0f) * 0.25f) : -1.0f;
    phases = Float4::Load(p);
    const Float4 triangle = Min(Float4(2.0f) - phases, phases);
    const Float4 target = triangle * depth + baseTaps;
    // The residual takes up the jump in the target, so modulated + residual, the delay in use, is
    // unchanged here. Going from 1000 to a target of 1200 makes it -200, which Process then moves
    // towards 0 by residualStep per frame.
    residual = (modulated - target) + residual;
    modulated = target;
    residualStep = Float4(-kGlidePerSecond / sampleRate) * residual;
}

int QuadDelay::Process(const float* const* in, float* const* out, int frames) {
    Float4 gains = ramp.current[0];
    const Float4 gainSteps = ramp.step[0];
    Float4 s = filter, p = wet, e = residual;
    const Float4 eStep = residualStep, mod = modulated, k = coefficients;
    Pair* buffer = line.Data();
    const int mask = line.Mask();
    const float longest = static_cast<float>(mask - 1);
    int w = write;
    WrittenSpan held = recorded;
    // The ramp may still glide from a gain the filters allowed before they changed: it is held to today's.
    const float ceiling = feedbackCeiling;

    for (int n = 0; n < frames; ++n) {
        gains += gainSteps;
        const float xL = in[0][n], xR = in[1][n];
        const float inputGain = gains.Get<kInputGain>();
        const float feedback = std::clamp(gains.Get<kFeedback>(), -ceiling, ceiling);
        const float lineL = inputGain * xL + feedback * p.Get<0>();
        const float lineR = inputGain * xR + feedback * p.Get<1>();

        // The feedback filters: low-pass of the line input, then a high-pass of last frame's low-pass.
        const Float4 y(s.Get<2>(), s.Get<3>(), lineL, lineR);
        // The lanes work from last frame's state, so the difference is taken before s is updated.
        // Its lanes 0 and 1 are the high-passed signal that goes into the line.
        const Float4 d = y - s;
        s += k * d;
        buffer[w] = {d.Get<0>(), d.Get<1>()};
        held.Wrote();

        e += eStep;
        const Float4 delays = Clamp(mod + e, Float4(0.0f), Float4(longest));
        const Int4 whole = Truncate(delays);
        const Float4 frac = delays - ToFloat(whole);
        alignas(16) std::int32_t i[4];
        alignas(16) float fr[4];
        whole.Store(i);
        frac.Store(fr);
        // Until a whole delay has been written since the last erase, the far end of a read is silence.
        const bool erased = !held.Full() && !held.Holds(std::max(std::max(i[0], i[1]), std::max(i[2], i[3])) + 1);
        auto tap = [&](int t, bool right) {
            const Pair& a = buffer[(w - i[t]) & mask];
            const Pair& b = buffer[(w - i[t] - 1) & mask];
            float va = right ? a.right : a.left, vb = right ? b.right : b.left;
            if (erased) [[unlikely]] {
                va = held.Holds(i[t]) ? va : 0.0f;
                vb = held.Holds(i[t] + 1) ? vb : 0.0f;
            }
            return va + fr[t] * (vb - va);
        };
        const float t0 = tap(0, false), t1 = tap(1, false), t2 = tap(2, true), t3 = tap(3, true);
        w = (w + 1) & mask;

        // Each side hears mostly the other side's line.
        const float pL = t2 + 0.05f * t1 + 0.95f * t3;
        const float pR = t0 + 0.95f * t1 + 0.05f * t3;
        p = Float4(pL, pR, 0.0f, 0.0f);
        const float wetGain = gains.Get<kWet>(), dry = gains.Get<kDry>();
        out[0][n] = dry * xL + wetGain * pL;
        out[1][n] = dry * xR + wetGain * pR;
    }

    ramp.current[0] = gains;
    filter = s;
    wet = p;
    // ProcessControl picks up the residual where this block leaves it, so the glide continues from
    // one block to the next.
    residual = e;
    write = w;
    recorded = held;
    return frames;
}

} // namespace MV::DSP
