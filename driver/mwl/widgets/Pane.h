#pragma once
// A Pane hosts one widget tree inside a window of the UI layer. It owns the root, turns the window's pointer, key
// and drag events into widget events, keeps the widgets that play a role for the pointer and the keyboard (over,
// down, focus, input), the open popups and the widget timers, runs the update passes that restyle, realize and lay
// the tree out, and paints it. Pane coordinates are the window's client coordinates; the root sits at (0, 0).
//
// The window class that shows a tree derives from Pane, forwards its events to OnEvent, calls Update and Paint
// when it repaints, SetSize when it is resized and TickTimers from its timer. GUI thread only, except the update
// word, which RequestRepaint and RequestFullUpdate set atomically from any thread.

#include "driver/mwl/widgets/Widget.h"

#include "uia/events/Events.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace MV::UIA {
class Painter;
class WindowBase;
} // namespace MV::UIA

namespace MV::MWL {

class DesignWidget;
class StyleSheet;

namespace UpdateBit {
constexpr std::uint32_t Repaint = 1; // collect the dirty region
constexpr std::uint32_t Update = 2;  // run update passes
constexpr std::uint32_t Full = 3;
} // namespace UpdateBit

class Pane {
public:
    // Update passes per Pane::Update; requests raised during the last one are dropped.
    static constexpr int kMaxUpdatePasses = 5;

    using CloseFunction = std::function<void(Widget* popup, Widget* cause)>;
    using CursorFunction = std::function<void(std::int32_t cursor, void* first, void* second)>;

    Pane();
    Pane(const Pane&) = delete;
    Pane& operator=(const Pane&) = delete;
    virtual ~Pane();

    // The window that hosts the Pane (null while it has none).
    [[nodiscard]] virtual UIA::WindowBase* GetWindow() = 0;

    void SetRoot(Widget* root, std::u16string_view name, bool owned);
    [[nodiscard]] Widget* GetRoot() const { return root_; }
    void SetSize(std::int32_t width, std::int32_t height);
    [[nodiscard]] WidgetSize GetSize() const { return size_; }
    void SetCallbacks(CursorFunction cursor, std::function<void()> second);
    void SetCursor(std::int32_t index);
    [[nodiscard]] GP::Point ToScreen(GP::Point panePoint);

    // Events.
    bool OnEvent(std::uint32_t code, void* data);
    bool OnMouse(std::uint32_t code, void* data);
    bool OnKey(std::uint32_t code, void* data);
    bool OnDragEvent(std::uint32_t code, UIA::DragDropRequestEventData* data);
    void ForwardToWidgetUnderPointer(Widget* excluded, std::uint32_t code, const UIA::MouseButtonEventData& data);

    // Widget roles.
    void SetPointerWidget(Widget* widget, GP::Point point, std::uint32_t modifiers);
    void SetOverWidget(Widget* widget);
    void SetDownWidget(Widget* widget);
    void ClearOverAndDown();
    void SetFocusWidget(Widget* widget);
    void ClearFocusWidget();
    void SetInputWidget(Widget* widget);
    void ClearInputWidget();
    [[nodiscard]] Widget* FindWidgetAt(GP::Point point) const { return root_ ? root_->FindChildAt(point) : nullptr; }
    [[nodiscard]] Widget* GetPointerWidget() const { return pointer_; }
    [[nodiscard]] Widget* GetOverWidget() const { return over_; }
    [[nodiscard]] Widget* GetDownWidget() const { return down_; }
    [[nodiscard]] Widget* GetCapturedOutsideWidget() const { return capturedOutside_; }
    [[nodiscard]] Widget* GetFocusWidget() const { return focus_; }
    [[nodiscard]] Widget* GetInputWidget() const { return input_; }
    [[nodiscard]] std::int32_t GetPressedButton() const { return pressedButton_; }
    [[nodiscard]] GP::Point GetLastPointerPosition() const { return lastPointer_; }
    void SetKeysToFocusChain(bool on) { keysToFocusChain_ = on; }

    // Popups: each open popup with the function that closes it.
    void RegisterPopup(Widget* popup, CloseFunction close);
    void UnregisterPopup(Widget* popup);
    // Closes every popup but the one holding the cause and its ancestors (all with no cause).
    void ClosePopups(Widget* cause);

    // Timers.
    void StartTimer(Widget* widget, std::int32_t ticks);
    void StopTimer(Widget* widget);
    [[nodiscard]] std::int32_t GetTimerInterval(Widget* widget) const;
    void TickTimers();

    // Update and paint.
    void RequestRepaint() { update_.fetch_or(UpdateBit::Repaint); }
    void RequestFullUpdate() { update_.fetch_or(UpdateBit::Full); }
    [[nodiscard]] std::uint32_t PeekUpdateBits() const { return update_.load(); }
    // At most kMaxUpdatePasses passes; then the region to repaint, cut to the Pane.
    void Update(GP::Region& region);
    // The passes alone, with a clip of the caller's; returns the request bits left (bit 0: collect).
    std::uint32_t UpdateClipped(const GP::Rect& clip, GP::Region& region);
    void UpdateNow();
    void Paint(UIA::Painter& painter, const GP::Region& region);
    // Passes run by the last Update.
    [[nodiscard]] int GetLastPassCount() const { return lastPassCount_; }

    // Styles.
    [[nodiscard]] StyleSheet* GetStyleSheet() const;
    void SetStyleSheet(StyleSheet* sheet);
    void AddStyleSheet(const std::string& name);
    void ReloadStyleSheets();
    void OnWidgetRestyled(Widget* widget);

    // Switches design mode on for the process and adds its tool window, hidden, to the root as the child
    // "DesignWidget"; the window is returned for the caller to show and style. Null without a root.
    DesignWidget* OpenDesignWidget();

    // Deletes a widget once the event or timer tick being handled has been dealt with (at once outside them): a
    // handler may end the widget whose handler it is, such as a menu closed by the row that was chosen.
    void DeleteLater(Widget* widget);

    // Forgets every link to a widget that goes.
    void OnWidgetDestroyed(Widget* widget);
    // Writes to the debug output the shown widgets below one that wait for a relayout ("name, ") or a restyle
    // ("SC: name, ").
    static void DumpPending(const Widget& widget);

    // Tick settings, in timer ticks.
    std::int32_t repeatDelay = 5;
    std::int32_t repeatInterval = 1;
    std::int32_t dragHoverDelay = 5;
    std::int32_t blinkInterval = 5;
    std::int32_t blinkPeriod = 5;

    std::function<void(Widget*)> pointerMoveObserver;

private:
    std::uint32_t RunPasses(const GP::Rect& clip, GP::Region& region);
    void DeleteDeferred();
    void ClearOver();
    [[nodiscard]] static Widget* NearestFocusScope(Widget* widget);
    void SendButton(Widget* target, std::uint32_t code, GP::Point panePoint, const UIA::MouseButtonEventData& m);

    WidgetSize size_{};
    StyleSheet* ownSheet_ = nullptr;
    std::atomic<std::uint32_t> update_{0};
    Widget* pointer_ = nullptr;
    Widget* root_ = nullptr;
    Widget* over_ = nullptr;
    Widget* down_ = nullptr;
    Widget* capturedOutside_ = nullptr;
    Widget* focus_ = nullptr;
    Widget* input_ = nullptr;
    bool ownsRoot_ = false;
    bool keysToFocusChain_ = true;
    std::int32_t pressedButton_ = 0;
    GP::Point pressPosition_{};
    GP::Point downPosition_{};
    GP::Point lastPointer_{};
    // Whether the last pointer position lies in the window: before the first pointer event and after the pointer
    // left, no widget is under it.
    bool pointerInside_ = false;
    static constexpr std::int32_t kTimerFiring = -1;
    std::map<Widget*, std::int32_t> timers_;
    std::map<Widget*, CloseFunction> popups_;
    bool closingPopups_ = false;
    CursorFunction cursor_;
    std::function<void()> second_;
    int lastPassCount_ = 0;
    int eventDepth_ = 0;
    bool tickingTimers_ = false;
    std::vector<Widget*> deferred_;
};

// Every living Pane, in order of construction (design mode walks it).
[[nodiscard]] const std::vector<Pane*>& GetPaneRegistry();

} // namespace MV::MWL
