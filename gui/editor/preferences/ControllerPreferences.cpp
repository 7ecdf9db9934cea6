/*
 * Fits an embedded editor form and two buttons to the page's size and routes the buttons to the
 * assignment layer. The first OnLoaded looks up the controls, registers the listener and calls
 * SetSize again, because earlier calls found no editor and stopped after the base form.
 */
#include "gui/editor/preferences/ControllerPreferences.h"

#include "gui/editor/assignments/AssignmentEditing.h"
#include "gui/editor/assignments/ControlEditor.h"
#include "gui/editor/panels/PanelSupport.h"

#include "mgl/src/Controls/SubFormControl.h"

namespace MV::TAV::GUI {

void ControllerPreferences::OnLoaded() {
    MGL::Form::OnLoaded();
    if (listening) return;
    editorControl = ControlAs<MGL::SubFormControl>(*this, kEditor);
    editorForm = editorControl != nullptr ? dynamic_cast<ControlEditor*>(editorControl->GetEmbeddedForm()) : nullptr;
    background = GetControl(kBackground);
    for (std::int32_t id : {static_cast<std::int32_t>(kAddController), static_cast<std::int32_t>(kDeleteController)})
        if (MGL::Control* c = GetControl(id)) c->AddListener(this);
    listening = true;
    SetSize(GetSize());
}

void ControllerPreferences::OnDatabaseSet() {
    if (editorForm != nullptr) ShareDatabaseWith(*editorForm);
}

void ControllerPreferences::SetSize(MGL::Size size) {
    MGL::Form::SetSize(size);
    if (editorControl == nullptr) return;
    GP::Rect editor = editorControl->GetBounds();
    // At a height of 400 the editor ends at 366. A page too low to reach below the editor's top
    // leaves its bounds unchanged.
    const std::int32_t bottom = size.height - kButtonRow - kButtonGap;
    if (bottom > editor.top && editor.bottom != bottom) {
        editor.bottom = bottom;
        editorControl->SetBounds(editor);
    }
    if (editorForm != nullptr) editorForm->SetSize({editor.Width(), editor.Height()});
    if (background != nullptr) {
        GP::Rect r = background->GetBounds();
        // The background's height is measured from its own top: with the editor's bottom at 366 it
        // becomes 370 high.
        r.bottom = r.top + editor.bottom + kButtonGap;
        if (r != background->GetBounds()) background->SetBounds(r);
    }
    for (std::int32_t id : {static_cast<std::int32_t>(kAddController), static_cast<std::int32_t>(kDeleteController)}) {
        MGL::Control* button = GetControl(id);
        if (button == nullptr) continue;
        GP::Rect r = button->GetBounds();
        // Centres the button in its row: at page height 400, a button 20 high gets its top at 375.
        const std::int32_t top = size.height - kButtonRow + (kButtonRow - r.Height()) / 2;
        if (r.top != top) {
            r = {r.left, top, r.right, top + r.Height()};
            button->SetBounds(r);
        }
    }
}

bool ControllerPreferences::OnControlEvent(std::int32_t controlId, std::uint32_t code, void* /*data*/) {
    if (code != MGL::Notify::Action) return false;
    // Without a layer the clicks below are still consumed but change nothing.
    DB::AELayer* layer = LayerOf(GetDatabase());
    if (controlId == kAddController) {
        if (layer != nullptr) (void)layer->AddNewController(-1);
        return true;
    }
    if (controlId == kDeleteController) {
        if (layer != nullptr) layer->DeleteSelectedController();
        return true;
    }
    return false;
}

} // namespace MV::TAV::GUI
