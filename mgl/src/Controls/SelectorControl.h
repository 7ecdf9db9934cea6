#pragma once
// The library's continuous control: every knob, fader and slider. A normalised position 0..1 maps onto
// [minimum, maximum] in step-count steps and is shown as one frame of a picture strip (knob) or as a handle that
// moves along the control (slider). The user drags (relative, absolute or rotary), turns the wheel, steps with the
// keys or resets with a double click or a modified click; listeners learn the quantised value.
//
// Record after the common control record, version 12: picture reference, background panel item, f32 minimum and
// maximum, i32 step count, u8 knob, vertical, keyboard and disabled frame, i32 drag mode, f32 sensitivity, i32
// handle inset, i32 centre offsets x and y, u8 wrap, f32 fine factor, f32 default value, i32 reset mode. Versions 7
// to 11 are older layouts.

#include "mgl/src/Controls/Control.h"
#include "mgl/src/Detail/PanelItem.h"
#include "mgl/src/Framework/PictureManager.h"

#include "uia/events/Events.h"

namespace MV::MGL {

namespace DETAIL {
class RecordReader;
}

enum class SelectorDrag : std::int32_t { Relative = 0, Absolute = 1, Rotary = 2 };

enum class SelectorReset : std::int32_t {
    DoubleClickToZero = 0, // a double click sets 0 when the range holds it
    None = 1,
    DoubleClickToDefault = 2,
    CtrlClickToDefault = 3,
    RightClickToDefault = 4,
};

// Notification 100001: cause (1000, 1002, 1003, 1100), the event's data, the step index and the value.
struct SelectorEventData {
    std::int32_t cause = 0;
    void* source = nullptr;
    std::int32_t stepIndex = 0;
    float value = 0.0f;
};

class SelectorControl : public Control {
public:
    static constexpr std::int32_t kNewestVersion = 12;
    static constexpr std::int32_t kWheelTimer = 0;
    // Timer firings after the last wheel step before the wheel gesture ends.
    static constexpr std::int32_t kWheelGestureTicks = 25;

    SelectorControl();
    ~SelectorControl() override;

    bool HandleEvent(std::uint32_t code, void* data) override;
    [[nodiscard]] bool IsTransparent() const override;
    bool GetOpaqueRect(GP::Region& region) const override;
    void SetForm(Form* form) override;
    void DetachFromForm() override;
    void Paint(UIA::Picture& picture) override;
    [[nodiscard]] bool ReadFromStream(GP::Stream& stream) override;
    [[nodiscard]] bool WriteToStream(GP::Stream& stream) override;

    [[nodiscard]] float GetValue() const;
    [[nodiscard]] std::int32_t GetStepIndex() const;
    // Position from the value; no notification. A range of zero width puts the position at 0.
    void SetValue(float value);
    void SetStepIndex(std::uint32_t index);
    void SetMinimum(float minimum);
    void SetMaximum(float maximum);
    void SetStepCount(std::uint32_t count);
    void SetDefaultValue(float value);
    void SetDragMode(SelectorDrag mode) { dragMode_ = static_cast<std::int32_t>(mode); }
    void SetSensitivity(float sensitivity) { sensitivity_ = sensitivity; }
    void SetResetMode(SelectorReset mode) { resetMode_ = static_cast<std::int32_t>(mode); }
    void SetKeyboard(bool on) { keyboard_ = on; }
    void SetWrap(bool on) { wrap_ = on; }
    // The strip's last frame is drawn while disabled (a slider handle's frame 1).
    void SetDisabledFrame(bool on) { disabledFrame_ = on; }
    void SetPicture(std::int32_t id);
    void SetKnob(bool knob);
    void SetVertical(bool vertical);
    void GetHandlePosition(std::int32_t& x, std::int32_t& y) const;
    [[nodiscard]] const UIA::Picture* GetBackgroundPicture() const { return background_.GetPicture(); }
    // A change made by the user: a gesture around the value and its notification.
    void SetValueFromUser(float value, std::int32_t cause, void* source);

    [[nodiscard]] float GetPosition() const { return position_; }
    [[nodiscard]] float GetMinimum() const { return minimum_; }
    [[nodiscard]] float GetMaximum() const { return maximum_; }
    [[nodiscard]] std::uint32_t GetStepCount() const { return stepCount_; }
    [[nodiscard]] bool IsKnob() const { return knob_; }
    [[nodiscard]] bool IsVertical() const { return vertical_; }
    [[nodiscard]] std::int32_t GetDragMode() const { return dragMode_; }
    [[nodiscard]] std::int32_t GetPictureId() const { return picture_.id; }
    [[nodiscard]] float GetSensitivity() const { return sensitivity_; }
    [[nodiscard]] bool HasDisabledFrame() const { return disabledFrame_; }

private:
    void FitToPicture();
    void UpdateHandle();
    void NotifyChange(std::int32_t cause, void* source);
    [[nodiscard]] float PositionFromPointer(GP::Point point, bool press, float sensitivity);
    [[nodiscard]] float RotaryPosition(GP::Point point) const;
    bool HandleButton(UIA::MouseButtonEventData& mouse);
    bool HandleKey(const UIA::KeyEventData& key, void* data);
    bool ReadOld(GP::Stream& stream, std::int32_t version);
    // Version 7's record of words; versions 8 and 9 after their common head, with flags or with a style word.
    bool ReadWordRecord(DETAIL::RecordReader& io);
    bool ReadStyledTail(DETAIL::RecordReader& io);
    bool ReadFlaggedTail(DETAIL::RecordReader& io);
    // The fields after the picture and the background, as versions 10 to 12 hold them.
    template <class Io>
    void DescribeCurrent(Io& io, std::int32_t version);
    [[nodiscard]] PictureManager* Pictures() const;
    // The step count the arithmetic uses: a stored 0 counts as 1.
    [[nodiscard]] std::uint32_t Steps() const { return stepCount_ != 0 ? stepCount_ : 1; }

    DETAIL::PanelItem background_;
    PictureRef picture_;
    PictureManager* picturesFrom_ = nullptr;
    float position_ = 0.0f;
    float minimum_ = 0.0f;
    float maximum_ = 1.0f;
    std::uint32_t stepCount_ = 1;
    bool knob_ = false;
    bool vertical_ = true;
    bool keyboard_ = false;
    bool disabledFrame_ = false;
    std::int32_t lastHandleX_ = 0;
    std::int32_t lastHandleY_ = 0;
    GP::Rect handleDirty_{};
    bool wheelTimer_ = false;
    std::int32_t wheelCountdown_ = -1;
    std::int32_t dragMode_ = 0;
    float sensitivity_ = 1.0f;
    std::int32_t handleInset_ = 8;
    std::int32_t centreOffsetX_ = 2;
    std::int32_t centreOffsetY_ = 2;
    bool wrap_ = false;
    float fineFactor_ = 0.2f;
    std::int32_t resetMode_ = 0;
    float defaultValue_ = 0.0f;
    std::int32_t grabOffset_ = 0;
    std::int32_t anchorCoordinate_ = 0;
    float anchorPosition_ = 0.0f;
};

} // namespace MV::MGL
