#include "gui/editor/rack/ComponentUIControl.h"

#include "components/framework/Component.h"
#include "mgl/src/Detail/PictureClipGuard.h"
#include "mgl/src/Forms/Form.h"
#include "rack/database/Database.h"

namespace MV::TAV::GUI {

ComponentUIControl::~ComponentUIControl() {
    // Before the sub-form control goes: the view is the component's and lives on.
    DropEmbeddedForm();
}

MGL::Form* ComponentUIControl::GetViewForm(COMP::Component* c) {
    // The component creates the view of its current mode on demand.
    return c != nullptr ? dynamic_cast<MGL::Form*>(c->GetCurrentView()) : nullptr;
}

bool ComponentUIControl::OwnsEmbeddedForm(const MGL::Form& form) const {
    return &form != hostedView;
}

std::unique_ptr<MGL::Form> ComponentUIControl::CreateForm() {
    // Handed over for hosting only: OwnsEmbeddedForm keeps the control from deleting it.
    hostedView = GetViewForm(component);
    return std::unique_ptr<MGL::Form>(hostedView);
}

void ComponentUIControl::ForgetForm(MGL::Form* form) {
    SubFormControl::ForgetForm(form);
    if (form == hostedView) hostedView = nullptr;
}

void ComponentUIControl::SetForm(MGL::Form* form) {
    if (form != nullptr && GetEmbeddedForm() == nullptr && GetViewForm(component) == nullptr)
        SetFormId(kFacePlateFormId);
    SubFormControl::SetForm(form);
    if (form != nullptr && !nameFont) {
        nameFont = SetItemFont(nameText, kNameFont);
        (void)nameText.SetAlignment(MGL::DETAIL::HorizontalAlign::Left, MGL::DETAIL::VerticalAlign::Centre);
    }
}

void ComponentUIControl::DetachFromForm() {
    if (nameFont) ReleaseItemFont(nameText);
    nameFont = false;
    SubFormControl::DetachFromForm();
}

bool ComponentUIControl::Draw(UIA::Picture& picture, const GP::Region& region) {
    const bool drawn = SubFormControl::Draw(picture, region);
    if (component == nullptr || !nameFont || GetFormId() != kFacePlateFormId) return drawn;
    const DB::Database* db = component->GetDatabase();
    const std::u16string* type = db != nullptr ? db->GetTypeName(component->GetTypeId()) : nullptr;
    const std::u16string& name = type != nullptr ? *type : component->GetName();
    GP::Rect r = GetBounds();
    r.left += kNameLeft;
    region.ForEachRect([&](const GP::Rect& clip) {
        MGL::PictureClipGuard guard(picture);
        guard.InitWithClip(clip);
        nameText.Draw(picture, r, &name, false);
    });
    return true;
}

} // namespace MV::TAV::GUI
