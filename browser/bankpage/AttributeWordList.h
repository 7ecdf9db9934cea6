#pragma once
// The lists of style, instrument and tone words on the search and property pages: one row per word that the presets
// of the banks carry in that attribute. A list filled again keeps its words selected where they are still offered.
//
// Threads: GUI thread only.

#include <array>
#include <string>
#include <vector>

namespace MV::MGL {
class ListControl2;
}

namespace MV::TAV::GUI {

// The attributes offered, in the order of their lists: style, instrument, tone.
inline constexpr std::array<int, 3> kWordAttributes{0, 1, 2};

// The rows become the words; false when they already were (nothing is redrawn then).
bool FillWordList(MGL::ListControl2& list, const std::vector<std::u16string>& words);
// The texts of the selected rows, in row order.
[[nodiscard]] std::vector<std::u16string> SelectedWords(const MGL::ListControl2& list);
// Only the first row of exactly this word is selected; none for an empty word. Listeners are not told.
void SelectOnlyWord(MGL::ListControl2& list, const std::u16string& word);

} // namespace MV::TAV::GUI
