/*
 * Matches presets against lowered criteria on a worker thread and turns the matches into undoable
 * copies on the GUI thread. PresetSearch::Start takes the texts into candidates_, the worker
 * pushes the indices of matching candidates into found_ under foundLock_ and posts, and
 * HandleEvent counts them and has Record copy them into SearchResults once the worker is done. The
 * candidates are read without a lock, which holds only because Start joins the old worker before
 * refilling them. Posts carry the generation of their search, so late ones can be told apart.
 */
#include "presets/banks/PresetSearch.h"

#include "gp/locale/TranslationTable.h"
#include "presets/banks/PresetManager.h"

#include <ctime>

namespace MV::PM::MGR {

namespace {

// The low two bits of a posted code hold kFound or kComplete, the rest the generation: generation
// 5 with kFound is 5 << 2 | 1 = 21, and 21 >> 2 gives 5 back. A new Code value must stay below 4.
constexpr std::uint32_t kCodeBits = 2;
constexpr std::uint32_t kCodeMask = (1u << kCodeBits) - 1;

bool Contains(const std::u16string& haystack, const std::u16string& needle) {
    return haystack.find(needle) != std::u16string::npos;
}

// Empty passes; else the lowered text must hold the needle.
bool Passes(const std::u16string& needle, const std::u16string& lowered) {
    return needle.empty() || (!lowered.empty() && Contains(lowered, needle));
}

// std::tm counts months from 0 and years from 1900, so 5 March 2024 goes in as day 5, month 2,
// year 124. The -1 in tm_isdst lets mktime work out whether daylight saving applies.
std::int64_t LocalTime(int day, int month, int year, int hour, int minute, int second) {
    std::tm time{};
    time.tm_mday = day;
    time.tm_mon = month - 1;
    time.tm_year = year - 1900;
    time.tm_hour = hour;
    time.tm_min = minute;
    time.tm_sec = second;
    time.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&time));
}

} // namespace

// Criteria and tested texts both pass through here, which is what lets Contains compare exactly.
// Other letters keep their case, so "Ä" does not match "ä".
std::u16string PresetSearchCriteria::Lowered(std::u16string_view text) {
    std::u16string lowered(text);
    for (char16_t& c : lowered)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return lowered;
}

void PresetSearchCriteria::SetAttributeWords(int attribute, const std::vector<std::u16string>& words) {
    if (attribute < 0 || attribute > 2) return;
    attributeWords_[attribute].clear();
    for (const auto& word : words)
        attributeWords_[attribute].push_back(Lowered(word));
}

void PresetSearchCriteria::SetDate(int day, int month, int year, DateMode mode) {
    day_ = day;
    month_ = month;
    year_ = year;
    dateMode_ = mode;
    // With the filter off the bounds keep their former values; Matches tests the same three fields
    // for 0 before it looks at them.
    if (day_ == 0 || month_ == 0 || year_ == 0) return;
    dayStart_ = LocalTime(day, month, year, 0, 0, 0);
    dayEnd_ = LocalTime(day, month, year, 23, 59, 59);
}

bool PresetSearchCriteria::MatchesBank(std::int32_t category, std::u16string_view bankName) const {
    if (category_ == 0 || category_ == category) return true;
    // Free text found in the bank's name lets the bank in despite its category. The emptiness test
    // matters: an empty needle is found in every text and would let every bank past the category.
    return !freeText_.empty() && Contains(Lowered(bankName), freeText_);
}

// Texts the criteria do not test stay empty, so a Sound is only good for Matches of the same
// criteria. A test added to Matches needs its text filled in here too.
PresetSearchCriteria::Sound PresetSearchCriteria::SoundOf(const Preset& preset) const {
    const bool any = !freeText_.empty();
    Sound sound;
    if (any || !nameText_.empty()) sound.name = Lowered(preset.GetName());
    for (int i = 0; i < Preset::kAttributeCount; ++i) {
        const bool tested = i < 3 ? !attributeWords_[i].empty() : !authorText_.empty();
        if (any || tested) sound.attributes[i] = Lowered(preset.GetAttribute(i));
    }
    if (any) sound.comment = Lowered(preset.GetComment());
    sound.rating = preset.GetRating();
    sound.creationTime = preset.GetCreationTime();
    return sound;
}

bool PresetSearchCriteria::Matches(const Sound& sound) const {
    if (sound.rating < minimumRating_) return false;
    if (!Passes(nameText_, sound.name)) return false;
    // Each attribute that has words must contain at least one of them: styles "pad" or "lead" with
    // tone "warm" accept a sound of style "synth lead" and tone "warm", but not one whose tone is
    // "cold".
    for (int i = 0; i < 3; ++i) {
        const auto& words = attributeWords_[i];
        if (words.empty()) continue;
        bool any = false;
        for (const auto& word : words)
            any = any || Contains(sound.attributes[i], word);
        if (!any) return false;
    }
    if (!Passes(authorText_, sound.attributes[Preset::kAuthorAttribute])) return false;
    if (!freeText_.empty()) {
        const bool found = Contains(sound.name, freeText_) || Contains(sound.attributes[0], freeText_) ||
                           Contains(sound.attributes[1], freeText_) || Contains(sound.attributes[2], freeText_) ||
                           Contains(sound.comment, freeText_) ||
                           Contains(sound.attributes[Preset::kAuthorAttribute], freeText_);
        if (!found) return false;
    }
    if (day_ == 0 || month_ == 0 || year_ == 0) return true;
    const std::int64_t t = sound.creationTime;
    switch (dateMode_) {
    case DateMode::OnTheDay:
        return dayStart_ < t && t < dayEnd_;
    case DateMode::Before:
        return t < dayStart_;
    case DateMode::After:
        return t > dayEnd_;
    }
    return false;
}

Bank* SearchResults::GetHitBank(int index) const {
    return index >= 0 && index < GetHitCount() ? hits_[static_cast<std::size_t>(index)].bank : nullptr;
}

Preset* SearchResults::GetHitPreset(int index) const {
    return index >= 0 && index < GetHitCount() ? hits_[static_cast<std::size_t>(index)].preset : nullptr;
}

bool SearchResults::Append(std::unique_ptr<Preset> copy) {
    return Submit(std::make_unique<AppendResult>(*this, std::move(copy)));
}

// The key is the current size, so keys run from 0 without gaps and undo takes the highest. The
// copy then moves back into held_, ready for a redo.
bool AppendResult::Apply(bool forward, UndoPhase /*phase*/) {
    auto& results = results_.results_;
    if (forward) {
        results[static_cast<std::int32_t>(results.size())] = std::move(held_);
    } else if (!results.empty()) {
        const auto last = std::prev(results.end());
        held_ = std::move(last->second);
        results.erase(last);
    }
    return true;
}

// Matches the candidates in order until done or stopped, handing each hit to the GUI thread.
class PresetSearch::Worker : public GP::Thread {
public:
    Worker(PresetSearch& search, PresetSearchCriteria criteria, std::uint32_t generation)
        : search_(search)
        , criteria_(std::move(criteria))
        , generation_(generation) {}
    ~Worker() override { Stop(); }

    void Stop() {
        // Run looks at the flag between candidates, so Join waits for the one being matched at
        // most.
        stop_ = true;
        handle().Join();
    }

    void Run() override {
        const auto& candidates = search_.candidates_;
        for (int i = 0; i < static_cast<int>(candidates.size()) && !stop_; ++i) {
            if (!criteria_.Matches(candidates[static_cast<std::size_t>(i)].sound)) continue;
            {
                std::lock_guard lock(search_.foundLock_);
                search_.found_.push_back(i);
            }
            // One notice on its way at a time: the GUI thread reads every hit found by then.
            if (!search_.noticePending_.exchange(true)) search_.Post(generation_ << kCodeBits | kFound);
        }
        if (!stop_) search_.Post(generation_ << kCodeBits | kComplete);
    }

private:
    PresetSearch& search_;
    const PresetSearchCriteria criteria_;
    const std::uint32_t generation_;
    std::atomic<bool> stop_{false};
};

PresetSearch::PresetSearch(PresetManager& manager)
    : manager_(manager) {
    results_.SetOwner(&manager);
}

PresetSearch::~PresetSearch() {
    // The worker is joined before the target unregisters, so nothing is left that could post to
    // it.
    Stop();
    Unregister();
}

void PresetSearch::Start(const PresetSearchCriteria& criteria, PresetSearchListener* listener) {
    Stop();
    ++generation_;
    results_.listener_ = listener;
    results_.criteria_ = criteria;
    results_.complete_ = false;
    results_.found_ = 0;
    results_.hits_.clear();
    results_.results_.clear();
    results_.ClearSelection();
    // The results' history pointed at the copies just dropped.
    manager_.GetUndoBuffer()->Reset();

    // The texts of every preset the search may look at, taken now: the worker never reads a bank.
    banks_.clear();
    candidates_.clear();
    for (int b = 0; b < manager_.GetBankCount(); ++b) {
        Bank* bank = manager_.GetBankAt(b);
        if (!criteria.MatchesBank(bank->category, bank->GetName())) continue;
        banks_.push_back(bank);
        for (int slot = 0; slot < bank->GetSlotCount(); ++slot)
            if (Preset* preset = bank->GetSlot(slot))
                candidates_.push_back({static_cast<int>(banks_.size()) - 1, slot, preset, criteria.SoundOf(*preset)});
    }
    // The last search may have left this true, as HandleEvent drops a stale notice without
    // clearing it. The new worker would then never post kFound.
    noticePending_ = false;
    worker_ = std::make_unique<Worker>(*this, criteria, generation_);
    if (!worker_->Start("SearchThread")) {
        worker_.reset();
        results_.complete_ = true;
    }
    manager_.Refresh();
}

void PresetSearch::Stop() {
    if (!worker_) return;
    worker_->Stop();
    worker_.reset();
    std::lock_guard lock(foundLock_);
    found_.clear();
}

bool PresetSearch::HandleEvent(std::uint32_t code, void* /*data*/) {
    if (code >> kCodeBits != generation_ || !worker_) return true;
    // Cleared before found_ is counted, so a hit pushed after the count posts a notice of its own.
    // The other way round, that hit could go unannounced until a later post.
    if ((code & kCodeMask) == kFound) noticePending_ = false;
    {
        std::lock_guard lock(foundLock_);
        // Counted before Record empties found_. The total can exceed the recorded hits, since
        // Record skips presets that have moved or gone.
        results_.found_ = static_cast<int>(found_.size());
    }
    if ((code & kCodeMask) == kComplete) {
        // Joined but kept until the next Stop; from here on it is complete_ that makes IsRunning
        // false.
        worker_->Stop();
        Record();
        results_.complete_ = true;
    }
    if (results_.listener_) results_.listener_->OnSearchUpdated(results_);
    return true;
}

void PresetSearch::Record() {
    std::vector<int> found;
    {
        std::lock_guard lock(foundLock_);
        found.swap(found_);
    }
    UndoScope scope(results_, GP::GetApplicationTranslationTable().TranslateW("Do Search"));
    for (const int index : found) {
        const Candidate& candidate = candidates_[static_cast<std::size_t>(index)];
        Bank* bank = banks_[static_cast<std::size_t>(candidate.bank)];
        // Edited since the search started: a bank gone or a preset moved is no hit any longer.
        if (manager_.IndexOfBank(bank) < 0 || bank->GetSlot(candidate.slot) != candidate.preset) continue;
        auto copy = results_.CopyPreset(candidate.preset);
        if (!copy) continue;
        results_.hits_.push_back({bank, candidate.preset});
        if (!results_.Append(std::move(copy))) break;
    }
}

} // namespace MV::PM::MGR
