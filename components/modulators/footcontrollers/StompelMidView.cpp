/*
 * Turns pointer events over the board into hover light, controller selection, drags and assignment
 * menus. HandleEvent hit-tests the table's controls, selects the controller through the panel host
 * and offers a press on a scribble strip to PressOnStrip before the base class gets it. The
 * hovered bar and the press latch carry state from one event to the next, and SetUpControls resets
 * both. Markers, lock marks and the preset number are set again from the panel host, the
 * assignment layer and the manager when the base class refreshes the view.
 */
#include "components/modulators/footcontrollers/StompelMidView.h"

#include "components/framework/ui/CapsulePoller.h"
#include "components/modulators/footcontrollers/StompelManager.h"
#include "gui/controls/bound/TavSelectorControl.h"
#include "gui/controls/bound/TavSwitchControl.h"
#include "gui/controls/meters/LevelMeter.h"
#include "mgl/src/Controls/SwitchControl.h"
#include "mgl/src/Forms/FormContainer.h"
#include "mgl/src/Forms/Frame.h"
#include "rack/databases/AELayer.h"
#include "rack/databases/RealTimeControlDB.h"
#include "rack/databases/UIDatabaseBase.h"

#include "gp/text/Numbers.h"
#include "uia/dragdrop/DragDrop.h"
#include "uia/events/Events.h"

namespace MV::TAV::COMP {

namespace {

// Must agree with what EntryOfCode returns for the pedal, since a drag and the editor's selection
// use the same entry numbers.
constexpr int kPedalEntry = 0;

// The right and bottom edges are outside, so a point on the border of two adjoining areas belongs
// to one of them: with left 10 and right 20, x = 10 and x = 19 are in, x = 20 is not.
[[nodiscard]] bool Holds(const GP::Rect& r, GP::Point p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

} // namespace

void StompelMidView::SetUpControls() {
    StompelView::SetUpControls();
    for (const StompelViewControls& c : table.controls) {
        // The layer's entry differs from the code: code 0 gives entry 2, the kick-down's code 8
        // gives entry 1.
        const int entry = EntryOfCode(c.code);
        if (c.code == kManagerPedal) {
            if (auto* pedal = dynamic_cast<GUI::TavSelectorControl*>(GetControl(StompelViewId::kPedal)))
                pedal->SetControllerSlot(kPedalEntry, false);
        } else {
            // A click on the foot switch presses it, as on the board; its controller is dragged by its scribble
            // strip (a drag that began on the press would swallow every click).
            for (const std::int32_t id : c.images)
                if (auto* image = dynamic_cast<GUI::TavSwitchControl*>(GetControl(id)))
                    image->SetControllerSlot(entry, false);
        }
        // The hover bars only show.
        SetControlDisabled(c.hover, true);
        SetControlValue(c.hover, 0.0f);
        SetControlDisabled(c.marker, true);
    }
    // Every hover bar was just set dark, so the remembered bar has to be none as well.
    hovered = 0;
    pressLatched = false;
}

// The first row whose area holds the point wins, and a control the form lacks is skipped. The
// pedal is tested by its own area because its row has no image ids. Without a match the default
// Hit comes back, with kNoControllerCode and hover bar 0.
StompelMidView::Hit StompelMidView::HitTestController(GP::Point p) const {
    for (const StompelViewControls& c : table.controls) {
        const std::int32_t area = c.code == kManagerPedal ? StompelViewId::kPedalArea : c.images[0];
        const MGL::Control* control = GetControl(area);
        if (control != nullptr && Holds(control->GetBounds(), p)) return {c.code, c.hover};
    }
    return {};
}

// Id 0 means that no bar is lit, so callers may pass the remembered bar without testing it.
void StompelMidView::LightHover(std::int32_t id, bool on) {
    if (id != 0) SetControlValue(id, on ? 1.0f : 0.0f);
}

bool StompelMidView::HandleEvent(std::uint32_t code, void* data) {
    if (!IsLoaded() || data == nullptr) return StompelView::HandleEvent(code, data);
    // Leaving puts out the bar but keeps the press latch; only a later move over a spot without a
    // controller clears that.
    if (code == UIA::Event::MouseLeave) {
        LightHover(hovered, false);
        hovered = 0;
        return StompelView::HandleEvent(code, data);
    }
    if (code == UIA::Event::MouseMove) {
        const auto* m = static_cast<const UIA::MouseEventData*>(data);
        const Hit hit = HitTestController({m->x, m->y});
        if (hit.code != kNoControllerCode) {
            // The old bar goes out before another is lit, so moving straight from one switch to
            // its neighbour leaves no more than one bar on.
            if (hovered != 0 && hovered != hit.hover) {
                LightHover(hovered, false);
                hovered = 0;
            }
            // After a press the bar stays dark while the pointer remains over controllers, even if
            // it crosses from one to the next. The latch has to be cleared by a move outside them
            // first.
            if (pressLatched) return StompelView::HandleEvent(code, data);
            LightHover(hit.hover, true);
            hovered = hit.hover;
            return true;
        }
        pressLatched = false;
        if (hovered == 0) return StompelView::HandleEvent(code, data);
        LightHover(hovered, false);
        hovered = 0;
        return true;
    }
    // Releases come through here too: they also darken the bar, set the latch and select the
    // controller.
    if (code == UIA::Event::MouseButton) {
        const auto* m = static_cast<const UIA::MouseButtonEventData*>(data);
        LightHover(hovered, false);
        hovered = 0;
        pressLatched = true;
        const Hit hit = HitTestController({m->x, m->y});
        if (hit.code != kNoControllerCode) {
            if (FootControllerPanelHost* host = GetPanelHost()) {
                host->SelectController(EntryOfCode(hit.code));
                // The markers follow the selection at once instead of waiting for the next tick to
                // notice a new layer revision.
                HighlightAssignedControl();
            }
        }
        // A release never starts a drag or opens a menu. A press that no strip takes goes on to
        // the base class, even if it has just selected a controller.
        const int strip = StripAt({m->x, m->y});
        if (strip != kNoControllerCode && m->action != UIA::ButtonAction::Released && PressOnStrip(strip, *m))
            return true;
    }
    return StompelView::HandleEvent(code, data);
}

// Code 3 is looked up as control 9003, while the pedal's strip is the same area that the hit test
// uses.
int StompelMidView::StripAt(GP::Point p) const {
    for (const StompelViewControls& c : table.controls) {
        const MGL::Control* control = GetControl(StompelViewId::StripOf(c.code));
        if (control != nullptr && Holds(control->GetBounds(), p)) return c.code;
    }
    return kNoControllerCode;
}

bool StompelMidView::PressOnStrip(int code, const UIA::MouseButtonEventData& m) {
    const int entry = EntryOfCode(code);
    if (m.button == UIA::MouseButtonBit::Left) {
        MGL::FormContainer* host = GetHost();
        MGL::Frame* frame = host != nullptr ? host->GetFrame() : nullptr;
        // The payload is a local passed by address, so it is valid only until this branch returns.
        // The press counts as taken whatever the drag's outcome.
        GUI::DragDropControlAssignmentData payload(entry, nullptr);
        (void)UIA::DragDropManager::StartInternalDrag(&payload, UIA::DropEffect::Link,
                                                      frame != nullptr ? frame->GetWindow() : nullptr);
        return true;
    }
    if (m.button != UIA::MouseButtonBit::Right) return false;
    // The controller's own menu: its lock, its hold mode and the parameters it may be given.
    GUI::UIDatabaseBase* ui = GetUserInterface();
    const Component* component = GetComponent();
    DB::Database* db = component != nullptr ? component->GetDatabase() : nullptr;
    DB::RealTimeControlDB* rt = db != nullptr ? db->GetRealTimeControlDB() : nullptr;
    // Without a user interface or a rack there is nothing to show, and false lets the press go on
    // to the base class.
    if (ui == nullptr || rt == nullptr) return false;
    DB::ControllerEntry* controller = rt->GetLayer().GetController(static_cast<std::size_t>(entry));
    if (controller == nullptr) return false;
    // The event's point is in form coordinates and is converted in place before the menu is opened
    // there.
    GP::Point at{m.x, m.y};
    (void)PointToScreen(at);
    ui->ShowAssignmentMenu(at, *controller);
    return true;
}

// The editor's visibility is set from the switch's present value, not toggled, so the two cannot
// drift apart here. The command is taken even when no panel host exists.
bool StompelMidView::HandleMenuCommand(std::int32_t controlId, void* event) {
    if (controlId == StompelViewId::kEditorSwitch) {
        const auto* sw = dynamic_cast<const MGL::SwitchControl*>(GetControl(StompelViewId::kEditorSwitch));
        if (FootControllerPanelHost* host = GetPanelHost())
            host->SetAssignmentVisible(sw != nullptr && sw->GetValue() != 0);
        return true;
    }
    return StompelView::HandleMenuCommand(controlId, event);
}

void StompelMidView::HighlightAssignedControl() {
    const FootControllerPanelHost* host = GetPanelHost();
    const bool shown = host != nullptr && host->IsAssignmentVisible();
    SetControlValue(StompelViewId::kEditorSwitch, shown ? 1.0f : 0.0f);
    const int entry = host != nullptr ? host->GetSelectedController() : -1;
    // The host speaks in entries and the table in codes. With the editor hidden or nothing
    // selected, the value is kNoControllerCode, which no row of the tables carries, so every
    // marker goes dark.
    const int selected = shown && entry >= 0 ? DB::ControllerNumberToControlIndex(entry) : kNoControllerCode;
    for (const StompelViewControls& c : table.controls)
        SetControlValue(c.marker, c.code == selected ? 1.0f : 0.0f);
}

void StompelMidView::RefreshControllerTexts() {
    StompelManagerAU* manager = GetManager();
    // Without the preset browser there is no number to show.
    if (const std::optional<int> number = manager != nullptr ? manager->ReadPresetNumber() : std::nullopt) {
        // A manager that gives no number leaves the display as it was; kNoPreset is a real answer
        // and shows as dashes.
        SetControlText(StompelViewId::kNumber,
                       *number == PresetNumberSource::kNoPreset ? u"---" : GP::IntToWString(*number));
    }
    StompelView::RefreshControllerTexts();
    const DB::AELayer* layer = GetLayer();
    for (const StompelViewControls& c : table.controls) {
        // This lookup takes the controller's code, unlike GetController in PressOnStrip, which
        // takes the entry. Without a layer the lock mark is hidden.
        const DB::ControllerEntry* entry = layer != nullptr ? layer->GetStompelController(c.code) : nullptr;
        SetControlDisabled(c.lock, true);
        SetControlShown(c.lock, entry != nullptr && entry->IsLocked());
    }
}

void StompelMidView::OnLayerChanged() {
    // The base call only marks the texts as dirty. OnTimer refreshes them later in the same tick,
    // after the markers have moved.
    StompelView::OnLayerChanged();
    // The assignment editor may have chosen another controller.
    if (IsLoaded()) HighlightAssignedControl();
}

float StompelMidView::GetPedalLevel() const {
    const auto* meter = dynamic_cast<const GUI::LevelMeter*>(GetControl(StompelViewId::kPedalMeter));
    return meter != nullptr ? meter->GetLevel() : -1.0f;
}

} // namespace MV::TAV::COMP
