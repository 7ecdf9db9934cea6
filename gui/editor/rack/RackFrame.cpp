/*
 * Runs the frame around one rack component, from creation to repaint. RackFrameControl creates the
 * form and hands it the component and its power parameter; OnLoaded then finds the controls, sets
 * up the view and fits the frame's height to it. Button clicks change the component's view mode or
 * power, and ArrangeControls derives the buttons' places and values from the component afterwards.
 * Draw compares selection and power with what the switches show, so changes made elsewhere appear
 * at a repaint.
 */
#include "gui/editor/rack/RackFrame.h"

#include "components/framework/Component.h"
#include "components/framework/ParameterUndoRecord.h"
#include "mgl/src/Controls/SwitchControl.h"
#include "mgl/src/Detail/PictureClipGuard.h"
#include "mgl/src/Forms/ScrollableForm.h"
#include "rack/model/Rack.h"

#include "uia/events/Events.h"

#include <typeinfo>

namespace MV::TAV::GUI {

namespace {

using COMP::ViewMode;

// A size button is offered only where it changes the form: a component that shows one form at several sizes has
// nothing to switch between.
bool OffersSmallAndMid(const COMP::Component& c) {
    return c.HasSmallView() && c.HasMidView() && c.GetSmallFormNumber() != c.GetMidFormNumber();
}

// Compared with the mid form, not the small one, because the big button toggles between Mid and
// Big.
bool OffersBig(const COMP::Component& c) {
    return c.HasBigView() && c.GetBigFormNumber() != c.GetMidFormNumber();
}

} // namespace

// Gives null both for a missing id and for a control of another class, so callers test the result.
MGL::SwitchControl* RackFrame::Switch(std::int32_t id) const {
    return dynamic_cast<MGL::SwitchControl*>(GetControl(id));
}

void RackFrame::Hide(MGL::Control* control) {
    Show(control, false);
}

// Accepts null, which lets callers pass controls that the form may lack.
void RackFrame::Show(MGL::Control* control, bool on) {
    if (control == nullptr) return;
    control->SetVisible(on);
    control->SetEnabled(on);
}

void RackFrame::OnLoaded() {
    // Without a component this part is skipped and viewControl stays null, so a later call can
    // still set up the view. The view mode is chosen first because the form number read below
    // depends on it.
    if (viewControl == nullptr && component != nullptr) {
        COMP::ChooseFirstViewMode(*component);
        viewControl = dynamic_cast<ComponentUIControl*>(GetControl(kViewId));
        if (viewControl != nullptr) {
            viewControl->SetComponent(component);
            viewControl->SetFormId(static_cast<std::uint32_t>(component->GetCurrentFormNumber()));
        }
    }
    // Guarded separately from the view, so that a repeated call does not add the listener again
    // once the switches are bound.
    if (!bound) {
        onOffSwitch = Switch(kOnOffId);
        sizeButton = Switch(kSizeButtonId);
        bigButton = Switch(kBigButtonId);
        selectionIndicator = Switch(kSelectionId);
        for (MGL::Control* c : {static_cast<MGL::Control*>(onOffSwitch), static_cast<MGL::Control*>(sizeButton),
                                static_cast<MGL::Control*>(bigButton)})
            if (c != nullptr) c->AddListener(this);
        // The lamp only displays the selection: it stays visible but disabled.
        if (selectionIndicator != nullptr) {
            selectionIndicator->SetEnabled(false);
            selectionIndicator->SetVisible(true);
        }
        bound = onOffSwitch != nullptr || sizeButton != nullptr;
    }
    Form::OnLoaded();
    if (viewControl != nullptr) {
        if (MGL::Form* view = viewControl->GetEmbeddedForm()) {
            // A scrolling view shows all of its content: the frame grows to it instead.
            const auto* scrolling = dynamic_cast<const MGL::ScrollableForm*>(view);
            const MGL::Size size = scrolling != nullptr ? scrolling->GetContentExtent() : view->GetSize();
            const GP::Rect b = viewControl->GetBounds();
            viewControl->SetBounds({b.left, b.top, b.left + size.width, b.top + size.height});
            if (size.width == GetSize().width) viewControl->SetLayer(MGL::kTopResourceLayer);
        }
        // The frame takes the view's height and keeps its own width.
        const std::int32_t height = viewControl->GetBounds().Height();
        if (height != GetSize().height) SetSize({GetSize().width, height});
    }
    ArrangeControls();
}

// Stacks the buttons from the top down. With a switch 20 high, the size button starts at 23; if
// that is 12 high, the big button starts at 36. Without a power switch the first button starts at
// 2.
void RackFrame::ArrangeControls() {
    if (component == nullptr) return;
    std::int32_t y = kTopWithoutSwitch;
    if (onOffSwitch != nullptr) {
        if (component->HasPowerSwitch())
            y = onOffSwitch->GetBounds().Height() + kGapBelowSwitch;
        else
            Hide(onOffSwitch);
    }
    auto moveTo = [](MGL::Control* c, std::int32_t top) {
        const GP::Rect b = c->GetBounds();
        c->SetBounds({b.left, top, b.right, top + b.Height()});
    };
    if (sizeButton != nullptr) {
        moveTo(sizeButton, y);
        // A hidden size button does not advance y, so the big button takes its place.
        if (!OffersSmallAndMid(*component))
            Hide(sizeButton);
        else
            y += sizeButton->GetBounds().Height() + kButtonGap;
    }
    if (bigButton != nullptr) moveTo(bigButton, y);
    if (onOffParameter != nullptr && onOffSwitch != nullptr)
        onOffSwitch->SetValue(onOffParameter->GetNormalized() >= 0.5f ? 1 : 0);
    switch (component->GetViewMode()) {
    case ViewMode::Small:
        Hide(bigButton);
        if (sizeButton != nullptr) sizeButton->SetValue(1);
        break;
    case ViewMode::Mid:
        Show(bigButton, OffersBig(*component));
        if (sizeButton != nullptr) sizeButton->SetValue(0);
        if (bigButton != nullptr) bigButton->SetValue(0);
        break;
    // The big button is shown here without asking OffersBig, as it is the direct way back to Mid.
    case ViewMode::Big:
        Show(bigButton, true);
        if (bigButton != nullptr) bigButton->SetValue(1);
        break;
    default:
        break;
    }
}

bool RackFrame::OnControlEvent(std::int32_t controlId, std::uint32_t code, void* data) {
    (void)data;
    if (code != MGL::Notify::Action || component == nullptr) return false;
    switch (controlId) {
    case kOnOffId:
        WritePowerFromPlainSwitch();
        return true;
    case kSizeButtonId:
        // Both Mid and Big lead to Small; only Small leads to Mid.
        component->SetViewMode(component->GetViewMode() != ViewMode::Small ? ViewMode::Small : ViewMode::Mid);
        break;
    case kBigButtonId:
        component->SetViewMode(component->GetViewMode() == ViewMode::Mid ? ViewMode::Big : ViewMode::Mid);
        break;
    default:
        return false;
    }
    // Rereads the mode from the component, so the buttons show the mode it actually holds.
    ArrangeControls();
    return true;
}

// The exact typeid test matters: a dynamic_cast would also accept classes derived from
// SwitchControl.
void RackFrame::WritePowerFromPlainSwitch() {
    // A parameter-bound switch writes its parameter itself; a plain one leaves it to the frame.
    if (onOffSwitch == nullptr || typeid(*onOffSwitch) != typeid(MGL::SwitchControl)) return;
    auto* power = dynamic_cast<COMP::BoolParameter*>(onOffParameter);
    DB::Rack* rack = component != nullptr ? component->GetRack() : nullptr;
    // The change runs as a rack command with an undo record, so both the rack and a bool parameter
    // are needed; otherwise nothing is written.
    if (power == nullptr || rack == nullptr) return;
    (void)rack->PerformCommand(std::make_unique<ParameterUndoRecord<bool>>(*power, onOffSwitch->GetValue() != 0),
                               DB::AudioChange::Rebuild);
}

bool RackFrame::Draw(UIA::Picture& picture, const GP::Region& region) {
    const bool drawn = Form::Draw(picture, region);
    DB::Rack* rack = component != nullptr ? component->GetRack() : nullptr;
    // A non-null rack implies a non-null component, which makes the dereference valid.
    const bool selected = rack != nullptr && rack->IsSelected(*component);
    if (rack != nullptr && selectionIndicator != nullptr) {
        if ((selected ? 1u : 0u) != selectionIndicator->GetValue()) selectionIndicator->SetValue(selected ? 1 : 0);
    }
    // A selected component is seen at a glance: an outline in the accent colour around its view, not only its lamp.
    // The whole frame is drawn again when the selection changed, so that the outline comes and goes in one piece.
    if (selected != outlined) {
        // Stored before the repaint is requested, so the next Draw finds both values equal and
        // does not request another.
        outlined = selected;
        InvalidateAll();
    }
    if (selected && viewControl != nullptr) {
        const GP::Rect b = viewControl->GetBounds();
        region.ForEachRect([&](const GP::Rect& clip) {
            MGL::PictureClipGuard guard(picture);
            guard.InitWithClip(clip);
            // Nested one-pixel rectangles grow inwards: for a 100 by 60 view, the second is 98 by
            // 58, offset by 1.
            for (std::int32_t i = 0; i < kSelectionOutline; ++i)
                picture.DrawRect(b.left + i, b.top + i, b.Width() - 2 * i, b.Height() - 2 * i, kSelectionColour);
        });
    }
    // A plain power switch shows outside changes (automation, a controller, undo) at the next repaint.
    if (onOffParameter != nullptr && onOffSwitch != nullptr && typeid(*onOffSwitch) == typeid(MGL::SwitchControl)) {
        const std::uint32_t on = onOffParameter->GetNormalized() >= 0.5f ? 1 : 0;
        if (on != onOffSwitch->GetValue()) onOffSwitch->SetValue(on);
    }
    return drawn;
}

bool RackFrameControl::HandleEvent(std::uint32_t code, void* data) {
    if (code == UIA::Event::MouseButton) {
        const auto* m = static_cast<const UIA::MouseButtonEventData*>(data);
        // A press inside the frame focuses it in the parent form, and the event still goes on to
        // the base class.
        if (m->action != UIA::ButtonAction::Released)
            if (MGL::Form* form = GetForm()) form->SetFocus(this, IsFocusable());
    }
    return SubFormControl::HandleEvent(code, data);
}

std::unique_ptr<MGL::Form> RackFrameControl::CreateForm() {
    std::unique_ptr<MGL::Form> form = SubFormControl::CreateForm();
    if (auto* frame = dynamic_cast<RackFrame*>(form.get())) {
        // The pointer is copied here, so the control's component must be set before the form is
        // created; setting it later does not reach this frame.
        frame->SetComponent(component);
        COMP::ComponentAudioBase* unit = component != nullptr ? component->GetAudio() : nullptr;
        if (unit != nullptr && component->HasPowerSwitch())
            frame->SetOnOffParameter(unit->FindParameterByName(u"On/Off"));
    }
    return form;
}

void RackFrameControl::SetForm(MGL::Form* form) {
    SubFormControl::SetForm(form);
    if (MGL::Form* hosted = GetEmbeddedForm()) {
        const GP::Rect b = GetBounds();
        // Keeps the top edge and fits the height to the hosted form: top 50 and height 120 give
        // bottom 170. The qualified call runs Control's own SetBounds, bypassing any override.
        MGL::Control::SetBounds({b.left, b.top, b.right, b.top + hosted->GetSize().height});
    }
    SetFocusable(true);
}

} // namespace MV::TAV::GUI
