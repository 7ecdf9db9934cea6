/*
 * Turns the page's controls into search criteria and decides when the Go button is on. Take copies
 * the controls' values into a Snapshot, and last holds the one from the latest search or reset; a
 * difference between the two turns Go on. Search passes the criteria to the owning page, then
 * stores a new snapshot and turns Go off. OnLoaded must fill the day and year menus before it
 * calls Reset, which selects their first entries and takes the first snapshot.
 */
#include "browser/bankpage/PresetSearchPage.h"

#include "browser/bankpage/AttributeWordList.h"
#include "browser/bankpage/PresetManagerPage.h"
#include "gp/locale/TranslationTable.h"
#include "mgl/src/Controls/TextEditControl.h"
#include "mgl/src/Lists/ListControl2.h"
#include "mgl/src/Menus/ButtonMenuControl.h"
#include "presets/banks/PresetManager.h"
#include "uia/events/Events.h"
#include "uia/keys/KeyCodes.h"

#include <chrono>
#include <ctime>
#include <string>

namespace MV::TAV::GUI {

namespace {

std::u16string Number(int n) {
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

// tm_year counts from 1900, so 125 stands for 2025. If the conversion fails and leaves the zeroed
// struct as it is, the result is 1900 and the year menu holds only "---".
int CurrentYear() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    (void)localtime_r(&now, &local);
    return local.tm_year + 1900;
}

} // namespace

void PresetSearchPage::OnLoaded() {
    MGL::Form::OnLoaded();
    // Guards against registering twice, which could deliver one control event to this page more
    // than once.
    if (!listening) {
        for (MGL::Control* c : GetControls())
            c->AddListener(this);
        listening = true;
    }
    if (auto* year = dynamic_cast<MGL::ButtonMenuControl*>(GetControl(kYear))) {
        year->GetMenu().RemoveAllItems();
        (void)year->GetMenu().AppendItem(u"---", nullptr, 0);
        // The range is fixed when the page loads. Entries must stay consecutive from kFirstYear
        // with "---" in front, because GetCriteria computes the year from the position.
        for (int y = kFirstYear; y <= CurrentYear(); ++y)
            (void)year->GetMenu().AppendItem(Number(y), nullptr, y);
        year->SetSelectedItem(0);
    }
    if (auto* day = dynamic_cast<MGL::ButtonMenuControl*>(GetControl(kDay))) {
        day->GetMenu().RemoveAllItems();
        (void)day->GetMenu().AppendItem(u"---", nullptr, 0);
        // The day menu offers 31 days whatever the month menu says; the two are not matched here.
        for (int d = 1; d <= 31; ++d)
            (void)day->GetMenu().AppendItem(Number(d), nullptr, d);
        day->SetSelectedItem(0);
    }
    Reset();
}

std::u16string PresetSearchPage::TextOf(std::int32_t id) const {
    const auto* edit = dynamic_cast<const MGL::TextEditControl*>(GetControl(id));
    return edit != nullptr ? edit->GetText() : std::u16string();
}

// A missing menu reads as 0, the same value as its first entry, and so sets no criterion of its
// own.
std::int32_t PresetSearchPage::IndexOf(std::int32_t id) const {
    const auto* menu = dynamic_cast<const MGL::ButtonMenuControl*>(GetControl(id));
    return menu != nullptr ? static_cast<std::int32_t>(menu->GetValue()) : 0;
}

// A control the form lacks gives an empty text, 0 or an empty word list each time, so it can never
// make two snapshots differ.
PresetSearchPage::Snapshot PresetSearchPage::Take() const {
    Snapshot s;
    s.quick = TextOf(kQuickSearch);
    s.name = TextOf(kName);
    s.author = TextOf(kAuthor);
    s.category = IndexOf(kCategory);
    s.rating = IndexOf(kRating);
    s.dateMode = IndexOf(kDateMode);
    s.day = IndexOf(kDay);
    s.month = IndexOf(kMonth);
    s.year = IndexOf(kYear);
    for (std::size_t i = 0; i < kWordLists.size(); ++i)
        if (const MGL::ListControl2* list = GetWordList(i)) s.words[i] = SelectedWords(*list);
    return s;
}

MGL::ListControl2* PresetSearchPage::GetWordList(std::size_t attribute) const {
    if (attribute >= kWordLists.size()) return nullptr;
    return dynamic_cast<MGL::ListControl2*>(const_cast<MGL::Control*>(GetControl(kWordLists[attribute])));
}

void PresetSearchPage::ShowAttributeWords(const PM::MGR::PresetManager& manager) {
    bool changed = false;
    for (std::size_t i = 0; i < kWordLists.size(); ++i)
        if (MGL::ListControl2* list = GetWordList(i))
            changed = FillWordList(*list, manager.CollectAttributeWords(kWordAttributes[i])) || changed;
    // A selected word that is no longer offered is no longer a criterion: a search now differs from the last.
    if (changed && !(Take() == last)) SetGoEnabled(true);
}

PM::MGR::PresetSearchCriteria PresetSearchPage::GetCriteria() const {
    const Snapshot s = Take();
    PM::MGR::PresetSearchCriteria criteria;
    criteria.SetFreeText(s.quick);
    criteria.SetNameText(s.name);
    criteria.SetAuthorText(s.author);
    // The category menu lists "All" and the categories by their numbers.
    criteria.SetCategory(s.category);
    criteria.SetMinimumRating(static_cast<std::uint8_t>(s.rating));
    // Position 0 is "---" and stays 0, meaning no year. Position 1 gives 2003 + 1 - 1 = 2003, and
    // position 5 gives 2007.
    const int year = s.year > 0 ? kFirstYear + s.year - 1 : 0;
    criteria.SetDate(s.day, s.month, year, static_cast<PM::MGR::PresetSearchCriteria::DateMode>(s.dateMode));
    for (std::size_t i = 0; i < kWordLists.size(); ++i)
        criteria.SetAttributeWords(kWordAttributes[i], s.words[i]);
    return criteria;
}

// Does not look at the state of Go, so Return in a field repeats a search even while the button is
// off. Without an owner nothing happens, and last and Go stay as they were.
void PresetSearchPage::Search() {
    if (page == nullptr) return;
    page->StartSearch(GetCriteria());
    last = Take();
    SetGoEnabled(false);
}

void PresetSearchPage::Reset() {
    for (const std::int32_t id : {kQuickSearch, kName, kAuthor})
        if (auto* edit = dynamic_cast<MGL::TextEditControl*>(GetControl(id))) edit->SetText(u"");
    for (const std::int32_t id : {kCategory, kRating, kDateMode, kDay, kMonth, kYear})
        if (auto* menu = dynamic_cast<MGL::ButtonMenuControl*>(GetControl(id))) menu->SetSelectedItem(0);
    for (std::size_t i = 0; i < kWordLists.size(); ++i)
        if (MGL::ListControl2* list = GetWordList(i)) list->DeselectAll(false);
    // The snapshot is taken after the controls are cleared, so later edits are compared with the
    // empty state. Go is turned on regardless, which lets a search without criteria be started.
    last = Take();
    SetGoEnabled(true);
    InvalidateAll();
}

bool PresetSearchPage::IsGoEnabled() const {
    const MGL::Control* go = GetControl(kGo);
    return go != nullptr && go->IsEnabled();
}

void PresetSearchPage::SetGoEnabled(bool on) {
    if (MGL::Control* go = GetControl(kGo)) {
        go->SetEnabled(on);
        go->Invalidate(0);
    }
}

bool PresetSearchPage::OnControlEvent(std::int32_t controlId, std::uint32_t code, void* data) {
    if (controlId == kGo && code == MGL::Notify::Action) {
        Search();
        return true;
    }
    if (controlId == kReset && code == MGL::Notify::Action) {
        Reset();
        return true;
    }
    // The event data is read as text edit data only for an Action of these three fields; for other
    // controls and codes typed stays null and the data is not touched.
    const bool edit = controlId == kQuickSearch || controlId == kName || controlId == kAuthor;
    const auto* typed =
        edit && code == MGL::Notify::Action ? static_cast<const MGL::TextEditEventData*>(data) : nullptr;
    // The source is read as a key event only when the cause is a key press. An edit that ended for
    // another reason falls through to the comparison at the end and starts no search.
    if (typed != nullptr && typed->cause == static_cast<std::int32_t>(UIA::Event::KeyDown)) {
        const auto* key = static_cast<const UIA::KeyEventData*>(typed->source);
        if (key != nullptr && (key->key & UIA::Key::KeyMask) == UIA::Key::Tab) {
            // Tab moves on: quick search, name, author, and round again.
            const std::int32_t next = controlId == kQuickSearch ? kName : controlId == kName ? kAuthor : kQuickSearch;
            // Editing starts at a point one pixel inside the next field's top left corner.
            if (auto* field = dynamic_cast<MGL::TextEditControl*>(GetControl(next)))
                (void)field->BeginEditAt({field->GetBounds().left + 1, field->GetBounds().top + 1});
            // This branch returns before the shared comparison below, so a text changed and left
            // with Tab has to be compared here.
            if (!(Take() == last)) SetGoEnabled(true);
            return true;
        }
        // Return in a field searches at once.
        Search();
        return true;
    }
    if (code == MGL::Notify::Action || code == MGL::Notify::GestureEnd ||
        code == MGL::DETAIL::ListNotify::RowSelected || code == MGL::DETAIL::ListNotify::RowDeselected) {
        // Go is only ever turned on here. Typing a word and then removing it again leaves the
        // button on, though the criteria match the last search once more.
        if (!(Take() == last)) SetGoEnabled(true);
    }
    return false;
}

} // namespace MV::TAV::GUI
