/*
 * Carries data from a mouse press to a drop on one of the layer's own windows. RunDrag turns the
 * data into blocks; DragLoop then hooks the window events, follows the pointer and passes
 * positions to DispatchDragOver until a release or Escape ends the nested loop. The receiver that
 * accepted the last position is kept in gCurrentTarget and its effect in gCurrentEffect;
 * DispatchDrop and DispatchDragLeave act on that pair and clear it. DropSource only decides when a
 * press has become a drag; starting it is left to the caller.
 */
#include "uia/dragdrop/DragDrop.h"

#include "uia/app/UiLoop.h"
#include "uia/keys/KeyCodes.h"
#include "uia/picture/Picture.h"
#include "uia/windows/WindowImpl.h"

#include "gp/threads/Timing.h"

#include <map>
#include <string>

namespace MV::UIA {

namespace {

EventTarget* gCurrentTarget = nullptr;
std::uint32_t gCurrentEffect = 0;
// While set, this limits an internal drag to the window it came from; null sets no limit.
WindowBase* gInternalSource = nullptr;
bool gDragging = false;

constexpr std::int32_t kDragStartDistanceSquared = 8;

} // namespace

bool BlockDataSource::AddFormat(ClipBoardFormat& format) {
    auto block = format.WriteGlobal();
    if (!block) return false;
    blocks_[format.GetId()] = std::move(*block);
    return true;
}

std::optional<ClipboardBlock> BlockDataSource::GetBlock(std::uint16_t id) const {
    auto it = blocks_.find(id);
    if (it == blocks_.end()) return std::nullopt;
    return it->second;
}

bool DataObjectRef::GetData(ClipBoardFormat& format) const {
    if (source_ == nullptr) return false;
    auto block = source_->GetBlock(format.GetId());
    return block && format.ReadGlobal(*block);
}

DragDropData* DragDropRequestEventData::GetInternalData(std::uint32_t typeId) const {
    InternalClipBoardFormat f;
    // A payload of another type counts as none, so the caller gets null and not a pointer of the
    // wrong kind.
    if (!data.GetData(f) || f.payload == nullptr || f.typeId != typeId) return nullptr;
    return f.payload;
}

std::uint32_t DragDropRequestEventData::ChooseEffect(std::uint32_t requested) const {
    // Only effects that the receiver asks for and the source allows stay in play; nothing in
    // common gives 0, a refusal.
    const std::uint32_t candidates =
        requested & allowedEffects & (DropEffect::Copy | DropEffect::Move | DropEffect::Link);
    if (candidates == 0) return 0;
    // candidates & (candidates - 1) clears the lowest set bit, so 0 means that a single effect is
    // left, and it is taken whatever keys are held. For example 4 & 3 = 0, but 6 & 5 = 4.
    if ((candidates & (candidates - 1)) == 0) return candidates;
    const bool shift = modifiers & Modifier::Shift, ctrl = modifiers & Modifier::Ctrl;
    if ((candidates & DropEffect::Link) && ((shift && ctrl) || (modifiers & Modifier::All) == Modifier::Alt))
        return DropEffect::Link;
    if (ctrl && (candidates & DropEffect::Copy)) return DropEffect::Copy;
    if (candidates & DropEffect::Move) return DropEffect::Move;
    // At least two effects were left and Move is not one of them, so they are Copy and Link;
    // without the keys for a link, Copy wins.
    return DropEffect::Copy;
}

std::uint32_t DragDropRequestEventData::AcceptEffect(EventTarget* target, std::uint32_t requested) {
    effect = ChooseEffect(requested);
    if (effect != 0) acceptingTarget = target;
    return effect;
}

// Needs a fresh record for each call, since an acceptingTarget left from an earlier one would
// count as accepting again. An internal drag with a source window is offered to that window alone,
// which is told by comparing handles.
bool DragDropManager::DispatchDragOver(WindowBase* window, DragDropRequestEventData& record, EventTarget* target) {
    EventTarget* previous = gCurrentTarget;
    gCurrentTarget = nullptr;
    gCurrentEffect = 0;
    bool handled = false;
    const bool internal = record.data.HasFormat(InternalClipBoardFormat::GetFormatId());
    const bool allowedHere = !internal || gInternalSource == nullptr ||
                             (window != nullptr && gInternalSource->GetHandle() == window->GetHandle());
    if (allowedHere && target != nullptr) handled = target->ProcessEvent(Event::DragOver, &record);
    if (handled && record.acceptingTarget != nullptr) {
        gCurrentTarget = record.acceptingTarget;
        // With the Scroll bit taken off, 0 means that no drop was agreed on, which is what
        // DispatchDrop tests.
        gCurrentEffect = record.effect & ~DropEffect::Scroll;
    }
    // The old target hears of the leave after the new one has seen DragOver, and not at all when
    // it accepts again.
    if (previous != nullptr && previous != gCurrentTarget) previous->ProcessEvent(Event::DragLeave, nullptr);
    return handled;
}

bool DragDropManager::DispatchDrop(DragDropRequestEventData& record) {
    EventTarget* target = gCurrentTarget;
    // Cleared before the target is called, so that a DispatchDragLeave made from inside the drop
    // finds no target to notify a second time.
    gCurrentTarget = nullptr;
    bool result = false;
    if (target != nullptr) {
        // The target starts from the effect agreed on at the last DragOver and may change it;
        // DragLoop::Finish reads it back as the result.
        record.effect = gCurrentEffect;
        if (gCurrentEffect != 0) result = target->ProcessEvent(Event::Drop, &record);
        target->ProcessEvent(Event::DragLeave, nullptr);
    }
    gCurrentEffect = 0;
    return result;
}

void DragDropManager::DispatchDragLeave() {
    if (gCurrentTarget != nullptr) gCurrentTarget->ProcessEvent(Event::DragLeave, nullptr);
    gCurrentTarget = nullptr;
    gCurrentEffect = 0;
}

bool DragDropManager::IsDragging() {
    return gDragging;
}

namespace {

// The picture that follows the pointer during a drag, with the pointer on its hot spot.
class DragImageWindow final : public PopupWindow {
public:
    explicit DragImageWindow(const DragImage& image)
        : image_(image) {}

    bool Open(GP::Point pointer) {
        const Picture& p = *image_.picture;
        WindowParams params;
        params.flags = WindowParams::SizeGiven | WindowParams::PositionGiven;
        const GP::Point at = TopLeft(pointer);
        params.rect = GP::Rect{at.x, at.y, at.x + p.GetWidth(), at.y + p.GetHeight()};
        return Create(params);
    }
    void Follow(GP::Point pointer) { SetPosition(TopLeft(pointer), true); }

    bool HandleEvent(std::uint32_t code, void* data) override {
        if (code != Event::Paint) return PopupWindow::HandleEvent(code, data);
        auto* dc = static_cast<DeviceContext*>(data);
        // Without a compositor the window cannot be translucent: translucent pixels are shown over light grey.
        Picture& target = *dc->GetTarget();
        const Picture& p = *image_.picture;
        target.FillRect(0, 0, p.GetWidth(), p.GetHeight(), kBackdrop);
        target.DrawFrame(0, 0, p, 0);
        return true;
    }

private:
    static constexpr std::uint32_t kBackdrop = 0xFFC0C0C0;
    // Puts the hot spot on the pointer: pointer (100, 50) and hot spot (10, 5) give the corner
    // (90, 45).
    GP::Point TopLeft(GP::Point pointer) const { return {pointer.x - image_.hotspotX, pointer.y - image_.hotspotY}; }
    DragImage image_;
};

// A drag run by the layer: every mouse and key event of our windows goes here while it lasts. The pointer is
// grabbed by the window where the drag started, so the events arrive in its coordinates.
class DragLoop final : public WindowEventHook {
public:
    DragLoop(const DragDataSource& data, std::uint32_t allowed, const DragImage* image)
        : data_(data)
        , allowed_(allowed)
        , image_(image) {}

    // Returning true swallows the event, so the windows get no ordinary mouse or key input during
    // the drag; the default case lets other events, such as painting, through.
    bool OnWindowEvent(WindowImpl& window, std::uint32_t code, void* data) override {
        switch (code) {
        case Event::MouseMove:
        case Event::MouseDrag: {
            const auto* m = static_cast<const MouseEventData*>(data);
            GP::Point screen{m->x, m->y};
            window.ClientToScreen(screen);
            Over(screen, m->modifiers);
            return true;
        }
        case Event::MouseButton: {
            const auto* b = static_cast<const MouseButtonEventData*>(data);
            if (b->action != ButtonAction::Released) return true;
            GP::Point screen{b->x, b->y};
            window.ClientToScreen(screen);
            // Tests the release position first, because Finish relies on accepted_ and overWindow_
            // from the latest Over.
            Over(screen, b->modifiers);
            Finish(true, b->modifiers);
            return true;
        }
        case Event::KeyDown: {
            const auto* k = static_cast<const KeyEventData*>(data);
            if ((k->key & Key::KeyMask) == Key::Escape) {
                DragDropManager::DispatchDragLeave();
                result_ = DropEffect::Cancelled;
                done_ = true;
            }
            return true;
        }
        case Event::KeyUp:
        case Event::Character:
        case Event::MouseWheel:
            return true;
        default:
            return false;
        }
    }

    std::uint32_t Run(WindowImpl* grabWindow) {
        WindowSystem* ws = PeekWindowSystem();
        if (ws == nullptr || grabWindow == nullptr || grabWindow->GetNative() == nullptr) return DropEffect::NotDropped;
        if (grabWindow->HasCapture()) grabWindow->ReleaseMouse();
        if (!ws->BeginPointerGrab(*grabWindow->GetNative())) return DropEffect::NotDropped;
        if (image_ && image_->picture && image_->picture->HasPixels()) {
            imageWindow_ = std::make_unique<DragImageWindow>(*image_);
            if (!imageWindow_->Open(ws->GetPointerPosition())) imageWindow_.reset();
        }
        WindowEventHook* previous = GetWindowEventHook();
        InstallWindowEventHook(this);
        // The window under the pointer is asked at once, without waiting for a move. If neither
        // button is held any more, there is no release left to wait for, so Finish runs here and
        // the loop's condition is true from the start.
        Over(ws->GetPointerPosition(), ws->GetModifierKeys());
        if (!(ws->GetMouseButtons() & (MouseButtonBit::Left | MouseButtonBit::Right))) Finish(true, 0);
        const bool completed = RunNestedLoop([&] { return done_; });
        InstallWindowEventHook(previous);
        imageWindow_.reset();
        // The window system is asked for anew, because it may have gone away while the loop ran.
        if (WindowSystem* still = PeekWindowSystem()) still->EndPointerGrab();
        if (!completed) {
            DragDropManager::DispatchDragLeave();
            return DropEffect::Cancelled;
        }
        return result_;
    }

private:
    void Over(GP::Point screen, std::uint32_t modifiers) {
        WindowSystem* ws = PeekWindowSystem();
        if (imageWindow_) imageWindow_->Follow(screen);
        // The image lies under the pointer, so its handle goes along with the lookup to tell it
        // from the windows below.
        const NativeHandle image = imageWindow_ ? imageWindow_->GetHandle() : 0;
        auto* target = ws ? dynamic_cast<WindowImpl*>(ws->FindClientAt(screen, image)) : nullptr;
        if (target == nullptr || !target->AcceptsDrops() || target->GetOwner() == nullptr) {
            DragDropManager::DispatchDragLeave();
            accepted_ = 0;
            return;
        }
        DragDropRequestEventData record = MakeRecord(*target, screen, modifiers);
        const bool handled = DragDropManager::DispatchDragOver(target->GetOwner(), record, target->GetOwner());
        accepted_ = handled ? record.effect & ~DropEffect::Scroll : 0;
        overWindow_ = target;
    }

    DragDropRequestEventData MakeRecord(WindowImpl& target, GP::Point screen, std::uint32_t modifiers) {
        // Client coordinates come from mapping the client origin to the screen: origin (300, 200)
        // and pointer (340, 210) give (40, 10).
        GP::Point origin{0, 0};
        target.ClientToScreen(origin);
        DragDropRequestEventData record;
        record.point = {screen.x - origin.x, screen.y - origin.y};
        record.modifiers = modifiers;
        record.data = DataObjectRef(&data_);
        record.allowedEffects = allowed_;
        return record;
    }

    void Finish(bool drop, std::uint32_t modifiers) {
        done_ = true;
        if (!drop || accepted_ == 0 || overWindow_ == nullptr) {
            DragDropManager::DispatchDragLeave();
            result_ = DropEffect::NotDropped;
            return;
        }
        DragDropRequestEventData record;
        record.modifiers = modifiers;
        record.data = DataObjectRef(&data_);
        record.allowedEffects = allowed_;
        WindowSystem* ws = PeekWindowSystem();
        if (ws) record = MakeRecord(*overWindow_, ws->GetPointerPosition(), modifiers);
        (void)DragDropManager::DispatchDrop(record);
        // The result is the effect that the target left in the record; 0 counts as not dropped.
        result_ = record.effect != 0 ? record.effect : DropEffect::NotDropped;
    }

    const DragDataSource& data_;
    std::uint32_t allowed_;
    const DragImage* image_;
    std::unique_ptr<DragImageWindow> imageWindow_;
    std::uint32_t accepted_ = 0;
    WindowImpl* overWindow_ = nullptr;
    std::uint32_t result_ = DropEffect::NotDropped;
    bool done_ = false;
};

WindowImpl* FindGrabWindow(WindowBase* preferred) {
    // The grab goes to the given window if it has a platform window, then to the one holding the
    // capture, then to the one under the pointer. Null makes DragLoop::Run return NotDropped.
    if (preferred && preferred->GetPlatformWindow()) return preferred->GetPlatformWindow();
    if (WindowImpl* captured = WindowImpl::GetCaptureWindow()) return captured;
    WindowSystem* ws = PeekWindowSystem();
    return ws ? dynamic_cast<WindowImpl*>(ws->FindClientAt(ws->GetPointerPosition())) : nullptr;
}

std::uint32_t RunDrag(ClipBoardFormat& format, std::uint32_t allowed, WindowBase* source, const DragImage* image) {
    // One drag runs at a time, as the current target and effect are shared globals. The data is
    // written out before gDragging is set, so a format that fails leaves the flag untouched.
    if (gDragging) return DropEffect::NotDropped;
    BlockDataSource data;
    if (!data.AddFormat(format)) return DropEffect::NotDropped;
    gDragging = true;
    DragLoop loop(data, allowed, image);
    const std::uint32_t result = loop.Run(FindGrabWindow(source));
    gDragging = false;
    return result;
}

} // namespace

std::uint32_t DragDropManager::StartDrag(ClipBoardFormat& format, std::uint32_t allowedEffects,
                                         const DragImage* image) {
    return RunDrag(format, allowedEffects, nullptr, image);
}

std::uint32_t DragDropManager::StartInternalDrag(DragDropData* payload, std::uint32_t allowedEffects,
                                                 WindowBase* sourceWindow, const DragImage* image) {
    if (payload == nullptr) return DropEffect::NotDropped;
    // The payload is registered just for the length of the drag; the token takes the same entry
    // out again afterwards.
    const std::uint32_t token = RegisterDragPayload(payload);
    InternalClipBoardFormat format(payload, payload->type);
    gInternalSource = sourceWindow;
    const std::uint32_t result = RunDrag(format, allowedEffects, sourceWindow, image);
    gInternalSource = nullptr;
    UnregisterDragPayload(token);
    return result;
}

DropSource::Result DropSource::TrackDragStart(std::uint32_t code, const void* data) {
    switch (code) {
    case Event::MouseButton: {
        const auto* b = static_cast<const MouseButtonEventData*>(data);
        if (enabled_ && b->button == MouseButtonBit::Left && b->action != ButtonAction::Released && CanStartDrag(*b)) {
            pressX_ = b->x;
            pressY_ = b->y;
            pressTime_ = static_cast<std::uint32_t>(GP::TicksToMilliseconds(GP::ReadPerformanceCounter()));
            pressed_ = true;
            return Wait;
        }
        pressed_ = false;
        return NoDrag;
    }
    case Event::MouseDrag:
    case Event::MouseMove: {
        if (!pressed_) return NoDrag;
        const auto* m = static_cast<const MouseEventData*>(data);
        const std::int64_t dx = m->x - pressX_, dy = m->y - pressY_;
        // The limit is a squared distance: a move of (2, 2) gives 8 and passes, (2, 1) gives 5 and
        // waits.
        if (dx * dx + dy * dy < kDragStartDistanceSquared) return Wait;
        const auto now = static_cast<std::uint32_t>(GP::TicksToMilliseconds(GP::ReadPerformanceCounter()));
        // Unsigned subtraction stays right when the millisecond count wraps: a press at 0xFFFFFFF0
        // and now at 0x10 are 32 ms apart. A pointer that moved far enough too soon can still
        // start the drag on a later move.
        if (now - pressTime_ < minimumHoldTime_) return Wait;
        // Clearing the press lets it start no more than one drag.
        pressed_ = false;
        return StartNow;
    }
    case Event::MouseLeave:
        pressed_ = false;
        return NoDrag;
    default:
        return NoDrag;
    }
}

// The same name gets the same id for as long as the program runs, counting from 1. Ids follow the
// order of first use, so they can differ between runs and must not be stored.
std::uint32_t GetInternalFormatId(std::string_view name) {
    static std::map<std::string, std::uint32_t, std::less<>> ids;
    static std::uint32_t counter = 0;
    if (auto it = ids.find(name); it != ids.end()) return it->second;
    const std::uint32_t id = ++counter;
    ids.emplace(std::string(name), id);
    return id;
}

} // namespace MV::UIA
