/*
 * Turns a control value from 0 to 1 into a rate in Hz, through a note table scaled by the tempo or
 * through a free curve, and turns a rate back into its position. Most setters write the rate first
 * and then call UpdatePosition, which refreshes the position of the current mode alone. Note
 * positions are kept in index order, so a tempo change can feed them back in and land on the same
 * index. The LFO part derives its phase step and cycles per beat from the rate, so it refreshes
 * them after the base class has done its work.
 */
#include "dsp/time/SyncHelper.h"

#include "gp/text/Numbers.h"

#include <algorithm>
#include <cmath>

namespace MV::DSP {
namespace {

// Ordered by rising length, so the rate falls as the index grows. Entry 0 belongs to index
// kFirstNoteIndex, which puts the quarter note at index 22.
constexpr const char16_t* kNoteTexts[] = {
    u"1/512", u"1/256T", u"1/512.", u"1/256", u"1/128T", u"1/256.", u"1/128", u"1/64T", u"1/128.", u"1/64",
    u"1/32T", u"1/64.",  u"1/32",   u"1/16T", u"1/32.",  u"1/16",   u"1/8T",  u"1/16.", u"1/8",    u"1/4T",
    u"1/8.",  u"1/4",    u"1/2T",   u"1/4.",  u"1/2",    u"1/1T",   u"1/2.",  u"1/1",   u"2/1T",   u"1/1.",
    u"2/1",   u"4/1T",   u"2/1.",   u"4/1",   u"8/1T",   u"4/1.",   u"8/1",   u"16/1T", u"8/1.",
};

// On the MIDI scale 440 Hz is 69 and an octave adds 12, so 880 Hz gives 81. Zero Hz gives minus
// infinity.
double NoteOf(double hz) {
    return 69.0 + 12.0 * std::log2(hz / 440.0);
}
double FrequencyOf(double note) {
    return 440.0 * std::exp2((note - 69.0) / 12.0);
}
// Catches the NaN or infinity that equal range limits or a zero rate can produce in the inverse
// curves.
double Finite(double x) {
    return std::isfinite(x) ? x : 0.0;
}

} // namespace

const char16_t* SyncHelper::NoteText(int index) {
    if (index < kFirstNoteIndex || index > kLastNoteIndex) return u"Error!";
    return kNoteTexts[index - kFirstNoteIndex];
}

// Negative limits become 0. The stored rate stays as it is until a later setter recomputes it.
void SyncHelper::SetRanges(float syncMin, float freeMin, float syncMax, float freeMax) {
    syncMinimum = std::max(0.0f, syncMin);
    freeMinimum = std::max(0.0f, freeMin);
    syncMaximum = std::max(0.0f, syncMax);
    freeMaximum = std::max(0.0f, freeMax);
}

void SyncHelper::SetRange(float min, float max) {
    SetRanges(min, min, max, max);
}

// The range is cut into last - first equal slots, so the last note has no slot of its own and is
// reached at the very end of the travel.
int SyncHelper::SetNoteRange(int first, int last) {
    firstNote = first;
    lastNote = last;
    noteCount = last - first;
    noteStep = noteCount != 0 ? 1.0 / noteCount : 0.0;
    return noteCount;
}

void SyncHelper::SetCurve(int type, float parameter) {
    curveType = type;
    curveParameter = parameter;
}

void SyncHelper::SetSampleRate(float r, int /*blockSize*/) {
    if (static_cast<double>(r) == sampleRate) return;
    sampleRate = r;
    UpdatePosition();
}

// The limits depend on the current mode, so sync must be set before this is called. The lower
// limit wins if the two cross, and this argument order turns NaN into the upper limit.
double SyncHelper::Bounded(double hz) const {
    const double lo = sync ? syncMinimum : freeMinimum;
    const double hi = sync ? syncMaximum : freeMaximum;
    return std::max(lo, std::min(hi, hz));
}

void SyncHelper::SetSync(bool on) {
    if (on == sync) return;
    sync = on;
    rate = Bounded(rate);
    UpdatePosition();
}

// Truncation picks the slot: with notes 10 to 20, not reversed, x = 0.45 gives 15.5 and so note
// 15. The clamp keeps the cast to int defined for huge x.
int SyncHelper::NoteIndexAt(double x) const {
    const float xr = reversed ? static_cast<float>(x) : 1.0f - static_cast<float>(x);
    const float index = static_cast<float>(noteCount) * xr + static_cast<float>(firstNote);
    return std::isfinite(index) ? static_cast<int>(std::clamp(index, -1e6f, 1e6f)) : firstNote;
}

void SyncHelper::SetNormalised(double x) {
    rate = sync ? GetNoteRate(NoteIndexAt(x)) : GetFreeRate(x);
    UpdatePosition();
}

// In sync mode the rate is bounded but not snapped to a note; only the position moves to the
// nearest one.
void SyncHelper::SetRate(double hz) {
    rate = Bounded(hz);
    UpdatePosition();
}

void SyncHelper::TapTempo(bool pressed) {
    if (!pressed) return;
    tap.Tap();
    const std::uint32_t interval = tap.GetAverageInterval();
    // One tap is one cycle, so 500 ms gives 2 Hz. Taps within the same millisecond average to 0,
    // which must not reach the division.
    if (tap.HasTempo() && interval != 0) SetRate(1.0 / (interval * 0.001));
}

void SyncHelper::OnTempo(double beatsPerMinute) {
    beatsPerSecond = beatsPerMinute * (1.0 / 60.0);
    // Undoes the flip in NoteIndexAt, so the stored position picks its note again at the new
    // tempo.
    if (sync) SetNormalised(reversed ? syncPosition : 1.0 - syncPosition);
}

double SyncHelper::GetValue(int kind) const {
    switch (kind) {
    case kRate:
        return rate;
    case kPosition:
        return sync ? (reversed ? syncPosition : 1.0 - syncPosition) : freePosition;
    default:
        return NoteOf(rate);
    }
}

// Works in cycles per beat, three indices to an octave, then scales by the tempo. Index 22 gives
// 1, so 2 Hz at 120 bpm.
double SyncHelper::GetNoteRate(int i) const {
    const int b = (22 - i) / 3;
    const int r = i % 3;
    double c;
    if (r == 1 || r == -1) {
        c = std::ldexp(1.0, b);
    } else if (r == 2 || r == -2) {
        // The division truncates toward zero, so b is 0 for 20 to 24 alike and the exponent is
        // corrected past 22: index 20 gives 1.5 cycles per beat, index 23 gives 0.75.
        c = std::ldexp(1.0, i > 22 ? b - 1 : b) * tripletFactor;
    } else {
        // The same correction for dotted notes: index 21 gives 2 * 2/3 = 1.33, index 24 gives
        // 0.67.
        c = std::ldexp(1.0, i >= 22 ? b : b + 1) * dottedFactor;
    }
    return Bounded(c * beatsPerSecond);
}

// Walks from the fastest note down to the first one that is not above hz, then compares it with
// its faster neighbour.
double SyncHelper::GetNotePosition(double hz) const {
    int i = firstNote;
    double previousRate = 0.0;
    for (;; ++i) {
        if (i >= lastNote) {
            i = lastNote;
            break;
        }
        if (GetNoteRate(i) <= hz) break;
        previousRate = GetNoteRate(i);
    }
    // At 120 bpm, 1.8 Hz stops at index 23 (1.5 Hz) but lies closer to index 22 (2 Hz), so it
    // steps back.
    if (i > firstNote && hz - GetNoteRate(i) > previousRate - hz) --i;
    if (i <= firstNote) return 0.0;
    if (i >= lastNote) return 1.0;
    // The middle of the slot survives rounding when NoteIndexAt truncates it: note 15 of 10 to 20
    // gives 0.55. The two returns above also keep a zero noteCount away from this division.
    return static_cast<double>(i - firstNote) / noteCount + noteStep * 0.5;
}

double SyncHelper::GetFreeRate(double x) const {
    const double xr = reversed ? 1.0 - x : x;
    const double xp = reversed ? x : 1.0 - x;
    const double lo = freeMinimum, hi = freeMaximum, p = curveParameter;
    switch (curveType) {
    case kLinear:
        return lo + xr * (hi - lo);
    case kPower:
        return lo + std::pow(xr, p) * (hi - lo);
    case kExponential:
        // The upper limit plays no part: the parameter is the ratio for half the travel, so 0.1 Hz
        // with p = 10 gives 1 Hz at the centre and 10 Hz at the top.
        return lo * std::pow(p, 2.0 * xr);
    case kPitchLinear:
        return FrequencyOf(NoteOf(lo) + xr * (NoteOf(hi) - NoteOf(lo)));
    case kPitchPower:
        return FrequencyOf(NoteOf(lo) + std::pow(xr, p) * (NoteOf(hi) - NoteOf(lo)));
    case kCustom:
        // A custom curve gets x unflipped and has to deal with reversal itself.
        return customCurve ? customCurve(static_cast<float>(x), 0) : 0.0;
    case kPeriodLinear:
        // Linear in the period, not the rate: between 1 and 10 Hz the centre is 1 / 0.55, about
        // 1.82 Hz.
        return 1.0 / (1.0 / hi + xp * (1.0 / lo - 1.0 / hi));
    case kPeriodPower:
        return 1.0 / (1.0 / hi + std::pow(xp, p) * (1.0 / lo - 1.0 / hi));
    default:
        return 0.0;
    }
}

double SyncHelper::GetFreePosition(double f) const {
    const double lo = freeMinimum, hi = freeMaximum, p = curveParameter;
    double r;
    switch (curveType) {
    case kLinear:
        r = (f - lo) / (hi - lo);
        break;
    case kPower:
        r = std::pow((f - lo) / (hi - lo), 1.0 / p);
        break;
    case kExponential:
        r = 0.5 * std::log(f / lo) / std::log(p);
        break;
    case kPitchLinear:
        r = (NoteOf(f) - NoteOf(lo)) / (NoteOf(hi) - NoteOf(lo));
        break;
    case kPitchPower:
        r = std::pow((NoteOf(f) - NoteOf(lo)) / (NoteOf(hi) - NoteOf(lo)), 1.0 / p);
        break;
    case kCustom:
        return Finite(customCurve ? customCurve(static_cast<float>(f), 1) : 0.0);
    case kPeriodLinear:
        r = (1.0 / f - 1.0 / hi) / (1.0 / lo - 1.0 / hi);
        // The period falls as the rate rises, so the flip is the opposite of the one at the end.
        return Finite(reversed ? r : 1.0 - r);
    case kPeriodPower:
        r = std::pow((1.0 / f - 1.0 / hi) / (1.0 / lo - 1.0 / hi), 1.0 / p);
        return Finite(reversed ? r : 1.0 - r);
    default:
        return 0.0;
    }
    return Finite(reversed ? 1.0 - r : r);
}

void SyncHelper::UpdatePosition() {
    if (sync)
        syncPosition = GetNotePosition(rate);
    else
        freePosition = std::clamp(GetFreePosition(rate), 0.0, 1.0);
}

void SyncHelper::GetValueText(float x, bool synced, std::u16string& out) const {
    if (synced) {
        out = NoteText(NoteIndexAt(x));
        return;
    }
    out = GP::FormatWideValue(u"%3.2f Hz", static_cast<float>(GetFreeRate(x)));
}

void SyncHelper::GetPeriodText(float x, std::u16string& out) const {
    // Reads the free curve even in sync mode.
    out = GP::FormatWideValue(u"%4.0f ms", static_cast<float>(1000.0 / GetFreeRate(x)));
}

void LFOHelper::UpdatePhaseStep() {
    // Without a tempo, or in free mode, the last ratio is kept.
    if (sync && beatsPerSecond > 0.0) cyclesPerBeat = rate / beatsPerSecond;
    phaseStep = sampleRate > 0.0 ? rate / sampleRate * 2.0 : 0.0;
}

void LFOHelper::SetSync(bool on) {
    SyncHelper::SetSync(on);
    UpdatePhaseStep();
}

void LFOHelper::SetNormalised(double x) {
    SyncHelper::SetNormalised(x);
    UpdatePhaseStep();
}

void LFOHelper::OnTempo(double beatsPerMinute) {
    beatsPerSecond = beatsPerMinute / 60.0;
    if (sync) SyncHelper::SetNormalised(reversed ? syncPosition : 1.0 - syncPosition);
    UpdatePhaseStep();
}

void LFOHelper::OnPosition(double beats, bool playing) {
    if (!sync || !playing || positionLock || !std::isfinite(beats)) return;
    // The whole cycles drop out with the floor. At one cycle per beat, beat 2.75 leaves 0.75,
    // doubled to 1.5 and folded to -0.5.
    const double b = cyclesPerBeat * beats + 100.0;
    phase = 2.0 * (b - std::floor(b));
    if (phase > 1.0) phase -= 2.0;
}

// Takes beats per second, unlike OnTempo. The step update must come before OnPosition, which needs
// the new cyclesPerBeat.
void LFOHelper::OnTransport(float bps, float positionBeats, bool playing) {
    if (static_cast<double>(bps) != beatsPerSecond) {
        beatsPerSecond = bps;
        if (sync) SyncHelper::SetNormalised(reversed ? syncPosition : 1.0 - syncPosition);
    }
    UpdatePhaseStep();
    OnPosition(positionBeats, playing);
}

// x counts cycles and half a cycle is added on top: 0 gives 1, and 0.25 gives -0.5.
void LFOHelper::SetPhaseOffset(float x) {
    const double a = 2.0 * std::clamp(static_cast<double>(x), -1.0, 1.0);
    phaseOffset = a >= 0.5 ? a - 1.0 : a + 1.0;
}

// Removes any number of whole cycles at once: 2.5 gives 0.5, and 1 gives -1.
double LFOHelper::Wrapped(double p) {
    if (!std::isfinite(p)) p = 0.0;
    return p - 2.0 * std::floor((p + 1.0) / 2.0); // without a loop
}

} // namespace MV::DSP
