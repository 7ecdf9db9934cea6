#pragma once
// One number shown as text in a panel, changed by dragging vertically, by stepping keys, by a double click (reset
// to zero) or by typing a new value in place. The number is a Value of one of five kinds with a minimum and a
// maximum; the text comes from a printf-style format fitted to the kind. ValueEditInput.cpp holds the mouse and key
// handling.
//
// Record after the common control record, version 5: the text panel record, u8 editable, u8 blank when zero, i32
// drag mode, f32 drag sensitivity, u8 keyboard stepping, i32 kind, minimum and maximum in the kind's width (two
// f32, two f64 or two i32), the format string, u8 show disabled frame. Versions 1 to 4 are older layouts.

#include "mgl/src/Controls/Control.h"
#include "mgl/src/Controls/ValueFormat.h"
#include "mgl/src/Detail/LineEdit.h"
#include "mgl/src/Detail/TextPanelItem.h"
#include "mgl/src/Detail/Value.h"

#include "uia/events/Events.h"

#include <string>

namespace MV::MGL {

enum class ValueDrag : std::int32_t { None = 0, Linear = 1, Logarithmic = 2 };

// Notification 100001: what caused the change, its event's data, the value after it, and whether the change is
// final (false while a drag goes on).
struct ValueEditEventData {
    std::int32_t cause = 0;
    void* source = nullptr;
    Value value;
    bool final = true;
};

class ValueEditControl : public Control {
public:
    static constexpr std::int32_t kNewestVersion = 5;
    static constexpr std::int32_t kBlinkTimer = 0;
    // The caret changes phase on every 11th tick.
    static constexpr std::int32_t kBlinkDivider = 10;

    enum class EditState : std::int32_t { Idle = 0, Typing = 1, Selecting = 2, Dragging = 3 };

    ValueEditControl();
    ~ValueEditControl() override;

    bool HandleEvent(std::uint32_t code, void* data) override;
    [[nodiscard]] bool IsTransparent() const override { return item_.IsTransparent(); }
    void SetEnabled(bool enabled) override;
    void SetForm(Form* form) override;
    void DetachFromForm() override;
    void Paint(UIA::Picture& picture) override;
    void OnFocusLost() override;
    [[nodiscard]] bool ReadFromStream(GP::Stream& stream) override;
    [[nodiscard]] bool WriteToStream(GP::Stream& stream) override;
    [[nodiscard]] virtual std::u16string FormatValue(const Value& value) const;
    // Sets the value from typed text; false (and the value's text shown again) when the text is refused.
    virtual bool ParseText(const std::u16string& text, std::int32_t cause, void* source);

    void SetValue(const Value& value, bool notify, std::int32_t cause = 0, void* source = nullptr, bool final = true);
    void SetMinimum(const Value& minimum);
    void SetMaximum(const Value& maximum);
    void SetKind(ValueKind kind);
    void SetFormat(std::string_view format);
    void SetDragMode(ValueDrag mode) { dragMode_ = static_cast<std::int32_t>(mode); }
    [[nodiscard]] std::int32_t GetDragMode() const { return dragMode_; }
    void SetDragSensitivity(float sensitivity) { dragSensitivity_ = sensitivity; }
    void SetEditable(bool on) { editable_ = on; }
    void SetKeyboardStepping(bool on) { keyboardStepping_ = on; }
    void SetBlankWhenZero(bool on);
    void SetFont(std::int32_t fontId);
    [[nodiscard]] DETAIL::TextPanelItem& GetTextPanelItem() { return item_; }
    bool BeginEditAt(GP::Point point);

    [[nodiscard]] const Value& GetValue() const { return value_; }
    [[nodiscard]] const Value& GetMinimum() const { return minimum_; }
    [[nodiscard]] const Value& GetMaximum() const { return maximum_; }
    [[nodiscard]] ValueKind GetKind() const { return kind_; }
    [[nodiscard]] const std::string& GetFormat() const { return format_; }
    [[nodiscard]] const std::u16string& GetText() const { return item_.GetText(); }
    [[nodiscard]] EditState GetEditState() const { return state_; }
    [[nodiscard]] const DETAIL::LineEdit& GetLine() const { return line_; }

    // The 128 note names, "C-2" to "G8".
    [[nodiscard]] static const std::u16string& NoteName(std::int32_t note);

private:
    [[nodiscard]] Value Fitted(const Value& value) const;
    [[nodiscard]] Value Converted(const Value& value) const;
    void ShowText(std::u16string text);
    void StartTyping(std::int32_t cause, void* data);
    void Commit(std::int32_t cause, void* data);
    void Cancel(std::int32_t cause, void* data);
    void DragStep(const UIA::MouseEventData& mouse);
    void ResetAnchor(const UIA::MouseEventData& mouse);
    [[nodiscard]] std::int32_t CaretFromX(std::int32_t x) const;
    bool HandleMouse(std::uint32_t code, void* data);
    // The steps of HandleMouse: a move, and a button in each state of the edit.
    bool MouseMoved(const UIA::MouseEventData& mouse);
    void BeginSelecting(const UIA::MouseEventData& mouse);
    void ButtonWhileIdle(const UIA::MouseButtonEventData& mouse, void* data);
    void ButtonWhileTyping(const UIA::MouseButtonEventData& mouse);
    void ButtonWhileSelecting(const UIA::MouseButtonEventData& mouse, void* data);
    bool HandleTypingKey(const UIA::KeyEventData& key, void* data);
    bool HandleSteppingKey(const UIA::KeyEventData& key, void* data);
    void Notify(std::int32_t cause, void* source, bool final);
    template <class Io>
    void DescribeLimits(Io& io, bool asFloats);
    // The record's behaviour fields, in every version's order: editable, blank when zero, drag mode and
    // sensitivity, keyboard stepping.
    template <class Io>
    void DescribeBehaviour(Io& io);

    DETAIL::TextPanelItem item_;
    std::string format_ = "%g";
    std::u16string savedText_;
    EditState state_ = EditState::Idle;
    DETAIL::LineEdit line_;
    std::int32_t firstVisible_ = 0;
    bool caretVisible_ = false;
    bool blinkTimerRunning_ = false;
    bool keyboardStepping_ = false;
    bool editable_ = false;
    bool showDisabledFrame_ = false;
    ValueKind kind_ = ValueKind::Float;
    Value value_ = Value::MakeFloat(0.0f);
    Value minimum_ = Value::MakeFloat(0.0f);
    Value maximum_ = Value::MakeFloat(1.0f);
    bool fineDrag_ = false;
    std::int32_t dragAnchorX_ = 0;
    std::int32_t dragAnchorY_ = 0;
    Value dragAnchorValue_;
    std::int32_t dragMode_ = 1;
    bool blankWhenZero_ = false;
    float dragSensitivity_ = 0.2f;
};

} // namespace MV::MGL
