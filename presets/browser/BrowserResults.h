#pragma once
// The browser's result lists: a query of the store run with the wanted sort, its hits filled into the list that the
// browser shows, by name either way or in the user's order of the list's tag.
//
// Threads: any but the audio thread (the controller's worker runs them); the store locks itself.

#include "presets/browser/TV4BrowserQueryResults.h"
#include "presets/store/Query.h"
#include "presets/store/TagPath.h"

#include <cstdint>

namespace MV::PM::MGR {

enum class ResultSort : std::int32_t {
    Unsorted = 0,       // item id order
    NameAscending = 1,  // by "Name"
    NameDescending = 2, // by "Name", reversed
    PresetOrder = 3,    // item id order, then by the order numbers of the list's tag when it has an order
};

// Executes the query's term with the sort keys of the mode; the query's own sort keys are not used.
void RunSortedQuery(const DB::Query& query, DB::Query::Callback& receiver, ResultSort mode);
// Appends every hit (order -1), then in PresetOrder mode sorts by the numbers of the list's tag text. The hit count.
std::int32_t FillResults(const DB::Query& query, TV4BrowserQueryResults& results, ResultSort mode);
// The items filed under the path, restricted to its root's item type; the list's tag text becomes the path's text.
std::int32_t QueryTagPath(const DB::TagPath& path, TV4BrowserQueryResults& results, ResultSort mode);

} // namespace MV::PM::MGR
