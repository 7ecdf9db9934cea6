#include "driver/mwl/controls/Sizer.h"

#include "driver/mwl/widgets/Pane.h"

namespace MV::MWL {

namespace {
constexpr std::uint32_t kLeft = UIA::MouseButtonBit::Left;

// One drag runs at a time: the target's size and the Pane's pointer at the press.
struct SizerDrag {
    WidgetSize size{};
    GP::Point pointer{};
};
SizerDrag gDrag;

} // namespace

Sizer::~Sizer() {
    onResized = nullptr;
}

Sizer& Sizer::Init(const char* styleClass) {
    SetFlags(WidgetFlag::TakesButton1);
    SetShowsOver(true);
    paintFunction = [this](const Sizer& s, PaintContext& context) { drawer.Draw(s, context); };
    MarkDirty();
    SetStyleName(styleClass);
    return *this;
}

void Sizer::OnInput(std::uint32_t code, const UIA::MouseButtonEventData* data) {
    if (target_ == nullptr || target_->GetParent() == nullptr) return;
    switch (code) {
    case WidgetEvent::Press + kLeft:
        if (target_->HasFlag(WidgetFlag::SkippedByBar)) target_->BringToFront();
        gDrag = {target_->GetSize(), PanePointer()};
        if (onPressed) onPressed(data);
        break;
    case WidgetEvent::DragMove + kLeft: {
        const GP::Point pointer = PanePointer();
        const WidgetSize before = target_->GetSize();
        target_->SetSize(gDrag.size.width + pointer.x - gDrag.pointer.x,
                         gDrag.size.height + pointer.y - gDrag.pointer.y);
        if (target_->GetSize() == before) break;
        target_->GetParent()->Invalidate();
        target_->GetParent()->MarkDirty();
        if (onResized) onResized();
        break;
    }
    default:
        ReportButtons(code, data, false);
        break;
    }
}

} // namespace MV::MWL
