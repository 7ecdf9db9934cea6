#include "driver/mwl/controls/Mover.h"

#include "driver/mwl/widgets/Pane.h"

namespace MV::MWL {

namespace {
constexpr std::uint32_t kLeft = UIA::MouseButtonBit::Left;
constexpr GP::Rect kDefaultKeepInside{0, 0, 10, 10};

// One drag runs at a time: the target's position and the Pane's pointer at the press.
struct MoverDrag {
    GP::Point start{};
    GP::Point pointer{};
};
MoverDrag gDrag;

// Pulls v back so that [v + low, v + high) lies inside [0, extent) where it can.
std::int32_t KeepInside(std::int32_t v, std::int32_t low, std::int32_t high, std::int32_t extent) {
    if (v + low < 0) return -low;
    if (v + high > extent) return extent - high;
    return v;
}
} // namespace

Mover::~Mover() {
    onMoved = nullptr;
}

Mover& Mover::Init(std::u16string_view caption, const char* styleClass) {
    SetText(caption);
    SetFlags(WidgetFlag::TakesButton1);
    SetShowsOver(true);
    paintFunction = [this](const Mover& m, PaintContext& context) {
        drawer_.Draw(m, context);
        drawer_.DrawCaption(m, caption_, context);
    };
    MarkDirty();
    keepInside = kDefaultKeepInside;
    SetStyleName(styleClass);
    return *this;
}

void Mover::SetText(std::u16string_view caption) {
    if (caption == caption_) return;
    caption_ = caption;
    MarkDirty();
}

void Mover::OnInput(std::uint32_t code, const UIA::MouseButtonEventData* data) {
    if (target_ == nullptr || target_->GetParent() == nullptr) return;
    switch (code) {
    case WidgetEvent::Press + kLeft:
        if (target_->HasFlag(WidgetFlag::SkippedByBar)) target_->BringToFront();
        gDrag = {target_->GetPosition(), PanePointer()};
        if (onPressed) onPressed(data);
        break;
    case WidgetEvent::DragMove + kLeft: {
        const GP::Point pointer = PanePointer();
        GP::Point at{gDrag.start.x + pointer.x - gDrag.pointer.x, gDrag.start.y + pointer.y - gDrag.pointer.y};
        if (keepInside.left < keepInside.right && keepInside.top < keepInside.bottom) {
            const Widget& parent = *target_->GetParent();
            const GP::Rect& m = parent.GetMargins();
            at.x = KeepInside(at.x, keepInside.left, keepInside.right, parent.GetWidth() - m.left - m.right);
            at.y = KeepInside(at.y, keepInside.top, keepInside.bottom, parent.GetHeight() - m.top - m.bottom);
        }
        const GP::Point before = target_->GetPosition();
        target_->SetPosition(at.x, at.y);
        if (target_->GetPosition() != before && onMoved) onMoved();
        break;
    }
    default:
        ReportButtons(code, data, false);
        break;
    }
}

} // namespace MV::MWL
