/*
 * Estimates the pitch of a signal one sample at a time by timing how long it takes to cross the
 * same level again. ProcessSample filters and normalises the input, lets eight level detectors
 * each propose a frequency, and passes a proposal through two majority votes, first across the
 * levels and then across recent acceptances. The survivor is smoothed into the reported frequency,
 * which is updated only while the input level is above the threshold. Init, SetSampleRate and
 * Reset each wipe the state with Clear and then call Recompute, which derives the coefficients
 * from the rate.
 */
#include "dsp/analysis/TunerPitchDetector.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace MV::DSP {

namespace {
// Added to the stored filter and follower states so that their feedback settles at a tiny normal
// number in silence, not in slow denormals.
constexpr float kAntiDenormal = 1e-18f;
constexpr float kTolerance = 1.0607222f; // a semitone, 2^(1/12) by the quadratic 2^f ~ 1 + f (0.708 + 0.248 f)
// The reciprocal of the upper factor, so a window reaches equally far down and up as a ratio.
constexpr float kWindowLow = 0.942756f;
constexpr float kWindowHigh = 1.06072f;
constexpr float kShelfA = 0.3551836f;           // 10^(-18/40)
constexpr float kShelfTwoRootAAlpha = 2.94867f; // 2 sqrt(A) alpha per unit of sin w
constexpr float kHalfLife = 0.693147f;
constexpr int kVotes = 5; // more than five of eight
// Levels in evaluation order: upward crossings of -0.8 .. -0.2, downward crossings of +0.2 .. +0.8.
constexpr float kLevelOffsets[TunerPitchDetector::kLevels] = {0.8f, 0.6f, 0.4f, 0.2f, 0.2f, 0.4f, 0.6f, 0.8f};

// The upper limit keeps the corner below half the rate, where the tangent in the bilinear formulas
// would blow up. At 44100 Hz the range is about 1.8 Hz to 20753 Hz.
double LimitCorner(double hz, double fs) {
    return std::clamp(hz, fs / 24576.0, fs * 8.0 / 17.0);
}
} // namespace

// Takes the rate by value, so Reset can pass keptRate even though the whole object is overwritten
// first. The level floor also returns to -40 dB, and the raised flag makes the next Recompute
// derive the threshold.
void TunerPitchDetector::Clear(double fs) {
    *this = TunerPitchDetector{};
    rate = keptRate = fs;
    levelFloor = -40.0f;
    thresholdChanged = 1.0f;
}

void TunerPitchDetector::Init() {
    Clear(44100.0);
    Recompute();
}

void TunerPitchDetector::SetSampleRate(double fs) {
    Clear(fs);
    Recompute();
}

void TunerPitchDetector::Reset() {
    Clear(keptRate);
    Recompute();
}

void TunerPitchDetector::Recompute() {
    const double fs = rate;
    // 8 Hz high-pass and 4 kHz low-pass, bilinear one-poles.
    const double tHigh = std::tan(std::numbers::pi * LimitCorner(8.0, fs) / fs);
    highPass.a0 = static_cast<float>(1.0 / (1.0 + tHigh));
    highPass.feedback = static_cast<float>((1.0 - tHigh) / (1.0 + tHigh));
    const double tLow = std::tan(std::numbers::pi * LimitCorner(4000.0, fs) / fs);
    lowPass.a0 = static_cast<float>(tLow / (1.0 + tLow));
    lowPass.feedback = static_cast<float>((1.0 - tLow) / (1.0 + tLow));

    // High shelf at 1 kHz, -18 dB above it.
    const double w = 6.28319 * LimitCorner(1000.0, fs) / fs;
    const double A = kShelfA, c = std::cos(w), beta = kShelfTwoRootAAlpha * std::sin(w);
    const double a0 = (A + 1.0) - (A - 1.0) * c + beta;
    shelf.b0 = static_cast<float>(A * ((A + 1.0) + (A - 1.0) * c + beta) / a0);
    shelf.b1 = static_cast<float>(-2.0 * A * ((A - 1.0) + (A + 1.0) * c) / a0);
    shelf.b2 = static_cast<float>(A * ((A + 1.0) + (A - 1.0) * c - beta) / a0);
    shelf.a1 = static_cast<float>(2.0 * ((A - 1.0) - (A + 1.0) * c) / a0);
    shelf.a2 = static_cast<float>(((A + 1.0) - (A - 1.0) * c - beta) / a0);

    // Per-sample release fractions: the follower and the pitch smoothing halve their distance in
    // 0.1 s, the level meter in 25 ms.
    followerRelease = static_cast<float>(kHalfLife / std::max(1.0, 0.1 * fs));
    smoothing = followerRelease;
    levelRelease = static_cast<float>(kHalfLife / std::max(1.0, 0.025 * fs));

    // Intervals are counted in seconds, so their reciprocals are already in Hz.
    const float step = static_cast<float>(1.0 / fs);
    for (Level& l : levels) {
        l.increment = step;
        l.minimum = 2.0f * step;
        l.replacement[0] = l.replacement[1] = l.replacement[2] = 2.0f * step;
        l.tolerance = kTolerance;
    }

    if (thresholdChanged != 0.0f) {
        // 2^(floor / 6.02) with the quadratic form of 2^f: -40 dB gives 0.0096675.
        const float x = levelFloor * 0.166096f;
        const float k = std::round(x);
        const float f = x - k;
        threshold = (1.0f + 0.666667f * f) * std::exp2(k);
        thresholdChanged = 0.0f;
    }
    frequency = 10.0f;
    signalPresent = level > threshold ? 1.0f : 0.0f;
    // Advances the filters, interval timers and outputs by one sample, so the threshold and
    // coefficients must be in place before this.
    ProcessSample();
}

void TunerPitchDetector::ProcessSample() {
    const float d = input;

    // Conditioning.
    const float hp = highPass.a0 * (d - highPass.x1) + highPass.feedback * highPass.y1;
    highPass.x1 = d;
    highPass.y1 = hp + kAntiDenormal;
    const float sh =
        shelf.b0 * hp + shelf.b1 * shelf.x1 + shelf.b2 * shelf.x2 - shelf.a1 * shelf.y1 - shelf.a2 * shelf.y2;
    shelf.x2 = shelf.x1;
    shelf.x1 = hp;
    shelf.y2 = shelf.y1;
    shelf.y1 = sh + kAntiDenormal;
    const float lp = lowPass.a0 * (sh + lowPass.x1) + lowPass.feedback * lowPass.y1;
    lowPass.x1 = sh;
    lowPass.y1 = lp + kAntiDenormal;
    float g = 1e6f * lp;

    // Normalising peak follower; signals below about 1e-6 stay unnormalised.
    const float a = std::fabs(g);
    follower = a > follower ? a : follower + followerRelease * (a - follower) + kAntiDenormal;
    g /= std::max(follower, 1.0f);

    newProposal = 0;
    accepted = 0;

    for (int i = 0; i < kLevels; ++i) {
        Level& l = levels[i];
        const float z = i < kLevels / 2 ? g + kLevelOffsets[i] : kLevelOffsets[i] - g;
        // Fires only on the sample where the signal passes the level, not while it stays beyond
        // it.
        if (z > 0.0f && !(l.previous > 0.0f)) {
            const float p0Raw = l.running;
            const float p1Old = l.p1, p2Old = l.p2;
            l.running = 0.0f;
            // The raw intervals are stored; the replacements below serve only this comparison and
            // keep the divisions away from zero.
            l.p2 = p1Old;
            l.p1 = p0Raw;
            // Intervals shorter than two samples count as two samples.
            const float p0 = p0Raw < l.minimum ? l.replacement[0] : p0Raw;
            const float p1 = p1Old < l.minimum ? l.replacement[1] : p1Old;
            const float p2 = p2Old < l.minimum ? l.replacement[2] : p2Old;
            // Equal neighbours mean one crossing per period: 0.010 s twice gives 100 Hz. Intervals
            // of 0.004, 0.006 and 0.004 s fail this test but pass the alternate one, and 1 /
            // (0.004 + 0.006) is again 100 Hz.
            const bool same = std::max(p1 / p0, p0 / p1) <= l.tolerance;
            const bool alternate = std::max(p2 / p0, p0 / p2) <= l.tolerance;
            float v = 0.0f;
            if (same)
                v = 1.0f / p0;
            else if (alternate)
                v = 1.0f / (p0 + p1); // two crossings per period
            if (v > 0.0f) {
                l.low = kWindowLow * v;
                l.high = kWindowHigh * v;
                // If several levels fire on the same sample, the last one in evaluation order
                // supplies the proposal.
                proposal = v;
                newProposal = 1;
            }
        }
        l.previous = z;
    }

    // Acceptance: at least six of the eight levels agree with the proposal.
    if (newProposal != 0) {
        int votes = 0;
        // Levels that did not fire now vote with the window of their latest estimate. A 100 Hz
        // estimate supports proposals above 94.3 Hz and up to 106.07 Hz.
        for (const Level& l : levels)
            votes += (l.low < proposal && proposal <= l.high) ? 1 : 0;
        if (votes > kVotes) {
            // The windows and the value under test are taken before the history shifts; afterwards
            // the new proposal would be counted twice and the oldest value lost.
            windows[0] = {kWindowLow * proposal, kWindowHigh * proposal};
            for (int k = 0; k < kHistory; ++k)
                windows[k + 1] = {kWindowLow * history[k], kWindowHigh * history[k]};
            underTest = history[kHistory - 1];
            for (int k = kHistory - 1; k > 0; --k)
                history[k] = history[k - 1];
            history[0] = proposal;
            accepted = 1;
        }
    }

    // Confirmation: the value accepted eight acceptances ago, once six of the eight latest agree with it.
    if (accepted != 0) {
        int votes = 0;
        for (const Window& w : windows)
            votes += w.Holds(underTest) ? 1 : 0;
        if (votes > kVotes) confirmed = underTest;
    }

    // Runs on every sample, so the value keeps gliding towards the last confirmed pitch even when
    // the signal is too quiet to report.
    smoothed += (confirmed - smoothed) * smoothing;

    // The gate measures the raw input, so neither the filters nor the normalisation affect it.
    // Below the threshold the last frequency is held and only the flag drops.
    const float magnitude = std::fabs(d);
    level = magnitude > level ? magnitude : level + levelRelease * (magnitude - level) + kAntiDenormal;
    if (level > threshold) {
        frequency = std::clamp(smoothed, 10.0f, 10000.0f);
        signalPresent = 1.0f;
    } else {
        signalPresent = 0.0f;
    }

    // Counted after the crossing test, so a timer zeroed on this sample reads exactly N steps when
    // the next crossing comes N samples later.
    for (Level& l : levels)
        l.running += l.increment;
}

} // namespace MV::DSP
