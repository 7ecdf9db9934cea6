#include "mgl/src/Controls/SubFormControl.h"
#include "mgl/src/Detail/PictureClipGuard.h"
#include "mgl/src/Forms/Frame.h"

namespace MV::MGL {

StackedForm::~StackedForm() {
    // The hosted forms belong to their owners; they only lose their host.
    current_ = nullptr;
}

bool StackedForm::HandleEvent(std::uint32_t code, void* data) {
    return current_ != nullptr && current_->ProcessEvent(code, data);
}

bool StackedForm::LoadFromResource(std::int32_t frmId) {
    (void)frmId;
    return false;
}

bool StackedForm::ReadFromStream(GP::Stream& stream) {
    (void)stream;
    return false;
}

bool StackedForm::WriteToStream(GP::Stream& stream) {
    (void)stream;
    return false;
}

void StackedForm::SetSize(Size size) {
    Form::SetSize(size);
    for (const Entry& e : GetEntries())
        e.form->SetViewSize(GetSize());
}

void StackedForm::SetShown(bool shown) {
    Form::SetShown(shown);
    if (current_ != nullptr) current_->SetShown(shown);
}

bool StackedForm::IsTransparent() const {
    return current_ != nullptr && current_->IsTransparent();
}

void StackedForm::OnFormUpdatePending(Form& form) {
    (void)form;
    MarkUpdatePending();
}

void StackedForm::SetHost(FormContainer* host) {
    Form::SetHost(host);
    FormContainer::SetParentContainer(host);
}

void StackedForm::SetParentContainer(FormContainer* parent) {
    FormContainer::SetParentContainer(parent);
    Form::SetHost(parent);
}

bool StackedForm::GetUpdateRegion(GP::Region& out) {
    GP::Region own;
    const bool all = Form::GetUpdateRegion(own);
    // A whole-form repaint consumes the current form's region; else the two are united.
    GP::Region inner;
    if (current_ != nullptr) (void)current_->GetUpdateRegion(inner);
    if (own.IsEmpty() && !all) {
        out.TakeFrom(inner);
    } else if (current_ != nullptr && !inner.IsEmpty()) {
        RegionUnion(out, own, inner);
    } else {
        out.TakeFrom(own);
    }
    return !out.IsEmpty();
}

void StackedForm::ValidateAll() {
    Form::ValidateAll();
    if (current_ != nullptr) current_->ValidateAll();
}

void StackedForm::AddControl(Control* control) {
    // A stacked form holds forms, not controls; the control stays with its caller.
    (void)control;
}

void StackedForm::OnControlEnabledChanged(Control* control) {
    if (FormContainer* host = GetHost()) host->OnControlEnabledChanged(control);
}

void StackedForm::OnControlVisibilityChanged(Control* control) {
    if (FormContainer* host = GetHost()) host->OnControlVisibilityChanged(control);
}

void StackedForm::SetKeyboardCapture(UIA::EventTarget* target, bool on) {
    if (FormContainer* host = GetHost()) host->SetKeyboardCapture(target, on);
}

void StackedForm::SetKeyboardCaptureDroppingFocus(UIA::EventTarget* target, bool on) {
    if (FormContainer* host = GetHost()) host->SetKeyboardCaptureDroppingFocus(target, on);
}

void StackedForm::SetCursor(Control* owner, UIA::CursorShape cursor) {
    (void)owner;
    (void)cursor;
}

void StackedForm::ResetCursor() {
    Form::ResetCursor();
    cursorForm_ = nullptr;
}

void StackedForm::NotifyHostChanged() {
    if (current_ != nullptr) current_->NotifyHostChanged();
}

Control* StackedForm::FindParameterControlAt(std::int32_t x, std::int32_t y, std::int32_t& index) {
    return current_ != nullptr ? current_->FindParameterControlAt(x, y, index) : nullptr;
}

Control* StackedForm::FindControlByParameter(std::int32_t parameter) {
    return current_ != nullptr ? current_->FindControlByParameter(parameter) : nullptr;
}

bool StackedForm::Draw(UIA::Picture& picture, const GP::Region& region) {
    if (current_ == nullptr) return Form::Draw(picture, region);
    PictureClipGuard guard(picture);
    guard.InitWithClip({0, 0, GetSize().width, GetSize().height});
    return current_->Draw(picture, region);
}

Form* StackedForm::FindByFrmId(std::int32_t frmId) const {
    for (const Entry& e : GetEntries())
        if (e.form->GetFrmId() == frmId) return e.form;
    return nullptr;
}

std::uint32_t StackedForm::AppendForm(Form* form, bool shown) {
    if (form == nullptr) return kNoEntry;
    if (shown && current_ != nullptr) FormContainer::ShowForm(current_, false);
    if (form->GetResourceManager() == nullptr) GiveResourceManager(form);
    if (form->IsSizeLimited())
        form->SetSize(GetSize());
    else if (GetFormCount() == 0)
        Form::SetSize(form->GetSize());
    const std::uint32_t count = FormContainer::AppendForm(form, shown);
    if (count == kNoEntry) return count;
    if (shown) {
        current_ = form;
        if (IsShown() && GetFormCount() == 1) InvalidateAll();
    }
    return count;
}

void StackedForm::ShowForm(Form* form, bool shown) {
    if (shown && current_ != nullptr && current_ != form) FormContainer::ShowForm(current_, false);
    FormContainer::ShowForm(form, shown);
    if (shown) current_ = form;
}

void StackedForm::ShowFormById(std::int32_t frmId) {
    if (current_ != nullptr && current_->GetFrmId() == frmId) return;
    Form* found = FindByFrmId(frmId);
    if (found == nullptr) return;
    previousId_ = current_ != nullptr ? current_->GetFrmId() : -1;
    if (IsShown())
        ShowForm(found, true);
    else
        current_ = found;
    InvalidateAll();
}

void StackedForm::RemoveForm(Form* form) {
    if (FindEntry(form) == nullptr) return;
    if (form == current_) {
        if (previousId_ == -1 || previousId_ == current_->GetFrmId() || FindByFrmId(previousId_) == nullptr) {
            Form* next = nullptr;
            for (const Entry& e : GetEntries())
                if (e.form != form) {
                    next = e.form;
                    break;
                }
            if (next != nullptr) {
                if (IsShown())
                    ShowForm(next, true);
                else
                    current_ = next;
            } else {
                current_ = nullptr;
            }
            InvalidateAll();
        } else {
            ShowFormById(previousId_);
        }
        previousId_ = -1;
    }
    FormContainer::ShowForm(form, false);
    FormContainer::RemoveForm(form);
}

void StackedForm::RemoveAllForms() {
    FormContainer::RemoveAllForms();
    current_ = nullptr;
    previousId_ = -1;
}

void StackedForm::ResizeForm(Form* form, std::int32_t width, std::int32_t height) {
    (void)form;
    (void)width;
    (void)height;
}

void StackedForm::SetFocus(Control* control, Form* form, bool take) {
    (void)form;
    if (FormContainer* host = GetHost()) host->SetFocus(control, this, take);
}

bool StackedForm::CaptureMouse(Form* form) {
    const bool changed = FormContainer::CaptureMouse(form);
    if (FormContainer* host = GetHost()) host->CaptureMouse(this);
    return changed;
}

bool StackedForm::ReleaseMouse() {
    const bool released = FormContainer::ReleaseMouse();
    if (FormContainer* host = GetHost()) host->ReleaseMouse();
    return released;
}

void StackedForm::SetCursor(Form* form, UIA::CursorShape cursor) {
    (void)form;
    if (FormContainer* host = GetHost()) host->SetCursor(this, cursor);
}

void StackedForm::UpdateFormExtent(Form* form) {
    FormContainer::UpdateFormExtent(form);
    if (FormContainer* host = GetHost()) host->UpdateFormExtent(this);
}

bool StackedForm::RectToScreen(const Form* form, GP::Rect& rect) {
    (void)form;
    FormContainer* host = GetHost();
    return host != nullptr && host->RectToScreen(this, rect);
}

bool StackedForm::RectToWindow(const Form* form, GP::Rect& rect) {
    (void)form;
    FormContainer* host = GetHost();
    return host != nullptr && host->RectToWindow(this, rect);
}

bool StackedForm::PointToScreen(const Form* form, GP::Point& point) {
    (void)form;
    FormContainer* host = GetHost();
    return host != nullptr && host->PointToScreen(this, point);
}

bool StackedForm::PointToWindow(const Form* form, GP::Point& point) {
    (void)form;
    FormContainer* host = GetHost();
    return host != nullptr && host->PointToWindow(this, point);
}

} // namespace MV::MGL
