#include "mgl/src/Controls/Control.h"

#include "mgl/src/Detail/PictureClipGuard.h"
#include "mgl/src/Detail/TextPanelItem.h"
#include "mgl/src/Forms/Form.h"
#include "mgl/src/Forms/FormContainer.h"
#include "mgl/src/Framework/ResourceManager.h"

#include "uia/events/Events.h"

#include "gp/system/FatalError.h"

#include <algorithm>

namespace MV::MGL {

namespace {

HighlightPainter gHighlightPainter = nullptr;

void PaintLibraryHighlight(Control& control, UIA::Picture& picture) {
    const std::uint32_t colour = GetHighlightColour(control.GetHighlight(-1));
    if (colour != 0) picture.FillRectangle(control.GetBounds(), colour);
}

} // namespace

std::uint32_t GetHighlightColour(std::int32_t kind) {
    switch (kind) {
    case 1:
        return 0x99FF0000;
    case 2:
        return 0x9900FF00;
    case 3:
        return 0x99FF0000;
    case 4:
        return 0x99FFFF00;
    case 5:
        return 0x990000FF;
    default:
        return 0;
    }
}

void InstallHighlightPainter(bool on) {
    gHighlightPainter = on ? &PaintLibraryHighlight : nullptr;
}

HighlightPainter GetHighlightPainter() {
    return gHighlightPainter;
}

bool IsSameOrInside(const Control* control, const Control* outer) {
    // Up through the forms' hosts: a host that is a control is the one the form is shown in.
    for (const Control* c = control; c != nullptr;) {
        if (c == outer) return true;
        const Form* form = c->GetForm();
        FormContainer* host = form != nullptr ? form->GetHost() : nullptr;
        c = dynamic_cast<const Control*>(host);
    }
    return false;
}

bool Control::HandleEvent(std::uint32_t code, void* data) {
    switch (code) {
    case UIA::Event::MouseButton: {
        const auto* mouse = static_cast<const UIA::MouseButtonEventData*>(data);
        if (mouse->button == UIA::MouseButtonBit::Left && mouse->action != UIA::ButtonAction::Released &&
            form_ != nullptr)
            form_->SetFocus(this, focusable_);
        return false;
    }
    case MglEvent::FocusLost:
        OnFocusLost();
        return true;
    case MglEvent::HintRequest: {
        if (hint_.empty()) return false;
        auto* request = static_cast<HintRequest*>(data);
        request->text = hint_;
        request->storedText = true;
        return true;
    }
    case MglEvent::FocusMoved: {
        if (!focusable_) return true;
        const auto* moved = static_cast<const FocusMovedData*>(data);
        const bool holder = moved != nullptr && moved->holder == this;
        if (holder != focused_) SetFocusState(holder);
        return true;
    }
    default:
        return false;
    }
}

void Control::SetLayer(std::uint32_t layer) {
    if (layer > kPopupLayer) layer = kTopResourceLayer;
    if (layer == layer_) return;
    layer_ = layer;
    if (form_ != nullptr) form_->OnControlLayerChanged(this);
}

void Control::BringToFront() {
    if (form_ != nullptr) form_->BringControlToFront(this);
}

void Control::SetHeight(std::int32_t height) {
    GP::Rect r = GetBounds();
    if (r.Height() == height) return;
    r.bottom = r.top + height;
    SetBounds(r);
}

void Control::SetBounds(const GP::Rect& rect) {
    if (rect == bounds_) return;
    if (form_ != nullptr) {
        GP::Region changed(bounds_);
        changed.AddRect(rect);
        bounds_ = rect;
        form_->InvalidateRegion(changed);
        form_->MarkCoverStale();
    } else {
        bounds_ = rect;
    }
    Invalidate(kAllRedrawFlags);
}

bool Control::GetOpaqueRect(GP::Region& region) const {
    if (IsTransparent()) return false;
    region.SetRect(bounds_);
    return true;
}

void Control::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    if (form_ != nullptr) form_->OnControlEnabledChanged(this);
}

void Control::SetVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    if (form_ == nullptr) return;
    form_->OnControlVisibilityChanged(this);
    if (visible_)
        Invalidate(kAllRedrawFlags);
    else
        form_->InvalidateRect(bounds_);
}

std::int32_t Control::GetParameterIndexAt(std::int32_t x, std::int32_t y) const {
    (void)x;
    (void)y;
    return GetParameterIndex(0);
}

bool Control::IsBoundTo(std::int32_t parameter) const {
    const std::int32_t index = GetParameterIndex(0);
    return index >= 0 && index == parameter;
}

void Control::SetParameterIndex(std::int32_t parameter) {
    parameter_ = parameter;
    if (parameter == -1) {
        highlight_ = 0;
        Invalidate(kAllRedrawFlags);
    }
}

void Control::SetHighlight(std::int32_t parameter, std::int32_t kind) {
    (void)parameter;
    if (kind == highlight_) return;
    highlight_ = kind;
    Invalidate(kAllRedrawFlags);
}

std::int32_t Control::GetHighlight(std::int32_t parameter) const {
    (void)parameter;
    return highlight_;
}

void Control::Invalidate(std::uint32_t flags) {
    redrawFlags_ |= flags == 0 ? kAllRedrawFlags : flags;
    if (form_ != nullptr) form_->MarkUpdatePending();
}

bool Control::GetUpdateRegion(GP::Region& region, std::uint32_t flags) const {
    if (flags == 0) return false;
    region.SetRect(bounds_);
    return true;
}

bool Control::Draw(UIA::Picture& picture, const GP::Region& region) {
    region.ForEachRect([&](const GP::Rect& r) {
        PictureClipGuard guard(picture);
        guard.InitWithClip(r);
        Paint(picture);
    });
    if (IsBoundToParameter() && gHighlightPainter != nullptr) DrawHighlight(picture, region);
    return true;
}

void Control::RemoveListener(ControlListener* listener) {
    auto found = std::find(listeners_.begin(), listeners_.end(), listener);
    if (found != listeners_.end()) listeners_.erase(found);
}

bool Control::ReadFromStream(GP::Stream& stream) {
    DETAIL::RecordReader io(stream);
    std::uint32_t version = 0;
    io.UInt32(version);
    if (version > ControlRecord::kNewestVersion) GP_FATAL_ERROR("Invalid Control resource version!");
    ControlRecord record = MakeRecord();
    record.Describe(io, version);
    if (!io.Good()) return false;
    if (version >= 6) {
        SetBounds(record.bounds);
        layer_ = record.layer;
        if (version >= 7) hint_ = std::move(record.hint);
    }
    if (version >= 3) transparent_ = record.transparent;
    resizeFlags_ = version >= 5 ? record.resizeFlags : 0;
    return true;
}

bool Control::WriteToStream(GP::Stream& stream) {
    DETAIL::RecordWriter io(stream);
    std::uint32_t version = GetRecordVersions(GetTargetLibraryVersion()).control;
    io.UInt32(version);
    ControlRecord record = MakeRecord();
    record.Describe(io, version);
    return io.Good();
}

ControlRecord Control::MakeRecord() const {
    return ControlRecord{bounds_, transparent_, resizeFlags_, layer_, hint_};
}

bool Control::NotifyListeners(std::uint32_t code, void* data, bool stopAtFirst) {
    bool answer = false;
    // By index: a listener may add listeners during the call.
    for (std::size_t i = 0; i < listeners_.size(); ++i) {
        answer |= listeners_[i]->OnControlEvent(id_, code, data);
        if (stopAtFirst && answer) return true;
    }
    return answer;
}

bool Control::AskListenersForHint(std::int32_t a, std::int32_t b) {
    ListenerHintQuery query{a, b, this};
    bool answered = false;
    for (std::size_t i = 0; i < listeners_.size(); ++i)
        answered |= listeners_[i]->OnControlEvent(id_, MglEvent::HintRequest, &query);
    return answered;
}

void Control::DrawHighlight(UIA::Picture& picture, const GP::Region& region) {
    if (gHighlightPainter == nullptr) return;
    region.ForEachRect([&](const GP::Rect& r) {
        PictureClipGuard guard(picture);
        guard.InitWithClip(r);
        gHighlightPainter(*this, picture);
    });
}

void Control::SetFocusState(bool focused) {
    if (!focusable_) return;
    focused_ = focused;
    Invalidate(kAllRedrawFlags);
    FocusNotification record{0, 0, focused};
    NotifyListeners(Notify::FocusChanged, &record);
}

void Control::BeginGesture(std::int32_t code, void* data) {
    if (++gestureDepth_ == 1) {
        GestureNotification record{code, data};
        NotifyListeners(Notify::GestureBegin, &record);
    }
}

std::int32_t Control::EndGesture(std::int32_t code, void* data) {
    if (gestureDepth_ == 0) return 0;
    if (--gestureDepth_ == 0) {
        GestureNotification record{code, data};
        return NotifyListeners(Notify::GestureEnd, &record) ? 1 : 0;
    }
    return gestureDepth_;
}

void Control::EndGestureNow(std::int32_t code, void* data) {
    if (gestureDepth_ == 0) return;
    gestureDepth_ = 0;
    GestureNotification record{code, data};
    NotifyListeners(Notify::GestureEnd, &record);
}

void Control::StartTimer(std::int32_t timerId, std::int32_t divider) {
    if (form_ != nullptr) form_->AddTimerClient(this, timerId, divider);
}

void Control::StopTimer(std::int32_t timerId) {
    if (form_ != nullptr) form_->RemoveTimerClient(this, timerId);
}

void Control::SetCapture() {
    if (form_ != nullptr) form_->SetCapture(this);
}

bool Control::HasCapture() const {
    return form_ != nullptr && form_->GetCaptureControl() == this;
}

bool Control::ReleaseCapture() {
    if (HasCapture()) form_->ReleaseCapture();
    return true;
}

void Control::GrabKeyboard() {
    if (form_ == nullptr) return;
    form_->SetFocus(this, true);
    form_->SetKeyboardCapture(this, true);
}

void Control::ReleaseKeyboard() {
    if (form_ != nullptr) form_->SetKeyboardCapture(this, false);
}

void Control::SetCursor(UIA::CursorShape cursor) {
    if (form_ != nullptr) form_->SetCursor(this, cursor);
}

void Control::ResetCursor() {
    if (form_ != nullptr) form_->ResetCursor();
}

void Control::PointToScreen(GP::Point& point) const {
    if (form_ != nullptr) form_->PointToScreen(point);
}

void Control::PointToWindow(GP::Point& point) const {
    if (form_ != nullptr) form_->PointToWindow(point);
}

void Control::RectToWindow(GP::Rect& rect) const {
    if (form_ != nullptr) form_->RectToWindow(rect);
}

void Control::WindowPointToForm(GP::Point& point) const {
    if (form_ == nullptr) return;
    GP::Point origin{0, 0};
    form_->PointToWindow(origin);
    point.x -= origin.x;
    point.y -= origin.y;
}

ResourceManager* Control::GetResourceManager() const {
    return form_ != nullptr ? form_->GetResourceManager() : nullptr;
}

UIA::Picture* Control::AcquirePicture(std::uint32_t id) {
    ResourceManager* resources = GetResourceManager();
    return resources != nullptr ? resources->AcquirePicture(id) : nullptr;
}

void Control::ReleasePicture(std::uint32_t id) {
    if (ResourceManager* resources = GetResourceManager()) resources->ReleasePicture(id);
}

bool Control::AcquireItemPicture(DETAIL::PanelItem& item) {
    ResourceManager* resources = GetResourceManager();
    if (resources == nullptr) return false;
    item.AcquirePicture(*resources);
    return item.GetPicture() != nullptr;
}

void Control::ReleaseItemPicture(DETAIL::PanelItem& item) {
    item.ReleasePicture();
}

bool Control::SetItemPicture(DETAIL::PanelItem& item, std::uint32_t id) {
    item.SetPictureId(id);
    return AcquireItemPicture(item);
}

FontManager* Control::GetFontManager() const {
    ResourceManager* resources = GetResourceManager();
    return resources != nullptr ? resources->GetFontManager() : nullptr;
}

bool Control::AcquireItemFont(DETAIL::TextItem& item) {
    FontManager* fonts = GetFontManager();
    return fonts != nullptr && item.AcquireFont(fonts);
}

void Control::ReleaseItemFont(DETAIL::TextItem& item) {
    item.ReleaseFont();
}

bool Control::SetItemFont(DETAIL::TextItem& item, std::int32_t id) {
    item.SetFontId(id);
    return AcquireItemFont(item);
}

bool Control::AcquireTextPanelItem(DETAIL::TextPanelItem& item) {
    ResourceManager* resources = GetResourceManager();
    return resources != nullptr && item.AcquireResources(*resources);
}

void Control::ReleaseTextPanelItem(DETAIL::TextPanelItem& item) {
    item.ReleaseResources();
}

} // namespace MV::MGL
