#pragma once
// Searching every listed bank for presets that match the search page's criteria. The matching runs on a worker
// thread over a copy of the presets' texts taken when the search starts, so the GUI thread is never locked out of
// its banks; the worker posts its progress to the GUI thread, which records the hits, still in their slots, as
// copies in the search result collection through one "Do Search" undo step. A search can be stopped at any time;
// the preset manager stops it when it goes.

#include "gp/threads/Thread.h"
#include "presets/banks/PresetCollection.h"
#include "uia/app/AsyncEventTarget.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace MV::PM::MGR {

class Bank;
class PresetManager;

// Texts are kept lowered (A to Z only, as the matching lowers what it tests).
class PresetSearchCriteria {
public:
    enum class DateMode : std::int32_t { OnTheDay = 0, Before = 1, After = 2 };

    void SetFreeText(std::u16string_view text) { freeText_ = Lowered(text); }
    void SetNameText(std::u16string_view text) { nameText_ = Lowered(text); }
    void SetAuthorText(std::u16string_view text) { authorText_ = Lowered(text); }
    // Words of attribute 0, 1 or 2; one of them must be in the attribute.
    void SetAttributeWords(int attribute, const std::vector<std::u16string>& words);
    void SetCategory(std::int32_t category) { category_ = category; }
    void SetMinimumRating(std::uint8_t rating) { minimumRating_ = rating; }
    // Any of them 0 switches the date filter off. The day runs from 00:00:00 to 23:59:59 local time, both excluded.
    void SetDate(int day, int month, int year, DateMode mode);

    [[nodiscard]] bool MatchesBank(std::int32_t category, std::u16string_view bankName) const;
    // The preset's rating and creation time, and those of its texts (name, attributes 0 to 3, comment) that these
    // criteria test, lowered.
    struct Sound {
        std::u16string name;
        std::u16string attributes[Preset::kAttributeCount];
        std::u16string comment;
        std::uint8_t rating = 0;
        std::int64_t creationTime = 0;
    };
    [[nodiscard]] Sound SoundOf(const Preset& preset) const;
    [[nodiscard]] bool Matches(const Sound& sound) const;

    [[nodiscard]] static std::u16string Lowered(std::u16string_view text);

private:
    std::u16string freeText_;
    std::u16string nameText_;
    std::int32_t category_ = 0;
    std::vector<std::u16string> attributeWords_[3];
    std::u16string authorText_;
    std::uint8_t minimumRating_ = 0;
    DateMode dateMode_ = DateMode::OnTheDay;
    int day_ = 0, month_ = 0, year_ = 0;
    std::int64_t dayStart_ = 0, dayEnd_ = 0;
};

class SearchResults;

// Told on the GUI thread as hits come in and when the search is complete.
class PresetSearchListener {
public:
    virtual void OnSearchUpdated(SearchResults& results) = 0;

protected:
    ~PresetSearchListener() = default;
};

// The hits of the last search: copies of the presets in hit order, and where each was found.
class SearchResults : public PresetCollection {
public:
    struct Hit {
        Bank* bank;
        Preset* preset;
    };

    [[nodiscard]] bool IsComplete() const { return complete_; }
    [[nodiscard]] int GetHitCount() const { return static_cast<int>(hits_.size()); }
    // Null when out of range.
    [[nodiscard]] Bank* GetHitBank(int index) const;
    [[nodiscard]] Preset* GetHitPreset(int index) const;
    // The copies recorded, by position.
    [[nodiscard]] const std::map<std::int32_t, std::unique_ptr<Preset>>& GetResults() const { return results_; }
    // Hits found so far by a running search, recorded or not.
    [[nodiscard]] int GetFoundCount() const { return found_; }
    [[nodiscard]] const PresetSearchCriteria& GetCriteria() const { return criteria_; }

private:
    friend class PresetSearch;
    friend class AppendResult;

    bool Append(std::unique_ptr<Preset> copy);

    PresetSearchCriteria criteria_;
    PresetSearchListener* listener_ = nullptr;
    std::vector<Hit> hits_;
    bool complete_ = false;
    int found_ = 0;
    std::map<std::int32_t, std::unique_ptr<Preset>> results_;
};

// A copy of a hit appended to the results; taken out again when undone, and deleted with the command then.
class AppendResult : public UndoCommand {
public:
    AppendResult(SearchResults& results, std::unique_ptr<Preset> copy)
        : results_(results)
        , held_(std::move(copy)) {}
    bool Apply(bool forward, UndoPhase phase) override;

private:
    SearchResults& results_;
    std::unique_ptr<Preset> held_;
};

// The running search of one preset manager, and the GUI thread's end of it.
class PresetSearch : private UIA::AsyncEventTarget {
public:
    explicit PresetSearch(PresetManager& manager);
    ~PresetSearch() override;

    // GUI thread. Stops a running search, resets the results and starts matching the banks as they are now.
    void Start(const PresetSearchCriteria& criteria, PresetSearchListener* listener);
    // GUI thread. Ends the worker; hits it found but did not hand over yet are dropped.
    void Stop();
    [[nodiscard]] bool IsRunning() const { return worker_ != nullptr && !results_.complete_; }
    [[nodiscard]] SearchResults& GetResults() { return results_; }

private:
    enum Code : std::uint32_t { kFound = 1, kComplete = 2 };
    struct Candidate {
        int bank;
        int slot;
        Preset* preset;
        PresetSearchCriteria::Sound sound;
    };
    class Worker;

    bool HandleEvent(std::uint32_t code, void* data) override;
    // Records the hits still in their slots as one undo step.
    void Record();

    PresetManager& manager_;
    SearchResults results_;
    std::vector<Bank*> banks_; // the banks searched, by the index of the candidates
    std::unique_ptr<Worker> worker_;
    std::uint32_t generation_ = 0; // of the running search: posts of an earlier one are dropped
    std::vector<Candidate> candidates_;
    std::mutex foundLock_;
    std::vector<int> found_; // candidates found by the worker, in order
    std::atomic<bool> noticePending_{false};
};

} // namespace MV::PM::MGR
