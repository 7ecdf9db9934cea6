/*
 * Fills a one-column list with words and reads or sets its selection, identifying rows by their
 * text so that a selection survives when words move to other rows.
 */
#include "browser/bankpage/AttributeWordList.h"

#include "mgl/src/Lists/ListControl2.h"

#include <algorithm>

namespace MV::TAV::GUI {

bool FillWordList(MGL::ListControl2& list, const std::vector<std::u16string>& words) {
    const auto rows = static_cast<std::int32_t>(words.size());
    // The shape is compared first, so cell texts are read only from a list that has exactly these
    // rows and one column.
    bool same = list.GetRowCount() == rows && list.GetColumnCount() == 1;
    for (std::int32_t row = 0; same && row < rows; ++row)
        same = list.GetCellText(row, 0) == words[static_cast<std::size_t>(row)];
    if (same) return false;
    // Has to be read before the rows are overwritten. If "Jazz" was selected in row 2 and now
    // stands in row 5, row 5 becomes selected.
    const std::vector<std::u16string> kept = SelectedWords(list);
    list.SetColumnCount(1);
    list.SetRowCount(rows, false);
    for (std::int32_t row = 0; row < rows; ++row) {
        const std::u16string& word = words[static_cast<std::size_t>(row)];
        (void)list.SetCellText(row, 0, word);
        (void)list.SetRowSelection(row, std::find(kept.begin(), kept.end(), word) != kept.end(), false);
    }
    list.Invalidate(0);
    return true;
}

std::vector<std::u16string> SelectedWords(const MGL::ListControl2& list) {
    std::vector<std::u16string> words;
    for (std::int32_t row = 0; row < list.GetRowCount(); ++row)
        if (list.IsRowSelected(row)) words.push_back(list.GetCellText(row, 0));
    return words;
}

void SelectOnlyWord(MGL::ListControl2& list, const std::u16string& word) {
    bool found = false;
    for (std::int32_t row = 0; row < list.GetRowCount(); ++row) {
        // Once found is set, later rows with the same text are deselected like the others.
        const bool match = !found && !word.empty() && list.GetCellText(row, 0) == word;
        found = found || match;
        (void)list.SetRowSelection(row, match, false);
    }
    list.Invalidate(0);
}

} // namespace MV::TAV::GUI
