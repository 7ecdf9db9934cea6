#include "driver/mwl/controls/Grip.h"

#include "driver/mwl/widgets/Pane.h"

#include <algorithm>

namespace MV::MWL {

namespace {
constexpr std::uint32_t kLeft = UIA::MouseButtonBit::Left;

// One drag runs at a time: the moved widget's position and the Pane's pointer at the press.
struct GripDrag {
    GP::Point start{};
    GP::Point pointer{};
};
GripDrag gDrag;

// A position left of (above) the area snaps to its start, any other to its end less the length: a widget longer
// than the area then lies before the start.
std::int32_t Bound(std::int32_t v, std::int32_t low, std::int32_t high, std::int32_t length) {
    return v < low ? low : std::min(v, high - length);
}
} // namespace

Grip::Grip() {
    SetFlags(0, WidgetFlag::DeferredGeometry);
}

Grip::~Grip() {
    onMoved = nullptr;
}

Grip& Grip::Init(std::int32_t moveMode, const char* styleClass) {
    moveMode_ = moveMode;
    borders_ = {};
    SetFlags(WidgetFlag::TakesButton1);
    SetShowsOver(true);
    SetFlags(WidgetFlag::TracksDownOutside);
    paintFunction = [this](const Grip& g, PaintContext& context) { drawer.Draw(g, context); };
    MarkDirty();
    SetStyleName(styleClass);
    return *this;
}

GP::Rect Grip::GetMoveArea() const {
    const Widget* parent = Moved().GetParent();
    if (parent == nullptr) return {};
    const GP::Rect& m = parent->GetMargins();
    const std::int32_t width = parent->GetWidth() - m.right - m.left;
    const std::int32_t height = parent->GetHeight() - m.bottom - m.top;
    return {borders_.left, borders_.top, width - borders_.right, height - borders_.bottom};
}

void Grip::OnInput(std::uint32_t code, const UIA::MouseButtonEventData* data) {
    switch (code) {
    case WidgetEvent::Press + kLeft:
        gDrag = {Moved().GetPosition(), PanePointer()};
        if (onPressed) onPressed(data);
        break;
    case WidgetEvent::DragMove + kLeft: {
        Widget& moved = Moved();
        const GP::Rect area = GetMoveArea();
        const GP::Point pointer = PanePointer();
        GP::Point at = gDrag.start;
        if ((moveMode_ & GripMode::Horizontal) != 0)
            at.x = Bound(gDrag.start.x + pointer.x - gDrag.pointer.x, area.left, area.right, moved.GetWidth());
        if ((moveMode_ & GripMode::Vertical) != 0)
            at.y = Bound(gDrag.start.y + pointer.y - gDrag.pointer.y, area.top, area.bottom, moved.GetHeight());
        if (at == moved.GetPosition()) break;
        moved.SetPosition(at.x, at.y);
        if (onMoved) onMoved();
        break;
    }
    default:
        ReportButtons(code, data, true);
        break;
    }
}

void Grip::ApplyStyle() {
    ReadBoxStyle(borders_, "move-border");
    Widget::ApplyStyle();
}

} // namespace MV::MWL
