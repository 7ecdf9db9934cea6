/*
 * Turns a tag path or a ready query into entries of a result list. Name order comes from the
 * store's sort keys, while the user's order is applied in memory after the hits are appended, from
 * numbers read off each item under a key made from the list's tag text.
 */
#include "presets/browser/BrowserResults.h"

#include "presets/browser/PresetOrder.h"
#include "presets/browser/TV4BrowserManager.h"

namespace MV::PM::MGR {

void RunSortedQuery(const DB::Query& query, DB::Query::Callback& receiver, ResultSort mode) {
    DB::SharedList<DB::Query::SortKey> keys;
    // Unsorted and PresetOrder leave the key list empty.
    if (mode == ResultSort::NameAscending || mode == ResultSort::NameDescending)
        keys.Add(DB::Query::SortKey(DB::AttributeRef(ItemKey::Name), DB::AttributeValue(std::u16string()),
                                    mode == ResultSort::NameDescending ? 1 : 0));
    DB::Query(query.GetTerm(), keys).Execute(receiver);
}

std::int32_t FillResults(const DB::Query& query, TV4BrowserQueryResults& results, ResultSort mode) {
    TV4BrowserManager::TV4BrowserManagerDatabaseResults receiver;
    RunSortedQuery(query, receiver, mode);
    const DB::Query::Vector::Worker& hits = receiver.GetWorker();
    const std::int32_t count = hits.GetCount();
    results.Reserve(results.Size() + static_cast<std::size_t>(count));
    // Entries already in the list are not renumbered: with 10 present and 5 hits, the loop below
    // visits indexes 10 to 14.
    const std::size_t first = results.Size();
    for (std::int32_t i = 0; i < count; ++i)
        results.Append(DB::Item(hits.GetAt(i)));
    if (mode == ResultSort::PresetOrder && !results.GetTagText().empty() && TagHasPresetOrder(results.GetTagText())) {
        // Each hit is appended once, so its own entry takes its number: no search per hit.
        const DB::AttributeRef key = MakePresetOrderKey(results.GetTagText());
        for (std::size_t i = first; i < results.Size(); ++i) {
            auto& entry = results.Entries()[i];
            const DB::AttributeValue value = entry.item.GetValue(key).Read();
            // An item without an integer under this key keeps the order it was appended with.
            if (value.Kind() == DB::ValueKind::Integer) entry.order = value.GetInteger();
        }
        results.SortByOrderNumber();
    }
    return count;
}

std::int32_t QueryTagPath(const DB::TagPath& path, TV4BrowserQueryResults& results, ResultSort mode) {
    DB::QueryTerm term;
    (void)TV4BrowserManager::BuildTagQuery(term, path, true);
    // Must precede FillResults, which reads this text to find the order key.
    results.SetTagText(path.ToText(-1, true));
    return FillResults(DB::Query(term, {}), results, mode);
}

} // namespace MV::PM::MGR
