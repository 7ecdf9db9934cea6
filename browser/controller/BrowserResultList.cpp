/*
 * Moves one result row to another index by rotating the stretch between the two positions, so the
 * other rows keep their relative order; equal or out-of-range indexes change nothing.
 */
#include "browser/controller/PresetLibrary.h"

#include <algorithm>

namespace MV::TAV::GUI {

void BrowserResultList::MoveEntry(std::size_t from, std::size_t to) {
    if (from == to || from >= rows.size() || to >= rows.size()) return;
    // With rows A B C D, 0 to 2 gives B C A D and 3 to 1 gives A D B C.
    if (from < to)
        std::rotate(rows.begin() + static_cast<std::ptrdiff_t>(from),
                    rows.begin() + static_cast<std::ptrdiff_t>(from) + 1,
                    rows.begin() + static_cast<std::ptrdiff_t>(to) + 1);
    else
        std::rotate(rows.begin() + static_cast<std::ptrdiff_t>(to), rows.begin() + static_cast<std::ptrdiff_t>(from),
                    rows.begin() + static_cast<std::ptrdiff_t>(from) + 1);
}

} // namespace MV::TAV::GUI
