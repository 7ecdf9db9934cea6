#include "browser/bankpage/PresetPropertyPage.h"

#include "browser/bankpage/BankControl.h"
#include "browser/bankpage/PresetManagerPage.h"
#include "browser/controller/PresetNames.h"
#include "gp/locale/TranslationTable.h"
#include "mgl/src/Controls/LabelControl.h"
#include "mgl/src/Controls/TextEditControl.h"
#include "mgl/src/Menus/ButtonMenuControl.h"
#include "presets/banks/PresetManager.h"

#include <ctime>

namespace MV::TAV::GUI {

using PM::MGR::Preset;

namespace {

std::u16string DateText(std::int32_t seconds) {
    const std::time_t t = seconds;
    std::tm local{};
    if (seconds <= 0 || localtime_r(&t, &local) == nullptr) return u"<none>";
    char text[32] = {};
    const std::size_t n = std::strftime(text, sizeof text, "%a %b %d %H:%M:%S %Y", &local);
    return std::u16string(text, text + n);
}

} // namespace

void PresetPropertyPage::OnLoaded() {
    MGL::Form::OnLoaded();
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

PM::MGR::PresetCollection* PresetPropertyPage::GetBank() const {
    PM::MGR::PresetManager* manager = page != nullptr ? page->GetManager() : nullptr;
    return manager != nullptr ? manager->GetCurrentBank() : nullptr;
}

Preset* PresetPropertyPage::GetEditedPreset() const {
    const PM::MGR::PresetCollection* bank = GetBank();
    return bank != nullptr ? bank->GetSelectedPreset() : nullptr;
}

const Preset* PresetPropertyPage::GetShownPreset() const {
    if (const Preset* edited = GetEditedPreset()) return edited;
    const PM::MGR::PresetManager* manager = page != nullptr ? page->GetManager() : nullptr;
    return manager != nullptr && GetBank() != nullptr ? manager->GetCurrentPresetCopy() : nullptr;
}

std::u16string PresetPropertyPage::TextOf(std::int32_t id) const {
    const auto* edit = dynamic_cast<const MGL::TextEditControl*>(GetControl(id));
    return edit != nullptr ? edit->GetText() : std::u16string();
}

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
    refreshing = true;
    SetTextOf(kName, BankControl::Shown(preset->GetName()));
    SetTextOf(kAuthor, preset->GetAttribute(Preset::kAuthorAttribute));
    SetTextOf(kDate, DateText(preset->GetCreationTime()));
    SetTextOf(kNotes, preset->GetComment());
    if (auto* rating = dynamic_cast<MGL::ButtonMenuControl*>(GetControl(kRating)))
        rating->SetSelectedItem(preset->GetRating());
    refreshing = false;
    InvalidateAll();
}

void PresetPropertyPage::Clear() {
    refreshing = true;
    SetTextOf(kName, u"<no sound>");
    SetTextOf(kAuthor, u"<none>");
    SetTextOf(kDate, u"<none>");
    SetTextOf(kNotes, u"");
    if (auto* rating = dynamic_cast<MGL::ButtonMenuControl*>(GetControl(kRating))) rating->SetSelectedItem(0);
    refreshing = false;
    InvalidateAll();
}

bool PresetPropertyPage::Apply() {
    PM::MGR::PresetCollection* bank = GetBank();
    Preset* preset = GetEditedPreset();
    if (bank == nullptr || preset == nullptr || page == nullptr) return false;
    const std::u16string name = TextOf(kName);
    const std::u16string author = TextOf(kAuthor);
    const std::u16string notes = TextOf(kNotes);
    const std::uint8_t rating = RatingOf(*preset);
    const bool renamed = !name.empty() && name != BankControl::Shown(preset->GetName());
    if (!renamed && author == preset->GetAttribute(Preset::kAuthorAttribute) && notes == preset->GetComment() &&
        rating == preset->GetRating())
        return false;
    if (renamed && !page->AcceptName(name)) {
        Refresh();
        return false;
    }
    const bool done = bank->ChangePreset(*preset, GP::GetApplicationTranslationTable().TranslateW("Change Properties"),
                                         [&](Preset& target) {
                                             if (renamed) target.SetName(name);
                                             target.SetAttribute(Preset::kAuthorAttribute, author);
                                             target.SetComment(notes);
                                             target.SetRating(rating);
                                             target.TouchCreationTime();
                                         });
    page->Refresh();
    return done;
}

std::uint8_t PresetPropertyPage::RatingOf(const Preset& preset) const {
    const auto* ratingMenu = dynamic_cast<const MGL::ButtonMenuControl*>(GetControl(kRating));
    return static_cast<std::uint8_t>(ratingMenu != nullptr ? ratingMenu->GetValue() : preset.GetRating());
}

void PresetPropertyPage::ApplyShownValues(Preset& preset) const {
    if (GetShownPreset() == nullptr) return;
    const std::u16string name = TextOf(kName);
    if (CheckPresetName(name) == PresetNameProblem::None && name != BankControl::Shown(preset.GetName()))
        preset.SetName(name);
    preset.SetAttribute(Preset::kAuthorAttribute, TextOf(kAuthor));
    preset.SetComment(TextOf(kNotes));
    preset.SetRating(RatingOf(preset));
    preset.TouchCreationTime();
}

bool PresetPropertyPage::OnControlEvent(std::int32_t controlId, std::uint32_t code, void* /*data*/) {
    if (refreshing || code != MGL::Notify::Action) return false;
    if (controlId != kName && controlId != kAuthor && controlId != kNotes && controlId != kRating) return false;
    (void)Apply();
    Refresh();
    return true;
}

} // namespace MV::TAV::GUI
