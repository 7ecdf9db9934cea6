#include "driver/mwl/controls/Slider.h"

#include <algorithm>
#include <cmath>

namespace MV::MWL {

namespace {
constexpr std::uint32_t kLeft = UIA::MouseButtonBit::Left;

std::int32_t ModeFor(bool horizontal) {
    return horizontal ? GripMode::Horizontal : GripMode::Vertical;
}
} // namespace

Slider::Slider() {
    thumb_ = new Grip();
    thumb_->Init(GripMode::Vertical, nullptr);
    AddChild(thumb_, u"thumb");
    thumb_->onMoved = [this] { OnThumbDragged(); };
    thumb_->onReleased = [this](const UIA::MouseEventData*) { LayoutThumb(); };
    layoutHook = [](Slider& s) { s.UpdateSizeLimits(); };
    Invalidate();
    thumb_->SetFlags(WidgetFlag::SkippedByBar, WidgetFlag::FocusScope);
}

Slider::~Slider() {
    onThumbMoved = nullptr;
    onReleased = nullptr;
    onValueChanged = nullptr;
}

Slider& Slider::Init(bool horizontal, std::int32_t range, std::int32_t page, const char* styleClass) {
    SetFlags(WidgetFlag::TakesButton1);
    SetShowsOver(true);
    SetHorizontal(horizontal);
    SetRange(range, page);
    paintFunction = [this](const Slider& s, PaintContext& context) { drawer.Draw(s, context); };
    MarkDirty();
    SetStyleName(styleClass);
    thumb_->Init(ModeFor(horizontal_), nullptr);
    return *this;
}

std::int32_t Slider::GetMaxValue() const {
    return std::max(range_ - page_, 0);
}

std::int32_t Slider::Clamp(std::int32_t value) const {
    return value < 0 ? 0 : std::min(value, GetMaxValue());
}

void Slider::Report(std::int32_t value) {
    if (!onValueChanged) return;
    // A range of one position (or none) has no fraction to give: 0 rather than 0 / 0.
    const float fraction = range_ > 1 ? static_cast<float>(value) / static_cast<float>(range_ - 1) : 0.0f;
    onValueChanged(value, fraction);
}

bool Slider::ChangeValue(std::int32_t value, bool notify) {
    const std::int32_t c = Clamp(value);
    if (c == value_) return false;
    value_ = c;
    if (notify) Report(c);
    MarkDirty();
    return true;
}

void Slider::SetValue(std::int32_t value, bool notify) {
    if (ChangeValue(value, notify)) LayoutThumb();
}

void Slider::MoveTo(std::int32_t value) {
    if (value == value_) return;
    value_ = value;
    Report(value);
    MarkDirty();
    LayoutThumb();
}

void Slider::ScrollBy(std::int32_t delta) {
    MoveTo(Clamp(value_ + delta));
}

void Slider::SetRange(std::int32_t range, std::int32_t page) {
    if (range == range_ && page == page_) return;
    range_ = std::max(range, 0);
    page_ = std::max(page, 1);
    MoveTo(Clamp(value_));
    SetEnabled(range_ - page_ > 0);
    MarkDirty();
    LayoutThumb();
}

void Slider::SetStepRange(float maximum, float step) {
    if (step == 0.0f || std::isnan(step)) step = 1.0f;
    const float steps = maximum / step;
    const std::int32_t n = (std::isfinite(steps) ? static_cast<std::int32_t>(std::clamp(steps, -1e9f, 1e9f)) : 0) + 1;
    if (n == range_ && page_ == 1) {
        LayoutThumb();
        return;
    }
    page_ = 1;
    range_ = std::max(n, 0);
    MoveTo(std::clamp(value_, 0, std::max(range_ - 1, 0)));
    SetEnabled(range_ - page_ > 0);
    MarkDirty();
    LayoutThumb();
}

void Slider::SetHorizontal(bool horizontal) {
    if (horizontal == horizontal_) return;
    horizontal_ = horizontal;
    thumb_->SetMoveMode(ModeFor(horizontal));
    LayoutThumb();
    MarkDirty();
}

std::int32_t Slider::GetThumbPosition() const {
    return Along(thumb_->GetPosition());
}

std::int32_t Slider::GetThumbLength() const {
    return horizontal_ ? thumb_->GetWidth() : thumb_->GetHeight();
}

std::int32_t Slider::GetTrackStart() const {
    const GP::Rect area = thumb_->GetMoveArea();
    return horizontal_ ? area.left : area.top;
}

std::int32_t Slider::GetTrackLength() const {
    const GP::Rect area = thumb_->GetMoveArea();
    return horizontal_ ? area.right - area.left : area.bottom - area.top;
}

std::int32_t Slider::GetValueAtThumb() const {
    const std::int32_t free = GetTrackLength() - GetThumbLength();
    if (page_ >= range_ || free <= 0) return 0;
    return (range_ - page_) * (GetThumbPosition() - GetTrackStart()) / free;
}

void Slider::LayoutThumb() {
    const std::int32_t len = GetTrackLength();
    const std::int32_t wanted = range_ == 0 ? len : static_cast<std::int32_t>(std::int64_t{page_} * len / range_);
    const GP::Rect& m = GetMargins();
    if (horizontal_)
        thumb_->SetSize(wanted, GetHeight() - m.bottom - m.top);
    else
        thumb_->SetSize(GetWidth() - m.right - m.left, wanted);
    const std::int32_t t = GetThumbLength();
    // With nothing to scroll but a thumb shorter than the track (its limits say so) the thumb keeps its place.
    std::int32_t position = GetThumbPosition() - GetTrackStart();
    if (len <= t)
        position = 0;
    else if (range_ > page_)
        position = static_cast<std::int32_t>(std::int64_t{len - t} * value_ / (range_ - page_));
    position += GetTrackStart();
    if (horizontal_)
        thumb_->SetPosition(position, 0);
    else
        thumb_->SetPosition(0, position);
    if (onThumbMoved) onThumbMoved();
}

void Slider::OnThumbDragged() {
    const std::int32_t d = GetTrackLength() - GetThumbLength();
    const std::int32_t v =
        page_ >= range_ || d < 1
            ? 0
            : static_cast<std::int32_t>(std::int64_t{range_ - page_} * (GetThumbPosition() - GetTrackStart()) / d);
    const std::int32_t c = Clamp(v);
    if (c != value_) {
        value_ = c;
        Report(c);
        MarkDirty();
    }
    if (onThumbMoved) onThumbMoved();
}

void Slider::PageTowardPointer() {
    const std::int32_t p = GetThumbPosition();
    std::int32_t target = value_;
    if (pointer_ < p)
        target = value_ - page_;
    else if (pointer_ > p + GetThumbLength())
        target = value_ + page_;
    else
        return;
    MoveTo(Clamp(target));
    if (repeat_ == Repeat::Idle) {
        SetTimer(GetRepeatDelay());
        repeat_ = Repeat::FirstDelay;
    }
}

void Slider::OnTimer() {
    if (repeat_ == Repeat::FirstDelay) repeat_ = Repeat::Repeating;
    PageTowardPointer();
    if (repeat_ != Repeat::Idle) SetTimer(GetRepeatInterval());
}

void Slider::OnInput(std::uint32_t code, const UIA::MouseButtonEventData* data) {
    if (data != nullptr) pointer_ = horizontal_ ? data->x : data->y;
    switch (code) {
    case WidgetEvent::Press + kLeft:
    case WidgetEvent::DoubleClick + kLeft:
        PageTowardPointer();
        break;
    case WidgetEvent::ReleaseOutside + kLeft:
    case WidgetEvent::Click + kLeft:
        SetTimer(0);
        repeat_ = Repeat::Idle;
        if (onReleased) onReleased(data);
        break;
    default:
        break;
    }
}

void Slider::OnWheel(const WheelData& data) {
    MoveTo(Clamp(horizontal_ ? value_ - data.notches : value_ + data.notches));
}

void Slider::ApplyStyle() {
    Widget::ApplyStyle();
    LayoutThumb();
}

void Slider::UpdateSizeLimits() {
    const WidgetSize min = GetMinimumSize();
    const WidgetSize max = GetMaximumSize();
    const WidgetSize tMin = thumb_->GetMinimumSize();
    const WidgetSize tMax = thumb_->GetMaximumSize();
    SetMinimumSize(std::max(min.width, tMin.width), std::max(min.height, tMin.height));
    if (horizontal_)
        SetMaximumSize(max.width, std::max(max.height, tMax.height));
    else
        SetMaximumSize(std::max(max.width, tMax.width), max.height);
}

} // namespace MV::MWL
