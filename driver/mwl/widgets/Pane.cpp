/*
 * Joins one widget tree to its window: it turns window events into widget events, runs the update
 * passes and paints. Mouse, key and drag events enter through OnEvent, and the widgets concerned
 * are remembered in plain pointers for pointer, over, down, focus and input. Handlers may remove
 * widgets while an event or a timer tick runs, so DeleteLater holds them back until the outermost
 * one ends. OnWidgetDestroyed clears the pointers, timers and popup entries of a widget that goes.
 * Layout and style requests are worked off by Update, which also collects the region to be
 * painted.
 */
#include "driver/mwl/widgets/Pane.h"

#include "driver/mwl/MwlStartup.h"
#include "driver/mwl/design/DesignWidget.h"
#include "driver/mwl/style/StyleSheet.h"
#include "driver/mwl/style/WidgetResources.h"
#include "driver/mwl/style/WidgetStyleCache.h"

#include "uia/app/Application.h"
#include "uia/windows/WindowBase.h"

#include "gp/system/Log.h"
#include "gp/text/Convert.h"

#include <algorithm>

namespace MV::MWL {
namespace {

// Never destroyed, like the list of stylesheets: Panes may go among the static objects.
std::vector<Pane*>& Panes() {
    static auto* panes = new std::vector<Pane*>();
    return *panes;
}

GP::Point Relative(GP::Point panePoint, const Widget* widget) {
    // With no widget the point stays in pane coordinates. Otherwise pane point (50, 40) over a
    // widget at (30, 10) becomes (20, 30).
    if (widget == nullptr) return panePoint;
    return {panePoint.x - widget->GetAbsolutePosition().x, panePoint.y - widget->GetAbsolutePosition().y};
}

bool TakesButton(const Widget& widget, std::int32_t button) {
    switch (button) {
    case UIA::MouseButtonBit::Left:
        return widget.HasFlag(WidgetFlag::TakesButton1);
    case UIA::MouseButtonBit::Right:
        return widget.HasFlag(WidgetFlag::TakesButton2);
    case UIA::MouseButtonBit::Middle:
        return widget.HasFlag(WidgetFlag::TakesButton4);
    default:
        return false;
    }
}

bool IsAncestorOrSelf(const Widget* ancestor, const Widget* widget) {
    for (const Widget* w = widget; w != nullptr; w = w->GetParent())
        if (w == ancestor) return true;
    return false;
}

} // namespace

const std::vector<Pane*>& GetPaneRegistry() {
    return Panes();
}

Pane::Pane() {
    Panes().push_back(this);
}

Pane::~Pane() {
    // Deferred widgets go first, while the root and the tables of the Pane are still there for
    // their destructors to reach.
    DeleteDeferred();
    if (root_ != nullptr) {
        root_->DetachTree();
        if (ownsRoot_) delete root_;
        root_ = nullptr;
    }
    auto& panes = Panes();
    panes.erase(std::remove(panes.begin(), panes.end(), this), panes.end());
    // The keyboard flag belongs to the application and outlives the Pane, so it must not stay on
    // for an input widget that goes with it.
    if (input_ != nullptr)
        if (UIA::Application* app = UIA::Application::GetInstance()) app->keyboardInput = false;
}

void Pane::SetRoot(Widget* root, std::u16string_view name, bool owned) {
    Widget* old = root_;
    const bool ownedOld = ownsRoot_;
    // The link is cleared before the old tree is detached and destroyed, so a call coming back
    // from it finds a Pane without a root. The ownership flag is read beforehand because it still
    // describes the old root here.
    root_ = nullptr;
    if (old != nullptr) {
        old->DetachTree();
        if (ownedOld) delete old;
    }
    ownsRoot_ = owned;
    root_ = root;
    if (root_ == nullptr) return;
    root_->SetPaneRecursive(this);
    root_->SetName(name);
    root_->SetSize(size_.width, size_.height);
    root_->InvalidateStyle();
    root_->Invalidate();
    UpdateNow();
}

void Pane::SetSize(std::int32_t width, std::int32_t height) {
    if (size_.width == width && size_.height == height) return;
    size_ = {width, height};
    // The root may already have the new size, and then it needs no new layout.
    if (root_ != nullptr && !(root_->GetSize() == size_)) {
        root_->SetSize(width, height);
        root_->Invalidate();
    }
}

void Pane::SetCallbacks(CursorFunction cursor, std::function<void()> second) {
    cursor_ = std::move(cursor);
    second_ = std::move(second);
}

void Pane::SetCursor(std::int32_t index) {
    if (cursor_) cursor_(index, nullptr, nullptr);
}

GP::Point Pane::ToScreen(GP::Point panePoint) {
    if (UIA::WindowBase* window = GetWindow()) window->ClientToScreen(panePoint);
    return panePoint;
}

bool Pane::OnEvent(std::uint32_t code, void* data) {
    // A depth and not a flag, because a handler can bring another event in. Widgets deferred in
    // the inner event wait until the outer one has finished with them.
    ++eventDepth_;
    bool handled = false;
    if (code >= 1000 && code <= 1099)
        handled = OnMouse(code, data);
    else if (code >= 1100 && code <= 1199)
        handled = OnKey(code, data);
    else if (code >= 1300 && code <= 1399)
        handled = OnDragEvent(code, static_cast<UIA::DragDropRequestEventData*>(data));
    --eventDepth_;
    DeleteDeferred();
    return handled;
}

void Pane::DeleteLater(Widget* widget) {
    if (widget == nullptr) return;
    // A second request for the same widget is ignored, which keeps it from being deleted twice.
    // Outside events and timer ticks the widget is gone when this returns.
    if (std::find(deferred_.begin(), deferred_.end(), widget) == deferred_.end()) deferred_.push_back(widget);
    if (eventDepth_ == 0 && !tickingTimers_) DeleteDeferred();
}

void Pane::DeleteDeferred() {
    if (eventDepth_ != 0 || tickingTimers_) return;
    // A destructor may defer further widgets; they go in the same call.
    while (!deferred_.empty()) {
        // Taken off the list before the delete, because a destructor that calls DeleteLater can
        // enter this loop again.
        Widget* widget = deferred_.back();
        deferred_.pop_back();
        delete widget;
    }
}

bool Pane::OnKey(std::uint32_t code, void* data) {
    // An input widget gets the keys alone: a key it refuses does not go on to the focus chain.
    if (input_ != nullptr) return input_->OnKey(code, data);
    if (!keysToFocusChain_) return false;
    for (Widget* w = focus_; w != nullptr; w = w->GetParent())
        if ((w == focus_ || w->HasFlag(WidgetFlag::FocusScope)) && w->OnKey(code, data)) return true;
    return false;
}

void Pane::SendButton(Widget* target, std::uint32_t code, GP::Point panePoint, const UIA::MouseButtonEventData& m) {
    // Works on a copy, so the caller's record keeps its pane coordinates and can be sent to
    // another widget.
    UIA::MouseButtonEventData record = m;
    const GP::Point at = Relative(panePoint, target);
    record.x = at.x;
    record.y = at.y;
    target->DispatchEvent(code, &record);
}

bool Pane::OnMouse(std::uint32_t code, void* data) {
    if (root_ == nullptr || data == nullptr) return false;
    const auto& mouse = *static_cast<const UIA::MouseEventData*>(data);
    lastPointer_ = {mouse.x, mouse.y};
    pointerInside_ = code != UIA::Event::MouseLeave;
    Widget* target = code == UIA::Event::MouseLeave ? nullptr : root_->FindChildAt(lastPointer_);
    // The larger record may be read from the data for a button event alone. For the other codes
    // just the common mouse part is copied and the button fields keep their defaults.
    UIA::MouseButtonEventData record;
    static_cast<UIA::MouseEventData&>(record) = mouse;
    if (code == UIA::Event::MouseButton) record = *static_cast<const UIA::MouseButtonEventData*>(data);

    switch (code) {
    case UIA::Event::MouseButton: {
        if (record.action == UIA::ButtonAction::Released) {
            // A release counts for the button that began the press; letting go of another one
            // meanwhile changes nothing.
            if (record.button == pressedButton_) {
                SetPointerWidget(target, lastPointer_, record.modifiers);
                if (Widget* d = down_) {
                    d->MarkDirty();
                    // Cleared before the event is sent, so a handler already sees the press as
                    // ended. The local pointer still names the receiver, which gets Click when the
                    // release is over it and ReleaseOutside otherwise.
                    down_ = nullptr;
                    SetOverWidget(target);
                    const std::uint32_t base = target == d ? WidgetEvent::Click : WidgetEvent::ReleaseOutside;
                    SendButton(d, base + static_cast<std::uint32_t>(record.button), lastPointer_, record);
                }
                capturedOutside_ = nullptr;
                pressedButton_ = 0;
            }
            break;
        }
        if (target == nullptr) break;
        // Closing popups and moving the focus happen for any target, even a disabled one or one
        // that does not take this button. The press itself needs both conditions below.
        ClosePopups(target);
        SetFocusWidget(target);
        SetInputWidget(target);
        if (target->IsEnabled() && TakesButton(*target, record.button)) {
            ClearOver();
            SetDownWidget(target);
            pressedButton_ = record.button;
            pressPosition_ = lastPointer_;
            downPosition_ = target->GetAbsolutePosition();
            const std::uint32_t base =
                record.action == UIA::ButtonAction::DoubleClick ? WidgetEvent::DoubleClick : WidgetEvent::Press;
            SendButton(target, base + static_cast<std::uint32_t>(record.button), lastPointer_, record);
        }
        break;
    }
    case UIA::Event::MouseDrag: {
        if (Widget* d = down_) {
            // Redraws the pressed widget just when the pointer crosses its border. Leaving it sets
            // capturedOutside_ to it, further moves outside change nothing, and coming back makes
            // the target equal to capturedOutside_, which clears it.
            if (d->HasFlag(WidgetFlag::TracksDownOutside) && target != nullptr) {
                if (target == capturedOutside_) {
                    capturedOutside_ = nullptr;
                    d->MarkDirty();
                } else if (target != d && capturedOutside_ != d) {
                    capturedOutside_ = d;
                    d->MarkDirty();
                }
            }
            // The pressed widget gets the moves wherever the pointer is, also where there is no
            // target.
            if (pressedButton_ != 0 && down_ != nullptr) {
                record.button = pressedButton_;
                SendButton(d, WidgetEvent::DragMove + static_cast<std::uint32_t>(pressedButton_), lastPointer_, record);
            }
        }
        if (target == nullptr) break;
        if (down_ == nullptr || (down_->HasFlag(WidgetFlag::OverFollowsWhileDown) && target != down_))
            SetOverWidget(target);
        break;
    }
    case UIA::Event::MouseMove: {
        // Leave and Enter are sent before the move, so a widget has been entered by the time it
        // gets its first Move.
        SetPointerWidget(target, lastPointer_, record.modifiers);
        if (target == nullptr) break;
        if (target->HasFlag(WidgetFlag::WantsPointerMoves)) SendButton(target, WidgetEvent::Move, lastPointer_, record);
        if (pointerMoveObserver) pointerMoveObserver(target);
        SetOverWidget(target);
        break;
    }
    case UIA::Event::MouseWheel: {
        const auto& wheel = *static_cast<const UIA::WheelEventData*>(data);
        ClosePopups(target);
        if (target != nullptr && down_ == nullptr && capturedOutside_ == nullptr) {
            WheelData w;
            w.position = Relative(lastPointer_, target);
            w.modifiers = wheel.modifiers;
            w.kind = wheel.vertical;
            // One notch is a delta of 120 and the sign is turned round: 240 gives -2, and a delta
            // below one notch gives 0.
            w.notches = -(wheel.delta / 120);
            target->OnWheel(w);
        }
        break;
    }
    case UIA::Event::MouseEnter:
        ClosePopups(nullptr);
        ClearOver();
        capturedOutside_ = nullptr;
        break;
    // The down widget is left alone, so a drag that leaves the pane goes on.
    case UIA::Event::MouseLeave:
        ClosePopups(nullptr);
        if (Widget* p = pointer_) {
            pointer_ = nullptr;
            SendButton(p, WidgetEvent::Leave, lastPointer_, record);
        }
        ClearOver();
        break;
    default:
        break;
    }
    return true;
}

// Takes the widget under the last pointer position through the steps of a press, without the
// enabled and button tests of OnMouse. Nothing happens when that widget is the excluded one.
void Pane::ForwardToWidgetUnderPointer(Widget* excluded, std::uint32_t code, const UIA::MouseButtonEventData& data) {
    Widget* target = FindWidgetAt(lastPointer_);
    if (target == nullptr || target == excluded) return;
    ClosePopups(target);
    SetFocusWidget(target);
    SetInputWidget(target);
    ClearOver();
    SetDownWidget(target);
    SendButton(target, code, lastPointer_, data);
}

bool Pane::OnDragEvent(std::uint32_t code, UIA::DragDropRequestEventData* data) {
    if (code != UIA::Event::DragOver || data == nullptr || root_ == nullptr) return false;
    lastPointer_ = data->point;
    const GP::Point panePoint = data->point;
    // Offers the drag to the innermost widget and then to its ancestors until one accepts. They
    // share one data record, so its point is converted for each widget and set back before the
    // next one or the caller reads it.
    for (Widget* w = root_->FindChildAt(panePoint); w != nullptr; w = w->GetParent()) {
        data->point = Relative(panePoint, w);
        const bool accepted = w->HandleEvent(code, data);
        data->point = panePoint;
        if (accepted) return true;
    }
    return false;
}

void Pane::SetPointerWidget(Widget* widget, GP::Point point, std::uint32_t modifiers) {
    if (widget == pointer_) return;
    UIA::MouseButtonEventData record;
    record.modifiers = modifiers;
    Widget* old = pointer_;
    pointer_ = widget;
    if (old != nullptr) SendButton(old, WidgetEvent::Leave, point, record);
    // The Leave handler may have moved the pointer link again; Enter is sent just when it still
    // names this widget.
    if (widget != nullptr && pointer_ == widget) SendButton(widget, WidgetEvent::Enter, point, record);
}

void Pane::SetOverWidget(Widget* widget) {
    if (widget == over_) return;
    if (over_ != nullptr && over_->HasFlag(WidgetFlag::ShowsOver)) over_->MarkDirty();
    over_ = widget;
    // A disabled widget still becomes the over widget but is not redrawn for it.
    if (over_ != nullptr && over_->HasFlag(WidgetFlag::ShowsOver) && over_->IsEnabled()) over_->MarkDirty();
}

void Pane::ClearOver() {
    if (over_ != nullptr && over_->HasFlag(WidgetFlag::ShowsOver)) over_->MarkDirty();
    over_ = nullptr;
}

void Pane::SetDownWidget(Widget* widget) {
    if (widget == down_) return;
    if (down_ != nullptr) down_->MarkDirty();
    down_ = widget;
    if (down_ != nullptr) down_->MarkDirty();
}

void Pane::ClearOverAndDown() {
    ClearOver();
    SetDownWidget(nullptr);
    capturedOutside_ = nullptr;
    pressedButton_ = 0;
}

Widget* Pane::NearestFocusScope(Widget* widget) {
    for (Widget* w = widget; w != nullptr; w = w->GetParent())
        if (w->HasFlag(WidgetFlag::FocusScope)) return w;
    return nullptr;
}

void Pane::SetFocusWidget(Widget* widget) {
    Widget* scope = NearestFocusScope(widget);
    // A widget without a focus scope above it leaves the focus where it was. The window still
    // takes the keyboard focus as long as some widget has it.
    if (scope != nullptr && scope != focus_) {
        if (focus_ != nullptr) focus_->MarkDirty();
        focus_ = scope;
        focus_->MarkDirty();
    }
    if (focus_ != nullptr)
        if (UIA::WindowBase* window = GetWindow()) window->SetFocus();
}

void Pane::ClearFocusWidget() {
    if (focus_ != nullptr) focus_->MarkDirty();
    focus_ = nullptr;
}

void Pane::SetInputWidget(Widget* widget) {
    if (widget == input_) return;
    // A widget that cannot take input counts as none, so a press on it ends the current input. The
    // comparison is repeated because there may have been no input widget before either.
    if (widget != nullptr && (!widget->HasFlag(WidgetFlag::AcceptsInput) || !widget->IsEnabled())) widget = nullptr;
    if (widget == input_) return;
    Widget* old = input_;
    input_ = widget;
    if (UIA::Application* app = UIA::Application::GetInstance()) app->keyboardInput = input_ != nullptr;
    if (old != nullptr) {
        old->MarkDirty();
        old->OnInputChanged();
    }
    // The field is read again, since OnInputChanged of the old widget may have chosen another
    // input widget.
    if (input_ != nullptr) {
        SetFocusWidget(input_);
        input_->MarkDirty();
        input_->OnInputChanged();
    }
}

void Pane::ClearInputWidget() {
    Widget* old = input_;
    input_ = nullptr;
    if (UIA::Application* app = UIA::Application::GetInstance()) app->keyboardInput = false;
    if (old != nullptr) {
        old->MarkDirty();
        old->OnInputChanged();
    }
}

void Pane::RegisterPopup(Widget* popup, CloseFunction close) {
    if (popup == nullptr) return;
    // A popup outside any tree has no Pane yet; it gets this one and is styled anew. Registering a
    // popup again replaces its close function.
    if (popup->GetPane() == nullptr) {
        popup->SetPaneRecursive(this);
        popup->InvalidateStyle();
    }
    popups_[popup] = std::move(close);
}

void Pane::UnregisterPopup(Widget* popup) {
    auto it = popups_.find(popup);
    // Emptied and not erased: the next ClosePopups drops the entry, unless the popup is registered
    // again before that.
    if (it != popups_.end()) it->second = nullptr;
}

void Pane::ClosePopups(Widget* cause) {
    // A close function may delete popups, which unregisters them: the map is not walked while they run, and each
    // popup is closed only while its entry still holds a function.
    if (closingPopups_) return;
    std::vector<Widget*> toClose;
    for (auto it = popups_.begin(); it != popups_.end();) {
        if (!it->second) {
            it = popups_.erase(it);
            continue;
        }
        // A popup stays open when the cause lies inside it; without a cause all registered popups
        // are closed.
        if (cause == nullptr || !IsAncestorOrSelf(it->first, cause)) toClose.push_back(it->first);
        ++it;
    }
    closingPopups_ = true;
    for (Widget* popup : toClose) {
        auto it = popups_.find(popup);
        if (it == popups_.end() || !it->second) continue;
        // Called through a copy, because closing may unregister the popup, which would destroy the
        // function while it runs.
        CloseFunction close = it->second;
        close(popup, cause);
    }
    closingPopups_ = false;
}

void Pane::StartTimer(Widget* widget, std::int32_t ticks) {
    // Starting again replaces the remaining count. A count of 0 or less is removed at the next
    // tick without a call to OnTimer.
    if (widget != nullptr) timers_[widget] = ticks;
}

void Pane::StopTimer(Widget* widget) {
    auto it = timers_.find(widget);
    if (it != timers_.end()) it->second = 0;
}

std::int32_t Pane::GetTimerInterval(Widget* widget) const {
    auto it = timers_.find(widget);
    // This is the number of ticks still left, as TickTimers counts the entry down, and not the
    // number it was started with.
    return it == timers_.end() ? 0 : std::max(it->second, 0);
}

void Pane::TickTimers() {
    // OnTimer may start, stop or destroy widgets: the due entries are marked first, then told one by one while
    // their mark stands (a timer stopped or restarted meanwhile is not told; a widget that went has no entry).
    std::vector<Widget*> due;
    for (auto it = timers_.begin(); it != timers_.end();) {
        if (it->second <= 0) {
            it = timers_.erase(it);
            continue;
        }
        // A hidden widget is not counted down, so its timer pauses until it is shown. A count of 3
        // fires at the third tick on which the widget is shown.
        if (it->first->IsShownWithAncestors() && --it->second == 0) {
            it->second = kTimerFiring;
            due.push_back(it->first);
        }
        ++it;
    }
    tickingTimers_ = true;
    for (Widget* widget : due) {
        auto it = timers_.find(widget);
        if (it == timers_.end() || it->second != kTimerFiring) continue;
        // A timer fires once: the entry stays at 0 and is erased below unless OnTimer has started
        // it again.
        it->second = 0;
        widget->OnTimer();
        it = timers_.find(widget);
        if (it != timers_.end() && it->second == 0) timers_.erase(it);
    }
    tickingTimers_ = false;
    DeleteDeferred();
}

std::uint32_t Pane::RunPasses(const GP::Rect& clip, GP::Region& region) {
    // The requests are taken and cleared in one step, so those made during a pass are seen after
    // it and lead to another pass. Callers make sure that there is a root.
    std::uint32_t taken = update_.exchange(0);
    int passes = 0;
    while (taken & UpdateBit::Update) {
        root_->UpdateTree(this, clip, region);
        // Layout may have moved another widget under a resting pointer, so the over widget is
        // looked up again. While a button is held the over widget is left as it is.
        if (pointerInside_ && capturedOutside_ == nullptr && down_ == nullptr) {
            Widget* under = root_->FindChildAt(lastPointer_);
            if (under != nullptr && under != over_) SetOverWidget(under);
        }
        ++passes;
        // A tree that asks for an update in each pass would keep this loop going. At the limit the
        // pending update requests are dropped, and just the repaint request is kept for the
        // caller.
        if (passes >= kMaxUpdatePasses) update_.store(update_.load() & UpdateBit::Repaint);
        taken &= ~UpdateBit::Update;
        taken |= update_.exchange(0);
        if (passes >= kMaxUpdatePasses) taken &= ~UpdateBit::Update;
    }
    lastPassCount_ = passes;
    return taken;
}

void Pane::Update(GP::Region& region) {
    if (root_ == nullptr) return;
    const GP::Rect clip{0, 0, size_.width, size_.height};
    const std::uint32_t taken = RunPasses(clip, region);
    // Dirty areas are collected after the last pass, when positions and sizes have settled, and
    // are then cut to the pane.
    if (taken & UpdateBit::Repaint) root_->CollectDirtyRegion(region);
    region.IntersectRect(clip);
}

std::uint32_t Pane::UpdateClipped(const GP::Rect& clip, GP::Region& region) {
    if (root_ == nullptr) return 0;
    // The remaining bits go back to the caller, which has to collect the dirty region itself when
    // Repaint is among them.
    return RunPasses(clip, region);
}

void Pane::UpdateNow() {
    if (root_ == nullptr) return;
    GP::Region scratch;
    (void)RunPasses({0, 0, 100, 100}, scratch);
    // The region of these passes is thrown away, so the root is invalidated once more for the next
    // Update.
    root_->Invalidate();
}

void Pane::Paint(UIA::Painter& painter, const GP::Region& region) {
    if (root_ == nullptr) return;
    // An empty region asks for the whole root to be painted, not for nothing.
    if (!region.IsEmpty()) {
        if (region.TestRect(root_->GetVisibleRect()) != GP::RegionTest::Outside) root_->Paint(painter, region);
        return;
    }
    const GP::Rect all{0, 0, root_->GetWidth(), root_->GetHeight()};
    if (all.IsEmpty()) return;
    root_->Paint(painter, GP::Region(all));
}

StyleSheet* Pane::GetStyleSheet() const {
    if (ownSheet_ != nullptr) return ownSheet_;
    if (GetWidgetResources() == nullptr) return nullptr;
    return &GetStyleSheetRegistry().GetDefault();
}

void Pane::SetStyleSheet(StyleSheet* sheet) {
    // The sheet is not owned, so it must outlive its use here. Null goes back to the default sheet
    // of the registry.
    ownSheet_ = sheet;
    if (root_ != nullptr) root_->InvalidateStyle();
}

void Pane::AddStyleSheet(const std::string& name) {
    if (GetWidgetResources() == nullptr) return;
    (void)GetStyleSheetRegistry().GetOrLoad(name);
    if (root_ != nullptr) root_->InvalidateStyle();
}

DesignWidget* Pane::OpenDesignWidget() {
    SetDesignModeFlag(true);
    if (root_ == nullptr) return nullptr;
    auto* window = new DesignWidget(*root_, false);
    root_->AddChild(window, DesignWidget::kChildName);
    window->SetVisible(false);
    return window;
}

void Pane::ReloadStyleSheets() {
    if (WidgetResources* resources = GetWidgetResources()) {
        resources->GetRegistry().ReloadAll();
        // Pictures are loaded again into the same objects, so the pointers kept in the style
        // caches remain usable until the restyle below.
        resources->ReloadPictures();
    }
    if (root_ != nullptr) root_->InvalidateStyle();
}

void Pane::OnWidgetRestyled(Widget* widget) {
    if (widget == nullptr || GetWidgetResources() == nullptr) return;
    GetStyleSheetRegistry().GetStyleCache(*widget).Update();
}

void Pane::DumpPending(const Widget& widget) {
    for (const Widget* child : widget.GetChildren()) {
        // A hidden child is left out with everything below it. A relayout request is printed by
        // name alone, and a pending restyle is printed with its prefix just when there is no such
        // request.
        if (!child->IsShownWithAncestors()) continue;
        const std::string name = GP::WStringToUtf8(child->GetName());
        if (child->HasRelayoutRequest())
            GP::DebugPrintf("%s, ", name.c_str());
        else if (child->HasFlag(WidgetFlag::RestylePending))
            GP::DebugPrintf("SC: %s, ", name.c_str());
        DumpPending(*child);
    }
}

// The widget is on its way out, so it serves here as an address to look up and nothing is called
// on it. Without this the style caches, links, timers and popups would keep a dangling pointer.
void Pane::OnWidgetDestroyed(Widget* widget) {
    if (GetWidgetResources() != nullptr) {
        GetStyleSheetRegistry().DropStyleCache(widget);
        GetStyleSheetRegistry().ForEachSheet([widget](const std::string&, StyleSheet& s) { s.ForgetWidget(widget); });
    }
    for (Widget** link : {&pointer_, &root_, &over_, &down_, &capturedOutside_, &focus_})
        if (*link == widget) *link = nullptr;
    // Input is handled apart from the other links because the application's keyboard flag has to
    // go off with it.
    if (input_ == widget) {
        input_ = nullptr;
        if (UIA::Application* app = UIA::Application::GetInstance()) app->keyboardInput = false;
    }
    timers_.erase(widget);
    UnregisterPopup(widget);
}

} // namespace MV::MWL
