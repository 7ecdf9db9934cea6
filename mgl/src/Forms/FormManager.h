#pragma once
// The top-level container of one window. It stacks its shown forms one below the other, paints them incrementally
// into a back buffer and tells the window which parts to copy, keeps the window's client size equal to the forms'
// extent, owns the keyboard focus, maps capture and cursor requests onto the window, and carries an overlay form
// that shows one control above all others.

#include "mgl/src/Forms/FormContainer.h"

#include "uia/picture/Picture.h"

#include <memory>

namespace MV::MGL {

class FormManager : public FormContainer {
public:
    static constexpr std::uint32_t kMostRectangles = 200;

    FormManager();
    ~FormManager() override;

    bool ProcessEvent(std::uint32_t code, void* data) override;
    void RemoveAllForms() override;
    void ForgetForm(Form* form) override;
    void Relayout(Form* form) override;
    void OnControlEnabledChanged(Control* control) override { OnControlStateChanged(control); }
    void OnControlVisibilityChanged(Control* control) override { OnControlStateChanged(control); }
    virtual void OnControlStateChanged(Control* control);
    void SetFocus(Control* control, Form* form, bool take) override;
    void SetKeyboardCapture(UIA::EventTarget* target, bool on) override;
    void SetKeyboardCaptureDroppingFocus(UIA::EventTarget* target, bool on) override;
    bool CaptureMouse(Form* form) override;
    bool ReleaseMouse() override;
    void SetCursor(Form* form, UIA::CursorShape cursor) override;
    void ResetCursor() override;
    void DropFocus() override;
    void OnControlLeaving(Control* control) override;
    [[nodiscard]] UIA::EventTarget* GetFocusObject() override { return focusObject_; }
    void OnFormsChanged(Form* form) override;
    void BroadcastTimer(void* data) override;
    void FormRectToContainer(const Form* form, GP::Rect& rect) const override;
    void FormPointToContainer(const Form* form, GP::Point& point) const override;
    void ContainerPointToForm(const Form* form, GP::Point& point) const override;
    bool RectToScreen(const Form* form, GP::Rect& rect) override;
    bool RectToWindow(const Form* form, GP::Rect& rect) override;
    bool PointToScreen(const Form* form, GP::Point& point) override;
    bool PointToWindow(const Form* form, GP::Point& point) override;
    [[nodiscard]] Frame* GetFrame() override { return frame_; }
    bool HandleEvent(std::uint32_t code, void* data) override;
    virtual void OnWindowPainted() {}
    virtual bool ShowOverlay(Control* control);
    virtual bool HideOverlay();
    [[nodiscard]] virtual std::u16string TransformHintText(const std::u16string& text) { return text; }
    virtual void OnFrameResized(Size size);

    void SetFrame(Frame* frame) { frame_ = frame; }
    [[nodiscard]] Size GetFormsExtent() const;
    [[nodiscard]] Form* GetFormAt(std::uint32_t index) const;
    // Paints into the back buffer (only what changed, or everything) and tells the frame what to copy; false
    // while painting is suppressed.
    bool Paint(bool onlyDirty);
    bool PaintTo(UIA::Picture& picture, bool onlyDirty);
    void ClearFocus();

    [[nodiscard]] UIA::Picture& GetBackBuffer() { return *backBuffer_; }
    [[nodiscard]] Form& GetOverlayForm() { return overlay_; }
    [[nodiscard]] Control* GetFocusedControl() const { return focusedControl_; }
    [[nodiscard]] Form* GetFocusedForm() const { return focusedForm_; }
    // Raised while the window copies the back buffer, so that nothing paints meanwhile.
    void RaisePaintSuppression() { ++paintSuppression_; }
    void LowerPaintSuppression() { --paintSuppression_; }

private:
    // The single form when the manager holds exactly one, else null.
    [[nodiscard]] Form* SingleForm() const;
    [[nodiscard]] Form* SingleLimitedForm() const;
    bool PaintInto(UIA::Picture& picture, bool onlyDirty);
    void SendFocusMovedToNobody();

    bool sizeSync_ = true;
    std::uint32_t mostRectangles_ = kMostRectangles;
    Frame* frame_ = nullptr;
    std::unique_ptr<UIA::Picture> backBuffer_;
    bool relayoutRunning_ = false;
    Form* focusedForm_ = nullptr;
    Control* focusedControl_ = nullptr;
    UIA::EventTarget* focusObject_ = nullptr;
    Form overlay_;
    std::int32_t overlayControlId_ = 0;
};

} // namespace MV::MGL
