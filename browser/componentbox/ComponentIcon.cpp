/*
 * Builds one cell of the component box from an embedded form, looking up its frame selector,
 * picture label and name label by id. The constructor stores only the type, picture and name;
 * SetForm finds the child controls and fills them. SetLook records a state and ApplyLook pushes it
 * into the children, so the stored look outlives a change of form.
 */
#include "browser/componentbox/ComponentIcon.h"

#include "mgl/src/Controls/LabelControl.h"
#include "mgl/src/Controls/SelectorControl.h"
#include "mgl/src/Forms/Form.h"

namespace MV::TAV::GUI {

namespace {
constexpr std::uint32_t kLookCount = 5;
}

ComponentIcon::ComponentIcon(int typeId_, std::int32_t pictureId_, std::u16string name_)
    : typeId(typeId_)
    , pictureId(pictureId_)
    , name(std::move(name_)) {
    SetId(typeId + kIdOffset);
    SetBounds({0, 0, kWidth, kHeight});
    SetFormId(kFormId);
}

void ComponentIcon::SetForm(MGL::Form* form) {
    MGL::SubFormControl::SetForm(form);
    MGL::Form* cell = GetEmbeddedForm();
    // Without an embedded form the child pointers keep their values, and a look set so far stays
    // stored for later.
    if (cell == nullptr) return;
    frameSelector = dynamic_cast<MGL::SelectorControl*>(cell->GetControl(kFrameSelectorId));
    pictureLabel = dynamic_cast<MGL::LabelControl*>(cell->GetControl(kPictureLabelId));
    nameLabel = dynamic_cast<MGL::LabelControl*>(cell->GetControl(kNameLabelId));
    if (frameSelector != nullptr) {
        // A strip of frames, one per look, shown as it is even though the selector takes no input.
        frameSelector->SetKnob(true);
        frameSelector->SetDisabledFrame(false);
        frameSelector->SetEnabled(false);
        // Five frames span four steps, so the selector runs from 0 to 4 and a look's number is its
        // frame: SelectedHover (3) shows value 3. A new IconLook value needs kLookCount raised and
        // a matching frame.
        frameSelector->SetStepCount(kLookCount - 1);
        frameSelector->SetMinimum(0.0f);
        frameSelector->SetMaximum(static_cast<float>(kLookCount - 1));
        frameSelector->SetValue(0.0f);
    }
    if (pictureLabel != nullptr) {
        pictureLabel->SetEnabled(false);
        if (pictureId != 0) {
            pictureLabel->SetPanelType(static_cast<std::uint32_t>(MGL::DETAIL::PanelKind::PictureFrame));
            pictureLabel->SetBackgroundPicture(static_cast<std::uint32_t>(pictureId));
        }
    }
    if (nameLabel != nullptr) {
        nameLabel->SetEnabled(false);
        nameLabel->SetFont(kNameFont);
        if (!name.empty()) nameLabel->SetText(name);
    }
    // Replaces the value 0 set above with the stored look, which may have been chosen before the
    // cell had a form.
    ApplyLook();
}

void ComponentIcon::DetachFromForm() {
    // Cleared before the base class detaches, so ApplyLook and GetShownPicture find null rather
    // than controls of a form the cell has left.
    frameSelector = nullptr;
    nameLabel = nullptr;
    pictureLabel = nullptr;
    MGL::SubFormControl::DetachFromForm();
}

const UIA::Picture* ComponentIcon::GetShownPicture() const {
    return pictureLabel != nullptr && pictureId != 0 ? pictureLabel->GetItem().GetPicture() : nullptr;
}

void ComponentIcon::SetLook(IconLook newLook) {
    if (newLook == look) return;
    look = newLook;
    ApplyLook();
}

void ComponentIcon::ApplyLook() {
    // Pressed counts as selected here, so the name keeps font 46 while the mouse button is down
    // and uses 40 only for Normal and Hover.
    const bool selected = look == IconLook::Selected || look == IconLook::SelectedHover || look == IconLook::Pressed;
    if (frameSelector != nullptr) frameSelector->SetValue(static_cast<float>(look));
    if (nameLabel != nullptr) nameLabel->SetFont(selected ? kSelectedNameFont : kNameFont);
    Invalidate();
}

} // namespace MV::TAV::GUI
