/*
 * Turns pointer, wheel and key input into a position along a range and shows it as a knob frame or
 * a sliding handle. The shared state is position_, a fraction normally within 0 to 1, which
 * GetStepIndex and GetValue round to a step when read. Input handlers change it, redraw through
 * UpdateHandle and report through NotifyChange, inside a gesture that a release, a lost capture or
 * a wheel timeout ends. The setters called from code do not notify. SetForm acquires the strip
 * picture, DetachFromForm releases it, and FitToPicture sizes the control to its frame. Records
 * from version 7 on are read; only the newest layout is written.
 */
#include "mgl/src/Controls/SelectorControl.h"

#include "mgl/src/Forms/Form.h"
#include "mgl/src/Framework/ResourceManager.h"

#include "uia/events/Events.h"
#include "uia/keys/KeyCodes.h"

#include "gp/system/FatalError.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace MV::MGL {

namespace {

constexpr std::int32_t kOldestVersion = 7;
// SetValue, SetStepIndex and the wheel treat a position change up to this size as no change.
constexpr float kPositionTolerance = 0.0001f;
// Applied to wheel moves made without Shift; holding Shift gives the full increment. Pointer drags
// work the other way round, with Shift applying fineFactor_.
constexpr float kFineWheel = 0.1f;
// The keypad's 5 resets the control as its reset mode says.
constexpr std::uint32_t kKeypadFive = UIA::Key::KeypadBit | '5';
// Page Up and Page Down move the value by this many steps.
constexpr float kPageSteps = 10.0f;
// The rotary centre lies 16 pixels in from the corner, less the centre offsets.
constexpr std::int32_t kRotaryCentre = 16;
constexpr double kRotaryScale = 1.0 / kRotaryCentre;

namespace Key = UIA::Key;

float Clamp01(float p) {
    return std::clamp(p, 0.0f, 1.0f);
}

} // namespace

SelectorControl::SelectorControl() {
    // HandleKey ignores keys unless the control has the focus.
    SetFocusable(true);
}

SelectorControl::~SelectorControl() {
    // The picture goes back to the manager it was acquired from, which is why picturesFrom_ is
    // remembered instead of asking Pictures() again.
    picture_.Release(picturesFrom_);
    background_.ReleasePicture();
}

PictureManager* SelectorControl::Pictures() const {
    ResourceManager* resources = GetResourceManager();
    return resources != nullptr ? resources->GetPictureManager() : nullptr;
}

// Rounds to the nearest step: 10 steps at position 0.26 give 2.6 + 0.5, cut to 3. The position may
// lie outside 0..1, so the index can be negative or above the step count. The clamp keeps the
// conversion to 64 bits defined, and a result that is not finite counts as step 0.
std::int32_t SelectorControl::GetStepIndex() const {
    const double scaled = static_cast<double>(Steps()) * static_cast<double>(position_) + 0.5;
    if (!std::isfinite(scaled)) return 0;
    const auto index = static_cast<std::int64_t>(std::clamp(scaled, -9.0e18, 9.0e18));
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(index)));
}

// Returns the value of the nearest step, not the exact position: for 0 to 100 in 10 steps,
// position 0.26 reads as 30. The limits are applied afterwards, since the step index itself is not
// limited.
float SelectorControl::GetValue() const {
    const float step = (maximum_ - minimum_) / static_cast<float>(Steps());
    const float value = minimum_ + static_cast<float>(GetStepIndex()) * step;
    if (value < minimum_) return minimum_;
    if (value > maximum_) return maximum_;
    return value;
}

// Stores the position without clamping: 150 in a range of 0 to 100 gives 1.5, which GetValue
// reports as 100 and the handle shows at its end. An empty range or a value that is not finite
// gives position 0. Listeners are not told.
void SelectorControl::SetValue(float value) {
    const float range = maximum_ - minimum_;
    const float p = range != 0.0f && std::isfinite(value) ? (value - minimum_) / range : 0.0f;
    if (std::fabs(p - position_) <= kPositionTolerance) return;
    position_ = p;
    UpdateHandle();
}

void SelectorControl::SetStepIndex(std::uint32_t index) {
    const float p = Clamp01(static_cast<float>(index) / static_cast<float>(Steps()));
    if (std::fabs(p - position_) <= kPositionTolerance) return;
    position_ = p;
    UpdateHandle();
}

// The position stays where it is, so the value moves with the range: halfway along 0 to 100 reads
// 50, and about 75 once the minimum is 50. The default value is raised if it would fall below the
// new minimum.
void SelectorControl::SetMinimum(float minimum) {
    if (minimum == minimum_) return;
    minimum_ = minimum;
    defaultValue_ = std::max(defaultValue_, minimum);
    Invalidate();
}

void SelectorControl::SetMaximum(float maximum) {
    if (maximum == maximum_) return;
    maximum_ = maximum;
    defaultValue_ = std::min(defaultValue_, maximum);
    Invalidate();
}

void SelectorControl::SetStepCount(std::uint32_t count) {
    if (count == stepCount_) return;
    stepCount_ = count;
    Invalidate();
}

void SelectorControl::SetDefaultValue(float value) {
    // The limits are put in order first because std::clamp requires the lower bound not to exceed
    // the upper, and nothing stops a minimum above the maximum.
    defaultValue_ = std::clamp(value, std::min(minimum_, maximum_), std::max(minimum_, maximum_));
}

void SelectorControl::SetPicture(std::int32_t id) {
    PictureManager* pictures = Pictures();
    // The same id is tried again when no picture is loaded and a manager is now available. Without
    // a manager only the id is kept, and SetForm acquires the picture later.
    if (id == picture_.id && (picture_.resource != nullptr || pictures == nullptr)) return;
    picture_.Release(picturesFrom_);
    picture_.id = id;
    picturesFrom_ = nullptr;
    if (pictures != nullptr && picture_.Acquire(pictures) && picture_.resource != nullptr) picturesFrom_ = pictures;
    FitToPicture();
    Invalidate();
}

void SelectorControl::SetKnob(bool knob) {
    if (knob == knob_) return;
    knob_ = knob;
    FitToPicture();
    Invalidate();
}

void SelectorControl::SetVertical(bool vertical) {
    if (vertical == vertical_) return;
    vertical_ = vertical;
    FitToPicture();
    Invalidate();
}

// A knob takes the whole frame size. A fader takes only its thickness from the frame, width when
// vertical and height when horizontal, and keeps its length as the track. The top left corner
// stays in place. Nothing happens until a picture is loaded, so callers may use it at any stage.
void SelectorControl::FitToPicture() {
    const UIA::Picture* picture = picture_.resource;
    if (picture == nullptr) return;
    GP::Rect r = GetBounds();
    const std::int32_t w = picture->GetFrameWidth(), h = picture->GetFrameHeight();
    if (knob_) {
        r.right = r.left + w;
        r.bottom = r.top + h;
    } else if (vertical_) {
        r.right = r.left + w;
    } else {
        r.bottom = r.top + h;
    }
    if (r != GetBounds()) SetBounds(r);
}

// Gives the top left corner of the handle's frame; a knob or a control without a picture gets its
// own corner. With a height of 100 and a frame of 20, a vertical handle runs from top + 80 at
// position 0 up to top + 1 at position 1.
void SelectorControl::GetHandlePosition(std::int32_t& x, std::int32_t& y) const {
    const GP::Rect b = GetBounds();
    x = b.left;
    y = b.top;
    if (knob_ || picture_.resource == nullptr) return;
    // A position outside 0..1 (SetValue does not clamp) keeps the handle on its track.
    const float p = Clamp01(position_);
    const std::int32_t w = picture_.resource->GetFrameWidth(), h = picture_.resource->GetFrameHeight();
    if (vertical_)
        y = b.top + (b.Height() - h) - static_cast<std::int32_t>(static_cast<float>(b.Height() - h - 1) * p);
    else
        x = b.left + static_cast<std::int32_t>(static_cast<float>(b.Width() - w - 1) * p);
}

// Call it after position_ has changed. A knob is redrawn whole, while a fader redraws only the
// strip that covers the old and the new handle: a 20 pixel handle moving up from y 50 to 30
// dirties rows 30 to 70. A change too small to move the handle by a pixel redraws nothing.
void SelectorControl::UpdateHandle() {
    if (knob_ || GetForm() == nullptr || picture_.resource == nullptr) {
        Invalidate();
        return;
    }
    std::int32_t x = 0, y = 0;
    GetHandlePosition(x, y);
    const std::int32_t oldX = lastHandleX_, oldY = lastHandleY_;
    lastHandleX_ = x;
    lastHandleY_ = y;
    const GP::Rect b = GetBounds();
    const std::int32_t w = picture_.resource->GetFrameWidth(), h = picture_.resource->GetFrameHeight();
    if (vertical_) {
        if (y == oldY) return;
        handleDirty_ = {b.left, std::min(oldY, y), b.right, std::max(oldY, y) + h};
    } else {
        if (x == oldX) return;
        handleDirty_ = {std::min(oldX, x), b.top, std::max(oldX, x) + w, b.bottom};
    }
    GetForm()->InvalidateRect(handleDirty_);
}

void SelectorControl::NotifyChange(std::int32_t cause, void* source) {
    // The record lives on the stack, so a listener must copy what it wants to keep. Index and
    // value are the rounded ones, even in the middle of a drag.
    SelectorEventData record{cause, source, GetStepIndex(), GetValue()};
    NotifyListeners(Notify::Action, &record);
}

// Makes one complete gesture of a reset or a key press. Listeners are notified even if SetValue
// found nothing to change.
void SelectorControl::SetValueFromUser(float value, std::int32_t cause, void* source) {
    BeginGesture(cause, source);
    SetValue(value);
    NotifyChange(cause, source);
    (void)EndGesture(cause, source);
}

// Converts a point to a fraction of a turn, clockwise from the bottom: with zero offsets, (16, 32)
// gives 0, (0, 16) gives 0.25, (16, 0) gives 0.5 and (32, 16) gives 0.75.
float SelectorControl::RotaryPosition(GP::Point point) const {
    const GP::Rect b = GetBounds();
    std::int32_t x = point.x - b.left + centreOffsetX_;
    std::int32_t y = point.y - b.top + centreOffsetY_;
    bool mirroredX = false, mirroredY = false;
    // Coordinates left of or above the control are folded to the opposite side, and the flags undo
    // the fold in the angle below. On a control 32 pixels wide, x = -5 becomes 37, the same
    // distance from the centre.
    if (x < 0) {
        x = b.Width() - x;
        mirroredX = true;
    }
    if (y < 0) {
        y = b.Height() - y;
        mirroredY = true;
    }
    const double dx = x * kRotaryScale - 1.0;
    const double dy = 1.0 - y * kRotaryScale;
    double a = 0.0;
    // The exact centre has no direction and would divide by zero, so it keeps angle 0.
    if (dx != 0.0 || dy != 0.0) {
        a = std::acos(-dy / std::sqrt(dx * dx + dy * dy)) / (2.0 * std::numbers::pi);
        if (!mirroredX && x > kRotaryCentre) a = 1.0 - a;
        if (mirroredY) {
            a = 0.5 - a;
            if (a < 0.0) a += 1.0;
        }
    }
    // The negated comparison also catches NaN.
    if (!(a >= 0.0) || a >= 1.0) a = 0.0;
    // Without wrapping, a step across the bottom between the first and last quarter is refused: at
    // position 0.1, a pointer at 0.9 leaves the position at 0.1.
    if (!wrap_ && ((a >= 0.75 && position_ <= 0.25f) || (a <= 0.25 && position_ >= 0.75f))) return position_;
    return static_cast<float>(a);
}

// Returns the new position and leaves storing it to the caller. The press call must come first,
// because it records the anchors and offsets that later moves measure from. An unknown drag mode
// returns the current position.
float SelectorControl::PositionFromPointer(GP::Point point, bool press, float sensitivity) {
    const GP::Rect b = GetBounds();
    const std::int32_t w = b.Width(), h = b.Height();
    switch (static_cast<SelectorDrag>(dragMode_)) {
    case SelectorDrag::Relative: {
        if (press) {
            anchorPosition_ = position_;
            if (vertical_) {
                grabOffset_ = point.y - static_cast<std::int32_t>((h - 1) * (1.0f - position_) + 0.5f) - b.top;
                anchorCoordinate_ = point.y;
            } else {
                grabOffset_ = point.x - static_cast<std::int32_t>((w - 1) * position_ + 0.5f) - b.left;
                anchorCoordinate_ = point.x;
            }
            // A press in this mode does not move the handle; only later movement counts.
            return position_;
        }
        // A control one pixel long along its axis has no travel to divide by.
        const std::int32_t travel = (vertical_ ? h : w) - 1;
        if (travel <= 0) return position_;
        const std::int32_t coordinate = vertical_ ? point.y : point.x;
        const float moved =
            static_cast<float>(coordinate - anchorCoordinate_) * sensitivity / static_cast<float>(travel);
        const float p = vertical_ ? anchorPosition_ - moved : anchorPosition_ + moved;
        // Past an end the anchor is left alone, so the pointer has to come back before the value
        // leaves that end. With a travel of 100, sensitivity 1 and an anchor of 0.9, moving 20
        // pixels on gives 1, and returning to 5 pixels from the anchor gives 0.95.
        if (p > 1.0f) return 1.0f;
        if (p < 0.0f) return 0.0f;
        // Moving the anchor along with each step means that pressing or releasing Shift in
        // mid-drag scales only the movement that follows, without a jump.
        anchorCoordinate_ = coordinate;
        anchorPosition_ = p;
        return p;
    }
    case SelectorDrag::Absolute: {
        if (press) grabOffset_ = handleInset_;
        // The inset is taken off both ends: a horizontal control 121 pixels wide with an inset of
        // 10 has a travel of 100, so a pointer 60 pixels from the left gives 0.5.
        const std::int32_t travel = (vertical_ ? h : w) - 2 * handleInset_ - 1;
        if (travel <= 0) return position_;
        const float p = vertical_ ? 1.0f - static_cast<float>(point.y - grabOffset_ - b.top) / travel
                                  : static_cast<float>(point.x - grabOffset_ - b.left) / travel;
        return Clamp01(p);
    }
    case SelectorDrag::Rotary:
        return RotaryPosition(point);
    default:
        return position_;
    }
}

bool SelectorControl::HandleButton(UIA::MouseButtonEventData& mouse) {
    const auto cause = static_cast<std::int32_t>(UIA::Event::MouseButton);
    const bool left = mouse.button == UIA::MouseButtonBit::Left;
    const bool doubleClick = mouse.action == UIA::ButtonAction::DoubleClick;
    switch (static_cast<SelectorReset>(resetMode_)) {
    case SelectorReset::DoubleClickToZero:
    case SelectorReset::DoubleClickToDefault:
        if (!left) return true;
        if (doubleClick) {
            if (resetMode_ == static_cast<std::int32_t>(SelectorReset::DoubleClickToDefault)) {
                SetValueFromUser(defaultValue_, cause, &mouse);
                return true;
            }
            // Zero is a reset target only when it lies strictly between the limits. Otherwise the
            // double click falls through and changes nothing, since below only presses and
            // releases act.
            if (minimum_ < 0.0f && maximum_ > 0.0f) {
                SetValueFromUser(0.0f, cause, &mouse);
                return true;
            }
        }
        break;
    case SelectorReset::CtrlClickToDefault:
        if ((mouse.modifiers & UIA::Modifier::Ctrl) != 0) {
            SetValueFromUser(defaultValue_, cause, &mouse);
            return true;
        }
        break;
    case SelectorReset::RightClickToDefault:
        if (mouse.button == UIA::MouseButtonBit::Right && (mouse.action == UIA::ButtonAction::Pressed || doubleClick)) {
            SetValueFromUser(defaultValue_, cause, &mouse);
            return true;
        }
        break;
    default:
        break;
    }
    if (!left) return true;
    // The gesture opened here stays open while the capture is held; the release below or
    // CaptureLost in HandleEvent closes it.
    if (mouse.action == UIA::ButtonAction::Pressed) {
        BeginGesture(cause, &mouse);
        position_ = PositionFromPointer({mouse.x, mouse.y}, true, sensitivity_);
        UpdateHandle();
        NotifyChange(cause, &mouse);
        SetCapture();
    } else if (mouse.action == UIA::ButtonAction::Released && HasCapture()) {
        // Letting go settles the position on the nearest step: with 10 steps, a drag ending at
        // 0.26 moves to 0.3. Listeners get this final value before the gesture ends.
        SetValue(GetValue());
        NotifyChange(cause, &mouse);
        ReleaseCapture();
        (void)EndGesture(cause, &mouse);
    }
    return true;
}

bool SelectorControl::HandleKey(const UIA::KeyEventData& key, void* data) {
    if (!keyboard_ || !IsFocused()) return false;
    // Navigation keys are read without modifiers or the keypad flag; keypad 5 keeps the flag.
    const std::uint32_t keypad = key.key & (Key::KeyMask | Key::KeypadBit);
    // Keys count from the rounded value, so one press moves a whole step from the nearest one.
    // From 30 in a range of 0 to 100 with 10 steps, Page Up asks for 130 and is held at 100.
    const float step = (maximum_ - minimum_) / static_cast<float>(Steps());
    const float current = GetValue();
    float next = current;
    switch (key.key & Key::KeyMask) {
    case Key::Home:
        next = maximum_;
        break;
    case Key::End:
        next = minimum_;
        break;
    case Key::PageUp:
        next = current + kPageSteps * step;
        break;
    case Key::PageDown:
        next = current - kPageSteps * step;
        break;
    case Key::Up:
        next = current + step;
        break;
    case Key::Down:
        next = current - step;
        break;
    default:
        if (keypad != kKeypadFive) return false;
        // In reset mode 1 the value stays as it is, so the key is reported as not handled.
        if (resetMode_ == 0)
            next = minimum_ < 0.0f && maximum_ > 0.0f ? 0.0f : current;
        else if (resetMode_ != 1)
            next = defaultValue_;
        break;
    }
    next = std::clamp(next, std::min(minimum_, maximum_), std::max(minimum_, maximum_));
    // A key that changes nothing, such as Up at the maximum, sends no notification and leaves the
    // result to the base class.
    if (next == current) return false;
    SetValueFromUser(next, static_cast<std::int32_t>(UIA::Event::KeyDown), data);
    return true;
}

bool SelectorControl::HandleEvent(std::uint32_t code, void* data) {
    // Ends the gesture at once, without the rounding to a step that a normal release does, and
    // without passing the event to the base class.
    if (code == MglEvent::CaptureLost) {
        ReleaseCapture();
        EndGestureNow(static_cast<std::int32_t>(MglEvent::CaptureLost), data);
        return true;
    }
    const bool base = Control::HandleEvent(code, data);
    switch (code) {
    case UIA::Event::MouseButton:
        return HandleButton(*static_cast<UIA::MouseButtonEventData*>(data)) || base;
    case UIA::Event::MouseMove: {
        if (!HasCapture()) return base;
        const auto* mouse = static_cast<const UIA::MouseEventData*>(data);
        const bool fine = (mouse->modifiers & UIA::Modifier::Shift) != 0;
        const float p = PositionFromPointer({mouse->x, mouse->y}, false, sensitivity_ * (fine ? fineFactor_ : 1.0f));
        // An exact comparison, so even moves below the tolerance are kept and add up during a slow
        // drag.
        if (p != position_) {
            position_ = p;
            NotifyChange(static_cast<std::int32_t>(UIA::Event::MouseMove), data);
            UpdateHandle();
        }
        return true;
    }
    case UIA::Event::MouseWheel: {
        const auto* wheel = static_cast<const UIA::WheelEventData*>(data);
        const auto cause = static_cast<std::int32_t>(UIA::Event::MouseWheel);
        // Wheel turns have no release, so the first one opens a gesture and each one restarts the
        // countdown that closes it. The timer is started once and keeps running until the control
        // is detached.
        if (GetGestureDepth() == 0) {
            if (!wheelTimer_) {
                StartTimer(kWheelTimer, 1);
                wheelTimer_ = true;
            }
            BeginGesture(cause, data);
        }
        wheelCountdown_ = kWheelGestureTicks;
        // A wheel notch is 120 units. With sensitivity 1, one notch moves the position by 0.1, or
        // by the full range with Shift.
        float increment = sensitivity_ * (static_cast<float>(wheel->delta) / 120.0f);
        if ((wheel->modifiers & UIA::Modifier::Shift) == 0) increment *= kFineWheel;
        const float p = Clamp01(position_ + increment);
        if (std::fabs(p - position_) > kPositionTolerance) {
            position_ = p;
            UpdateHandle();
        }
        NotifyChange(cause, data);
        Invalidate();
        return true;
    }
    case UIA::Event::Timer:
        // The countdown runs to 0, and the tick after that ends the gesture. At -1 it is idle, so
        // further ticks do nothing.
        if (wheelCountdown_ > 0) {
            --wheelCountdown_;
        } else if (wheelCountdown_ == 0) {
            wheelCountdown_ = -1;
            EndGestureNow(static_cast<std::int32_t>(UIA::Event::Timer), data);
        }
        return true;
    case UIA::Event::KeyDown:
        return HandleKey(*static_cast<const UIA::KeyEventData*>(data), data) || base;
    default:
        return base;
    }
}

bool SelectorControl::IsTransparent() const {
    if (!background_.IsTransparent()) return false;
    // A knob's frame fills the control, so its alpha decides. A fader's handle covers only part of
    // the track, and the rest still shows what lies behind.
    if (knob_ && picture_.resource != nullptr) return picture_.resource->HasAlpha();
    return true;
}

// The region is set only when the result is true. An opaque fader handle over a transparent
// background covers just its own frame.
bool SelectorControl::GetOpaqueRect(GP::Region& region) const {
    if (!background_.IsTransparent()) {
        region.SetRect(GetBounds());
        return true;
    }
    const UIA::Picture* picture = picture_.resource;
    if (picture == nullptr || picture->HasAlpha()) return false;
    if (knob_) {
        region.SetRect(GetBounds());
    } else {
        std::int32_t x = 0, y = 0;
        GetHandlePosition(x, y);
        region.SetRect({x, y, x + picture->GetFrameWidth(), y + picture->GetFrameHeight()});
    }
    return true;
}

void SelectorControl::SetForm(Form* form) {
    Control::SetForm(form);
    PictureManager* pictures = Pictures();
    if (picture_.id != 0 && picture_.resource == nullptr && pictures != nullptr) {
        (void)picture_.Acquire(pictures);
        if (picture_.resource != nullptr) picturesFrom_ = pictures;
    }
    (void)AcquireItemPicture(background_);
    FitToPicture();
    // Records where the handle starts, so that the first UpdateHandle clears the right place.
    GetHandlePosition(lastHandleX_, lastHandleY_);
}

void SelectorControl::DetachFromForm() {
    // Clearing the flag lets the first wheel turn after a new attach start the timer again.
    if (wheelTimer_) {
        StopTimer(kWheelTimer);
        wheelTimer_ = false;
        wheelCountdown_ = -1;
    }
    ReleaseItemPicture(background_);
    picture_.Release(picturesFrom_);
    picturesFrom_ = nullptr;
    Control::DetachFromForm();
}

void SelectorControl::Paint(UIA::Picture& picture) {
    const GP::Rect b = GetBounds();
    background_.Draw(picture, b, 0, b);
    const UIA::Picture* strip = picture_.resource;
    if (strip == nullptr) return;
    const bool disabled = !IsEnabled() && disabledFrame_;
    if (knob_) {
        const std::int32_t n = strip->GetEffectiveFrameCount();
        std::int32_t frame = n - 1;
        if (!disabled) {
            // With a disabled frame the last frame of a knob is kept out of the range: of 65
            // frames, positions 0 to 1 use 0 to 63, and 64 is the disabled one. A fader uses frame
            // 1 for that instead.
            const float usable = static_cast<float>(n - 1 - (disabledFrame_ ? 1 : 0));
            frame = static_cast<std::int32_t>(usable * Clamp01(position_) + 0.5f);
        }
        picture.DrawFrame(b.left, b.top, *strip, std::clamp(frame, 0, n - 1));
        return;
    }
    std::int32_t x = 0, y = 0;
    GetHandlePosition(x, y);
    picture.DrawFrame(x, y, *strip, disabled ? 1 : 0);
}

// Shared by reading and writing, so the order of these calls is the record's layout for version 10
// and later. A new field needs a version check like the one below, or existing records would be
// read out of step. The position is not stored.
template <class Io>
void SelectorControl::DescribeCurrent(Io& io, std::int32_t version) {
    io.Float32(minimum_);
    io.Float32(maximum_);
    io.UInt32(stepCount_);
    io.Flag8(knob_);
    io.Flag8(vertical_);
    io.Flag8(keyboard_);
    io.Flag8(disabledFrame_);
    io.Int32(dragMode_);
    io.Float32(sensitivity_);
    io.Int32(handleInset_);
    io.Int32(centreOffsetX_);
    io.Int32(centreOffsetY_);
    io.Flag8(wrap_);
    if (version >= 12) {
        io.Float32(fineFactor_);
        io.Float32(defaultValue_);
        io.Int32(resetMode_);
    }
}

bool SelectorControl::ReadFromStream(GP::Stream& stream) {
    if (!Control::ReadFromStream(stream)) return false;
    const std::int32_t version = stream.ReadInt32();
    if (!stream.IsGood()) return false;
    if (version > kNewestVersion) GP_FATAL_ERROR("Invalid Selector control resource version!");
    if (version < kOldestVersion) return false;
    // Reset here because versions 7 to 9 set the drag mode only in some cases, and records below
    // version 12 carry no reset mode.
    resetMode_ = 0;
    dragMode_ = 0;
    vertical_ = true;
    if (version <= 9) {
        if (!ReadOld(stream, version)) return false;
        FitToPicture();
        return stream.IsGood();
    }
    DETAIL::RecordReader io(stream);
    // The picture held so far is released before the record's reference is read over it.
    picture_.Release(picturesFrom_);
    picturesFrom_ = nullptr;
    picture_.Describe(io);
    if (version >= 11 && !background_.ReadFromStream(stream)) return false;
    DescribeCurrent(io, version);
    FitToPicture();
    return io.Good();
}

bool SelectorControl::ReadOld(GP::Stream& stream, std::int32_t version) {
    DETAIL::RecordReader io(stream);
    if (version == 7) return ReadWordRecord(io);
    std::int32_t picture = 0;
    io.Float32(minimum_);
    io.Float32(maximum_);
    io.UInt32(stepCount_);
    io.Int32(picture);
    io.Flag8(knob_);
    io.SkipUInt32();
    io.Int32(centreOffsetX_);
    io.Int32(centreOffsetY_);
    if (!(version == 9 ? ReadStyledTail(io) : ReadFlaggedTail(io))) return false;
    // Applied last because SetPicture fits the bounds, which depends on the direction that the
    // tail has just read.
    SetPicture(picture);
    return true;
}

bool SelectorControl::ReadWordRecord(DETAIL::RecordReader& io) {
    // Twenty-five words, numbered from 1; a knob and a fader keep their steps and picture in different words.
    enum Word {
        kKnob = 1,
        kKnobPicture = 3,
        kKnobSteps = 5,
        kCentreX = 9,
        kCentreY = 10,
        kRotary = 16,
        kWrap = 17,
        kFaderPicture = 18,
        kVertical = 20,
        kDisabledFrame = 21,
        kFaderSteps = 22,
        kHandleInset = 23,
        kRelative = 25,
    };
    // One element more than the words, so that the index equals the word's number; element 0 is
    // unused. All words are read before any field is set, and a short record leaves the fields
    // alone.
    std::int32_t v[kRelative + 1] = {};
    for (int i = 1; i <= kRelative; ++i)
        io.Int32(v[i]);
    if (!io.Good()) return false;
    knob_ = v[kKnob] != 0;
    centreOffsetX_ = v[kCentreX];
    centreOffsetY_ = v[kCentreY];
    wrap_ = v[kWrap] != 0;
    disabledFrame_ = v[kDisabledFrame] != 0;
    handleInset_ = v[kHandleInset];
    if (knob_) {
        stepCount_ = static_cast<std::uint32_t>(v[kKnobSteps]);
        vertical_ = true;
        if (v[kRotary] != 0) dragMode_ = static_cast<std::int32_t>(SelectorDrag::Rotary);
        SetPicture(v[kKnobPicture]);
    } else {
        vertical_ = v[kVertical] != 0;
        stepCount_ = static_cast<std::uint32_t>(v[kFaderSteps]);
        if (v[kRelative] == 0) dragMode_ = static_cast<std::int32_t>(SelectorDrag::Absolute);
        SetPicture(v[kFaderPicture]);
    }
    return true;
}

bool SelectorControl::ReadStyledTail(DETAIL::RecordReader& io) {
    // One style word says both the drag and the direction.
    std::int32_t style = 0;
    io.Int32(style);
    io.Flag8(wrap_);
    io.Flag8(vertical_);
    io.Flag8(disabledFrame_);
    io.SkipUInt32();
    io.Int32(handleInset_);
    io.Float32(sensitivity_);
    if (!io.Good()) return false;
    switch (style) {
    case 0:
    case 1:
        dragMode_ = static_cast<std::int32_t>(SelectorDrag::Absolute);
        // The style overrides the direction flag read above; only the rotary style keeps that
        // flag.
        vertical_ = style == 0;
        return true;
    case 2:
    case 3:
        dragMode_ = static_cast<std::int32_t>(SelectorDrag::Relative);
        vertical_ = style == 2;
        return true;
    case 4:
        dragMode_ = static_cast<std::int32_t>(SelectorDrag::Rotary);
        return true;
    default:
        return false;
    }
}

// The rotary flag counts only for a knob and the relative flag only for a fader. Otherwise the
// drag mode stays at the 0 set by ReadFromStream.
bool SelectorControl::ReadFlaggedTail(DETAIL::RecordReader& io) {
    bool rotary = false, relative = false;
    io.Flag8(rotary);
    io.Flag8(wrap_);
    io.Flag8(vertical_);
    io.Flag8(disabledFrame_);
    io.SkipUInt32();
    io.Int32(handleInset_);
    io.Flag8(relative);
    if (!io.Good()) return false;
    if (knob_) {
        vertical_ = true;
        if (rotary) dragMode_ = static_cast<std::int32_t>(SelectorDrag::Rotary);
    } else if (!relative) {
        dragMode_ = static_cast<std::int32_t>(SelectorDrag::Absolute);
    }
    return true;
}

bool SelectorControl::WriteToStream(GP::Stream& stream) {
    if (!Control::WriteToStream(stream)) return false;
    DETAIL::RecordWriter io(stream);
    std::int32_t version = kNewestVersion;
    io.Int32(version);
    // A separate reference with just the id is written, so the loaded picture is not involved. The
    // order of version, picture, background and fields must match ReadFromStream.
    PictureRef stored;
    stored.id = picture_.id;
    stored.Describe(io);
    if (!background_.WriteToStream(stream)) return false;
    DescribeCurrent(io, version);
    return io.Good();
}

} // namespace MV::MGL
