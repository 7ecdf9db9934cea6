// The sound library's store at the size of a large collection: 10,000 sounds with 8 values and 20 tags each.
// Opening the file, a free-text query and a query over three tag levels with their sorted results, and adding 1,000
// sounds with the commit that writes them, in milliseconds.

#include "presets/store/AttributeStore.h"
#include "presets/store/Query.h"
#include "presets/store/StoreCaches.h"
#include "presets/store/TagHierarchy.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace {

using namespace MV::DB;

constexpr int kSounds = 10'000;
constexpr int kTagsPerSound = 20;
constexpr int kAddedSounds = 1'000;

// The text queries look for "roc", which occurs without regard to case in the first word, so
// sounds whose name, comment or styles use that word are the intended hits.
const char16_t* const kWords[] = {u"Rock",    u"Blues", u"Jazz",    u"Metal", u"Clean", u"Crunch", u"Lead", u"Rhythm",
                                  u"Ambient", u"Funk",  u"Country", u"Pop",   u"Dark",  u"Bright", u"Warm", u"Fuzz"};
constexpr int kWordCount = static_cast<int>(std::size(kWords));

// Decimal digits are ASCII, so copying each char into a char16_t gives correct UTF-16 without a
// conversion.
std::u16string Number(int n) {
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

// Deterministic, so that every run measures the same library.
std::uint32_t Mix(std::uint32_t x) {
    // Unsigned arithmetic wraps modulo 2^32, so the result is the same on each platform. The
    // xor-shifts and the multiplications by odd constants are all reversible, hence two different
    // inputs never give the same output before the caller takes its remainder.
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    return x ^ (x >> 16);
}

// The number n decides everything about the sound, and it is part of the URL, so a caller that
// wants new sounds must pass numbers not used before. The library takes 0 to 9,999 and
// AddThousandAndCommit starts at 1,010,000.
void AddSound(int n) {
    const Item item(ValueRef(AttributeRef(u"URL"), u"TV4://RackPreset/Sound " + Number(n), false));
    const std::u16string word = kWords[Mix(static_cast<std::uint32_t>(n)) % kWordCount];
    item.SetValue(AttributeRef(u"Name"), AttributeValue(word + u" Sound " + Number(n)));
    item.SetValue(AttributeRef(u"Vendor"), AttributeValue(u"Vendor " + Number(n % 40)));
    item.SetValue(AttributeRef(u"Author"), AttributeValue(u"Author " + Number(n % 300)));
    item.SetValue(AttributeRef(u"Rating"), AttributeValue(static_cast<std::int32_t>(n % 6)));
    item.SetValue(AttributeRef(u"Date Modified"), AttributeValue(DateTime::FromJulianDay(2460000 + n % 900, n)));
    item.SetValue(AttributeRef(u"Comment"), AttributeValue(u"A " + word + u" comment for sound " + Number(n)));
    // The two words can coincide: n = 20 gives words 4 and 6, Clean and Lead, but n = 0 gives Rock
    // twice.
    item.SetValue(AttributeRef(u"Styles"),
                  AttributeValue(TextList({kWords[n % kWordCount], kWords[(n / 3) % kWordCount]})));
    // Tags: a three-level path of the tag tree, and seventeen free tags from a pool of 400.
    const int l1 = n % 8;
    // The three levels count like digits of base 8, 5 and 4, so a path returns after 160 sounds.
    // For n = 59 they are 59 % 8 = 3, 7 % 5 = 2 and 1 % 4 = 1, the path that ThreeLevelTerm asks
    // for.
    const int l2 = (n / 8) % 5;
    const int l3 = (n / 40) % 4;
    const std::u16string first = u"RP://Group" + Number(l1);
    item.AddTag(first);
    item.AddTag(JoinWithTab(first, u"Kind" + Number(l2)));
    item.AddTag(JoinWithTabs(first, u"Kind" + Number(l2), u"Shade" + Number(l3)));
    // Starts at 3 because three path tags are already on the sound. The factor 31 exceeds the 17
    // values of t, so two sounds never feed Mix the same input; the remainder can still repeat,
    // and a sound may draw one free tag twice.
    for (int t = 3; t < kTagsPerSound; ++t)
        item.AddTag(u"Tag " + Number(static_cast<int>(Mix(static_cast<std::uint32_t>(n * 31 + t)) % 400)));
}

// The library file, made once for the run and removed at exit.
class Library {
public:
    // Builds the library through the shared store and closes it again, so that StoreOpen can
    // measure opening a finished file. If no folder can be made, folder_ stays empty and ok_
    // false, which the benchmarks report as an error.
    Library() {
        // A writable array, because mkdtemp replaces the six X characters in place.
        char pattern[] = "/tmp/tolvar-store-bench-XXXXXX";
        if (!mkdtemp(pattern)) return;
        folder_ = pattern;
        AttributeStore& store = AttributeStore::Instance();
        store.Open(u"Tolvar 4", Path(), false);
        for (int n = 0; n < kSounds; ++n)
            AddSound(n);
        ok_ = !store.IsReadOnly() && store.Commit();
        store.Close();
    }
    // The store is closed before its folder is removed. The error code overload keeps a failed
    // removal from throwing a filesystem error out of the destructor, and an empty folder_ means
    // there is nothing to remove.
    ~Library() {
        AttributeStore::Instance().Close();
        std::error_code ignored;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
    }
    // A copy would remove the folder while the other object still relies on it.
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    // Widens byte by byte, which is correct because the folder template and the file name are
    // ASCII.
    [[nodiscard]] std::u16string Path() const {
        const std::string path = folder_ + "/tv4db";
        return std::u16string(path.begin(), path.end());
    }
    [[nodiscard]] bool Ok() const { return ok_; }
    // The store open on the library for the benchmarks that query it.
    bool Open() {
        // A store that is already open is left as it is, so consecutive query benchmarks share one
        // opening. The result also depends on ok_: an open store is not enough if the library was
        // never written completely.
        AttributeStore& store = AttributeStore::Instance();
        if (!store.IsOpen()) store.Open(u"Tolvar 4", Path(), false);
        return ok_ && !store.IsReadOnly();
    }

private:
    std::string folder_;
    bool ok_ = false;
};

// The library is made at the first call. Callers call this before their timed loop, so the making
// is not counted.
Library& GetLibrary() {
    static Library library;
    return library;
}

SharedList<Query::SortKey> ByName() {
    return SharedList<Query::SortKey>({Query::SortKey(AttributeRef(u"Name"), AttributeValue(), 0)});
}

QueryTerm TextTerm(std::u16string text) {
    QueryTerm term;
    term.kind = static_cast<std::int32_t>(TermKind::AnyText);
    term.secondText = std::move(text);
    return term;
}

// Among the 10,000 sounds the path belongs to n = 59, 219, 379 and so on up to 9,979, which is 63
// sounds.
QueryTerm ThreeLevelTerm() {
    return QueryTerm::And(QueryTerm(std::u16string(u"RP://Group3")),
                          QueryTerm::And(QueryTerm(JoinWithTab(u"RP://Group3", u"Kind2")),
                                         QueryTerm(JoinWithTabs(u"RP://Group3", u"Kind2", u"Shade1"))));
}

// Gives the mean per iteration, so it has to be called after the loop, when the iteration count is
// complete.
void ReportMs(benchmark::State& state, double totalMs, const char* name) {
    state.counters[name] = totalMs / static_cast<double>(state.iterations());
}

double Ms(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

void StoreOpen(benchmark::State& state) {
    Library& library = GetLibrary();
    AttributeStore& store = AttributeStore::Instance();
    // An earlier benchmark may have left the store open, and the first timed Open has to start
    // from a closed one.
    store.Close();
    if (!library.Ok()) state.SkipWithError("the library was not made");
    for (auto _ : state) {
        store.Open(u"Tolvar 4", library.Path(), false);
        if (store.ItemCount() != kSounds) state.SkipWithError("the library did not open whole");
        // Closing is needed before the next Open but is not part of what is measured.
        state.PauseTiming();
        store.Close();
        state.ResumeTiming();
    }
}

// A query with its sorted result. After a change of one sound (the usual case while the user edits) the text and
// result caches are empty and that sound has left the sort order; first sorts every result item, as the first
// sorted query after opening does.
enum class Before { Nothing, ChangeOfOneSound, FirstSort };

// Opens the library, runs the query once untimed, then before each timed run puts the caches into
// the state that the case asks for. The reference to the caches is taken once, so nothing inside
// the loop may close the store.
void RunQuery(benchmark::State& state, const QueryTerm& term, Before before) {
    if (!GetLibrary().Open()) state.SkipWithError("the library did not open");
    StoreCaches& caches = *AttributeStore::Instance().Caches();
    const Query query(term, ByName());
    (void)query.Execute(); // the rank table and the sort order, made once per open
    std::int64_t hits = 0;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (before == Before::ChangeOfOneSound)
            Item(round % kSounds).SetValue(AttributeRef(u"Rating"), AttributeValue(std::int32_t{round % 6}));
        if (before == Before::FirstSort) {
            // The three are emptied together: with one of them left filled, part of the searching
            // or sorting would be skipped and the time would not be that of a first query.
            caches.sortCache.Clear();
            caches.textSearchCache.Clear();
            caches.sortValues.clear();
        }
        ++round;
        state.ResumeTiming();
        const auto result = query.Execute();
        hits = result->GetCount();
        // Using a row of the result keeps the compiler from discarding the query.
        benchmark::DoNotOptimize(result->GetAt(0));
    }
    state.counters["hits"] = static_cast<double>(hits);
}

void TextQueryAfterChange(benchmark::State& state) {
    RunQuery(state, TextTerm(u"roc"), Before::ChangeOfOneSound);
}
void TextQueryRepeated(benchmark::State& state) {
    RunQuery(state, TextTerm(u"roc"), Before::Nothing);
}
void TextQueryFirstSort(benchmark::State& state) {
    RunQuery(state, TextTerm(u"roc"), Before::FirstSort);
}
void TagQueryAfterChange(benchmark::State& state) {
    RunQuery(state, ThreeLevelTerm(), Before::ChangeOfOneSound);
}
void TagQueryFirstSort(benchmark::State& state) {
    RunQuery(state, ThreeLevelTerm(), Before::FirstSort);
}
void AllSoundsAfterChange(benchmark::State& state) {
    RunQuery(state, QueryTerm(), Before::ChangeOfOneSound);
}
void AllSoundsFirstSort(benchmark::State& state) {
    RunQuery(state, QueryTerm(), Before::FirstSort);
}

// Times adding and committing separately, since the benchmark's own time would show just their
// sum. The new sounds stay in the library file.
void AddThousandAndCommit(benchmark::State& state) {
    if (!GetLibrary().Open()) state.SkipWithError("the library did not open");
    AttributeStore& store = AttributeStore::Instance();
    // Lies above the library's numbers and rises through all iterations, so five iterations add
    // 1,010,000 to 1,014,999 without meeting an existing URL.
    int next = kSounds + 1'000'000;
    double addMs = 0;
    double commitMs = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kAddedSounds; ++i)
            AddSound(next++);
        addMs += Ms(start);
        start = std::chrono::steady_clock::now();
        if (!store.Commit()) state.SkipWithError("the commit failed");
        commitMs += Ms(start);
    }
    ReportMs(state, addMs, "add ms");
    ReportMs(state, commitMs, "commit ms");
}

// Registered before AddThousandAndCommit, and benchmarks run in this order by default: StoreOpen
// expects exactly 10,000 items, which no longer holds once more have been committed.
BENCHMARK(StoreOpen)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(TextQueryAfterChange)->Unit(benchmark::kMillisecond);
BENCHMARK(TextQueryRepeated)->Unit(benchmark::kMillisecond);
BENCHMARK(TextQueryFirstSort)->Unit(benchmark::kMillisecond);
BENCHMARK(TagQueryAfterChange)->Unit(benchmark::kMillisecond);
BENCHMARK(TagQueryFirstSort)->Unit(benchmark::kMillisecond);
BENCHMARK(AllSoundsAfterChange)->Unit(benchmark::kMillisecond);
BENCHMARK(AllSoundsFirstSort)->Unit(benchmark::kMillisecond);
// The fixed count avoids trial runs with growing iteration counts; each would start again at the
// same number and add the same URLs.
BENCHMARK(AddThousandAndCommit)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
