#include "browser/tagbrowser/BrowserPanelLook.h"

#include "mgl/src/Controls/LabelControl.h"
#include "mgl/src/Controls/SelectorControl.h"
#include "mgl/src/Controls/TextEditControl.h"
#include "mgl/src/Detail/PanelItem.h"
#include "mgl/src/Detail/TextPanelItem.h"
#include "mgl/src/Forms/Form.h"

namespace MV::TAV::GUI {
namespace {

// The fields' well, and the same lifted a little while the user types into it.
constexpr std::uint32_t kFieldColour = 0xFF111317;
constexpr std::uint32_t kActiveFieldColour = 0xFF262B33;

std::u16string TextOf(const MGL::TextEditControl* field) {
    return field != nullptr ? field->GetText() : std::u16string{};
}

} // namespace

void PresetFields::Find(MGL::Form& form) {
    name = dynamic_cast<MGL::TextEditControl*>(form.GetControl(kName));
    author = dynamic_cast<MGL::TextEditControl*>(form.GetControl(kAuthor));
    date = dynamic_cast<MGL::LabelControl*>(form.GetControl(kDate));
    notes = dynamic_cast<MGL::TextEditControl*>(form.GetControl(kNotes));
    rating = dynamic_cast<MGL::SelectorControl*>(form.GetControl(kRating));
}

std::u16string PresetFields::Name() const {
    return TextOf(name);
}

std::u16string PresetFields::Author() const {
    return TextOf(author);
}

std::u16string PresetFields::Comment() const {
    return TextOf(notes);
}

std::u16string PresetFields::DateText() const {
    return date != nullptr ? date->GetText() : std::u16string{};
}

float PresetFields::RatingValue() const {
    return rating != nullptr ? rating->GetValue() : 0.0f;
}

void ApplyRatingLook(MGL::SelectorControl& rating) {
    rating.SetMinimum(0.0f);
    rating.SetMaximum(kRatingMaximum);
    rating.SetStepCount(kRatingSteps);
    rating.SetKnob(true); // fits the control to a frame of its strip
    rating.SetVertical(false);
    rating.SetDragMode(MGL::SelectorDrag::Absolute);
    rating.SetKeyboard(false);
    rating.SetSensitivity(0.0f); // the wheel leaves the rating alone
}

void ShowFieldActive(MGL::TextEditControl& field, bool active) {
    field.SetFrameIndex(active ? 1 : 0);
    // The colour alone, without refitting the text: the edit that is starting keeps its selection.
    if (field.GetTextPanelItem().SetColour(active ? kActiveFieldColour : kFieldColour)) field.Invalidate();
}

} // namespace MV::TAV::GUI
