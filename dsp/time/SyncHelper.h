#pragma once
// A rate parameter that is either free (one of eight curves over 0..1, in Hz) or a note value at the host's tempo,
// with the value texts of both modes. LFOHelper adds an LFO phase, locked to the song position in sync mode; the
// phase runs over [-1, 1), one cycle being 2 units. Owners embed them and forward their time information.

#include "dsp/base/EffectBase.h"
#include "dsp/time/TempoTap.h"

#include <string>

namespace MV::DSP {

class SyncHelper : public TimeInfoListener {
public:
    enum Curve : int {
        kLinear = 0,
        kPower = 1,
        kExponential = 2,
        kPitchLinear = 3,
        kPitchPower = 4,
        kCustom = 5,
        kPeriodLinear = 6,
        kPeriodPower = 7,
    };
    // Curve 5: (value 0..1, 0) -> rate, or (rate, 1) -> value.
    using CustomCurve = double (*)(float value, int direction);

    static constexpr int kFirstNoteIndex = 1;
    static constexpr int kLastNoteIndex = 39;

    int GetTimeInfoFlags() override { return kWantsTempo | kWantsPosition; }
    void OnTempo(double beatsPerMinute) override;

    void SetRanges(float syncMin, float freeMin, float syncMax, float freeMax);
    void SetRange(float min, float max);
    int SetNoteRange(int first, int last);
    void SetCurve(int type, float parameter);
    void SetCustomCurve(CustomCurve curve) { customCurve = curve; }
    void SetReversed(bool on) { reversed = on; }
    void SetSampleRate(float rate, int blockSize);
    void SetSync(bool on);
    void SetNormalised(double x);
    void SetRate(double hz);
    void TapTempo(bool pressed);
    TempoTap& Tap() { return tap; }

    enum ValueKind : int { kRate = 0, kPosition = 1, kNote = 2 };
    double GetValue(int kind) const;
    double GetRate() const { return rate; }
    bool IsSync() const { return sync; }
    double GetNoteRate(int index) const;
    double GetNotePosition(double hz) const;
    double GetFreeRate(double x) const;
    double GetFreePosition(double hz) const;
    void UpdatePosition();
    void GetValueText(float x, std::u16string& out) const { GetValueText(x, sync, out); }
    // The text of x as a note value (synced) or in Hz, whatever mode the helper is in.
    void GetValueText(float x, bool synced, std::u16string& out) const;
    void GetPeriodText(float x, std::u16string& out) const;
    static const char16_t* NoteText(int index);

protected:
    int NoteIndexAt(double x) const;
    double Bounded(double hz) const;

    double sampleRate = 1.0;
    double rate = 1.0;
    double beatsPerSecond = 2.0;
    bool sync = false;
    double syncPosition = 0.0;
    double freePosition = 0.0;
    double syncMaximum = 0.0, freeMaximum = 0.0;
    double syncMinimum = 0.0, freeMinimum = 0.0;
    int curveType = kLinear;
    bool reversed = false;
    double curveParameter = 1.0;
    int firstNote = 0, lastNote = 40;
    int noteCount = 1;
    double noteStep = 0.0;
    TempoTap tap{20};
    CustomCurve customCurve = nullptr;
    double dottedFactor = static_cast<double>(2.0f / 3.0f);
    double tripletFactor = 1.5;
};

class LFOHelper : public SyncHelper {
public:
    void OnTempo(double beatsPerMinute) override;
    void OnPosition(double beats, bool playing) override;
    virtual void OnTransport(float beatsPerSecond, float positionBeats, bool playing);

    void SetSync(bool on);
    void SetNormalised(double x);
    void SetPhaseOffset(float x);
    // Advances by `frames` and returns the phase with its offset, in [-1, 1]. Inline for the per-sample callers:
    // while the phase stays in [-1, 1) the wrap changes nothing and is skipped.
    double AdvancePhase(int frames) {
        phase += frames * phaseStep;
        const double shifted = phase + 1.0;
        if (!(shifted >= 0.0 && shifted < 2.0)) WrapPhase(); // also catches NaN and infinities
        double result = phase + phaseOffset;
        if (result > 1.0) result -= 2.0;
        return result;
    }

    // The phase stepped frame by frame in a sample loop's own locals, as AdvancePhase (1) steps it: take a cursor at
    // the start of the block, advance it once per frame, and put its phase back at the end.
    struct Cursor {
        double phase, step, offset;
        double Advance() {
            phase += step;
            const double shifted = phase + 1.0;
            if (!(shifted >= 0.0 && shifted < 2.0)) phase = Wrapped(phase);
            double result = phase + offset;
            if (result > 1.0) result -= 2.0;
            return result;
        }
    };
    Cursor TakeCursor() const { return {phase, phaseStep, phaseOffset}; }
    void PutCursor(const Cursor& c) { phase = c.phase; }

    double Phase() const { return phase; }
    void SetPhase(double p) { phase = p; }
    bool positionLock = false;

private:
    void UpdatePhaseStep();
    void WrapPhase() { phase = Wrapped(phase); }
    // Into [-1, 1); NaN and infinities give 0.
    static double Wrapped(double p);

    double cyclesPerBeat = 0.0;
    double phase = 0.0;
    double phaseStep = 0.0;
    double phaseOffset = 0.0;
};

} // namespace MV::DSP
