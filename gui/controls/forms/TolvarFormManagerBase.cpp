#include "gui/controls/forms/TolvarFormManagerBase.h"

#include "gp/system/MessageBox.h"
#include "gp/system/UserMessages.h"
#include "gui/controls/hints/HintControls.h"
#include "mgl/src/Controls/LabelControl.h"
#include "rack/databases/UIDatabase.h"
#include "rack/databases/UIDatabaseBase.h"
#include "uia/events/Events.h"
#include "uia/windows/WindowBase.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace MV::TAV::GUI {

namespace {

// The tooltip's first rectangle, relative to the pointer, and the bounds it is measured in.
constexpr std::int32_t kHintFirstWidth = 200;
constexpr std::int32_t kHintFirstHeight = 12;
constexpr std::int32_t kHintMinimumSize = 12;
constexpr std::int32_t kHintMaximumSize = 300;
// A width that shrinks by at most this much keeps the tooltip where it is; a moved one gets the margin.
constexpr std::int32_t kHintShrinkTolerance = 10;
constexpr std::int32_t kHintWidthMargin = 5;
// A tooltip placed beside or above its control keeps this far from it, in pixels.
constexpr std::int32_t kHintGap = 4;
// Embedded forms nest a few levels deep; a longer chain is a loop.
constexpr int kMostNesting = 64;

[[nodiscard]] std::int32_t Narrow16(std::int32_t v) {
    return std::clamp<std::int32_t>(v, std::numeric_limits<std::int16_t>::min(),
                                    std::numeric_limits<std::int16_t>::max());
}

} // namespace

TolvarFormManagerBase* FindFormManager(const MGL::Control& control) {
    MGL::Form* form = control.GetForm();
    if (form == nullptr) return nullptr;
    // A control inside an embedded form reaches the window's manager through its host chain.
    MGL::FormContainer* host = form->GetHost();
    for (int depth = 0; host != nullptr && depth < kMostNesting; ++depth) {
        if (auto* manager = dynamic_cast<TolvarFormManagerBase*>(host)) return manager;
        host = host->GetParentContainer();
    }
    return nullptr;
}

TolvarFormManagerBase::TolvarFormManagerBase()
    : hintControl(std::make_unique<HintControl>()) {
    const UIA::Size work = UIA::GetWorkAreaClientSize();
    SetMaxSize(work.width, work.height);
}

TolvarFormManagerBase::~TolvarFormManagerBase() {
    HideOverlay();
    RemoveAllForms();
}

UIDatabaseBase* TolvarFormManagerBase::GetUserInterface() const {
    DB::Database* db = GetDatabase();
    return db != nullptr && db->GetUIDatabase() != nullptr ? db->GetUIDatabase()->GetUserInterface() : nullptr;
}

void TolvarFormManagerBase::OnFormsChanged(MGL::Form* /*form*/) {
    UpdateLayout();
}

void TolvarFormManagerBase::OnDatabaseSet() {
    Relayout(nullptr);
}

void TolvarFormManagerBase::ShowPanels() {
    CreateTextStyles();
    panelsShown = true;
    Relayout(nullptr);
}

void TolvarFormManagerBase::SetWindowSize(std::int32_t width, std::int32_t height) {
    windowWidth = width;
    windowHeight = height;
    Relayout(nullptr);
}

void TolvarFormManagerBase::SetMaxSize(std::int32_t width, std::int32_t height) {
    maxWidth = Narrow16(width);
    maxHeight = Narrow16(height);
}

bool TolvarFormManagerBase::ShowOverlay(MGL::Control* control) {
    if (control != nullptr) control->SetVisible(true);
    const bool shown = MGL::FormManager::ShowOverlay(control);
    overlayControl = control;
    return shown;
}

bool TolvarFormManagerBase::HideOverlay() {
    if (overlayControl != nullptr) overlayControl->SetVisible(false);
    overlayControl = nullptr;
    return MGL::FormManager::HideOverlay();
}

void TolvarFormManagerBase::OnControlLeaving(MGL::Control* control) {
    MGL::FormManager::OnControlLeaving(control);
    if (hintOwner != nullptr && MGL::IsSameOrInside(hintOwner->GetControl(), control)) CancelHint(hintOwner, false);
}

bool TolvarFormManagerBase::HandleEvent(std::uint32_t code, void* data) {
    ++eventDepth;
    bool skipDeferred = false;
    const bool handled = HandleEventInner(code, data, skipDeferred);
    --eventDepth;
    // The manager tells its own forms of a focus change from inside other work (a frame being taken out, say):
    // that is no event of the window's, and the end-of-event work must not rebuild the rack under it.
    if (code == MGL::MglEvent::FocusMoved) skipDeferred = true;
    if (!skipDeferred && eventDepth < 1 && GetDatabase() != nullptr) {
        if (panelsShown)
            if (UIDatabaseBase* ui = GetUserInterface()) ui->AfterEvent(code, data);
        if (hideOverlayPending) {
            hideOverlayPending = false;
            HideOverlay();
        }
    }
    return handled;
}

bool TolvarFormManagerBase::HandleEventInner(std::uint32_t code, void* data, bool& skipDeferred) {
    DB::Database* db = GetDatabase();
    switch (code) {
    case UIA::Event::Timer:
        if (db != nullptr) {
            OnAudioTick(data);
            UIDatabaseBase* ui = GetUserInterface();
            if (ui != nullptr && ui->GetDialogParent() != nullptr && GetAppStartCheck() != nullptr) {
                std::u16string message;
                if (GP::TakeUserMessage(message)) GP::ShowMessageBox(message, GP::MessageButtons::Ok);
            }
        }
        RunHintTimer();
        break;
    case UIA::Event::MouseMove:
        if (data != nullptr) {
            const auto& mouse = *static_cast<const UIA::MouseEventData*>(data);
            OnMouseMoved({mouse.x, mouse.y});
        }
        break;
    case UIA::Event::Created:
        if (db != nullptr) OnEditorWindowCreated();
        break;
    case UIA::Event::Destroyed:
        if (db != nullptr) OnEditorWindowDestroyed();
        break;
    default:
        break;
    }
    const bool handled = MGL::FormManager::HandleEvent(code, data);
    if (!handled && (code == UIA::Event::KeyDown || code == UIA::Event::KeyUp) && db != nullptr &&
        GetFocusedControl() == nullptr) {
        // A key nobody wanted goes back to the host at once, without the end-of-event work.
        skipDeferred = true;
        return false;
    }
    return handled;
}

bool TolvarFormManagerBase::IsHintShown() const {
    return overlayControl != nullptr && overlayControl == hintControl.get();
}

bool TolvarFormManagerBase::OwnerContainsWindowPoint(GP::Point position) const {
    if (hintOwner == nullptr) return false;
    MGL::Control* control = hintOwner->GetControl();
    if (control == nullptr || control->GetForm() == nullptr) return false;
    GP::Rect rect = control->GetBounds();
    control->RectToWindow(rect);
    return rect.ContainsPoint(position);
}

void TolvarFormManagerBase::OnMouseMoved(GP::Point position) {
    lastMousePosition = position;
    if (!IsHintShown() || hintOwner == nullptr) return;
    MGL::Control* control = hintOwner->GetControl();
    if (control != nullptr && control->HasCapture()) return;
    if (!OwnerContainsWindowPoint(position)) HideHintIfShown();
}

void TolvarFormManagerBase::RunHintTimer() {
    if (hintCountdown < 1) {
        if (hintOwner != nullptr && hintCountdown == 0) UpdateHint();
    } else if (hintOwner != nullptr) {
        if (--hintCountdown == 0) UpdateHint();
    }
}

void TolvarFormManagerBase::RequestHint(HintOwner* owner, bool delayed) {
    if (owner == nullptr || !owner->HasHint()) return;
    if (owner != hintOwner) {
        HideHintIfShown();
        hintOwner = owner;
        if (delayed) {
            hintCountdown = kHintDelayTicks;
            return;
        }
    } else if (delayed || hintCountdown <= 0) {
        return;
    }
    hintCountdown = 0;
    UpdateHint();
}

void TolvarFormManagerBase::CancelHint(HintOwner* owner, bool onlyIfOwner) {
    if (owner != hintOwner && onlyIfOwner) return;
    HideHintIfShown();
    hintOwner = nullptr;
}

void TolvarFormManagerBase::HideHintIfShown() {
    hintCountdown = -1;
    if (IsHintShown()) HideOverlay();
}

GP::Rect TolvarFormManagerBase::KeptInsideForms(GP::Rect r) const {
    const MGL::Size extent = GetFormsExtent();
    if (r.right > extent.width) {
        const std::int32_t excess = r.right - extent.width;
        r.left -= excess;
        r.right -= excess;
    }
    if (r.bottom > extent.height) {
        const std::int32_t excess = r.bottom - extent.height;
        r.top -= excess;
        r.bottom -= excess;
    }
    return r;
}

GP::Rect TolvarFormManagerBase::PlaceClearOfCaptions(const GP::Rect& first) const {
    MGL::Control* control = hintOwner != nullptr ? hintOwner->GetControl() : nullptr;
    MGL::Form* form = control != nullptr ? control->GetForm() : nullptr;
    if (form == nullptr) return KeptInsideForms(first);
    std::vector<GP::Rect> captions;
    for (MGL::Control* c : form->GetControls()) {
        const auto* label = dynamic_cast<const MGL::LabelControl*>(c);
        if (label == nullptr || c == control || !c->IsVisible() || label->GetText().empty()) continue;
        GP::Rect r = c->GetBounds();
        c->RectToWindow(r);
        captions.push_back(r);
    }
    GP::Rect owner = control->GetBounds();
    control->RectToWindow(owner);
    const std::int32_t w = first.Width(), h = first.Height();
    const GP::Rect candidates[] = {
        first,
        {owner.left, owner.top - kHintGap - h, owner.left + w, owner.top - kHintGap},
        {owner.right + kHintGap, owner.top, owner.right + kHintGap + w, owner.top + h},
        {owner.left - kHintGap - w, owner.top, owner.left - kHintGap, owner.top + h},
    };
    GP::Rect best = KeptInsideForms(first);
    std::int64_t leastCovered = std::numeric_limits<std::int64_t>::max();
    for (const GP::Rect& candidate : candidates) {
        const GP::Rect r = KeptInsideForms(candidate);
        if (r.left < 0 || r.top < 0) continue;
        std::int64_t covered = 0;
        for (const GP::Rect& caption : captions) {
            const std::int32_t x = std::min(r.right, caption.right) - std::max(r.left, caption.left);
            const std::int32_t y = std::min(r.bottom, caption.bottom) - std::max(r.top, caption.top);
            if (x > 0 && y > 0) covered += static_cast<std::int64_t>(x) * y;
        }
        if (covered == 0) return r;
        if (covered < leastCovered) {
            leastCovered = covered;
            best = r;
        }
    }
    return best;
}

void TolvarFormManagerBase::UpdateHint() {
    std::u16string text;
    const UIDatabaseBase* ui = GetUserInterface();
    if (!UIDatabaseBase::AreTooltipsOn() || (ui != nullptr && ui->IsBusy()) || hintOwner == nullptr ||
        !hintOwner->HasHint() || !hintOwner->GetHintText(text) || text.empty()) {
        hintCountdown = kHintDelayTicks;
        return;
    }
    const bool shown = IsHintShown();
    // A tooltip not yet shown waits until the pointer rests on its control.
    if (!shown && !OwnerContainsWindowPoint(lastMousePosition)) return;

    HintControl& hint = *hintControl;
    GP::Rect target = hint.GetBounds();
    if (text != hint.GetText() || !shown) {
        hint.SetText(text);
        if (!shown) {
            target = {lastMousePosition.x, lastMousePosition.y + kHintOffsetY, lastMousePosition.x + kHintFirstWidth,
                      lastMousePosition.y + kHintOffsetY + kHintFirstHeight};
            hint.SetBounds(target);
            ShowOverlay(&hint);
        }
    }
    std::int32_t width = 0;
    std::int32_t height = 0;
    hint.GetPreferredSize(kHintMinimumSize, kHintMinimumSize, kHintMaximumSize, kHintMaximumSize, width, height);
    target.right = target.left + width;
    target.bottom = target.top + height;
    target = shown ? KeptInsideForms(target) : PlaceClearOfCaptions(target);

    const GP::Rect old = hint.GetBounds();
    if (target == old) return;
    const std::int32_t newWidth = target.Width();
    const bool widthMoved = newWidth < old.Width() - kHintShrinkTolerance || newWidth > old.Width();
    const bool cornerMoved = target.left != old.left || target.top != old.top;
    if (widthMoved || cornerMoved || target.Height() != old.Height()) {
        target.right += kHintWidthMargin;
        hint.SetBounds(target);
        hint.Invalidate();
    }
}

} // namespace MV::TAV::GUI
