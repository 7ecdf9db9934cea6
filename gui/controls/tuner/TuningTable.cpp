#include "gui/controls/tuner/TuningTable.h"

#include <array>
#include <string_view>

namespace MV::TAV::GUI {

namespace {

constexpr std::u16string_view kNoTarget = u"-";

// A cell names its target; "x/y" means x from octave 4 (note 48) up and y below, "x/y/z" x below octave 4, y in
// it and z above. Each alternative has its own direction.
struct Cell {
    std::u16string_view labels;
    std::array<std::int8_t, 3> directions;
};

constexpr Cell On(std::u16string_view l) {
    return {l, {0, 0, 0}};
}
constexpr Cell Below(std::u16string_view l) {
    return {l, {-1, -1, -1}};
}
constexpr Cell Above(std::u16string_view l) {
    return {l, {1, 1, 1}};
}

constexpr std::u16string_view kPitchNames[12] = {u"C",  u"C#", u"D",  u"D#", u"E",  u"F",
                                                 u"F#", u"G",  u"G#", u"A",  u"A#", u"B"};

// Modes 1 to 7, rows C to B.
constexpr Cell kTable[kTuningModes - 1][12] = {
    // Guitar: strings 6 (E2) to 1 (E4), and the low B of a seven-string as 7.
    {Above(u"2/7"), Below(u"4"), On(u"4"), Above(u"4"), On(u"1/6"), Above(u"1/6"), Below(u"3"), On(u"3"), Below(u"5"),
     On(u"5"), Below(u"2/7"), On(u"2/7")},
    // Bass: strings 4 (E1) to 1 (G2), a high C and a low B.
    {On(u"H"), Below(u"2"), On(u"2"), Below(u"4"), On(u"4"), Above(u"4"), Below(u"1"), On(u"1"), Above(u"1"), On(u"3"),
     Above(u"3"), On(u"L")},
    // Open D.
    {Below(kNoTarget), Below(u"D"), On(u"D"), Above(u"D"), Above(u"D"), Below(u"F#"), On(u"F#"), Above(u"F#"),
     Below(u"A"), On(u"A"), Above(u"A"), Above(u"A")},
    // Open E.
    {Above(u"B"), Below(kNoTarget), Below(u"E"), Below(u"E"), On(u"E"), Above(u"E"), Below(u"G#"), Below(u"G#"),
     On(u"G#"), Above(u"G#"), Below(u"B"), On(u"B")},
    // Open G.
    {Above(u"B"), Below(u"D"), On(u"D"), Above(u"D"), Above(u"D"), Below(u"G"), Below(u"G"), On(u"G"), Above(u"G"),
     Above(u"G"), Below(u"B"), On(u"B")},
    // Open A.
    {Below(u"C#"), On(u"C#"), Above(u"C#"), Above(u"C#"), On(u"E"), Above(u"E"), Above(u"E"), Above(u"E"), Below(u"A"),
     On(u"A"), Above(u"A"), Above(u"A")},
    // DADGAD: strings 6 (D2) to 1 (D4).
    {Below(kNoTarget), Below(u"6/4/1"), On(u"6/4/1"), Above(u"6/4/1"), Above(u"6/4/1"), Below(kNoTarget),
     Below(kNoTarget), Cell{u"3/-", {0, -1, -1}}, Below(u"2/5"), On(u"2/5"), Above(u"2/5"), Above(u"2/5")},
};

} // namespace

std::u16string PitchClassName(std::int32_t pitchClass) {
    if (pitchClass < 0 || pitchClass > 11) return {};
    return std::u16string(kPitchNames[pitchClass]);
}

TuningTarget FindTuningTarget(int mode, int note) {
    if (note < 0 || mode < 0 || mode >= kTuningModes) return {std::u16string(kNoTarget), 0};
    const int pitch = note % 12, octave = note / 12;
    if (mode == 0) return {std::u16string(kPitchNames[pitch]), 0};
    const Cell& cell = kTable[mode - 1][pitch];
    std::u16string_view parts[3];
    int count = 0;
    for (std::u16string_view rest = cell.labels; count < 3;) {
        const std::size_t slash = rest.find(u'/');
        parts[count++] = rest.substr(0, slash);
        if (slash == std::u16string_view::npos) break;
        rest = rest.substr(slash + 1);
    }
    int pick = 0;
    if (count == 2) pick = octave > 3 ? 0 : 1;
    if (count == 3) pick = octave < 4 ? 0 : (octave == 4 ? 1 : 2);
    return {std::u16string(parts[pick]), cell.directions[static_cast<std::size_t>(pick)]};
}

} // namespace MV::TAV::GUI
