/*
 * Shows a title and a help text for a component type inside an embedded form. SetForm finds the
 * edit controls once the base class has set up the embedded form, and DetachFromForm drops them
 * again; in between, ShowDescription fills them from the built-in texts that FindDescription looks
 * up. The control pointers are borrowed from the embedded form, so the methods that use them
 * accept null and then do nothing or return an empty text.
 */
#include "browser/componentbox/ComponentBoxInfo.h"

#include "components/framework/ComponentDescriptor.h"
#include "gui/controls/rack/RackScrollBars.h"
#include "mgl/src/Controls/TextEditControl.h"
#include "mgl/src/Detail/TextItem.h"
#include "mgl/src/Forms/Form.h"

namespace MV::TAV::GUI {

namespace {

constexpr std::int32_t kContentInsetRight = 10;

// The getters return references, so the fallback needs a string that outlives the call.
const std::u16string kEmpty;

} // namespace

ComponentBoxInfo::ComponentBoxInfo() {
    SetFormId(kFormId);
}

void ComponentBoxInfo::SetForm(MGL::Form* form) {
    MGL::SubFormControl::SetForm(form);
    // The ids looked up below belong to this embedded form, not to the page around it: 1 is the
    // description here but the presets list in ComponentBoxForm.
    MGL::Form* panel = GetEmbeddedForm();
    if (panel == nullptr) return;
    titleEdit = dynamic_cast<MGL::TextEditControl*>(panel->GetControl(kTitleId));
    descriptionEdit = dynamic_cast<MGL::TextEditControl*>(panel->GetControl(kDescriptionId));
    descriptionBackground = panel->GetControl(kDescriptionBackgroundId);
    if (descriptionEdit != nullptr) {
        UseRackScrollBars(*descriptionEdit);
        descriptionEdit->SetContentInsetRight(kContentInsetRight);
        // Help text reads from the top, however long it is.
        descriptionEdit->SetVerticalAlignment(static_cast<std::int32_t>(MGL::DETAIL::VerticalAlign::Top));
        descriptionEdit->AcquirePictures(GetResourceManager());
    }
}

// The pointers are cleared before the base class detaches, so no later call can reach a control of
// a panel that is gone.
void ComponentBoxInfo::DetachFromForm() {
    titleEdit = nullptr;
    descriptionEdit = nullptr;
    descriptionBackground = nullptr;
    MGL::SubFormControl::DetachFromForm();
}

void ComponentBoxInfo::ShowDescription(const std::u16string& name, int typeId) {
    // Before any type is chosen the panel says what it is for, rather than standing empty.
    static const std::u16string kGuideTitle = u"Components";
    static const std::u16string kGuide = u"Click a component above to read what it does and what its controls "
                                         u"change.\n\nDrag it into the rack to play through it: onto a component "
                                         u"to replace it, above or below one to put it there.";
    // Negative ids stand for no type at all, unlike an unknown id, which has no text and clears
    // the panel.
    if (typeId < 0) {
        if (titleEdit != nullptr) titleEdit->SetText(kGuideTitle);
        if (descriptionEdit != nullptr) {
            descriptionEdit->SetText(kGuide);
            // Without this, a new text could open at the scroll position of the one before.
            descriptionEdit->ScrollTo(0, 0, true);
        }
        return;
    }
    const std::u16string* text = FindDescription(typeId);
    // The name appears only together with a text. Both branches are made string views because the
    // conditional needs one common type.
    if (titleEdit != nullptr) titleEdit->SetText(text != nullptr ? std::u16string_view(name) : std::u16string_view());
    if (descriptionEdit != nullptr) {
        descriptionEdit->SetText(text != nullptr ? std::u16string_view(*text) : std::u16string_view());
        descriptionEdit->ScrollTo(0, 0, true);
    }
}

void ComponentBoxInfo::ShowDescriptor(const COMP::ComponentDescriptor* descriptor) {
    // Null leaves the present text standing, so a selection that is lost does not blank the panel.
    if (descriptor != nullptr) ShowDescription(descriptor->displayName, descriptor->typeId);
}

void ComponentBoxInfo::SetVerticalExtent(std::int32_t top, std::int32_t bottom) {
    if (descriptionEdit == nullptr) return;
    // The room from the edit's top to the lower end. For 420 to 766 and an edit that starts at 30,
    // d is 316: the edit becomes 306 high and its background 316.
    const std::int32_t d = bottom - top - descriptionEdit->GetBounds().top;
    GP::Rect edit = descriptionEdit->GetBounds();
    // Bounds are set only when the height really changes, so repeated layouts of the same size
    // cost nothing here.
    if (edit.Height() != d - kDescriptionMargin) {
        edit.bottom = edit.top + d - kDescriptionMargin;
        descriptionEdit->SetBounds(edit);
    }
    if (descriptionBackground != nullptr && descriptionBackground->GetBounds().Height() != d) {
        GP::Rect back = descriptionBackground->GetBounds();
        back.bottom = back.top + d;
        descriptionBackground->SetBounds(back);
    }
}

const std::u16string& ComponentBoxInfo::GetTitle() const {
    return titleEdit != nullptr ? titleEdit->GetText() : kEmpty;
}

const std::u16string& ComponentBoxInfo::GetDescription() const {
    return descriptionEdit != nullptr ? descriptionEdit->GetText() : kEmpty;
}

} // namespace MV::TAV::GUI
