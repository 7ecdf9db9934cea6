/*
 * Tests preset search at two levels: the criteria alone, matched against one preset built in
 * memory, and complete searches run through a PresetManager. A search delivers its work through
 * posted events, so a test fills banks, starts the search, pumps the posts on its own thread until
 * the results report completion, and then reads them. Hits are compared as one string of names,
 * which fixes both the set and its order. The fixture holds the manager and a counting listener,
 * while the event facility is shared by the whole suite.
 */
#include "presets/banks/PresetSearch.h"

#include "BankTestSupport.h"
#include "gp/text/Convert.h"
#include "presets/banks/PresetManager.h"
#include "uia/app/AsyncEventTarget.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <functional>
#include <thread>

using namespace MV;
using BankTest::MakePreset;
using Criteria = PM::MGR::PresetSearchCriteria;
using PM::MGR::PresetManager;

namespace {

// Goes through mktime, so the result follows the time zone of the machine. Months count from 0 and
// years from 1900 there: 1 March 2009 becomes tm_mon 2 and tm_year 109.
std::int32_t LocalSeconds(int day, int month, int year, int hour, int minute, int second) {
    std::tm time{};
    time.tm_mday = day;
    time.tm_mon = month - 1;
    time.tm_year = year - 1900;
    time.tm_hour = hour;
    time.tm_min = minute;
    time.tm_sec = second;
    // A negative value leaves it to mktime whether daylight saving time holds on that date; 0
    // would claim standard time and put summer times an hour off.
    time.tm_isdst = -1;
    return static_cast<std::int32_t>(std::mktime(&time));
}

struct Counting : PM::MGR::PresetSearchListener {
    int updates = 0;
    void OnSearchUpdated(PM::MGR::SearchResults&) override { ++updates; }
};

struct SearchFixture : ::testing::Test {
    std::unique_ptr<PresetManager> manager = std::make_unique<PresetManager>(nullptr);
    Counting listener;

    // The facility has to exist before a search posts to it, so it is made once ahead of the
    // suite's tests and destroyed after the last.
    static void SetUpTestSuite() { ASSERT_TRUE(UIA::AsyncEvents::CreateFacility()); }
    static void TearDownTestSuite() { UIA::AsyncEvents::DestroyFacility(); }

    // Banks of the categories, each with presets named "<bank letter><slot>".
    void MakeBanks(const std::vector<std::int32_t>& categories, int presetsPerBank) {
        // The index of the bank picks its letter: categories {1, 2} with 3 presets give A0 to A2
        // in the first bank and B0 to B2 in the second.
        for (std::size_t b = 0; b < categories.size(); ++b) {
            PM::MGR::Bank* bank = manager->NewBank();
            bank->category = categories[b];
            ASSERT_TRUE(bank->SetName(std::u16string(u"Bank ") + char16_t(u'A' + b)));
            for (int slot = 0; slot < presetsPerBank; ++slot)
                bank->slots[std::size_t(slot)] =
                    MakePreset(std::u16string(1, char16_t(u'A' + b)) + BankTest::Decimal(slot));
        }
        // Starts the undo history afresh, so that a later step count covers what the search adds
        // and not the setup.
        manager->GetUndoBuffer()->Reset();
    }
    // Pumps the GUI thread's posts until the search is complete, for at most five seconds.
    bool Finish() {
        // The steady clock is used because a change of the wall clock must not shorten or stretch
        // the wait.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!manager->GetSearchResults().IsComplete()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            UIA::AsyncEvents::DeliverPosted();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    std::string ResultNames() {
        std::string names;
        // Names are joined by one blank, and no hits give an empty string.
        for (const auto& [position, preset] : manager->GetSearchResults().GetResults())
            names += (names.empty() ? "" : " ") + GP::WStringToUtf8(preset->GetName());
        return names;
    }
};

} // namespace

TEST(PresetSearchCriteriaTest, EachTestOfTheCriteria) {
    auto preset = MakePreset(u"Warm Lead");
    preset->SetAttribute(0, u"Rock");
    preset->SetAttribute(1, u"Crunch");
    preset->SetAttribute(3, u"Ann Author");
    preset->SetRating(2);
    preset->SetCreationTime(LocalSeconds(1, 3, 2009, 12, 0, 0));
    // The same sound with another creation time, for probing the exact bounds of a day.
    const auto at = [&](std::int32_t seconds) {
        auto copy = Criteria{}.SoundOf(*preset);
        copy.creationTime = seconds;
        return copy;
    };
    struct Case {
        const char* what;
        std::function<void(Criteria&)> set;
        bool matches;
    };
    // The preset was created at noon on 1 March 2009, which decides the date cases. In the last
    // one day 0 switches the date test off: taken as a real date it would lie before the creation
    // time, and Before would not match.
    const Case cases[] = {
        {"nothing asked", [](Criteria&) {}, true},
        {"rating 2 of 2", [](Criteria& c) { c.SetMinimumRating(2); }, true},
        {"rating 2 of 3", [](Criteria& c) { c.SetMinimumRating(3); }, false},
        {"name, any case", [](Criteria& c) { c.SetNameText(u"LEAD"); }, true},
        {"name not there", [](Criteria& c) { c.SetNameText(u"bass"); }, false},
        {"one word of two",
         [](Criteria& c) {
             // One matching word is enough: "ROCK" meets the attribute "Rock" in spite of the
             // case, although "jazz" does not.
             c.SetAttributeWords(0, {u"jazz", u"ROCK"});
         },
         true},
        {"no word", [](Criteria& c) { c.SetAttributeWords(1, {u"clean"}); }, false},
        {"author", [](Criteria& c) { c.SetAuthorText(u"ann"); }, true},
        {"free text in attribute 1", [](Criteria& c) { c.SetFreeText(u"runc"); }, true},
        {"free text in the comment", [](Criteria& c) { c.SetFreeText(u"comment"); }, true},
        {"free text nowhere", [](Criteria& c) { c.SetFreeText(u"zzz"); }, false},
        {"on the day", [](Criteria& c) { c.SetDate(1, 3, 2009, Criteria::DateMode::OnTheDay); }, true},
        {"the day before", [](Criteria& c) { c.SetDate(28, 2, 2009, Criteria::DateMode::OnTheDay); }, false},
        {"after an earlier day", [](Criteria& c) { c.SetDate(28, 2, 2009, Criteria::DateMode::After); }, true},
        {"before a later day", [](Criteria& c) { c.SetDate(2, 3, 2009, Criteria::DateMode::Before); }, true},
        {"date off", [](Criteria& c) { c.SetDate(0, 3, 2009, Criteria::DateMode::Before); }, true},
    };
    // Criteria are made anew per case, so no setting carries over into the next.
    for (const Case& c : cases) {
        Criteria criteria;
        c.set(criteria);
        EXPECT_EQ(criteria.Matches(criteria.SoundOf(*preset)), c.matches) << c.what;
    }
    Criteria day;
    day.SetDate(1, 3, 2009, Criteria::DateMode::OnTheDay);
    // Midnight itself does not count as on the day; one second later does.
    EXPECT_FALSE(day.Matches(at(LocalSeconds(1, 3, 2009, 0, 0, 0)))) << "the bounds are excluded";
    EXPECT_TRUE(day.Matches(at(LocalSeconds(1, 3, 2009, 0, 0, 1))));

    Criteria category;
    category.SetCategory(9);
    EXPECT_FALSE(category.MatchesBank(8, u"Studio"));
    // A free text found in the bank's name admits the bank even though its category is 8 and not
    // the 9 asked for.
    category.SetFreeText(u"stud");
    EXPECT_TRUE(category.MatchesBank(8, u"Studio"));
}

TEST_F(SearchFixture, EveryPresetInBankAndSlotOrderAsOneUndoStepThreads) {
    MakeBanks({1, 2}, 3);
    manager->StartSearch(Criteria{}, &listener);
    ASSERT_TRUE(Finish());
    EXPECT_EQ(ResultNames(), "A0 A1 A2 B0 B1 B2");
    // Hits 0 to 2 come from the first bank, so hit 3 is B0 and belongs to the bank at index 1.
    EXPECT_EQ(manager->GetSearchResults().GetHitBank(3), manager->GetBankAt(1));
    EXPECT_EQ(manager->GetSearchResults().GetHitPreset(0), manager->GetBankAt(0)->GetSlot(0));
    // A lower bound, because the test does not fix how many updates a search is split into.
    EXPECT_GE(listener.updates, 1);
    // Six hits make one step: a single undo empties the results and a single redo brings them
    // back.
    ASSERT_EQ(manager->GetUndoBuffer()->UndoStepCount(), 1);
    ASSERT_TRUE(manager->GetUndoBuffer()->Undo());
    EXPECT_EQ(ResultNames(), "");
    ASSERT_TRUE(manager->GetUndoBuffer()->Redo());
    EXPECT_EQ(ResultNames(), "A0 A1 A2 B0 B1 B2");

    Criteria bankB;
    bankB.SetCategory(2);
    manager->StartSearch(bankB, &listener);
    ASSERT_TRUE(Finish());
    EXPECT_EQ(ResultNames(), "B0 B1 B2");
}

TEST_F(SearchFixture, HitsEditedAwayWhileSearchingAreDroppedThreads) {
    MakeBanks({1}, 3);
    manager->StartSearch(Criteria{}, &listener);
    // Whether the search reaches slot 1 before or after this edit, A1 must be missing at the end.
    ASSERT_TRUE(manager->GetBankAt(0)->EmptySound(1)); // the GUI thread is not held up by the search
    ASSERT_TRUE(Finish());
    EXPECT_EQ(ResultNames(), "A0 A2");
}

TEST_F(SearchFixture, ASecondSearchReplacesTheFirstAndTheManagerEndsARunningOneThreads) {
    // 512 presets give the first search plenty to do when the second one replaces it.
    MakeBanks({1, 1, 1, 1}, 128);
    manager->StartSearch(Criteria{}, &listener);
    Criteria named;
    // Matches C12 and C120 to C127, nine hits; a hit left over from the first search would show up
    // as another name.
    named.SetNameText(u"c12");
    manager->StartSearch(named, &listener);
    ASSERT_TRUE(Finish());
    EXPECT_EQ(ResultNames(), "C12 C120 C121 C122 C123 C124 C125 C126 C127");

    manager->StartSearch(Criteria{}, &listener);
    manager.reset(); // stops and joins the worker; its posts are dropped
    // Pumping once more shows that nothing still queued reaches the destroyed manager.
    UIA::AsyncEvents::DeliverPosted();
}
