#pragma once
// The base of every widget: a rectangle on at most one form, with a drawing layer, enabled, visible, transparent
// and focus state, a hint, the binding to an automation parameter with its assignment highlight, pending-redraw
// flags and the listeners it tells what it does. The form owns its controls and routes events to them.

#include "mgl/src/Detail/Record.h"

#include "uia/events/EventTarget.h"
#include "uia/events/Events.h"
#include "uia/picture/Picture.h"
#include "uia/platform/WindowSystem.h"

#include "gp/geometry/Rect.h"
#include "gp/geometry/Region.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace MV::MGL {

class Form;
class FormContainer;
class ResourceManager;
class FontManager;
namespace DETAIL {
class PanelItem;
class TextItem;
class TextPanelItem;
} // namespace DETAIL

// The library's own event and notification codes.
namespace MglEvent {
constexpr std::uint32_t CaptureLost = 100001;
constexpr std::uint32_t FocusLost = 100002;
constexpr std::uint32_t HintRequest = 100003;
constexpr std::uint32_t FocusMoved = 100004;

// The groups of the layer's input codes: mouse, keyboard and command events.
[[nodiscard]] constexpr bool IsMouseCode(std::uint32_t code) noexcept {
    return UIA::GetEventCodeGroup(code) == UIA::Event::MouseButton;
}
[[nodiscard]] constexpr bool IsKeyCode(std::uint32_t code) noexcept {
    return UIA::GetEventCodeGroup(code) == UIA::Event::KeyDown;
}
[[nodiscard]] constexpr bool IsCommandCode(std::uint32_t code) noexcept {
    return UIA::GetEventCodeGroup(code) == UIA::Event::Command;
}
} // namespace MglEvent

namespace Notify {
constexpr std::uint32_t Action = 100001;
constexpr std::uint32_t FocusChanged = 100002;
constexpr std::uint32_t HintRequest = 100003;
constexpr std::uint32_t GestureBegin = 100004;
constexpr std::uint32_t GestureEnd = 100005;
} // namespace Notify

constexpr std::uint32_t kAllRedrawFlags = 0xFFFF;
constexpr std::uint32_t kTopResourceLayer = 6;
constexpr std::uint32_t kPopupLayer = 7;
constexpr std::uint32_t kDefaultLayer = 3;

// Event 100003, shared by controls, forms and form managers.
struct HintRequest {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::u16string text;
    bool storedText = false;
};

// Event 100004: the control that now holds the focus, null for nobody.
struct FocusMovedData {
    const class Control* holder = nullptr;
};

// Notification 100002.
struct FocusNotification {
    std::int32_t cause = 0;
    std::int32_t reserved = 0;
    bool focused = false;
};

// Notifications 100004 and 100005: the UI event that caused the gesture and its data.
struct GestureNotification {
    std::int32_t cause = 0;
    void* data = nullptr;
};

// Event 100003 sent to listeners by AskListenersForHint.
struct ListenerHintQuery {
    std::int32_t a = 0;
    std::int32_t b = 0;
    class Control* control = nullptr;
};

// True when control is outer itself or sits, through sub-forms, inside it.
[[nodiscard]] bool IsSameOrInside(const Control* control, const Control* outer);

class ControlListener {
public:
    virtual ~ControlListener() = default;
    // True: handled.
    virtual bool OnControlEvent(std::int32_t controlId, std::uint32_t code, void* data) = 0;
};

// The common record every control class starts its own record with.
struct ControlRecord {
    static constexpr std::uint32_t kNewestVersion = 7;
    GP::Rect bounds{};
    bool transparent = true;
    std::uint32_t resizeFlags = 0;
    std::uint32_t layer = kDefaultLayer;
    std::u16string hint;

    // Versions 1 to 5 hold no bounds and no layer; 6 and 7 do, 7 adds the hint.
    template <class Io>
    void Describe(Io& io, std::uint32_t version) {
        if (version >= 6) {
            io.Int32(bounds.left);
            io.Int32(bounds.top);
            io.Int32(bounds.right);
            io.Int32(bounds.bottom);
            io.Flag8(transparent);
            io.UInt32(resizeFlags);
            io.UInt32(layer);
            if (version >= 7) io.Text(hint);
            return;
        }
        io.SkipByteLengthString();
        if (version >= 2) io.SkipUInt32();
        if (version >= 3) io.Flag32(transparent);
        if (version <= 3) io.SkipUInt32();
        if (version >= 5) io.UInt32(resizeFlags);
    }
};

class Control : public UIA::EventTarget {
public:
    Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;
    ~Control() override = default;

    bool HandleEvent(std::uint32_t code, void* data) override;

    virtual void SetId(std::int32_t id) { id_ = id; }
    // Layers above 7 become 6; a change re-sorts the control on its form.
    virtual void SetLayer(std::uint32_t layer);
    virtual void BringToFront();
    virtual void SetBounds(const GP::Rect& rect);
    // A height change that leaves the top where it is; nothing when it is right already.
    void SetHeight(std::int32_t height);
    [[nodiscard]] virtual bool IsTransparent() const { return transparent_; }
    // False when transparent; else the bounds.
    virtual bool GetOpaqueRect(GP::Region& region) const;
    virtual void SetEnabled(bool enabled);
    virtual void SetVisible(bool visible);

    [[nodiscard]] virtual bool IsBoundToParameter() const { return GetParameterIndex(0) >= 0; }
    [[nodiscard]] virtual std::int32_t GetParameterIndex(std::int32_t n) const { return n == 0 ? parameter_ : -1; }
    [[nodiscard]] virtual std::int32_t GetParameterIndexAt(std::int32_t x, std::int32_t y) const;
    [[nodiscard]] virtual bool IsBoundTo(std::int32_t parameter) const;
    // -1 unbinds and clears the highlight.
    virtual void SetParameterIndex(std::int32_t parameter);
    virtual void SetHighlight(std::int32_t parameter, std::int32_t kind);
    // -1 asks for the strongest kind over all bound parameters.
    [[nodiscard]] virtual std::int32_t GetHighlight(std::int32_t parameter) const;

    // 0 means all flags.
    virtual void Invalidate(std::uint32_t flags = 0);
    // For flags just taken: the area to repaint.
    virtual bool GetUpdateRegion(GP::Region& region, std::uint32_t flags) const;
    virtual void ClearInvalidation() { redrawFlags_ = 0; }
    // Subclasses resolve their pictures and fonts here, and release them in DetachFromForm.
    virtual void SetForm(Form* form) { form_ = form; }
    virtual void DetachFromForm() { form_ = nullptr; }
    virtual void OnFormHostChanged() {}
    // Draws into the picture, clipped, in form coordinates.
    virtual void Paint(UIA::Picture& picture) { (void)picture; }
    virtual bool Draw(UIA::Picture& picture, const GP::Region& region);
    virtual void OnFocusLost() {}
    virtual void AddListener(ControlListener* listener) { listeners_.push_back(listener); }
    virtual void RemoveListener(ControlListener* listener);
    [[nodiscard]] bool HasListener(const ControlListener* listener) const {
        return std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end();
    }
    // The common record; control classes read and write their own fields after it.
    [[nodiscard]] virtual bool ReadFromStream(GP::Stream& stream);
    [[nodiscard]] virtual bool WriteToStream(GP::Stream& stream);
    // Controls that host forms return their container, so that searches can go inside them.
    [[nodiscard]] virtual FormContainer* GetFormContainer() { return nullptr; }
    virtual bool NotifyListeners(std::uint32_t code, void* data, bool stopAtFirst = false);
    virtual bool AskListenersForHint(std::int32_t a, std::int32_t b);
    virtual void DrawHighlight(UIA::Picture& picture, const GP::Region& region);

    [[nodiscard]] std::uint32_t TakeInvalidation() {
        const std::uint32_t flags = redrawFlags_;
        redrawFlags_ = 0;
        return flags;
    }
    [[nodiscard]] std::uint32_t GetInvalidation() const { return redrawFlags_; }
    void SetFocusState(bool focused);
    void BeginGesture(std::int32_t code, void* data);
    std::int32_t EndGesture(std::int32_t code, void* data);
    void EndGestureNow(std::int32_t code, void* data);

    void StartTimer(std::int32_t timerId, std::int32_t divider);
    void StopTimer(std::int32_t timerId);
    void SetCapture();
    [[nodiscard]] bool HasCapture() const;
    bool ReleaseCapture();
    void GrabKeyboard();
    void ReleaseKeyboard();
    void SetCursor(UIA::CursorShape cursor);
    void ResetCursor();
    void PointToScreen(GP::Point& point) const;
    void PointToWindow(GP::Point& point) const;
    void RectToWindow(GP::Rect& rect) const;
    void WindowPointToForm(GP::Point& point) const;
    // Through the form's resource manager; false or null without one.
    [[nodiscard]] UIA::Picture* AcquirePicture(std::uint32_t id);
    void ReleasePicture(std::uint32_t id);
    bool AcquireItemPicture(DETAIL::PanelItem& item);
    void ReleaseItemPicture(DETAIL::PanelItem& item);
    bool SetItemPicture(DETAIL::PanelItem& item, std::uint32_t id);
    bool AcquireItemFont(DETAIL::TextItem& item);
    void ReleaseItemFont(DETAIL::TextItem& item);
    bool SetItemFont(DETAIL::TextItem& item, std::int32_t id);
    // The picture and the font of a text panel together.
    bool AcquireTextPanelItem(DETAIL::TextPanelItem& item);
    void ReleaseTextPanelItem(DETAIL::TextPanelItem& item);
    [[nodiscard]] FontManager* GetFontManager() const;

    [[nodiscard]] std::int32_t GetId() const { return id_; }
    [[nodiscard]] std::uint32_t GetLayer() const { return layer_; }
    [[nodiscard]] const GP::Rect& GetBounds() const { return bounds_; }
    [[nodiscard]] bool IsEnabled() const { return enabled_; }
    [[nodiscard]] bool IsVisible() const { return visible_; }
    [[nodiscard]] bool IsFocusable() const { return focusable_; }
    void SetFocusable(bool focusable) { focusable_ = focusable; }
    [[nodiscard]] bool IsFocused() const { return focused_; }
    void SetTransparent(bool transparent) { transparent_ = transparent; }
    [[nodiscard]] std::uint32_t GetResizeFlags() const { return resizeFlags_; }
    void SetResizeFlags(std::uint32_t flags) { resizeFlags_ = flags; }
    [[nodiscard]] const std::u16string& GetHintText() const { return hint_; }
    void SetHintText(std::u16string hint) { hint_ = std::move(hint); }
    [[nodiscard]] Form* GetForm() const { return form_; }
    [[nodiscard]] ResourceManager* GetResourceManager() const;
    [[nodiscard]] const std::string& GetClassName() const { return className_; }
    void SetClassName(std::string name) { className_ = std::move(name); }
    [[nodiscard]] const std::string& GetCustomClassName() const { return customClassName_; }
    void SetCustomClassName(std::string name) { customClassName_ = std::move(name); }
    [[nodiscard]] std::int32_t GetGestureDepth() const { return gestureDepth_; }

protected:
    // The common record as it stands; what WriteToStream writes.
    [[nodiscard]] ControlRecord MakeRecord() const;

private:
    std::string className_;
    std::string customClassName_;
    GP::Rect bounds_{};
    std::int32_t id_ = 0;
    std::u16string hint_;
    std::uint32_t layer_ = kDefaultLayer;
    bool transparent_ = true;
    std::uint32_t resizeFlags_ = 0;
    bool focusable_ = false;
    bool focused_ = false;
    std::uint32_t redrawFlags_ = 0;
    bool enabled_ = false;
    bool visible_ = false;
    std::int32_t parameter_ = -1;
    std::int32_t highlight_ = 0;
    std::int32_t gestureDepth_ = 0;
    Form* form_ = nullptr;
    std::vector<ControlListener*> listeners_;
};

// A plain control: what a form resource holds in place of an application class that is not registered.
class GenericControl : public Control {};

// Paints the assignment highlight over a bound control; null for none.
using HighlightPainter = void (*)(Control& control, UIA::Picture& picture);
void InstallHighlightPainter(bool on);
[[nodiscard]] HighlightPainter GetHighlightPainter();
// The colour of a highlight kind; 0 (nothing drawn) for kinds without one.
[[nodiscard]] std::uint32_t GetHighlightColour(std::int32_t kind);

} // namespace MV::MGL
