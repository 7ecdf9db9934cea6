#pragma once
// The host of up to 128 forms, each at a rectangle in the container's coordinates. It routes events to its forms in
// their own coordinates and is the interface through which a form asks for focus, keyboard, mouse capture, cursor
// and coordinate conversions. Containers chain up to the form manager of a window. A container never destroys the
// forms it hosts.

#include "mgl/src/Forms/Form.h"

#include "uia/events/EventTarget.h"
#include "uia/platform/WindowSystem.h"

#include "gp/geometry/Rect.h"

#include <cstdint>
#include <vector>

namespace MV::MGL {

class Control;
class Frame;

class FormContainer {
public:
    static constexpr std::uint32_t kMaxForms = 128;
    // What AddForm returns when the container is full: the form is not added.
    static constexpr std::uint32_t kNoEntry = 0;

    struct Entry {
        Form* form = nullptr;
        GP::Rect rect{};
    };

    FormContainer() = default;
    FormContainer(const FormContainer&) = delete;
    FormContainer& operator=(const FormContainer&) = delete;
    virtual ~FormContainer();

    virtual void SetParentContainer(FormContainer* parent) { parent_ = parent; }
    virtual bool ProcessEvent(std::uint32_t code, void* data) { return HandleEvent(code, data); }
    // The new entry count; kNoEntry (and nothing added) when the container already holds kMaxForms forms or the
    // form is already here.
    virtual std::uint32_t AddForm(Form* form, std::int32_t left, std::int32_t top, std::int32_t right,
                                  std::int32_t bottom, bool shown);
    virtual std::uint32_t AppendForm(Form* form, bool shown);
    virtual std::uint32_t LoadAndAddForm(Form* form, std::int32_t frmId, std::int32_t left, std::int32_t top,
                                         std::int32_t right, std::int32_t bottom, bool shown);
    virtual std::uint32_t LoadAndAppendForm(Form* form, std::int32_t frmId, bool shown);
    virtual void RemoveForm(Form* form);
    virtual void RemoveAllForms();
    // A hosted form that is being destroyed leaves without being hidden or reset, so that no entry outlives it.
    virtual void ForgetForm(Form* form);
    virtual void Relayout(Form* form) { OnFormsChanged(form); }
    virtual void ShowForm(Form* form, bool shown);
    virtual void SwapForms(Form* hide, Form* show);
    virtual void ResizeForm(Form* form, std::int32_t width, std::int32_t height);
    virtual void OnControlEnabledChanged(Control* control) = 0;
    virtual void OnControlVisibilityChanged(Control* control) = 0;
    virtual void SetFocus(Control* control, Form* form, bool take) = 0;
    virtual void SetKeyboardCapture(UIA::EventTarget* target, bool on) = 0;
    virtual void SetKeyboardCaptureDroppingFocus(UIA::EventTarget* target, bool on) = 0;
    virtual void OnFormOpacityChanged(Form* form) { (void)form; }
    // A hosted form has something to repaint: a container that is itself drawn inside a form passes it on.
    virtual void OnFormUpdatePending(Form& form) { (void)form; }
    virtual bool CaptureMouse(Form* form);
    virtual bool ReleaseMouse();
    virtual void SetCursor(Form* form, UIA::CursorShape cursor);
    virtual void ResetCursor() { cursorForm_ = nullptr; }
    virtual void DropFocus();
    [[nodiscard]] virtual UIA::EventTarget* GetFocusObject();
    // A control is about to leave its form, taken out or destroyed: whatever the containers up to the window hold
    // of it or of any control inside it (focus, keyboard, overlay, tooltip) is let go while it still exists.
    virtual void OnControlLeaving(Control* control);
    virtual void UpdateFormExtent(Form* form);
    virtual void OnFormsChanged(Form* form);
    virtual void BroadcastTimer(void* data);
    virtual void FormRectToContainer(const Form* form, GP::Rect& rect) const;
    virtual void FormPointToContainer(const Form* form, GP::Point& point) const;
    virtual void ContainerPointToForm(const Form* form, GP::Point& point) const;
    virtual bool RectToScreen(const Form* form, GP::Rect& rect) = 0;
    virtual bool RectToWindow(const Form* form, GP::Rect& rect) = 0;
    virtual bool PointToScreen(const Form* form, GP::Point& point) = 0;
    virtual bool PointToWindow(const Form* form, GP::Point& point) = 0;
    [[nodiscard]] virtual Frame* GetFrame();
    virtual Control* FindParameterControlAt(std::int32_t x, std::int32_t y, std::int32_t& index);
    virtual Control* FindControlByParameter(std::int32_t parameter);
    virtual bool HandleEvent(std::uint32_t code, void* data);
    virtual bool TrackMouseTarget(std::uint32_t code, void* data);

    [[nodiscard]] Form* FindFormAt(GP::Point point) const;
    void SetFormOrigin(Form* form, GP::Point point);
    void GiveResourceManager(Form* form);
    bool BroadcastToForms(std::uint32_t code, void* data, bool stopAtFirst);

    [[nodiscard]] std::uint32_t GetFormCount() const { return static_cast<std::uint32_t>(entries_.size()); }
    [[nodiscard]] const Entry* FindEntry(const Form* form) const;
    [[nodiscard]] const Entry* GetEntry(const Form* form) const { return FindEntry(form); }
    [[nodiscard]] const std::vector<Entry>& GetEntries() const { return entries_; }
    [[nodiscard]] FormContainer* GetParentContainer() const { return parent_; }
    [[nodiscard]] Form* GetCaptureForm() const { return captureForm_; }
    [[nodiscard]] Form* GetPointerForm() const { return pointerForm_; }
    [[nodiscard]] Form* GetCursorForm() const { return cursorForm_; }
    [[nodiscard]] std::int32_t GetPaintSuppression() const { return paintSuppression_; }

protected:
    Entry* FindEntry(const Form* form);
    // Sends an event whose data starts with a point, with the point moved into the form's coordinates meanwhile.
    bool SendInFormCoordinates(Form* form, std::uint32_t code, void* data);

    FormContainer* parent_ = nullptr;
    std::vector<Entry> entries_;
    std::int32_t timerDepth_ = 0;
    std::int32_t paintSuppression_ = 0;
    Form* captureForm_ = nullptr;
    Form* pointerForm_ = nullptr;
    Form* cursorForm_ = nullptr;
};

} // namespace MV::MGL
