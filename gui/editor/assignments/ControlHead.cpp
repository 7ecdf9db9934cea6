/*
 * Shows one controller's state in a set of controls and sends the user's edits of them to the
 * assignment layer. Show decides what is enabled, and the event handlers build on that: the drag
 * test asks the handle whether it is enabled instead of checking lock and learning again. The
 * stored entry is looked up in the layer again before an edit, because it may have left the layer
 * since Show.
 */
#include "gui/editor/assignments/ControlHead.h"

#include "gui/editor/assignments/AssignmentEditing.h"
#include "gui/editor/panels/PanelSupport.h"

#include "mgl/src/Controls/LabelControl.h"
#include "mgl/src/Controls/SwitchControl.h"
#include "mgl/src/Controls/TextEditControl.h"
#include "uia/events/Events.h"

namespace MV::TAV::GUI {

void ControlHead::OnLoaded() {
    MGL::Form::OnLoaded();
    // Keeps a second load from adding this form twice as a listener, which could handle one action
    // twice.
    if (listening) return;
    for (std::int32_t id : {kName, kLearn, kLock, kMenu})
        if (MGL::Control* c = GetControl(id)) c->AddListener(this);
    listening = true;
    // Starts empty and disabled until the owner shows a controller.
    Show(nullptr);
}

DB::AELayer* ControlHead::Layer() const {
    return LayerOf(GetDatabase());
}

void ControlHead::Show(DB::ControllerEntry* shown) {
    const DB::AELayer* layer = Layer();
    // An entry that is not in the layer counts as null, so the code below has to test only entry;
    // a non-null entry also means that layer is not null.
    entry = layer != nullptr && layer->IndexOf(shown) >= 0 ? shown : nullptr;
    auto* name = ControlAs<MGL::TextEditControl>(*this, kName);
    auto* source = ControlAs<MGL::LabelControl>(*this, kSource);
    const bool editable = entry != nullptr && !entry->IsLocked();
    if (name != nullptr) {
        name->UpdateText(entry != nullptr ? layer->GetControllerName(entry) : std::u16string{});
        name->SetEnabled(editable);
    }
    if (source != nullptr) source->SetText(entry != nullptr ? DescribeSource(*layer, *entry) : std::u16string{});
    // The foot controller's elements have their numbers for good.
    const int index = layer != nullptr ? layer->IndexOf(entry) : -1;
    // Learning needs an unlocked controller past the fixed ones; an index below
    // kFixedControllerCount leaves the switch disabled.
    const bool learnable = editable && index >= DB::AELayer::kFixedControllerCount;
    SetSwitchValue(*this, kLearn, entry != nullptr && layer->GetLearnController() == entry ? 1 : 0);
    SetSwitchValue(*this, kLock, entry != nullptr && entry->IsLocked() ? 1 : 0);
    if (MGL::Control* c = GetControl(kLearn)) c->SetEnabled(learnable);
    if (MGL::Control* c = GetControl(kLock)) c->SetEnabled(entry != nullptr);
    if (MGL::Control* c = GetControl(kMenu)) c->SetEnabled(entry != nullptr);
    if (MGL::Control* c = GetControl(kDragHandle)) c->SetEnabled(editable && entry->IsLearned());
}

bool ControlHead::HandleEvent(std::uint32_t code, void* data) {
    if (code == UIA::Event::MouseButton && entry != nullptr) {
        const auto& mouse = *static_cast<const UIA::MouseButtonEventData*>(data);
        const MGL::Control* handle = GetControl(kDragHandle);
        // Show enables the handle only for an unlocked, learned controller, so this test keeps
        // others from being dragged. Presses elsewhere go on to the base form.
        if (handle != nullptr && handle->IsEnabled() && handle->GetBounds().ContainsPoint({mouse.x, mouse.y}) &&
            mouse.button == UIA::MouseButtonBit::Left && mouse.action == UIA::ButtonAction::Pressed) {
            if (const DB::AELayer* layer = Layer()) StartControllerDrag(*this, GetDatabase(), layer->IndexOf(entry));
            return true;
        }
    }
    return MGL::Form::HandleEvent(code, data);
}

bool ControlHead::OnControlEvent(std::int32_t controlId, std::uint32_t code, void* data) {
    DB::AELayer* layer = Layer();
    if (code != MGL::Notify::Action || layer == nullptr || entry == nullptr || layer->IndexOf(entry) < 0) return false;
    switch (controlId) {
    case kName: {
        const auto* edit = static_cast<const MGL::TextEditEventData*>(data);
        std::u16string text = edit != nullptr && edit->text != nullptr ? std::u16string(edit->text) : std::u16string{};
        // Keeping the shown name is no new name; the default name typed back clears the label.
        if (text == layer->GetControllerName(entry)) return true;
        // This comes after the test for the shown name, so confirming an unchanged default name
        // returns without touching the layer.
        if (text == layer->GetDefaultControllerName(entry)) text.clear();
        (void)layer->SetControllerLabel(*entry, text);
        return true;
    }
    case kLearn: {
        const auto* learn = ControlAs<MGL::SwitchControl>(*this, kLearn);
        // Learning follows the switch's value, and off passes null to end it; the lock below flips
        // the entry's own state instead of reading its switch.
        layer->SetLearnController(learn != nullptr && learn->GetValue() != 0 ? entry : nullptr);
        return true;
    }
    case kLock:
        (void)layer->SetControllerLocked(*entry, !entry->IsLocked());
        return true;
    case kMenu:
        if (const MGL::Control* menu = GetControl(kMenu))
            OpenControllerMenu(*this, GetDatabase(), {menu->GetBounds().left, menu->GetBounds().bottom}, *entry);
        return true;
    default:
        return false;
    }
}

} // namespace MV::TAV::GUI
