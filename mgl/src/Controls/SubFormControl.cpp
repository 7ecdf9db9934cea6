#include "mgl/src/Controls/SubFormControl.h"

#include "mgl/src/Detail/PictureClipGuard.h"
#include "mgl/src/Framework/ClassRegistry.h"
#include "mgl/src/Framework/ResourceManager.h"

#include "uia/events/Events.h"

#include "gp/system/FatalError.h"

namespace MV::MGL {

namespace {

GP::Point& EventPoint(void* data) {
    return *static_cast<GP::Point*>(data);
}

} // namespace

SubFormControl::~SubFormControl() {
    embedded_.reset();
}

std::unique_ptr<Form> SubFormControl::CreateForm() {
    if (formClassName_.empty()) return nullptr;
    if (std::unique_ptr<Form> form = CreateFormByClassName(formClassName_)) return form;
    return std::make_unique<Form>();
}

void SubFormControl::SetForm(Form* form) {
    Control::SetForm(form);
    SetParentContainer(form != nullptr ? form->GetHost() : nullptr);
    if (form == nullptr || form->GetResourceManager() == nullptr) return;
    if (!embedded_) {
        embedded_ = CreateForm();
        if (!embedded_) embedded_ = std::make_unique<Form>();
        embedded_->SetResourceManager(form->GetResourceManager());
        const GP::Rect bounds = GetBounds();
        if (frmId_ != 0) {
            (void)LoadAndAppendForm(embedded_.get(), static_cast<std::int32_t>(frmId_), true);
            if (embedded_->IsSizeLimited()) {
                embedded_->SetViewSize({bounds.Width(), bounds.Height()});
            } else {
                const Size size = embedded_->GetSize();
                Control::SetBounds({bounds.left, bounds.top, bounds.left + size.width, bounds.top + size.height});
            }
        } else {
            embedded_->SetViewSize({bounds.Width(), bounds.Height()});
            (void)AppendForm(embedded_.get(), true);
        }
    }
    embedded_->OnLoaded();
    form->MarkCoverStale();
    if (!subscribed_) {
        StartTimer(0, 0);
        subscribed_ = true;
    }
}

void SubFormControl::DetachFromForm() {
    if (subscribed_) {
        StopTimer(0);
        subscribed_ = false;
    }
    if (embedded_) embedded_->Reset();
    Control::DetachFromForm();
    // Off its form the control has no container to pass requests to; the old one may go before it does.
    SetParentContainer(nullptr);
}

void SubFormControl::OnFormHostChanged() {
    SetParentContainer(GetForm() != nullptr ? GetForm()->GetHost() : nullptr);
}

void SubFormControl::SetFormId(std::uint32_t frmId) {
    if (frmId == frmId_) return;
    frmId_ = frmId;
    if (!embedded_) return;
    DropEmbeddedForm();
    if (Form* form = GetForm()) SetForm(form);
}

void SubFormControl::DropEmbeddedForm() {
    if (!embedded_) return;
    if (OwnsEmbeddedForm(*embedded_)) {
        FormContainer::RemoveAllForms();
        embedded_.reset();
        return;
    }
    FormContainer::RemoveForm(embedded_.get());
    embedded_->SetResourceManager(nullptr);
    (void)embedded_.release();
}

void SubFormControl::ForgetForm(Form* form) {
    FormContainer::ForgetForm(form);
    if (form != nullptr && form == embedded_.get()) (void)embedded_.release();
}

void SubFormControl::SetBounds(const GP::Rect& rect) {
    GP::Rect r = rect;
    if (r != GetBounds() && embedded_) {
        embedded_->InvalidateAll();
        embedded_->SetViewSize({r.Width(), r.Height()});
        const Size size = embedded_->GetSize();
        r.right = r.left + size.width;
        r.bottom = r.top + size.height;
        if (Form* form = GetForm()) form->MarkCoverStale();
    }
    Control::SetBounds(r);
}

bool SubFormControl::IsTransparent() const {
    return !embedded_ || embedded_->IsTransparent();
}

bool SubFormControl::GetOpaqueRect(GP::Region& region) const {
    if (!IsTransparent()) {
        region.SetRect(GetBounds());
        return true;
    }
    if (!embedded_ || !embedded_->GetOpaqueRegion(region)) return false;
    region.Offset(GetBounds().left, GetBounds().top);
    return true;
}

bool SubFormControl::GetUpdateRegion(GP::Region& region, std::uint32_t flags) const {
    GP::Region inner;
    const bool any = embedded_ && embedded_->GetUpdateRegion(inner);
    if (any) inner.Offset(GetBounds().left, GetBounds().top);
    if (flags != 0) {
        region.SetRect(GetBounds());
        if (any) RegionUnion(region, region, inner);
        return true;
    }
    if (!any || inner.IsEmpty()) return false;
    region.TakeFrom(inner);
    return true;
}

void SubFormControl::OnFormUpdatePending(Form& form) {
    (void)form;
    if (Form* outer = GetForm()) outer->MarkUpdatePending();
}

void SubFormControl::ClearInvalidation() {
    Control::ClearInvalidation();
    if (embedded_) embedded_->ValidateAll();
}

bool SubFormControl::Draw(UIA::Picture& picture, const GP::Region& region) {
    bool drawn = false;
    if (embedded_) {
        const GP::Rect bounds = GetBounds();
        PictureClipGuard guard(picture);
        guard.InitWithOffset(bounds.left, bounds.top);
        GP::Region inner = region;
        inner.Offset(-bounds.left, -bounds.top);
        drawn = embedded_->Draw(picture, inner);
    }
    return Control::Draw(picture, region) || drawn;
}

bool SubFormControl::SendToEmbedded(std::uint32_t code, void* data) {
    GP::Point& point = EventPoint(data);
    const GP::Point saved = point;
    point.x -= GetBounds().left;
    point.y -= GetBounds().top;
    const bool answer = embedded_->ProcessEvent(code, data);
    point = saved;
    return answer;
}

bool SubFormControl::HandleEvent(std::uint32_t code, void* data) {
    if (!embedded_) return Control::HandleEvent(code, data);
    if (MglEvent::IsMouseCode(code) || code == UIA::Event::DragOver) return SendToEmbedded(code, data);
    if (code == UIA::Event::Drop || code == UIA::Event::DragLeave) return false;
    if (code == MglEvent::CaptureLost) {
        embedded_->ProcessEvent(code, data);
        ReleaseCapture();
        return true;
    }
    if (code == MglEvent::HintRequest) {
        if (SendToEmbedded(code, data)) return true;
        return Control::HandleEvent(code, data);
    }
    if (code == MglEvent::FocusMoved) {
        const bool answer = Control::HandleEvent(code, data);
        embedded_->ProcessEvent(code, data);
        return answer;
    }
    return embedded_->ProcessEvent(code, data);
}

bool SubFormControl::ReadFromStream(GP::Stream& stream) {
    if (!Control::ReadFromStream(stream)) return false;
    DETAIL::RecordReader io(stream);
    std::uint32_t version = 0;
    io.UInt32(version);
    if (!io.Good()) return false;
    if (version > kRecordVersion) GP_FATAL_ERROR("Invalid SubForm control resource version!");
    if (version < 1) return false;
    std::string className;
    std::uint32_t frmId = 0;
    io.String(className);
    io.UInt32(frmId);
    if (!io.Good()) return false;
    formClassName_ = std::move(className);
    SetFormId(frmId);
    return true;
}

bool SubFormControl::WriteToStream(GP::Stream& stream) {
    if (!Control::WriteToStream(stream)) return false;
    DETAIL::RecordWriter io(stream);
    std::uint32_t version = kRecordVersion;
    io.UInt32(version);
    io.String(formClassName_);
    io.UInt32(frmId_);
    return io.Good();
}

void SubFormControl::OnControlEnabledChanged(Control* control) {
    if (Form* form = GetForm()) form->OnControlEnabledChanged(control);
}

void SubFormControl::OnControlVisibilityChanged(Control* control) {
    if (Form* form = GetForm()) form->OnControlVisibilityChanged(control);
}

void SubFormControl::SetFocus(Control* control, Form* form, bool take) {
    (void)form;
    if (Form* owner = GetForm()) owner->SetFocus(control, take);
}

void SubFormControl::SetKeyboardCapture(UIA::EventTarget* target, bool on) {
    if (Form* form = GetForm()) form->SetKeyboardCapture(target, on);
}

void SubFormControl::SetKeyboardCaptureDroppingFocus(UIA::EventTarget* target, bool on) {
    if (Form* form = GetForm()) form->SetKeyboardCaptureDroppingFocus(target, on);
}

void SubFormControl::OnFormOpacityChanged(Form* form) {
    (void)form;
    if (Form* owner = GetForm()) owner->MarkCoverStale();
}

bool SubFormControl::CaptureMouse(Form* form) {
    const bool changed = FormContainer::CaptureMouse(form);
    SetCapture();
    return changed;
}

bool SubFormControl::ReleaseMouse() {
    const bool released = FormContainer::ReleaseMouse();
    ReleaseCapture();
    return released;
}

void SubFormControl::SetCursor(Form* form, UIA::CursorShape cursor) {
    FormContainer::SetCursor(form, cursor);
    Control::SetCursor(cursor);
}

void SubFormControl::ResetCursor() {
    FormContainer::ResetCursor();
    Control::ResetCursor();
}

void SubFormControl::FormRectToContainer(const Form* form, GP::Rect& rect) const {
    FormContainer::FormRectToContainer(form, rect);
    rect.Offset(GetBounds().left, GetBounds().top);
}

void SubFormControl::FormPointToContainer(const Form* form, GP::Point& point) const {
    FormContainer::FormPointToContainer(form, point);
    point.x += GetBounds().left;
    point.y += GetBounds().top;
}

void SubFormControl::ContainerPointToForm(const Form* form, GP::Point& point) const {
    FormContainer::ContainerPointToForm(form, point);
    point.x -= GetBounds().left;
    point.y -= GetBounds().top;
}

bool SubFormControl::RectToScreen(const Form* form, GP::Rect& rect) {
    if (GetForm() == nullptr) return false;
    FormRectToContainer(form, rect);
    GetForm()->RectToScreen(rect);
    return true;
}

bool SubFormControl::RectToWindow(const Form* form, GP::Rect& rect) {
    if (GetForm() == nullptr) return false;
    FormRectToContainer(form, rect);
    GetForm()->RectToWindow(rect);
    return true;
}

bool SubFormControl::PointToScreen(const Form* form, GP::Point& point) {
    if (GetForm() == nullptr) return false;
    FormPointToContainer(form, point);
    GetForm()->PointToScreen(point);
    return true;
}

bool SubFormControl::PointToWindow(const Form* form, GP::Point& point) {
    if (GetForm() == nullptr) return false;
    FormPointToContainer(form, point);
    GetForm()->PointToWindow(point);
    return true;
}

Control* SubFormControl::FindParameterControlAt(std::int32_t x, std::int32_t y, std::int32_t& index) {
    if (!embedded_) return nullptr;
    return embedded_->FindParameterControlAt(x - GetBounds().left, y - GetBounds().top, index);
}

Control* SubFormControl::FindControlByParameter(std::int32_t parameter) {
    return embedded_ ? embedded_->FindControlByParameter(parameter) : nullptr;
}

std::unique_ptr<Form> StackedSubFormControl::CreateForm() {
    SetFormId(0);
    return std::make_unique<StackedForm>();
}

} // namespace MV::MGL
