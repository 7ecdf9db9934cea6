/*
 * Fills one list row from a controller entry and turns mouse presses on it into a selection, a
 * menu or a drag. Show stores the entry pointer that HandleEvent acts on later, and both check it
 * against the layer with IndexOf, since the layer may have changed in between. An empty row leaves
 * its mouse events to the base form.
 */
#include "gui/editor/assignments/ControlElement.h"

#include "gui/editor/assignments/AssignmentEditing.h"
#include "gui/editor/panels/PanelSupport.h"

#include "mgl/src/Controls/LabelControl.h"
#include "uia/events/Events.h"

#include <string>
#include <vector>

namespace MV::TAV::GUI {

namespace {

void SetLabel(const MGL::Form& form, std::int32_t id, const std::u16string& text) {
    if (auto* label = ControlAs<MGL::LabelControl>(form, id); label != nullptr && label->GetText() != text)
        label->SetText(text);
}

std::u16string Number(std::size_t n) {
    const std::string text = std::to_string(n);
    return {text.begin(), text.end()};
}

} // namespace

void ControlElement::Show(DB::ControllerEntry* shown) {
    entry = shown;
    const DB::AELayer* layer = LayerOf(GetDatabase());
    const int index = layer != nullptr ? layer->IndexOf(entry) : -1;
    if (index < 0) {
        // An entry the layer does not know is dropped, so GetEntry gives null and a press on the
        // blank row selects nothing.
        entry = nullptr;
        for (std::int32_t id : {kNumber, kTitle, kSource, kCount})
            SetLabel(*this, id, {});
        SetControlShown(*this, kLocked, false);
        SetControlShown(*this, kSelection, false);
        return;
    }
    SetLabel(*this, kNumber, Number(static_cast<std::size_t>(index) + 1));
    SetLabel(*this, kTitle, layer->GetControllerName(entry));
    // What it drives, once it drives something; else where it comes from.
    const std::vector<std::size_t> own = layer->GetAssignmentsOf(*entry);
    // A controller with two targets describes the first of them; while it is being learned it
    // describes its source instead.
    SetLabel(*this, kSource,
             own.empty() || layer->GetLearnController() == entry
                 ? DescribeSource(*layer, *entry)
                 : DescribeTarget(GetDatabase(), layer->GetAssignment(own.front())));
    const std::size_t assigned = own.size();
    SetLabel(*this, kCount, assigned > 0 ? Number(assigned) : std::u16string{});
    SetControlShown(*this, kLocked, entry->IsLocked());
    SetControlShown(*this, kSelection, entry->selected);
}

bool ControlElement::HandleEvent(std::uint32_t code, void* data) {
    if (code != UIA::Event::MouseButton || entry == nullptr) return MGL::Form::HandleEvent(code, data);
    const auto& mouse = *static_cast<const UIA::MouseButtonEventData*>(data);
    if (mouse.action == UIA::ButtonAction::Released) return true;
    DB::AELayer* layer = LayerOf(GetDatabase());
    if (layer == nullptr || layer->IndexOf(entry) < 0) return true;
    // Kept apart from the member, because selecting can make the editor refresh, and Show may then
    // give this row another entry.
    DB::ControllerEntry& pressed = *entry;
    const bool add = (mouse.modifiers & UIA::Modifier::Ctrl) != 0;
    // Ctrl extends the selection with the left button alone; a Ctrl right press selects just this
    // controller before its menu opens.
    if (!(add && mouse.button == UIA::MouseButtonBit::Left))
        layer->SelectController(&pressed, false);
    else
        layer->SelectController(&pressed, true);
    if (mouse.button == UIA::MouseButtonBit::Right) {
        OpenControllerMenu(*this, GetDatabase(), {mouse.x, mouse.y}, pressed);
        return true;
    }
    // Only a learned, unlocked controller has a number to give a parameter.
    if (mouse.button == UIA::MouseButtonBit::Left && mouse.action == UIA::ButtonAction::Pressed && !add &&
        pressed.IsLearned() && !pressed.IsLocked())
        StartControllerDrag(*this, GetDatabase(), layer->IndexOf(&pressed));
    return true;
}

} // namespace MV::TAV::GUI
