#pragma once
// Decibels to gain and note numbers to hertz without a power function: one shared exponential table of 2401 entries,
// 1/60 octave apart from 2^-20 to 2^20, read with linear interpolation. Read-only after static initialisation.

namespace MV::DSP {

struct ExpTableEntry {
    float value;
    float slope; // value(i + 1) - value(i); 0 for the last entry
};

inline constexpr int kExpTableLast = 2400;
extern const ExpTableEntry* const kExpTable;

// Reads the table at a fractional index: below 0 gives 0, above the last segment gives 2^20; NaN gives 0.
inline float ExpTableLookup(float x) {
    if (!(x >= 0.0f)) return 0.0f;
    if (x >= static_cast<float>(kExpTableLast)) return kExpTable[kExpTableLast].value;
    const int i = static_cast<int>(x);
    return kExpTable[i].value + (x - static_cast<float>(i)) * kExpTable[i].slope;
}

inline constexpr float kTableStepsPerDecibel = 9.965784f; // 60 / (20 log10 2)
inline constexpr float kTableNoteScale = 5.0f;
inline constexpr float kTableNoteOffset = 1381.8816f; // index of note 0, 8.1758 Hz

// 10^(g/20) for |g| < 120.4 dB; 0 below, 2^20 above.
inline float DbGain(float decibels) {
    return ExpTableLookup(decibels * kTableStepsPerDecibel + 1200.0f);
}
// 8.1758 * 2^(n/12) Hz: note 69 is 440 Hz.
inline float NoteHz(float note) {
    return ExpTableLookup(note * kTableNoteScale + kTableNoteOffset);
}
// The recorders' fader law (81^p - 1) / 80: 0 at p = 0 (within the table's error) and 1 at p = 1.
float FaderGain(float position);

// The rotary speaker's two coefficient grids (11 rows by control value, 11 columns by frequency over Nyquist).
struct RotaryGridPosition {
    int offset;
    float fraction;
};
RotaryGridPosition RotaryGridRow(float p);
RotaryGridPosition RotaryGridColumn(float note, float frequencyFactor);
struct RotaryGridValues {
    float g1;
    float g2;
};
RotaryGridValues RotaryGridLookup(RotaryGridPosition column, RotaryGridPosition row);

} // namespace MV::DSP
