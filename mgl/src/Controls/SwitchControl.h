#pragma once
// The library's button: one frame of a picture strip (or a colour) with an optional caption, reacting to the mouse
// in one of six modes and reporting to its listeners. Its value selects the frame; a toggling switch flips it
// between 0 and 1. The strip holds the normal frames, then optionally a pressed group, a hover group and one
// disabled frame.
//
// Record after the common control record, version 11: i32 press shift x and y, the text panel record, i32 value,
// u8 toggle, hover group, pressed group, disabled frame and left button only, i32 mode, repeat period and repeat
// delay, u8 double click is press, the link string. Version 10 lacks the shifts; 5 to 8 are older layouts.

#include "mgl/src/Controls/Control.h"
#include "mgl/src/Detail/TextPanelItem.h"

#include <string>

namespace MV::MGL {

enum class SwitchMode : std::int32_t {
    Plain = 0,           // press toggles and notifies
    PressAndRelease = 1, // press and release notify
    AutoRepeat = 2,      // press notifies, then every tick while held
    PassThrough = 3,     // every button event goes to the listeners as it is
    ReleaseInside = 4,   // notifies on a release inside the control
    Link = 5,            // press and release notify; an unhandled release opens the link
};

// Notification 100001: the cause (1000 mouse button, 2 timer tick, 0 none), the triggering event's data and the
// value after the change.
struct SwitchEventData {
    std::int32_t cause = 0;
    void* source = nullptr;
    std::uint32_t value = 0;
};

class SwitchControl : public Control {
public:
    static constexpr std::int32_t kNewestVersion = 11;
    static constexpr std::uint32_t kDefaultColour = 0xFFB0B0B0;
    static constexpr std::int32_t kRepeatTimer = 0;

    SwitchControl();
    ~SwitchControl() override;

    bool HandleEvent(std::uint32_t code, void* data) override;
    [[nodiscard]] bool IsTransparent() const override { return item_.IsTransparent(); }
    void SetEnabled(bool enabled) override;
    void SetVisible(bool visible) override;
    void SetForm(Form* form) override;
    void DetachFromForm() override;
    void Paint(UIA::Picture& picture) override;
    [[nodiscard]] bool ReadFromStream(GP::Stream& stream) override;
    [[nodiscard]] bool WriteToStream(GP::Stream& stream) override;
    // Asked when a press wanted the capture but did not get it: true completes the press as a release at once.
    virtual bool ReleaseIfNoCapture() { return true; }

    void SetValue(std::uint32_t value);
    [[nodiscard]] std::uint32_t GetValue() const { return value_; }
    void SetText(std::u16string_view text);
    [[nodiscard]] const std::u16string& GetText() const { return item_.GetText(); }
    void SetPicture(std::int32_t pictureId);
    [[nodiscard]] std::int32_t GetPicture() const { return static_cast<std::int32_t>(item_.GetPictureId()); }
    void SetPanelType(std::int32_t kind);
    void SetFont(std::int32_t fontId);
    void SetTextInsetLeft(std::int32_t pixels);
    void SetHoverGroup(bool on);
    void SetPressedGroup(bool on);
    void SetDisabledFrame(bool on);
    void SetPressed(bool pressed);
    void SetToggle(bool on) { toggle_ = on; }
    void SetLeftButtonOnly(bool on) { leftButtonOnly_ = on; }
    void SetSilent(bool on) { silent_ = on; }
    void SetMode(SwitchMode mode) { mode_ = static_cast<std::int32_t>(mode); }
    void SetRepeat(std::int32_t delay, std::int32_t period);
    void SetHighlightCaptionWhenOn(bool on) { highlightCaptionWhenOn_ = on; }
    void SetLink(std::string link) { link_ = std::move(link); }

    [[nodiscard]] std::int32_t GetMode() const { return mode_; }
    [[nodiscard]] bool IsPressed() const { return pressed_; }
    [[nodiscard]] bool IsToggle() const { return toggle_; }
    [[nodiscard]] bool IsLeftButtonOnly() const { return leftButtonOnly_; }
    [[nodiscard]] std::uint32_t GetFramesPerGroup() const { return framesPerGroup_; }
    [[nodiscard]] std::int32_t GetFrameIndex() const;
    [[nodiscard]] DETAIL::TextPanelItem& GetItem() { return item_; }

protected:
    // The release of a press: notifies as the mode asks. False when nothing was pressed.
    bool Release(std::int32_t cause, void* data);
    void Refit();
    void RecomputeFrames();
    void Notify(std::int32_t cause, void* data, bool* handled = nullptr);

private:
    // The fields after the text panel, as versions 9 and 10 hold them.
    template <class Io>
    void DescribeCurrent(Io& io, std::int32_t version);
    bool ReadOldLayout(GP::Stream& stream, std::int32_t version);

    DETAIL::TextPanelItem item_;
    bool hoverGroup_ = false;
    bool pressedGroup_ = false;
    bool disabledFrame_ = false;
    bool toggle_ = true;
    bool leftButtonOnly_ = true;
    bool doubleClickIsPress_ = true;
    bool highlightCaptionWhenOn_ = false;
    bool silent_ = false;
    std::string link_;
    std::int32_t mode_ = 0;
    std::int32_t repeatDelay_ = 1;
    std::int32_t repeatPeriod_ = 0;
    std::int32_t pressShiftX_ = 1;
    std::int32_t pressShiftY_ = 1;
    std::uint32_t value_ = 0;
    std::uint32_t framesPerGroup_ = 0;
    std::uint32_t pressCount_ = 0;
    std::uint32_t hoverCount_ = 0;
    std::int32_t repeatCountdown_ = 0;
    bool pressed_ = false;
};

} // namespace MV::MGL
