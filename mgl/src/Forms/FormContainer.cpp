/*
 * Keeps a list of hosted forms with their rectangles, passes events down to them and hands their
 * requests up to the parent. HandleEvent is the way in: mouse codes go to the capturing form or
 * the one under the point, keys and commands to the shown forms until one takes them, and codes
 * without a rule of their own to every shown form. Events that carry a point are shifted into the
 * form's coordinates for the call. UpdateFormExtent brings an entry's rectangle back in line with
 * the size its form really took. Handlers can call back and change the list, so broadcasts walk a
 * copy.
 */
#include "mgl/src/Forms/FormContainer.h"

#include "mgl/src/Forms/Frame.h"

#include "uia/events/Events.h"

#include <algorithm>

namespace MV::MGL {

namespace {

// Refers into the event's own record, not to a copy, so that SendInFormCoordinates can shift the
// point in place. The record must therefore begin with x and y.
GP::Point& EventPoint(void* data) {
    return *static_cast<GP::Point*>(data);
}

} // namespace

FormContainer::~FormContainer() {
    // The forms belong to their owners; they only lose their host.
    for (Entry& e : entries_)
        if (e.form->GetHost() == this) e.form->SetHost(nullptr);
    entries_.clear();
}

// The result points into entries_ and holds only until a form is added or removed; it is null for
// a form not hosted here.
FormContainer::Entry* FormContainer::FindEntry(const Form* form) {
    auto found = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.form == form; });
    return found == entries_.end() ? nullptr : &*found;
}

const FormContainer::Entry* FormContainer::FindEntry(const Form* form) const {
    auto found = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.form == form; });
    return found == entries_.end() ? nullptr : &*found;
}

// Fills in a missing manager only; one set earlier stays. The frame is reached through the parent
// chain, so without a frame the form is left as it was.
void FormContainer::GiveResourceManager(Form* form) {
    if (form->GetResourceManager() != nullptr) return;
    if (Frame* frame = GetFrame()) form->SetResourceManager(frame->GetResourceManager());
}

std::uint32_t FormContainer::AddForm(Form* form, std::int32_t left, std::int32_t top, std::int32_t right,
                                     std::int32_t bottom, bool shown) {
    if (form == nullptr || entries_.size() >= kMaxForms || FindEntry(form) != nullptr) return kNoEntry;
    GiveResourceManager(form);
    // The entry comes before SetHost and the calls after it, so that a form calling back already
    // finds its rectangle.
    entries_.push_back({form, {left, top, right, bottom}});
    form->SetHost(this);
    form->SetViewSize({right - left, bottom - top});
    form->SetShown(shown);
    // The form may refuse the size it was given. A form limited to 150 x 80 and added at
    // 0,0,100,50 stays at 150 x 80, and this call widens the entry to 0,0,150,80.
    UpdateFormExtent(form);
    Relayout(form);
    return GetFormCount();
}

// Places the form at the left edge below the lowest shown form. With shown forms ending at 40 and
// 90, a 300 x 200 form gets 0,90,300,290. Hidden forms reserve no space, so the new one may lie
// over them.
std::uint32_t FormContainer::AppendForm(Form* form, bool shown) {
    std::int32_t top = 0;
    for (const Entry& e : entries_)
        if (e.form->IsShown()) top = std::max(top, e.rect.bottom);
    const Size size = form != nullptr ? form->GetSize() : Size{};
    return AddForm(form, 0, top, size.width, top + size.height, shown);
}

std::uint32_t FormContainer::LoadAndAddForm(Form* form, std::int32_t frmId, std::int32_t left, std::int32_t top,
                                            std::int32_t right, std::int32_t bottom, bool shown) {
    // The manager has to be in place before loading; AddForm would hand it over only afterwards.
    // The form is added even when loading fails, with whatever it holds by then.
    GiveResourceManager(form);
    (void)form->LoadFromResource(frmId);
    return AddForm(form, left, top, right, bottom, shown);
}

std::uint32_t FormContainer::LoadAndAppendForm(Form* form, std::int32_t frmId, bool shown) {
    GiveResourceManager(form);
    (void)form->LoadFromResource(frmId);
    return AppendForm(form, shown);
}

void FormContainer::RemoveForm(Form* form) {
    if (FindEntry(form) == nullptr) return;
    // Hiding comes first, while the entry and the host are still there: SetShown(false) gives up
    // focus, capture and cursor through this container.
    if (form->IsShown()) ShowForm(form, false);
    if (pointerForm_ == form) pointerForm_ = nullptr;
    if (captureForm_ == form) captureForm_ = nullptr;
    if (cursorForm_ == form) cursorForm_ = nullptr;
    std::erase_if(entries_, [&](const Entry& e) { return e.form == form; });
    // Reset gives up focus through the host, so it must run before the host is taken away.
    form->Reset();
    if (form->GetHost() == this) {
        form->SetHost(nullptr);
        // Sub-form controls of the form pass their requests to the host; none may keep this container.
        form->NotifyHostChanged();
    }
}

void FormContainer::RemoveAllForms() {
    entries_.clear();
    pointerForm_ = nullptr;
}

// The form is only compared by address and never called, which is what allows this during its
// destruction.
void FormContainer::ForgetForm(Form* form) {
    std::erase_if(entries_, [&](const Entry& e) { return e.form == form; });
    if (pointerForm_ == form) pointerForm_ = nullptr;
    if (captureForm_ == form) captureForm_ = nullptr;
    if (cursorForm_ == form) cursorForm_ = nullptr;
}

void FormContainer::ShowForm(Form* form, bool shown) {
    // A counter, not a flag, so that a nested call does not end the suppression of an outer one.
    // The closing Relayout runs after this call's share is taken back.
    ++paintSuppression_;
    form->SetShown(shown);
    // What the form kept while it was hidden is looked at again.
    form->MarkUpdatePending();
    UpdateFormExtent(form);
    --paintSuppression_;
    Relayout(form);
}

// Either form may be null, and one not hosted here keeps its shown state. Both changes share one
// closing Relayout.
void FormContainer::SwapForms(Form* hide, Form* show) {
    ++paintSuppression_;
    for (Entry& e : entries_) {
        if (e.form == hide) e.form->SetShown(false);
        if (e.form == show) e.form->SetShown(true);
    }
    if (hide != nullptr) UpdateFormExtent(hide);
    if (show != nullptr) UpdateFormExtent(show);
    --paintSuppression_;
    Relayout(nullptr);
}

void FormContainer::ResizeForm(Form* form, std::int32_t width, std::int32_t height) {
    Entry* entry = FindEntry(form);
    if (entry == nullptr) return;
    ++paintSuppression_;
    entry->rect.right = entry->rect.left + width;
    entry->rect.bottom = entry->rect.top + height;
    // The form may enlarge the requested size to its minimum; UpdateFormExtent then corrects the
    // rectangle set above.
    form->SetViewSize({width, height});
    UpdateFormExtent(form);
    --paintSuppression_;
    Relayout(form);
}

bool FormContainer::CaptureMouse(Form* form) {
    if (captureForm_ == form) return false;
    // The previous holder is told before the new one is recorded, since ReleaseMouse clears
    // captureForm_.
    ReleaseMouse();
    captureForm_ = form;
    return true;
}

bool FormContainer::ReleaseMouse() {
    if (captureForm_ == nullptr) return false;
    Form* form = captureForm_;
    // Cleared before the form is told: Form::ReleaseCapture calls ReleaseMouse again, and that
    // inner call must find nothing left to release.
    captureForm_ = nullptr;
    form->ReleaseCapture();
    return true;
}

// Only remembers which form set a cursor, so that TrackMouseTarget knows to reset it when the
// pointer moves on.
void FormContainer::SetCursor(Form* form, UIA::CursorShape cursor) {
    (void)cursor;
    cursorForm_ = form;
}

void FormContainer::DropFocus() {
    if (parent_ != nullptr) parent_->DropFocus();
}

void FormContainer::OnControlLeaving(Control* control) {
    if (parent_ != nullptr) parent_->OnControlLeaving(control);
}

UIA::EventTarget* FormContainer::GetFocusObject() {
    return parent_ != nullptr ? parent_->GetFocusObject() : nullptr;
}

// Keeps the origin and takes width and height from the form. Relayout is called only when the size
// differs, but the form is notified in either case.
void FormContainer::UpdateFormExtent(Form* form) {
    if (Entry* entry = FindEntry(form)) {
        const Size size = form->GetSize();
        if (size.width != entry->rect.Width() || size.height != entry->rect.Height()) {
            entry->rect.right = entry->rect.left + size.width;
            entry->rect.bottom = entry->rect.top + size.height;
            Relayout(form);
        }
    }
    form->NotifyHostChanged();
}

void FormContainer::OnFormsChanged(Form* form) {
    (void)form;
    for (Entry& e : entries_)
        e.form->InvalidateAll();
}

void FormContainer::BroadcastTimer(void* data) {
    // A tick that arrives while one is being delivered is dropped.
    if (timerDepth_ > 0) return;
    ++timerDepth_;
    // A handler may remove or destroy forms, so the walk uses a copy and looks each form up in the
    // live list before touching it.
    const std::vector<Entry> entries = entries_;
    for (const Entry& e : entries)
        if (FindEntry(e.form) != nullptr && e.form->IsShown()) e.form->ProcessEvent(UIA::Event::Timer, data);
    --timerDepth_;
}

void FormContainer::FormRectToContainer(const Form* form, GP::Rect& rect) const {
    if (const Entry* e = FindEntry(form)) rect.Offset(e->rect.left, e->rect.top);
}

void FormContainer::FormPointToContainer(const Form* form, GP::Point& point) const {
    if (const Entry* e = FindEntry(form)) {
        point.x += e->rect.left;
        point.y += e->rect.top;
    }
}

// For a form at 10,20 the container point 15,25 becomes 5,5. The point stays unchanged when the
// form is not hosted here.
void FormContainer::ContainerPointToForm(const Form* form, GP::Point& point) const {
    if (const Entry* e = FindEntry(form)) {
        point.x -= e->rect.left;
        point.y -= e->rect.top;
    }
}

Frame* FormContainer::GetFrame() {
    return parent_ != nullptr ? parent_->GetFrame() : nullptr;
}

// Where shown forms overlap, the one added earlier wins.
Form* FormContainer::FindFormAt(GP::Point point) const {
    for (const Entry& e : entries_)
        if (e.form->IsShown() && e.rect.ContainsPoint(point)) return e.form;
    return nullptr;
}

// Moves the entry's rectangle without asking for a repaint; that is left to the caller.
void FormContainer::SetFormOrigin(Form* form, GP::Point point) {
    if (Entry* e = FindEntry(form)) {
        const std::int32_t w = e->rect.Width();
        const std::int32_t h = e->rect.Height();
        e->rect = {point.x, point.y, point.x + w, point.y + h};
    }
}

Control* FormContainer::FindParameterControlAt(std::int32_t x, std::int32_t y, std::int32_t& index) {
    GP::Point p{x, y};
    Form* form = FindFormAt(p);
    if (form == nullptr) return nullptr;
    ContainerPointToForm(form, p);
    return form->FindParameterControlAt(p.x, p.y, index);
}

Control* FormContainer::FindControlByParameter(std::int32_t parameter) {
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].form->IsShown())
            if (Control* found = entries_[i].form->FindControlByParameter(parameter)) return found;
    return nullptr;
}

bool FormContainer::BroadcastToForms(std::uint32_t code, void* data, bool stopAtFirst) {
    bool answer = false;
    const std::vector<Entry> entries = entries_;
    for (const Entry& e : entries) {
        if (FindEntry(e.form) == nullptr || !e.form->IsShown()) continue;
        // The call stands on the right of |=, so every form hears the event even after one has
        // answered true.
        answer |= e.form->ProcessEvent(code, data);
        if (stopAtFirst && answer) return true;
    }
    return answer;
}

bool FormContainer::SendInFormCoordinates(Form* form, std::uint32_t code, void* data) {
    GP::Point& point = EventPoint(data);
    const GP::Point saved = point;
    ContainerPointToForm(form, point);
    const bool answer = form->ProcessEvent(code, data);
    // The caller gets its own coordinates back, as it may go on using the same record.
    point = saved;
    return answer;
}

bool FormContainer::HandleEvent(std::uint32_t code, void* data) {
    if (code == UIA::Event::Timer) {
        BroadcastTimer(data);
        return true;
    }
    if (MglEvent::IsMouseCode(code)) return TrackMouseTarget(code, data);
    if (MglEvent::IsKeyCode(code) || MglEvent::IsCommandCode(code)) return BroadcastToForms(code, data, true);
    if (code == UIA::Event::DragOver || code == UIA::Event::Drop) {
        Form* form = FindFormAt(EventPoint(data));
        return form != nullptr && SendInFormCoordinates(form, code, data);
    }
    if (code == MglEvent::CaptureLost) {
        // The broadcast precedes the release because a form passes CaptureLost only to the control
        // it still records as capturing. ReleaseMouse then also covers a capturing form that is
        // hidden and was skipped.
        BroadcastToForms(MglEvent::CaptureLost, nullptr, false);
        ReleaseMouse();
        return true;
    }
    // Goes to the form that the last tracked move entered, without a new hit test; before any such
    // move there is no hint.
    if (code == MglEvent::HintRequest)
        return pointerForm_ != nullptr && SendInFormCoordinates(pointerForm_, code, data);
    return BroadcastToForms(code, data, false);
}

bool FormContainer::TrackMouseTarget(std::uint32_t code, void* data) {
    auto* mouse = static_cast<UIA::MouseEventData*>(data);
    // The pointer left the container: the form it was over hears it, whatever lies under the point now.
    if (code == UIA::Event::MouseLeave) {
        if (captureForm_ != nullptr || pointerForm_ == nullptr) return false;
        Form* left = pointerForm_;
        pointerForm_ = nullptr;
        (void)SendInFormCoordinates(left, code, data);
        if (cursorForm_ != nullptr) ResetCursor();
        return false;
    }
    Form* target = captureForm_ != nullptr ? captureForm_ : FindFormAt({mouse->x, mouse->y});
    // Only a move changes the form under the pointer, and not during capture. A button or wheel
    // event goes to the form it hits without a leave or enter.
    if (captureForm_ == nullptr && code == UIA::Event::MouseMove && target != pointerForm_) {
        if (pointerForm_ != nullptr) {
            // Leave and enter get records of their own, while the original event still goes to the
            // target below.
            UIA::MouseEventData leave{mouse->x, mouse->y, mouse->modifiers};
            SendInFormCoordinates(pointerForm_, UIA::Event::MouseLeave, &leave);
            if (cursorForm_ != nullptr) ResetCursor();
        }
        pointerForm_ = target;
        if (target != nullptr) {
            UIA::MouseEventData enter{mouse->x, mouse->y, mouse->modifiers};
            SendInFormCoordinates(target, UIA::Event::MouseEnter, &enter);
        }
    }
    if (target == nullptr) return false;
    return SendInFormCoordinates(target, code, data);
}

} // namespace MV::MGL
