#include "driver/mwl/controls/Switcher.h"

#include "driver/mwl/widgets/WidgetEvents.h"

#include "uia/keys/KeyCodes.h"

namespace MV::MWL {

namespace {
constexpr std::uint32_t kKeyMask = 0x1FFFF; // drops the modifier and keypad bits
}

Switcher::~Switcher() {
    onRightClick = nullptr;
    onDoubleClick = nullptr;
    onValueChanged = nullptr;
}

Switcher& Switcher::Init(std::u16string_view caption, std::int32_t first, std::int32_t count, const char* styleClass) {
    SetFlags(WidgetFlag::TakesButton1 | WidgetFlag::TracksDownOutside);
    SetShowsOver(true);
    SetText(caption);
    SetRange(first, count, true);
    drawer.frameAdjuster = [this](std::int32_t& frame) { AdjustFrameIndex(frame); };
    paintFunction = [this](const Switcher& s, PaintContext& context) { PaintDefault(drawer, s, context); };
    MarkDirty();
    SetStyleName(styleClass);
    SetText(caption); // again, so that auto-width sees the style's margins
    return *this;
}

void Switcher::ChangeTo(std::int32_t value, bool notify) {
    value_ = value;
    if (notify && onValueChanged) onValueChanged(value);
    MarkDirty();
}

void Switcher::SetValue(std::int32_t value, bool notify) {
    if (value != value_) ChangeTo(value, notify);
}

void Switcher::SetRange(std::int32_t first, std::int32_t count, bool notify) {
    first_ = first;
    count_ = count;
    const std::int32_t last = first + count - 1;
    if (value_ < first)
        ChangeTo(first, notify);
    else if (value_ > last)
        ChangeTo(last, notify);
}

void Switcher::Next() {
    const std::int32_t next = value_ + 1 == first_ + count_ ? first_ : value_ + 1;
    if (next != value_) ChangeTo(next, true);
}

void Switcher::ApplyStyle() {
    bool found = false;
    const std::int32_t frames = LookupStyleInt("animations_for_range", frames_, found);
    if (found) frames_ = frames;
    TextPanel::ApplyStyle();
}

void Switcher::OnInput(std::uint32_t code, const UIA::MouseButtonEventData* data) {
    if (code == WidgetEvent::Click + UIA::MouseButtonBit::Left) {
        Next();
    } else if (code == WidgetEvent::Click + UIA::MouseButtonBit::Right) {
        if (onRightClick && data != nullptr) onRightClick(*data);
    } else if (code == WidgetEvent::DoubleClick + UIA::MouseButtonBit::Left) {
        if (onDoubleClick && data != nullptr) onDoubleClick(*data);
    }
}

bool Switcher::OnKey(std::uint32_t code, void* data) {
    if (code != UIA::Event::KeyDown || data == nullptr) return false;
    if ((static_cast<const UIA::KeyEventData*>(data)->key & kKeyMask) != UIA::Key::Enter) return false;
    Next();
    return true;
}

void Switcher::AdjustFrameIndex(std::int32_t& frame) const {
    if (frames_ > 0 && count_ > 0) frame += frames_ * (value_ - first_) / count_;
}

void Switcher::PaintDefault(PanelDrawer& drawer, const Switcher& switcher, PaintContext& context) {
    drawer.Draw(switcher, context);
    drawer.DrawCaption(switcher, switcher.GetText(), context);
}

} // namespace MV::MWL
