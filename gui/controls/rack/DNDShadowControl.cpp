/*
 * Paints the drop shadow in one of two ways: through the base class when a form is embedded, or as
 * a plain tint filled into the picture. SetForm settles which base set-up runs when the control is
 * attached, while Draw looks for the embedded form afresh on each call.
 */
#include "gui/controls/rack/DNDShadowControl.h"

#include "mgl/src/Detail/PictureClipGuard.h"
#include "mgl/src/Forms/Form.h"
#include "mgl/src/Forms/FormManager.h"

namespace MV::TAV::GUI {

namespace {

// The form manager at the top of the chain of containers that hosts the form.
MGL::FormManager* HostingManager(const MGL::Form& form) {
    for (MGL::FormContainer* c = form.GetHost(); c != nullptr; c = c->GetParentContainer())
        if (auto* manager = dynamic_cast<MGL::FormManager*>(c)) return manager;
    return nullptr;
}

} // namespace

void DNDShadowControl::SetForm(MGL::Form* form) {
    // One of a form id, a class name or an embedded form is enough to take the full base path.
    if (GetFormId() == 0 && GetFormClassName().empty() && GetEmbeddedForm() == nullptr) {
        MGL::Control::SetForm(form);
        return;
    }
    SubFormControl::SetForm(form);
}

bool DNDShadowControl::Draw(UIA::Picture& picture, const GP::Region& region) {
    if (GetEmbeddedForm() != nullptr) return SubFormControl::Draw(picture, region);
    MGL::Form* form = GetForm();
    MGL::FormManager* manager = form != nullptr ? HostingManager(*form) : nullptr;
    if (manager == nullptr) return false;
    const MGL::Size extent = manager->GetFormsExtent();
    // Bounds from 900 to 1100 in an extent 1000 wide leave 900 to 1000 to tint.
    const GP::Rect r = GetBounds().Intersection({0, 0, extent.width, extent.height});
    if (r.IsEmpty()) return false;
    region.ForEachRect([&](const GP::Rect& clip) {
        MGL::PictureClipGuard guard(picture);
        guard.InitWithClip(clip);
        picture.FillRectangle(r, kShadowColour);
    });
    return true;
}

} // namespace MV::TAV::GUI
