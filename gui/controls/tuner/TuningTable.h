#pragma once
// The target notes of the tuner's eight tunings: for a detected note, the name the display shows and whether the
// note lies on its target, below it or above it. Mode 0 is chromatic; the others name guitar and bass strings
// (by number or letter) and the strings of the open tunings.

#include <cstdint>
#include <string>

namespace MV::TAV::GUI {

// "Chromatic", "Guitar", "Bass", "Open D", "Open E", "Open G", "Open A", "DADGAD".
inline constexpr int kTuningModes = 8;

struct TuningTarget {
    std::u16string label; // "-" where the note has no target of its own
    int direction = 0;    // 0 on the target, -1 below it, +1 above it
};

// The note is a MIDI note number (60 middle C). A negative note or a mode outside 0 .. 7 gives "-" on target.
[[nodiscard]] TuningTarget FindTuningTarget(int mode, int note);

// "C", "C#" .. "B" for 0 .. 11; empty for anything else.
[[nodiscard]] std::u16string PitchClassName(std::int32_t pitchClass);

} // namespace MV::TAV::GUI
