#include "mgl/src/Controls/SwitchControl.h"

#include "mgl/src/Forms/Form.h"
#include "mgl/src/Framework/LibraryVersions.h"

#include "uia/app/AppModule.h"
#include "uia/events/Events.h"

#include "gp/locale/TranslationTable.h"
#include "gp/system/FatalError.h"
#include "gp/system/MessageBox.h"

#include <algorithm>

namespace MV::MGL {

namespace {

constexpr std::int32_t kOldestVersion = 5;

// Target library versions whose switches are written without the press shifts.
bool WritesVersion10(std::uint32_t target) {
    switch (target) {
    case kLibrary3_0_0:
    case kLibrary3_0_4:
    case kLibrary3_0_5:
    case kLibrary3_4:
    case kLibrary3_5:
    case kLibrary4:
    case kLibrary5:
        return true;
    default:
        return false;
    }
}

} // namespace

SwitchControl::SwitchControl() {
    item_.SetKind(static_cast<std::uint32_t>(DETAIL::PanelKind::Colour));
    item_.SetColour(kDefaultColour);
}

SwitchControl::~SwitchControl() {
    item_.ReleaseResources();
}

template <class Io>
void SwitchControl::DescribeCurrent(Io& io, std::int32_t version) {
    io.UInt32(value_);
    io.Flag8(toggle_);
    io.Flag8(hoverGroup_);
    io.Flag8(pressedGroup_);
    io.Flag8(disabledFrame_);
    io.Flag8(leftButtonOnly_);
    io.Int32(mode_);
    io.Int32(repeatPeriod_);
    io.Int32(repeatDelay_);
    io.Flag8(doubleClickIsPress_);
    if (version >= 10) io.String(link_);
}

bool SwitchControl::ReadFromStream(GP::Stream& stream) {
    if (!Control::ReadFromStream(stream)) return false;
    const std::int32_t version = stream.ReadInt32();
    if (!stream.IsGood()) return false;
    if (version > kNewestVersion) GP_FATAL_ERROR("Invalid Switch control resource version!");
    if (version < kOldestVersion) return false;
    if (version <= 8) return ReadOldLayout(stream, version);
    DETAIL::RecordReader io(stream);
    if (version >= 11) {
        io.Int32(pressShiftX_);
        io.Int32(pressShiftY_);
    }
    // The shifts come before the panel; the rest after it, as in version 10.
    if (!item_.ReadFromStream(stream)) return false;
    DescribeCurrent(io, std::min(version, 10));
    RecomputeFrames();
    return io.Good();
}

bool SwitchControl::ReadOldLayout(GP::Stream& stream, std::int32_t version) {
    DETAIL::RecordReader io(stream);
    std::int32_t picture = 0;
    if (version == 8 || version == 7) {
        io.UInt32(value_);
        io.Int32(picture);
        if (version == 7) {
            io.SkipUInt32();
            io.SkipUInt32();
            io.SkipUInt32();
            (void)stream.ReadUInt8();
        }
        io.Flag8(toggle_);
        io.Flag8(hoverGroup_);
        io.Flag8(pressedGroup_);
        io.Flag8(disabledFrame_);
        if (version == 7) (void)stream.ReadUInt8();
        io.Flag8(leftButtonOnly_);
        io.Int32(mode_);
        io.Int32(repeatPeriod_);
        io.Int32(repeatDelay_);
        io.Flag8(doubleClickIsPress_);
    } else {
        if (version == 5) io.SkipUInt32();
        io.UInt32(value_);
        io.Int32(picture);
        for (int i = 0; i < 4; ++i)
            io.SkipUInt32();
        io.Flag32(toggle_);
        io.Flag32(hoverGroup_);
        io.Flag32(pressedGroup_);
        io.Flag32(disabledFrame_);
        io.SkipUInt32();
        io.Flag32(leftButtonOnly_);
        io.Int32(mode_);
        io.Int32(repeatPeriod_);
        io.Int32(repeatDelay_);
    }
    if (!io.Good()) return false;
    item_.SetKind(static_cast<std::uint32_t>(DETAIL::PanelKind::PictureFrame));
    SetPicture(picture);
    return true;
}

bool SwitchControl::WriteToStream(GP::Stream& stream) {
    if (!Control::WriteToStream(stream)) return false;
    const std::int32_t version = WritesVersion10(GetTargetLibraryVersion()) ? 10 : kNewestVersion;
    DETAIL::RecordWriter io(stream);
    std::int32_t v = version;
    io.Int32(v);
    if (version >= 11) {
        io.Int32(pressShiftX_);
        io.Int32(pressShiftY_);
    }
    if (!item_.WriteToStream(stream)) return false;
    DescribeCurrent(io, 10);
    return io.Good();
}

void SwitchControl::SetForm(Form* form) {
    Control::SetForm(form);
    (void)AcquireTextPanelItem(item_);
    Refit();
}

void SwitchControl::DetachFromForm() {
    ReleaseTextPanelItem(item_);
    framesPerGroup_ = 1;
    Control::DetachFromForm();
}

void SwitchControl::Refit() {
    if (item_.GetPicture() != nullptr) {
        GP::Rect fitted = GetBounds();
        item_.FitToPicture(fitted);
        SetBounds(fitted);
    }
    RecomputeFrames();
}

void SwitchControl::RecomputeFrames() {
    const std::int32_t n = item_.GetPictureFrameCount();
    if (item_.GetPicture() == nullptr || n <= 1) {
        framesPerGroup_ = 1;
        return;
    }
    const std::int32_t groups = (hoverGroup_ ? 2 : 1) + (pressedGroup_ ? 1 : 0);
    framesPerGroup_ = static_cast<std::uint32_t>(std::max(1, (n - (disabledFrame_ ? 1 : 0)) / groups));
}

std::int32_t SwitchControl::GetFrameIndex() const {
    const std::int32_t n = item_.GetPictureFrameCount();
    if (item_.GetPicture() == nullptr || n <= 1) return 0;
    const std::uint32_t g = framesPerGroup_;
    if (!IsEnabled() && disabledFrame_) return n - 1;
    if (pressCount_ > 0 && pressedGroup_) return static_cast<std::int32_t>(std::min(value_ + g, 2 * g - 1));
    if (hoverCount_ > 0 && hoverGroup_) {
        if (pressedGroup_) return static_cast<std::int32_t>(std::min(value_ + 2 * g, 3 * g - 1));
        return static_cast<std::int32_t>(std::min(value_ + g, 2 * g - 1));
    }
    return static_cast<std::int32_t>(std::min(value_, g - 1));
}

void SwitchControl::Paint(UIA::Picture& picture) {
    const GP::Rect bounds = GetBounds();
    const std::int32_t left = item_.GetTextInsetLeft(), top = item_.GetTextInsetTop();
    const std::int32_t right = item_.GetTextInsetRight(), bottom = item_.GetTextInsetBottom();
    if (pressCount_ > 0) {
        item_.SetTextInsetLeft(left + pressShiftX_);
        item_.SetTextInsetTop(top + pressShiftY_);
        item_.SetTextInsetRight(right - pressShiftX_);
        item_.SetTextInsetBottom(bottom - pressShiftY_);
    }
    item_.PanelItem::Draw(picture, bounds, GetFrameIndex(), bounds);
    item_.DrawText(picture, bounds, nullptr, value_ != 0 && highlightCaptionWhenOn_);
    item_.SetTextInsetLeft(left);
    item_.SetTextInsetTop(top);
    item_.SetTextInsetRight(right);
    item_.SetTextInsetBottom(bottom);
}

void SwitchControl::SetEnabled(bool enabled) {
    if (enabled == IsEnabled()) return;
    Control::SetEnabled(enabled);
    pressCount_ = 0;
    hoverCount_ = 0;
    pressed_ = false;
    Invalidate();
}

void SwitchControl::SetVisible(bool visible) {
    Control::SetVisible(visible);
    if (visible) return;
    pressCount_ = 0;
    hoverCount_ = 0;
    pressed_ = false;
}

void SwitchControl::SetValue(std::uint32_t value) {
    if (value == value_) return;
    value_ = value;
    Invalidate();
}

void SwitchControl::SetText(std::u16string_view text) {
    if (!item_.SetText(text)) return;
    Refit();
    Invalidate();
}

void SwitchControl::SetPicture(std::int32_t pictureId) {
    if (!item_.SetPictureId(static_cast<std::uint32_t>(pictureId))) return;
    (void)AcquireItemPicture(item_);
    Refit();
    Invalidate();
}

void SwitchControl::SetPanelType(std::int32_t kind) {
    if (!item_.SetKind(static_cast<std::uint32_t>(kind))) return;
    Refit();
    Invalidate();
}

void SwitchControl::SetFont(std::int32_t fontId) {
    if (fontId == item_.GetFontId()) return;
    (void)SetItemFont(item_, fontId);
    Refit();
    Invalidate();
}

void SwitchControl::SetTextInsetLeft(std::int32_t pixels) {
    item_.SetTextInsetLeft(pixels);
    Refit();
    Invalidate();
}

void SwitchControl::SetHoverGroup(bool on) {
    hoverGroup_ = on;
    RecomputeFrames();
}

void SwitchControl::SetPressedGroup(bool on) {
    pressedGroup_ = on;
    RecomputeFrames();
}

void SwitchControl::SetDisabledFrame(bool on) {
    disabledFrame_ = on;
    RecomputeFrames();
}

void SwitchControl::SetRepeat(std::int32_t delay, std::int32_t period) {
    repeatDelay_ = delay;
    repeatPeriod_ = period;
}

void SwitchControl::SetPressed(bool pressed) {
    if (pressed)
        ++pressCount_;
    else if (pressCount_ > 0)
        --pressCount_;
    Invalidate();
}

void SwitchControl::Notify(std::int32_t cause, void* data, bool* handled) {
    SwitchEventData record{cause, data, value_};
    const bool answer = NotifyListeners(Notify::Action, &record);
    if (handled != nullptr) *handled = answer;
}

bool SwitchControl::HandleEvent(std::uint32_t code, void* data) {
    if (code == MglEvent::CaptureLost) {
        (void)Release(0, nullptr);
        EndGestureNow(static_cast<std::int32_t>(MglEvent::CaptureLost), data);
        return true;
    }
    const bool base = Control::HandleEvent(code, data);
    const std::uint32_t group = UIA::GetEventCodeGroup(code);
    if (group != UIA::Event::MouseButton && code != UIA::Event::Timer) return base;

    if (code == UIA::Event::Timer) {
        if (mode_ != static_cast<std::int32_t>(SwitchMode::AutoRepeat)) return true;
        if (repeatCountdown_ > 0)
            --repeatCountdown_;
        else if (!silent_)
            Notify(static_cast<std::int32_t>(UIA::Event::Timer), data);
        return true;
    }
    if (code == UIA::Event::MouseEnter || code == UIA::Event::MouseLeave) {
        if (hoverGroup_) {
            if (code == UIA::Event::MouseEnter)
                ++hoverCount_;
            else if (hoverCount_ > 0)
                --hoverCount_;
            Invalidate();
        }
        return true;
    }
    if (code != UIA::Event::MouseButton) return false;

    auto* mouse = static_cast<UIA::MouseButtonEventData*>(data);
    if (mouse->action == UIA::ButtonAction::DoubleClick && doubleClickIsPress_) {
        UIA::MouseButtonEventData press = *mouse;
        press.action = UIA::ButtonAction::Pressed;
        return HandleEvent(code, &press);
    }
    const auto cause = static_cast<std::int32_t>(UIA::Event::MouseButton);
    if (mode_ == static_cast<std::int32_t>(SwitchMode::PassThrough)) {
        if (silent_) return false;
        Notify(cause, data);
        return true;
    }
    const bool buttonAccepted = !leftButtonOnly_ || mouse->button == UIA::MouseButtonBit::Left;
    bool releaseNow = false;
    bool handled = false;
    if (mouse->action == UIA::ButtonAction::Pressed && buttonAccepted) {
        pressed_ = true;
        const bool wantsCapture = (mode_ >= 0 && mode_ <= 2) || mode_ == 4 || pressedGroup_;
        if (mode_ == static_cast<std::int32_t>(SwitchMode::AutoRepeat)) {
            repeatCountdown_ = repeatDelay_;
            StartTimer(kRepeatTimer, repeatPeriod_);
        }
        if (toggle_ && !(mode_ == static_cast<std::int32_t>(SwitchMode::ReleaseInside) && pressedGroup_))
            value_ = value_ == 0 ? 1 : 0;
        if (wantsCapture && !HasCapture()) {
            BeginGesture(cause, data);
            if (pressedGroup_) ++pressCount_;
            SetCapture();
        }
        if (mode_ != static_cast<std::int32_t>(SwitchMode::ReleaseInside) && !silent_) Notify(cause, data);
        if (wantsCapture && !HasCapture()) releaseNow = ReleaseIfNoCapture();
        Invalidate();
        handled = true;
    }
    if (mouse->action == UIA::ButtonAction::Released || releaseNow) {
        const bool answer = Release(cause, data);
        EndGestureNow(cause, data);
        return answer;
    }
    return handled;
}

bool SwitchControl::Release(std::int32_t cause, void* data) {
    if (!pressed_) return false;
    pressed_ = false;
    ReleaseCapture();
    bool inside = true;
    if (mode_ == static_cast<std::int32_t>(SwitchMode::ReleaseInside) &&
        cause == static_cast<std::int32_t>(UIA::Event::MouseButton) && data != nullptr) {
        const auto* mouse = static_cast<const UIA::MouseEventData*>(data);
        inside = GetBounds().ContainsPoint({mouse->x, mouse->y});
    }
    if (pressedGroup_) {
        if (toggle_ && inside && mode_ != 0) value_ = value_ == 0 ? 1 : 0;
        if (pressCount_ > 0) --pressCount_;
    }
    if (mode_ == static_cast<std::int32_t>(SwitchMode::AutoRepeat)) {
        StopTimer(kRepeatTimer);
        Invalidate();
        return true;
    }
    if (inside && mode_ != 0 && !silent_ && data != nullptr) {
        bool handled = false;
        Notify(cause, data, &handled);
        if (mode_ == static_cast<std::int32_t>(SwitchMode::Link) && !handled && !link_.empty()) {
            UIA::AppModule* module = UIA::AppModule::GetInstance();
            if (module == nullptr || !module->OpenWithShell(link_.c_str()))
                (void)GP::ShowMessageBox(
                    GP::GetLibTranslationTable().TranslateW("Problems while starting the Internet browser!"),
                    GP::MessageButtons::Ok);
        }
    }
    Invalidate();
    return true;
}

} // namespace MV::MGL
