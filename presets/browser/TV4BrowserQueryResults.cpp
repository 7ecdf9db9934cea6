#include "presets/browser/TV4BrowserQueryResults.h"

#include <algorithm>

namespace MV::PM::MGR {

void TV4BrowserQueryResults::Clear() {
    tagText_.clear();
    entries_.clear();
}

void TV4BrowserQueryResults::SetOrderNumber(DB::Item item, std::int32_t order) {
    const auto it = std::find_if(entries_.begin(), entries_.end(), [item](const Entry& e) { return e.item == item; });
    if (it != entries_.end()) it->order = order;
}

void TV4BrowserQueryResults::SortByOrderNumber() {
    std::stable_sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
        return static_cast<std::uint32_t>(a.order) < static_cast<std::uint32_t>(b.order);
    });
}

void TV4BrowserQueryResults::Resize(std::size_t count, Entry fill) {
    entries_.resize(count, fill);
}

void TV4BrowserQueryResults::MoveEntry(std::size_t from, std::size_t to) {
    if (from == to || from >= entries_.size() || to >= entries_.size()) return;
    const auto first = entries_.begin();
    if (from < to)
        std::rotate(first + static_cast<std::ptrdiff_t>(from), first + static_cast<std::ptrdiff_t>(from) + 1,
                    first + static_cast<std::ptrdiff_t>(to) + 1);
    else
        std::rotate(first + static_cast<std::ptrdiff_t>(to), first + static_cast<std::ptrdiff_t>(from),
                    first + static_cast<std::ptrdiff_t>(from) + 1);
}

} // namespace MV::PM::MGR
