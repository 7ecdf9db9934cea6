#include "driver/mwl/controls/Popup.h"

#include "driver/mwl/widgets/Pane.h"

#include <algorithm>

namespace MV::MWL {

GP::Point PlacePopup(const GP::Rect& anchor, WidgetSize size, WidgetSize pane, PopupPlacement placement) {
    const std::int32_t w = size.width, h = size.height, W = pane.width, H = pane.height;
    GP::Point at{anchor.left, anchor.top};
    const auto fitX = [&] {
        if (anchor.left + w > W) at.x = W - w > 0 ? W - w : 0;
    };
    switch (placement) {
    case PopupPlacement::PlaceAtPoint:
        fitX();
        if (anchor.top + h > H) at.y = anchor.top - h > 0 ? anchor.top - h : (H - h > 0 ? H - h : 0);
        break;
    case PopupPlacement::PlaceBelow:
        fitX();
        if (anchor.bottom + h > H)
            at.y = anchor.top - h >= 0 ? anchor.top - h : 0;
        else
            at.y = anchor.bottom;
        break;
    case PopupPlacement::PlaceBeside:
        if (anchor.top + h > H) at.y = H - h > 0 ? H - h : 0;
        if (anchor.right + w > W)
            at.x = anchor.left - w >= 0 ? anchor.left - w : 0;
        else
            at.x = anchor.right;
        break;
    }
    return at;
}

Popup::Popup(bool owned)
    : owned_(owned) {
    SetFlags(WidgetFlag::SkippedByBar);
    SetShown(false);
    layoutHook = [](Popup& p) { p.FitAndPlace(); };
    Invalidate();
}

Popup::~Popup() {
    onClosed = nullptr;
    if (pane_ != nullptr) pane_->UnregisterPopup(this);
    if (GetParent() != nullptr) {
        SetShown(false);
        GetParent()->RemoveChild(this);
    }
}

Popup& Popup::Init(const char* styleClass) {
    paintFunction = [this](const Popup& p, PaintContext& context) { drawer.Draw(p, context); };
    MarkDirty();
    SetStyleName(styleClass);
    return *this;
}

void Popup::Open(Pane& pane, const GP::Rect& anchor, PopupPlacement placement) {
    if (IsShownWithAncestors() && pane_ != nullptr) return;
    Widget* root = pane.GetRoot();
    if (root == nullptr) return;
    anchor_ = anchor;
    placement_ = placement;
    root->AddChild(this, u"popup", owned_);
    pane_ = &pane;
    SetShown(true);
    SetPosition(anchor.left, anchor.top);
    const WidgetSize size = pane.GetSize();
    SetSize(size.width, size.height);
    const WidgetSize max = GetMaximumSize();
    SetMaximumSize(max.width > 0 ? std::min(max.width, size.width) : size.width,
                   max.height > 0 ? std::min(max.height, size.height) : size.height);
    pane.RegisterPopup(this, [this](Widget*, Widget* cause) { RequestClose(cause); });
}

void Popup::Close() {
    if (!IsShownWithAncestors() || pane_ == nullptr) return;
    SetShown(false);
    pane_->UnregisterPopup(this);
    pane_ = nullptr;
    if (GetParent() != nullptr) GetParent()->RemoveChild(this);
    if (onClosed) onClosed();
}

void Popup::DeleteIfOwned(Pane* pane) {
    if (!owned_) return;
    if (pane != nullptr)
        pane->DeleteLater(this);
    else
        delete this;
}

void Popup::Dismiss() {
    Pane* pane = pane_ != nullptr ? pane_ : GetPane();
    Close();
    DeleteIfOwned(pane);
}

void Popup::RequestClose(Widget* cause) {
    Pane* pane = pane_ != nullptr ? pane_ : GetPane();
    if (pane == nullptr || !CanClose(cause)) return;
    Close();
    DeleteIfOwned(pane);
}

void Popup::FitAndPlace() {
    std::int32_t right = 0, bottom = 0;
    for (const Widget* child : GetChildren()) {
        right = std::max(right, child->GetPosition().x + child->GetWidth());
        bottom = std::max(bottom, child->GetPosition().y + child->GetHeight());
    }
    const GP::Rect& m = GetMargins();
    SetSize(right + m.left + m.right, bottom + m.top + m.bottom);
    const WidgetSize pane = pane_ != nullptr ? pane_->GetSize() : WidgetSize{};
    const GP::Point at = PlacePopup(anchor_, GetSize(), pane, placement_);
    SetPosition(at.x, at.y);
}

} // namespace MV::MWL
