/*
 * Hosts a component's view, or stands in for it with a name plate that takes clicks and drags.
 * SetForm chooses the plate by its form id, and HandleEvent and Draw test that id before adding
 * anything to the base behaviour. On the plate a press selects the component and takes the mouse
 * capture, and a release that still has the capture counts as a click. A starting drag gives the
 * capture up, so its release is not taken for one.
 */
#include "gui/editor/rack/ComponentUIControl.h"

#include "components/framework/Component.h"
#include "mgl/src/Detail/PictureClipGuard.h"
#include "mgl/src/Forms/Form.h"
#include "rack/database/Database.h"
#include "rack/databases/UIDatabase.h"
#include "rack/databases/UIDatabaseBase.h"
#include "rack/model/Rack.h"

#include "uia/events/Events.h"

namespace MV::TAV::GUI {

namespace {

// Each link from the component to the user interface may be absent; the result is then null, which
// callers must test.
UIDatabaseBase* UserInterfaceOf(const COMP::Component& component) {
    DB::Database* db = component.GetDatabase();
    DB::UIDatabase* uidb = db != nullptr ? db->GetUIDatabase() : nullptr;
    return uidb != nullptr ? uidb->GetUserInterface() : nullptr;
}

} // namespace

MGL::Form* ComponentUIControl::GetViewForm(COMP::Component* c) {
    // The component creates the view of its current mode on demand.
    return c != nullptr ? c->GetCurrentView() : nullptr;
}

bool ComponentUIControl::HandleEvent(std::uint32_t code, void* data) {
    COMP::Component* component = GetComponent();
    if (!ShowsFacePlate() || component == nullptr) return SubFormControl::HandleEvent(code, data);
    DB::Rack* rack = component->GetRack();
    // The drag tracker is fed before the button code below, because a press returns early there
    // and the tracker would otherwise miss it.
    const UIA::DropSource::Result drag = plateDrag.TrackDragStart(code, data);
    if (code == UIA::Event::MouseButton) {
        const auto* m = static_cast<const UIA::MouseButtonEventData*>(data);
        if (m->button == UIA::MouseButtonBit::Left && m->action != UIA::ButtonAction::Released && rack != nullptr) {
            rack->SelectComponent(*component, (m->modifiers & UIA::Modifier::Ctrl) != 0);
            if (MGL::Form* form = GetForm()) form->InvalidateAll();
            SetCapture();
            return true;
        }
        if (m->action == UIA::ButtonAction::Released && HasCapture()) {
            (void)ReleaseCapture();
            // A click, not a drag (which gives the capture up when it starts): the component box follows.
            if (UIDatabaseBase* ui = UserInterfaceOf(*component)) ui->ShowComponentPresetsInBrowser(*component);
            return true;
        }
    }
    if (drag == UIA::DropSource::StartNow) {
        if (HasCapture()) (void)ReleaseCapture();
        if (UIDatabaseBase* ui = UserInterfaceOf(*component)) ui->BeginComponentDrag(*component, nullptr);
        return true;
    }
    return SubFormControl::HandleEvent(code, data);
}

void ComponentUIControl::SetForm(MGL::Form* form) {
    // The plate is the last resort: it needs both no embedded form and no view from the component.
    // The id is set before the base call so that the base finds it when it takes the form.
    if (form != nullptr && GetEmbeddedForm() == nullptr && GetViewForm(GetComponent()) == nullptr)
        SetFormId(kFacePlateFormId);
    SubFormControl::SetForm(form);
    // The flag records that a font was taken, so a repeated SetForm does not take a second one and
    // DetachFromForm releases only what was taken.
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
    const COMP::Component* component = GetComponent();
    if (component == nullptr || !nameFont || GetFormId() != kFacePlateFormId) return drawn;
    const DB::Database* db = component->GetDatabase();
    const std::u16string* type = db != nullptr ? db->GetTypeName(component->GetTypeId()) : nullptr;
    // The type's name from the database is preferred; the component's own name serves when there
    // is no database or no entry for the type.
    const std::u16string& name = type != nullptr ? *type : component->GetName();
    GP::Rect r = GetBounds();
    r.left += kNameLeft;
    // The name is drawn once for each rectangle to repaint, under its own clip but at the same
    // place, so the pieces join up.
    region.ForEachRect([&](const GP::Rect& clip) {
        MGL::PictureClipGuard guard(picture);
        guard.InitWithClip(clip);
        nameText.Draw(picture, r, &name, false);
    });
    return true;
}

} // namespace MV::TAV::GUI
