#pragma once
// A scrollable form that turns its events into overridable hooks, the base of views that handle the mouse
// themselves (component views, the rack, the component box). What the controls and the scroll bars do not take
// reaches the hooks in content coordinates. A press that a hook takes captures the mouse for the form, so that its
// drags and its release reach the hooks too, wherever the pointer goes.

#include "mgl/src/Forms/ScrollableForm.h"

#include "uia/dragdrop/DragDrop.h"
#include "uia/events/Events.h"

#include <string>

namespace MV::MGL {

// The state word of the mouse hooks.
namespace MouseState {
constexpr std::uint32_t Left = 1;
constexpr std::uint32_t Right = 2;
constexpr std::uint32_t Ctrl = 4;
} // namespace MouseState

class EasyScrollableForm : public ScrollableForm {
public:
    // Wheel hooks get the delta scaled by this (a notch of 120 becomes 3600).
    static constexpr std::int32_t kWheelScale = 30;

    bool HandleEvent(std::uint32_t code, void* data) override;

    // Drag and drop, in window coordinates as the events bring them; true when taken.
    virtual bool OnDragOver(UIA::DragDropRequestEventData& drag) {
        (void)drag;
        return false;
    }
    virtual bool OnDrop(UIA::DragDropRequestEventData& drag) {
        (void)drag;
        return false;
    }
    virtual bool OnDragGroup(void* data) {
        (void)data;
        return false;
    }
    virtual bool OnDragLeave(void* data) {
        (void)data;
        return false;
    }
    // A captured gesture ended without its release (the capture was lost).
    virtual void OnDragEnd() {}
    // Mouse hooks: the point in content coordinates and the MouseState word; true when taken.
    virtual bool OnLeftPress(GP::Point p, std::uint32_t state) { return Unused(p, state); }
    virtual bool OnRightPress(GP::Point p, std::uint32_t state) { return Unused(p, state); }
    virtual bool OnLeftRelease(GP::Point p, std::uint32_t state) { return Unused(p, state); }
    virtual bool OnRightRelease(GP::Point p, std::uint32_t state) { return Unused(p, state); }
    virtual bool OnDoubleClick(GP::Point p, std::uint32_t state) { return Unused(p, state); }
    virtual bool OnMouseMove(GP::Point p, std::uint32_t state) { return Unused(p, state); }
    virtual bool OnLeftDrag(GP::Point p, std::uint32_t state) { return Unused(p, state); }
    virtual bool OnRightDrag(GP::Point p, std::uint32_t state) { return Unused(p, state); }
    virtual bool OnKeyDown(const UIA::KeyEventData& key) {
        (void)key;
        return false;
    }
    virtual bool OnKeyUp(const UIA::KeyEventData& key) {
        (void)key;
        return false;
    }
    virtual bool OnCharacters(const std::u16string& text) {
        (void)text;
        return false;
    }
    virtual bool OnWheel(GP::Point p, std::int32_t amount) { return Unused(p, static_cast<std::uint32_t>(amount)); }
    // The periodic update, after the form and its controls had the tick.
    virtual void OnTimer(std::int32_t elapsed) { (void)elapsed; }
    // Forgets the gesture in progress.
    virtual void ResetDragState() { buttons_ = 0; }

    [[nodiscard]] GP::Point GetLastPressPosition() const { return lastPress_; }
    [[nodiscard]] bool IsGestureCaptured() const { return HasCapture() && GetPressState() == DETAIL::PanePress::None; }

private:
    static bool Unused(GP::Point, std::uint32_t) { return false; }
    [[nodiscard]] GP::Point ToContent(const UIA::MouseEventData& m) const {
        return {m.x - GetScrollX(), m.y - GetScrollY()};
    }
    [[nodiscard]] std::uint32_t StateWord(std::uint32_t modifiers) const {
        return buttons_ | ((modifiers & UIA::Modifier::Ctrl) != 0 ? MouseState::Ctrl : 0);
    }
    bool HandleButton(const UIA::MouseButtonEventData& m);
    bool HandleMove(const UIA::MouseEventData& m);

    std::uint32_t buttons_ = 0;
    GP::Point lastPress_{};
};

} // namespace MV::MGL
