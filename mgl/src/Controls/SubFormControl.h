#pragma once
// A control that embeds a whole form, loaded from its own form resource and optionally of a registered form class:
// a component view inside a rack frame, a panel inside a page. The control is the embedded form's host: it passes
// the form's requests (focus, capture, cursor, coordinates) on to the form it sits on, and events to the form in
// the form's own coordinates.
//
// Record after the common control record: u32 version (1), the form class name, u32 form resource id.

#include "mgl/src/Controls/Control.h"
#include "mgl/src/Forms/FormContainer.h"

#include <memory>
#include <string>

namespace MV::MGL {

class SubFormControl : public Control, public FormContainer {
public:
    static constexpr std::uint32_t kRecordVersion = 1;

    SubFormControl() = default;
    ~SubFormControl() override;

    bool ProcessEvent(std::uint32_t code, void* data) override { return HandleEvent(code, data); }
    bool HandleEvent(std::uint32_t code, void* data) override;
    void SetBounds(const GP::Rect& rect) override;
    [[nodiscard]] bool IsTransparent() const override;
    bool GetOpaqueRect(GP::Region& region) const override;
    bool GetUpdateRegion(GP::Region& region, std::uint32_t flags) const override;
    void ClearInvalidation() override;
    void OnFormUpdatePending(Form& form) override;
    void SetForm(Form* form) override;
    void DetachFromForm() override;
    void OnFormHostChanged() override;
    bool Draw(UIA::Picture& picture, const GP::Region& region) override;
    [[nodiscard]] bool ReadFromStream(GP::Stream& stream) override;
    [[nodiscard]] bool WriteToStream(GP::Stream& stream) override;
    [[nodiscard]] FormContainer* GetFormContainer() override { return this; }
    // Null when no form class is named; else the registered class, or a plain form when it is not registered.
    [[nodiscard]] virtual std::unique_ptr<Form> CreateForm();

    // The embedded form's requests, passed to the form the control sits on.
    void OnControlEnabledChanged(Control* control) override;
    void OnControlVisibilityChanged(Control* control) override;
    void SetFocus(Control* control, Form* form, bool take) override;
    void SetKeyboardCapture(UIA::EventTarget* target, bool on) override;
    void SetKeyboardCaptureDroppingFocus(UIA::EventTarget* target, bool on) override;
    void OnFormOpacityChanged(Form* form) override;
    bool CaptureMouse(Form* form) override;
    bool ReleaseMouse() override;
    void SetCursor(Form* form, UIA::CursorShape cursor) override;
    void ResetCursor() override;
    void FormRectToContainer(const Form* form, GP::Rect& rect) const override;
    void FormPointToContainer(const Form* form, GP::Point& point) const override;
    void ContainerPointToForm(const Form* form, GP::Point& point) const override;
    bool RectToScreen(const Form* form, GP::Rect& rect) override;
    bool RectToWindow(const Form* form, GP::Rect& rect) override;
    bool PointToScreen(const Form* form, GP::Point& point) override;
    bool PointToWindow(const Form* form, GP::Point& point) override;
    Control* FindParameterControlAt(std::int32_t x, std::int32_t y, std::int32_t& index) override;
    Control* FindControlByParameter(std::int32_t parameter) override;
    using Control::SetCursor;

    // A new id rebuilds the embedded form (at once when attached, else at the next attach).
    void SetFormId(std::uint32_t frmId);
    [[nodiscard]] std::uint32_t GetFormId() const { return frmId_; }
    void SetFormClassName(std::string name) { formClassName_ = std::move(name); }
    [[nodiscard]] const std::string& GetFormClassName() const { return formClassName_; }
    [[nodiscard]] Form* GetEmbeddedForm() const { return embedded_.get(); }
    // An embedded form destroyed by its owner leaves the control without being deleted again.
    void ForgetForm(Form* form) override;

protected:
    // Whether the control deletes the form CreateForm gave it. A control that hosts a form owned elsewhere answers
    // false for it and calls DropEmbeddedForm from its own destructor.
    [[nodiscard]] virtual bool OwnsEmbeddedForm(const Form& form) const {
        (void)form;
        return true;
    }
    // Takes the embedded form out; a form the control does not own is reset, loses its host and lives on.
    void DropEmbeddedForm();

private:
    // Sends an event whose data begins with a point to the embedded form, in its coordinates.
    bool SendToEmbedded(std::uint32_t code, void* data);

    std::uint32_t frmId_ = 0;
    std::unique_ptr<Form> embedded_;
    std::string formClassName_;
    bool subscribed_ = false;
};

// A form that hosts several forms of its size and shows one at a time, switched by form resource id. It is not
// loaded from a resource itself.
class StackedForm : public Form, public FormContainer {
public:
    StackedForm() = default;
    ~StackedForm() override;

    bool ProcessEvent(std::uint32_t code, void* data) override { return HandleEvent(code, data); }
    bool HandleEvent(std::uint32_t code, void* data) override;
    bool LoadFromResource(std::int32_t frmId) override;
    [[nodiscard]] bool ReadFromStream(GP::Stream& stream) override;
    [[nodiscard]] bool WriteToStream(GP::Stream& stream) override;
    void SetSize(Size size) override;
    void SetShown(bool shown) override;
    [[nodiscard]] bool IsTransparent() const override;
    void SetHost(FormContainer* host) override;
    bool GetUpdateRegion(GP::Region& out) override;
    void ValidateAll() override;
    void AddControl(Control* control) override;
    void OnControlEnabledChanged(Control* control) override;
    void OnControlVisibilityChanged(Control* control) override;
    void SetKeyboardCapture(UIA::EventTarget* target, bool on) override;
    void SetKeyboardCaptureDroppingFocus(UIA::EventTarget* target, bool on) override;
    void SetCursor(Control* owner, UIA::CursorShape cursor) override;
    void ResetCursor() override;
    void NotifyHostChanged() override;
    Control* FindParameterControlAt(std::int32_t x, std::int32_t y, std::int32_t& index) override;
    Control* FindControlByParameter(std::int32_t parameter) override;
    bool Draw(UIA::Picture& picture, const GP::Region& region) override;
    virtual void ShowFormById(std::int32_t frmId);

    void SetParentContainer(FormContainer* parent) override;
    void OnFormUpdatePending(Form& form) override;
    std::uint32_t AppendForm(Form* form, bool shown) override;
    void RemoveForm(Form* form) override;
    void RemoveAllForms() override;
    void ShowForm(Form* form, bool shown) override;
    void ResizeForm(Form* form, std::int32_t width, std::int32_t height) override;
    void SetFocus(Control* control, Form* form, bool take) override;
    bool CaptureMouse(Form* form) override;
    bool ReleaseMouse() override;
    void SetCursor(Form* form, UIA::CursorShape cursor) override;
    void UpdateFormExtent(Form* form) override;
    bool RectToScreen(const Form* form, GP::Rect& rect) override;
    bool RectToWindow(const Form* form, GP::Rect& rect) override;
    bool PointToScreen(const Form* form, GP::Point& point) override;
    bool PointToWindow(const Form* form, GP::Point& point) override;
    using Form::PointToScreen;
    using Form::PointToWindow;
    using Form::RectToScreen;
    using Form::RectToWindow;
    using Form::SetFocus;

    [[nodiscard]] Form* GetCurrentForm() const { return current_; }
    [[nodiscard]] std::int32_t GetPreviousId() const { return previousId_; }

private:
    [[nodiscard]] Form* FindByFrmId(std::int32_t frmId) const;

    Form* current_ = nullptr;
    std::int32_t previousId_ = -1;
};

// A sub-form control whose embedded form is always a fresh stacked form.
class StackedSubFormControl : public SubFormControl {
public:
    std::unique_ptr<Form> CreateForm() override;
};

} // namespace MV::MGL
