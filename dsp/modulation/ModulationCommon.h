#pragma once
// Small rules shared by the modulated-delay effects: the octave-quantised tempo-synced rate, the LFO lamp, and
// NaN-safe delay arithmetic.

#include "dsp/base/GainTable.h"
#include "dsp/time/SyncHelper.h"

namespace MV::DSP {

// Tempo sync of a free rate given as a note number: the rate is quantised to the nearest power of two in Hz, then
// moved to the dotted (4/3) or triplet-like (3/4) value when the note lies more than three semitones away from it.
// Returns the LFO cycles per beat (half the quantised rate in Hz, a quarter note being one beat).
inline float SyncedCyclesPerBeat(float note) {
    constexpr float kPowerOfTwoNote = 1236.37634f; // NoteHz(12 q - this) = 2^(q - 100) Hz
    const float n = note >= -276.0f && note <= 203.0f ? note : 0.0f;
    const int q = static_cast<int>((n + kPowerOfTwoNote) / 12.0f + 0.5f);
    const float a = 12.0f * static_cast<float>(q) - kPowerOfTwoNote;
    float d = NoteHz(a);
    if (n - a > 3.0f)
        d *= 4.0f / 3.0f;
    else if (n - a < -3.0f)
        d *= 0.75f;
    return d * 0.5f;
}

// The rate lamp of the modulation effects: high while the LFO is in its positive half, its swing dimmed by rates
// above 1 Hz, where it would only flicker.
inline float LfoLamp(bool positiveHalf, float rateHz) {
    const float a = positiveHalf ? 0.35f : -0.65f;
    return rateHz > 1.0f ? 0.65f + a / rateHz : 0.65f + a;
}

// Round to nearest, ties to even, without a library call: exact for |x| < 2^22.
inline int RoundHalfEven(float x) {
    constexpr float kShifter = 12582912.0f; // 1.5 * 2^23
    return static_cast<int>((x + kShifter) - kShifter);
}

// A delay in samples limited to [lo, hi]; NaN gives lo, so no NaN ever becomes a buffer index.
inline float SafeDelay(float d, float lo, float hi) {
    return d >= lo ? (d <= hi ? d : hi) : lo;
}

// Steps an LFOHelper's phase through one block sample by sample without a call per sample, then moves the helper
// itself on by the whole block. For LFOs without a phase offset; the phase runs over [-1, 1).
class LfoBlock {
public:
    LfoBlock(LFOHelper& helper, float sampleRate, int frames)
        : lfo(helper)
        , count(frames)
        , phase(static_cast<float>(helper.AdvancePhase(0)))
        , step(static_cast<float>(2.0 * helper.GetRate() / sampleRate)) {}
    ~LfoBlock() { lfo.AdvancePhase(count); }
    LfoBlock(const LfoBlock&) = delete;
    LfoBlock& operator=(const LfoBlock&) = delete;

    float Next() {
        phase += step;
        if (phase >= 1.0f) phase -= 2.0f;
        return phase;
    }

private:
    LFOHelper& lfo;
    int count;
    float phase;
    float step;
};

} // namespace MV::DSP
