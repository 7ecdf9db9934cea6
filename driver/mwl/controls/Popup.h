#pragma once
// A widget shown on top of a Pane's root: placed at a point, below or beside an anchor rectangle and kept inside
// the Pane, sized to its children, and closed by the Pane when the user presses, turns the wheel or moves the
// pointer in or out of the window elsewhere. An owned popup deletes itself when it is dismissed, once the event
// being handled has been dealt with.

#include "driver/mwl/paint/PanelDrawer.h"
#include "driver/mwl/widgets/Widget.h"

namespace MV::MWL {

enum class PopupPlacement : std::int32_t { PlaceAtPoint = 0, PlaceBelow = 1, PlaceBeside = 2 };

// The top-left corner of a popup of the given size in a Pane of the given size, against the anchor (x0, y0, x1,
// y1 as left, top, right, bottom): at the point, flipped above or pushed inside where it does not fit.
[[nodiscard]] GP::Point PlacePopup(const GP::Rect& anchor, WidgetSize size, WidgetSize pane, PopupPlacement placement);

class Popup : public WidgetTemplate<Popup> {
public:
    explicit Popup(bool owned);
    ~Popup() override;

    [[nodiscard]] std::u16string_view StyleName() const override { return u"Popup"; }
    Popup& Init(const char* styleClass);

    // Nothing while it is open already.
    void Open(Pane& pane, const GP::Rect& anchor, PopupPlacement placement);
    void OpenAt(Pane& pane, GP::Point point) {
        Open(pane, {point.x, point.y, point.x, point.y}, PopupPlacement::PlaceAtPoint);
    }
    // Hides it and takes it off the root; it is not deleted.
    void Close();
    // Close, then delete it when it is owned.
    void Dismiss();
    // The Pane's close function: the user acted on cause (or left the window, none).
    void RequestClose(Widget* cause);
    [[nodiscard]] virtual bool CanClose(Widget* cause) {
        (void)cause;
        return true;
    }
    [[nodiscard]] bool IsOwned() const { return owned_; }
    [[nodiscard]] bool IsOpen() const { return IsShownWithAncestors() && pane_ != nullptr; }

    PanelDrawer drawer;
    // Called whenever an open popup closes, however it was closed; an owned one is deleted after it.
    std::function<void()> onClosed;

private:
    void FitAndPlace();
    void DeleteIfOwned(Pane* pane);

    bool owned_;
    GP::Rect anchor_{};
    PopupPlacement placement_ = PopupPlacement::PlaceAtPoint;
    // The Pane it was opened in, while it is open.
    Pane* pane_ = nullptr;
};

} // namespace MV::MWL
