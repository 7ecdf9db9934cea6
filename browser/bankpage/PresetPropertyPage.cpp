/*
 * Moves values between the page's controls and a preset, in both directions. Refresh fills the
 * controls from the shown preset; Apply reads them back, compares them with the stored values and
 * hands the bank a single change when something differs. A control event leads to Apply and then
 * to Refresh, so the controls end up showing what is stored. While the controls are being filled
 * the refreshing flag is set, and OnControlEvent ignores what arrives until it is cleared. The
 * bank and its preset are looked up again through the owning page whenever they are needed; no
 * preset pointer is kept here.
 */
#include "browser/bankpage/PresetPropertyPage.h"

#include "browser/bankpage/AttributeWordList.h"
#include "browser/bankpage/BankControl.h"
#include "browser/bankpage/PresetManagerPage.h"
#include "browser/controller/PresetNames.h"
#include "gp/locale/TranslationTable.h"
#include "mgl/src/Controls/LabelControl.h"
#include "mgl/src/Controls/TextEditControl.h"
#include "mgl/src/Lists/ListControl2.h"
#include "mgl/src/Menus/ButtonMenuControl.h"
#include "presets/banks/PresetManager.h"

#include <algorithm>
#include <ctime>

namespace MV::TAV::GUI {

using PM::MGR::Preset;

namespace {

std::u16string DateText(std::int32_t seconds) {
    const std::time_t t = seconds;
    std::tm local{};
    // Zero and negative times count as no date. A time of 1 is already shown, as the first second
    // of 1970 in UTC shifted to the local zone.
    if (seconds <= 0 || localtime_r(&t, &local) == nullptr) return u"<none>";
    char text[32] = {};
    // n leaves out the terminating zero, so the string built below ends with the last character
    // written; were the buffer too small, n would be 0 and the text empty.
    const std::size_t n = std::strftime(text, sizeof text, "%a %b %d %H:%M:%S %Y", &local);
    return std::u16string(text, text + n);
}

} // namespace

void PresetPropertyPage::OnLoaded() {
    MGL::Form::OnLoaded();
    // The flag keeps a second OnLoaded from registering this page again with the same controls.
    if (!listening) {
        for (MGL::Control* c : GetControls())
            c->AddListener(this);
        listening = true;
    }
    if (auto* notes = dynamic_cast<MGL::TextEditControl*>(GetControl(kNotes))) {
        notes->SetMultiLine(true);
        notes->SetVerticalAlignment(static_cast<std::int32_t>(MGL::DETAIL::VerticalAlign::Top));
        notes->SetPartColours(kNotesBarColour);
    }
}

// Null when no owner is set, when the owner has no manager attached, or when the manager has no
// current bank; the methods below rely on that one null for all three cases.
PM::MGR::PresetCollection* PresetPropertyPage::GetBank() const {
    PM::MGR::PresetManager* manager = page != nullptr ? page->GetManager() : nullptr;
    return manager != nullptr ? manager->GetCurrentBank() : nullptr;
}

Preset* PresetPropertyPage::GetEditedPreset() const {
    const PM::MGR::PresetCollection* bank = GetBank();
    return bank != nullptr ? bank->GetSelectedPreset() : nullptr;
}

// The selected preset wins over the manager's copy, and the copy counts only while there is a
// current bank. A preset returned here may therefore be one that Apply will not write to, since
// Apply asks GetEditedPreset.
const Preset* PresetPropertyPage::GetShownPreset() const {
    if (const Preset* edited = GetEditedPreset()) return edited;
    const PM::MGR::PresetManager* manager = page != nullptr ? page->GetManager() : nullptr;
    return manager != nullptr && GetBank() != nullptr ? manager->GetCurrentPresetCopy() : nullptr;
}

// The index is a position in kWordLists and equally in kWordAttributes, so the two arrays must
// keep the same order. An index of 3 or more, a missing control or one of another type gives null,
// which callers test.
MGL::ListControl2* PresetPropertyPage::GetWordList(std::size_t attribute) const {
    if (attribute >= kWordLists.size()) return nullptr;
    return dynamic_cast<MGL::ListControl2*>(const_cast<MGL::Control*>(GetControl(kWordLists[attribute])));
}

void PresetPropertyPage::ShowAttributeWords(const PM::MGR::PresetManager& manager) {
    for (std::size_t i = 0; i < kWordLists.size(); ++i)
        if (MGL::ListControl2* list = GetWordList(i))
            (void)FillWordList(*list, manager.CollectAttributeWords(kWordAttributes[i]));
}

// Takes the first selected word only; a missing list and a list without a selection both give an
// empty string, so Apply has to tell the two apart itself.
std::u16string PresetPropertyPage::WordOf(std::size_t attribute) const {
    const MGL::ListControl2* list = GetWordList(attribute);
    std::vector<std::u16string> words = list != nullptr ? SelectedWords(*list) : std::vector<std::u16string>{};
    return words.empty() ? std::u16string() : std::move(words.front());
}

std::u16string PresetPropertyPage::TextOf(std::int32_t id) const {
    const auto* edit = dynamic_cast<const MGL::TextEditControl*>(GetControl(id));
    return edit != nullptr ? edit->GetText() : std::u16string();
}

// Serves edits and labels alike, so Refresh need not know which kind the form uses for a field. An
// id with neither behind it is passed over.
void PresetPropertyPage::SetTextOf(std::int32_t id, const std::u16string& text) {
    if (auto* edit = dynamic_cast<MGL::TextEditControl*>(GetControl(id))) {
        edit->SetText(text);
    } else if (auto* label = dynamic_cast<MGL::LabelControl*>(GetControl(id))) {
        label->SetText(text);
    }
}

void PresetPropertyPage::Refresh() {
    const Preset* preset = GetShownPreset();
    if (preset == nullptr) {
        Clear();
        return;
    }
    // Set before the first control is touched and cleared after the last: an event sent by a
    // control during filling would otherwise reach Apply while some controls still hold the
    // previous preset's values.
    refreshing = true;
    SetTextOf(kName, BankControl::Shown(preset->GetName()));
    SetTextOf(kAuthor, preset->GetAttribute(Preset::kAuthorAttribute));
    SetTextOf(kDate, DateText(preset->GetCreationTime()));
    SetTextOf(kNotes, preset->GetComment());
    for (std::size_t i = 0; i < kWordLists.size(); ++i)
        if (MGL::ListControl2* list = GetWordList(i)) SelectOnlyWord(*list, preset->GetAttribute(kWordAttributes[i]));
    if (auto* rating = dynamic_cast<MGL::ButtonMenuControl*>(GetControl(kRating)))
        rating->SetSelectedItem(preset->GetRating());
    refreshing = false;
    InvalidateAll();
}

void PresetPropertyPage::Clear() {
    refreshing = true;
    // These placeholders sit in the same fields that TextOf reads. They stay out of the banks
    // because Apply stops without an edited preset and ApplyShownValues without a shown one.
    SetTextOf(kName, u"<no sound>");
    SetTextOf(kAuthor, u"<none>");
    SetTextOf(kDate, u"<none>");
    SetTextOf(kNotes, u"");
    for (std::size_t i = 0; i < kWordLists.size(); ++i)
        if (MGL::ListControl2* list = GetWordList(i)) SelectOnlyWord(*list, {});
    if (auto* rating = dynamic_cast<MGL::ButtonMenuControl*>(GetControl(kRating))) rating->SetSelectedItem(0);
    refreshing = false;
    InvalidateAll();
}

// Returns true only when the bank reports the change as done; no preset, no difference and a
// refused name all give false. The controls are read into locals first, so comparison and writing
// use the same values.
bool PresetPropertyPage::Apply() {
    PM::MGR::PresetCollection* bank = GetBank();
    Preset* preset = GetEditedPreset();
    if (bank == nullptr || preset == nullptr || page == nullptr) return false;
    const std::u16string name = TextOf(kName);
    const std::u16string author = TextOf(kAuthor);
    const std::u16string notes = TextOf(kNotes);
    const std::uint8_t rating = RatingOf(*preset);
    std::array<std::u16string, kWordLists.size()> words;
    bool wordsChanged = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        // A list the page lacks leaves its attribute as it is.
        words[i] = GetWordList(i) != nullptr ? WordOf(i) : preset->GetAttribute(kWordAttributes[i]);
        wordsChanged = wordsChanged || words[i] != preset->GetAttribute(kWordAttributes[i]);
    }
    // An emptied name field does not count as a rename, so other edits are still written and the
    // old name stays. The comparison uses the Shown form because that is what Refresh put into the
    // field; comparing with the raw name could take an untouched field for a rename.
    const bool renamed = !name.empty() && name != BankControl::Shown(preset->GetName());
    // Leaving here keeps an edit that ended without a difference from adding an undo step and from
    // stamping a new date.
    if (!renamed && !wordsChanged && author == preset->GetAttribute(Preset::kAuthorAttribute) &&
        notes == preset->GetComment() && rating == preset->GetRating())
        return false;
    // A refused name drops the whole edit: nothing is written, and the controls return to the
    // stored values.
    if (renamed && !page->AcceptName(name)) {
        Refresh();
        return false;
    }
    // The callback captures this method's locals by reference, so it is valid only until Apply
    // returns and must not be kept for a later redo.
    const bool done = bank->ChangePreset(*preset, GP::GetApplicationTranslationTable().TranslateW("Change Properties"),
                                         [&](Preset& target) {
                                             if (renamed) target.SetName(name);
                                             target.SetAttribute(Preset::kAuthorAttribute, author);
                                             target.SetComment(notes);
                                             target.SetRating(rating);
                                             for (std::size_t i = 0; i < words.size(); ++i)
                                                 target.SetAttribute(kWordAttributes[i], words[i]);
                                             target.TouchCreationTime();
                                         });
    page->Refresh();
    return done;
}

// Without a rating menu the preset's own rating comes back, so the comparison in Apply sees no
// change and writing it alters nothing.
std::uint8_t PresetPropertyPage::RatingOf(const Preset& preset) const {
    const auto* ratingMenu = dynamic_cast<const MGL::ButtonMenuControl*>(GetControl(kRating));
    return static_cast<std::uint8_t>(ratingMenu != nullptr ? ratingMenu->GetValue() : preset.GetRating());
}

void PresetPropertyPage::ApplyShownValues(Preset& preset) const {
    if (GetShownPreset() == nullptr) return;
    const std::u16string name = TextOf(kName);
    // The name is checked without a message to the user, unlike in Apply, and an unusable one is
    // skipped while the other values are still written. A name that matches the Shown form is not
    // written back either.
    if (CheckPresetName(name) == PresetNameProblem::None && name != BankControl::Shown(preset.GetName()))
        preset.SetName(name);
    preset.SetAttribute(Preset::kAuthorAttribute, TextOf(kAuthor));
    preset.SetComment(TextOf(kNotes));
    preset.SetRating(RatingOf(preset));
    for (std::size_t i = 0; i < kWordLists.size(); ++i)
        if (GetWordList(i) != nullptr) preset.SetAttribute(kWordAttributes[i], WordOf(i));
    preset.TouchCreationTime();
}

bool PresetPropertyPage::OnControlEvent(std::int32_t controlId, std::uint32_t code, void* /*data*/) {
    if (refreshing) return false;
    // A click in a word list deselects the word it held before it selects the new one: the pick is the selection.
    const bool picked = code == MGL::DETAIL::ListNotify::RowSelected &&
                        std::find(kWordLists.begin(), kWordLists.end(), controlId) != kWordLists.end();
    // Row selections count only from the three word lists; from other controls only a finished
    // action passes, and the next test narrows that to the editable fields.
    if (!picked && code != MGL::Notify::Action) return false;
    if (!picked && controlId != kName && controlId != kAuthor && controlId != kNotes && controlId != kRating)
        return false;
    (void)Apply();
    // Needed even when Apply wrote nothing: after the name field is emptied, for example, Apply
    // may return early, and this puts the stored name back.
    Refresh();
    return true;
}

} // namespace MV::TAV::GUI
