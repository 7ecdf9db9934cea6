// The preset search over 10,000 presets in 79 banks, by words and by date: the whole search from the start to the
// recorded results, in milliseconds, with the longest stretch the GUI thread spent in it (taking the texts at the
// start, or recording the hits) as "gui_ms".

#include "presets/banks/PresetManager.h"
#include "uia/app/AsyncEventTarget.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <string>
#include <thread>

namespace {

using namespace MV::PM::MGR;
using Clock = std::chrono::steady_clock;

constexpr int kPresets = 10'000;
constexpr std::size_t kStateBytes = 4096; // a small rack
constexpr std::int32_t kFirstDay = 1'230'000'000;
constexpr std::int32_t kDay = 86'400;

const char16_t* const kWords[] = {u"Rock", u"Blues", u"Jazz", u"Metal", u"Clean", u"Crunch", u"Lead", u"Rhythm",
                                  u"Warm", u"Funk",  u"Dark", u"Pop",   u"Fuzz",  u"Bright", u"Amb",  u"Country"};
constexpr int kWordCount = static_cast<int>(std::size(kWords));

// The digits are ASCII, so widening each char to a char16_t gives the same text.
std::u16string Number(int n) {
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

// Opens a new bank whenever the index reaches a multiple of the slot count, so the last bank may
// stay partly filled. The presets depend on the index alone, so every run searches the same
// library.
void Fill(PresetManager& manager) {
    for (int i = 0; i < kPresets; ++i) {
        if (i % Bank::kSlotCount == 0) {
            Bank* bank = manager.NewBank();
            (void)bank->SetName(u"Bank " + Number(i / Bank::kSlotCount));
        }
        auto preset = std::make_unique<Preset>();
        // The divisors 1, 7, 3 and 5 keep the four word columns from moving in step: preset 7 is
        // named "Rhythm Blues 7", with Jazz in attribute 0 and Blues in attribute 1.
        preset->SetName(std::u16string(kWords[i % kWordCount]) + u" " + kWords[(i / 7) % kWordCount] + u" " +
                        Number(i));
        preset->SetAttribute(0, kWords[(i / 3) % kWordCount]);
        preset->SetAttribute(1, kWords[(i / 5) % kWordCount]);
        preset->SetAttribute(3, u"Author " + Number(i % 40));
        preset->SetComment(u"A comment for sound " + Number(i));
        preset->SetRating(static_cast<std::uint8_t>(i % 6));
        // The dates repeat after 1000 days. The latest, 1'230'000'000 + 999 * 86'400 =
        // 1'316'313'600, still fits 32 signed bits.
        preset->SetCreationTime(kFirstDay + (i % 1000) * kDay);
        preset->SetState(std::string(kStateBytes, static_cast<char>(i)));
        Bank* bank = manager.GetBankAt(manager.GetBankCount() - 1);
        bank->slots[static_cast<std::size_t>(i % Bank::kSlotCount)] = std::move(preset);
    }
    manager.GetUndoBuffer()->Reset();
}

struct Timing : PresetSearchListener {
    void OnSearchUpdated(SearchResults&) override {}
};

// Polls for completion on the calling thread, which also delivers the posted events. "gui_ms" is
// the longest single stretch over all iterations, not a mean.
void Search(benchmark::State& state, const PresetSearchCriteria& criteria) {
    (void)MV::UIA::AsyncEvents::CreateFacility();
    PresetManager manager(nullptr);
    Fill(manager);
    Timing listener;
    double longestGui = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        manager.StartSearch(criteria, &listener);
        longestGui = std::max(longestGui, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        while (!manager.GetSearchResults().IsComplete()) {
            const auto deliver = Clock::now();
            MV::UIA::AsyncEvents::DeliverPosted();
            longestGui =
                std::max(longestGui, std::chrono::duration<double, std::milli>(Clock::now() - deliver).count());
            // Yielding falls outside both timed stretches, so waiting adds to the row's time but
            // not to "gui_ms".
            std::this_thread::yield();
        }
        benchmark::DoNotOptimize(manager.GetSearchResults().GetResults().size());
    }
    state.counters["hits"] = static_cast<double>(manager.GetSearchResults().GetHitCount());
    state.counters["gui_ms"] = longestGui;
    // The listener is declared after the manager and is destroyed before it, so the search is
    // stopped while both still exist.
    manager.StopSearch();
}

void BM_SearchByWords(benchmark::State& state) {
    PresetSearchCriteria criteria;
    criteria.SetFreeText(u"lead");
    // Fill puts Rock or Blues in attribute 0 for six presets of every 48, those with i % 48 from 0
    // to 5.
    criteria.SetAttributeWords(0, {u"rock", u"blues"});
    Search(state, criteria);
}
BENCHMARK(BM_SearchByWords)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SearchByDate(benchmark::State& state) {
    PresetSearchCriteria criteria;
    // Day 500 is the middle of the 1000 days Fill uses, so about half the presets are later.
    std::time_t day = kFirstDay + 500 * kDay;
    std::tm local{};
    localtime_r(&day, &local);
    // std::tm counts months from 0 and years from 1900, hence the two corrections.
    criteria.SetDate(local.tm_mday, local.tm_mon + 1, local.tm_year + 1900, PresetSearchCriteria::DateMode::After);
    Search(state, criteria);
}
BENCHMARK(BM_SearchByDate)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
