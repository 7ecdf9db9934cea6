#include "dsp/pitch/TavOctaver.h"

#include "dsp/base/Filters.h"
#include "dsp/base/GainTable.h"

#include <algorithm>
#include <cmath>

namespace MV::DSP {

namespace {

constexpr float kPeakDecayPerSecond = 51.368f;
constexpr float kTrackingNote = 77.0f; // 698.4 Hz: the signal the divider follows
constexpr float kOctave1Note = 62.0f;  // 293.7 Hz ahead of the first voice filter
constexpr float kOctave2Note = 48.0f;  // 130.8 Hz ahead of the second
constexpr float kTrackingDamping = 0.68f;
constexpr float kFastTrackerNote = 50.0f; // 146.83 Hz
constexpr float kSlowTrackerNote = 10.0f; // 14.568 Hz
constexpr float kDcBlockerHz = 25.662f;
constexpr float kPeakShare = 0.7f;

} // namespace

// Resonances start at the middle of their range, as the cutoffs do.
bool TavOctaver::DoInit() {
    ramp.Reset();
    omega = kTwoPi;
    preCoefficients = voiceK = voiceDamping = trackerK = Float4(0.0f);
    cutoff1 = cutoff2 = reso1 = reso2 = 0.5f;
    voiceDamping.Set(0, kTrackingDamping);
    setParamReso1(reso1);
    setParamReso2(reso2);
    return true;
}

void TavOctaver::DoSetup() {
    ramp.Configure(sampleRate, blockSize);
    omega = kTwoPi / sampleRate;
    const float decay = 1.0f - std::min(1.0f, kPeakDecayPerSecond / sampleRate);
    peakDecay = Float4(0.0f, decay, decay, 0.0f);
    preCoefficients =
        Float4(omega * NoteHz(kTrackingNote), omega * NoteHz(kOctave1Note), omega * NoteHz(kOctave2Note), 0.0f);
    UpdateVoiceFilters();
    const float shelfCorner = omega * NoteHz(kFastTrackerNote);
    shelfGainA = DbGain(-2.5f);
    shelfGainB = DbGain(-6.0f);
    shelfKA = std::min(std::min(1.5f, 2.0f * shelfGainA), (shelfGainA + 1.0f) * 0.5f * shelfCorner);
    shelfKB = std::min(std::min(1.5f, 2.0f * shelfGainB), (shelfGainB + 1.0f) * 0.5f * shelfCorner);
    trackFast = omega * NoteHz(kFastTrackerNote);
    trackSlow = omega * NoteHz(kSlowTrackerNote);
    trackerK = Float4(trackSlow, trackFast, omega * kDcBlockerHz, 0.0f);
}

void TavOctaver::DoReset() {
    pre = voiceBand = voiceLow = peak = tracker = Float4(0.0f);
    shelfA = shelfB = 0.0f;
    upperRising = lowerRising = belowPeak = aboveValley = armed = false;
    voiceGain = Float4(1.0f, 1.0f, -1.0f, 0.0f);
    flip1 = flip2 = 1.0f;
    lastDistance = -1.0f;
}

void TavOctaver::DoSwitchOn(bool smooth) {
    ramp.Request(kFade, 1.0f);
    if (!smooth) ramp.JumpToTarget();
}

void TavOctaver::DoSwitchOff(bool smooth) {
    ramp.Request(kFade, 0.0f);
    if (!smooth) ramp.JumpToTarget();
}

void TavOctaver::UpdateVoiceFilters() {
    voiceK = Float4(OnePoleCoefficient(omega, NoteHz(kTrackingNote)),
                    OnePoleCoefficient(omega, NoteHz(116.0f * cutoff1 + 4.0f)),
                    OnePoleCoefficient(omega, NoteHz(116.0f * cutoff2 - 10.0f)), 0.0f);
}

void TavOctaver::setParamCutoff1(float x) {
    cutoff1 = x;
    UpdateVoiceFilters();
}
void TavOctaver::setParamCutoff2(float x) {
    cutoff2 = x;
    UpdateVoiceFilters();
}
// Damping 1.16 at 0 down to 0.04 at 1.
void TavOctaver::setParamReso1(float x) {
    reso1 = x;
    voiceDamping.Set(1, 2.0f - 2.0f * (0.56f * x + 0.42f));
}
void TavOctaver::setParamReso2(float x) {
    reso2 = x;
    voiceDamping.Set(2, 2.0f - 2.0f * (0.56f * x + 0.42f));
}

void TavOctaver::setParamOct1Amp(float x) {
    ramp.Request(kOctave1, x, IsOff());
}
void TavOctaver::setParamOct2Amp(float x) {
    ramp.Request(kOctave2, x, IsOff());
}
void TavOctaver::setParamDirect(float x) {
    ramp.Request(kDirect, 2.0f * x, IsOff());
}

int TavOctaver::Process(const float* const* in, float* const* out, int frames) {
    // The channel pointers in locals: stores to the outputs cannot change them.
    const float* const inL = in[0];
    const float* const inR = in[1];
    float* const outL = out[0];
    float* const outR = out[1];
    Float4 lanes = ramp.current[0];
    const Float4 steps = ramp.step[0];
    Float4 pk = peak, e = pre, band = voiceBand, low = voiceLow, track = tracker, gains = voiceGain, tk = trackerK;
    const Float4 decay = peakDecay, c = preCoefficients, k = voiceK, q = voiceDamping;
    float ha = shelfA, hb = shelfB, s1 = flip1, s2 = flip2, r = lastDistance;
    bool below = belowPeak, above = aboveValley, arm = armed, upRising = upperRising, lowRising = lowerRising;
    const float ka = shelfKA, kb = shelfKB, ga = shelfGainA, gb = shelfGainB, fast = trackFast, slow = trackSlow;

    for (int n = 0; n < frames; ++n) {
        lanes += steps;
        const float m = (inL[n] + inR[n]) * 0.5f;

        // Peak holders of the input and of the first voice's pre-filter, which set the voices' DC offsets.
        const float e1 = e.Get<1>();
        pk = Max(Abs(Float4(m, m, e1, e1)), pk * decay);
        // Pre-filters: the tracking signal, and the two voices each times its flip-flop.
        const Float4 preIn = Float4(m, m + kPeakShare * pk.Get<1>(), e1 - kPeakShare * pk.Get<2>(), 0.0f) * gains;
        e += c * (preIn - e);
        // Voice filters, resonant low-passes.
        band += k * (e - q * band - low);
        low += k * band;
        const float g0 = low.Get<0>();

        // Two high shelves on the tracking signal.
        const float sa = g0 + (ga - 1.0f) * (g0 - ha);
        ha += ka * (g0 - ha);
        const float sb = g0 + (gb - 1.0f) * (g0 - hb);
        hb += kb * (g0 - hb);

        const float mix =
            lanes.Get<kOctave1>() * low.Get<1>() + lanes.Get<kOctave2>() * low.Get<2>() + lanes.Get<kDirect>() * m;

        // Envelope trackers: upper and lower envelopes of the tracking signal, and the DC blocker of the mix.
        const Float4 trackIn(sb, sb, mix, mix);
        const Float4 highPassed = trackIn - track;
        track += tk * highPassed;
        const float upper = track.Get<0>(), lower = track.Get<1>();
        upRising = sb - upper > 0.0f;
        lowRising = sb - lower > 0.0f;
        tk = Float4(upRising ? fast : slow, lowRising ? slow : fast, tk.Get<2>(), 0.0f);

        // Flip-flops: armed at each peak, toggled where the signal rises past its valley envelope.
        const float u = sa - upper, w = lower - sa;
        if (u < 0.0f) {
            if (!below) arm = below = true;
        } else {
            below = false;
        }
        float g1 = s1, g2 = s2;
        if (w < 0.0f) {
            if (!above && arm) {
                // t / 2 is where in the sample the crossing lay: the sample gets the mean of both levels.
                const float t = std::clamp(2.0f * r / (r - w), 0.0f, 2.0f);
                s1 = -s1;
                g1 = s1 * (1.0f - t);
                arm = false;
                if (s1 < 0.0f) {
                    s2 = -s2;
                    g2 = s2 * (1.0f - t);
                }
            }
            above = true;
        } else {
            above = false;
            r = w;
        }
        gains = Float4(1.0f, g1, g2, 0.0f);

        const float y = m + lanes.Get<kFade>() * (highPassed.Get<2>() - m);
        outL[n] = y;
        outR[n] = y;
    }

    ramp.current[0] = lanes;
    peak = pk;
    pre = e;
    voiceBand = band;
    voiceLow = low;
    tracker = track;
    trackerK = tk;
    voiceGain = gains;
    shelfA = ha;
    shelfB = hb;
    flip1 = s1;
    flip2 = s2;
    lastDistance = r;
    belowPeak = below;
    aboveValley = above;
    armed = arm;
    upperRising = upRising;
    lowerRising = lowRising;
    return frames;
}

} // namespace MV::DSP
