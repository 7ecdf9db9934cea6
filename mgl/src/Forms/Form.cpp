/*
 * Keeps the controls of one form and reads, writes, updates and draws them. A form is loaded from
 * a resource record, OnLoaded then settles its size and transparency and attaches the controls,
 * and later changes gather as invalid areas until the host asks for them and calls for drawing.
 * The control list is ordered by layer from bottom to top: drawing walks it forwards and hit
 * testing backwards. The form owns its controls, and they leave a living form through TakeOut,
 * which clears what still points to them.
 */
#include "mgl/src/Forms/Form.h"

#include "mgl/src/Detail/PictureClipGuard.h"
#include "mgl/src/Forms/FormContainer.h"
#include "mgl/src/Framework/ClassRegistry.h"
#include "mgl/src/Framework/LibraryVersions.h"
#include "mgl/src/Framework/ResourceManager.h"

#include "uia/events/Events.h"

#include "gp/system/FatalError.h"

#include <algorithm>

namespace MV::MGL {

namespace {

constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);
// Written ahead of each control's id and class names.
constexpr std::uint32_t kControlFrameMarker = 1;
// Form records below this version hold no readable control frames.
constexpr std::uint32_t kFirstVersionWithControls = 4;

} // namespace

// A target that is not listed gets the values RecordVersions has by default. WriteToStream takes
// the version of the form record from here.
RecordVersions GetRecordVersions(std::uint32_t targetLibrary) {
    switch (targetLibrary) {
    case kLibrary3_0_0:
        return {4, 6, 1};
    case kLibrary3_0_4:
        return {4, 6, 2};
    case kLibrary3_0_5:
        return {5, 7, 2};
    default:
        return {};
    }
}

std::uint32_t GetTargetLibraryVersion() {
    return kNewestTargetLibrary;
}

Form::Form() {
    background_.SetKind(static_cast<std::uint32_t>(DETAIL::PanelKind::Colour));
}

Form::~Form() {
    Reset();
    // Detaching may take sibling controls off the form (a list deletes the editor it put there), so the list is
    // walked afresh after each control.
    while (!controls_.empty()) {
        Control* control = controls_.front();
        // The host hears of the control and drops its focus while the pointer is still valid; the
        // deletion comes last.
        if (host_ != nullptr) host_->OnControlLeaving(control);
        if (host_ != nullptr && host_->GetFocusObject() == control) host_->DropFocus();
        control->DetachFromForm();
        // Looked up again because detaching may have changed the list, so the control need not be
        // at the front any more.
        const auto it = std::find(controls_.begin(), controls_.end(), control);
        if (it != controls_.end()) controls_.erase(it);
        delete control;
    }
    if (host_ != nullptr) host_->ForgetForm(this);
}

// The old controls go first, so a load that fails to open its resource leaves an empty form with
// frmId_ at -1.
bool Form::LoadFromResource(std::int32_t frmId) {
    frmId_ = -1;
    DeleteAllControls();
    Reset();
    if (resources_ == nullptr) return false;
    std::unique_ptr<GP::Stream> stream = resources_->OpenResource(frmId, "FRM");
    if (!stream) return false;
    // Set before the reading, since ReadControlRecord passes it on when it maps control ids.
    frmId_ = frmId;
    const bool complete = ReadFromStream(*stream);
    stream.reset();
    // A damaged record still leaves a usable form with what came before the damage; the caller learns of it.
    OnLoaded();
    return complete;
}

bool Form::ReadFromStream(GP::Stream& stream) {
    DETAIL::RecordReader io(stream);
    std::uint32_t version = 0;
    io.UInt32(version);
    if (!io.Good()) return false;
    // A record newer than this code is a fatal error, whereas a truncated one only makes the
    // answer false.
    if (version > FormRecord::kNewestVersion) GP_FATAL_ERROR("Invalid Form resource version!");
    const bool oldForm = version < kFirstVersionWithControls;

    // The record starts from the form's present background, size and hint, so whatever Describe
    // leaves alone keeps its value.
    FormRecord record;
    record.background = &background_;
    record.size = {width_, height_};
    record.hint = hint_;
    record.Describe(io, version);
    if (!io.Good()) return false;
    // Version 1 names its picture outside the panel description, so kind and picture are set by
    // hand.
    if (version == 1) {
        SetBackgroundKind(static_cast<std::uint32_t>(DETAIL::PanelKind::PictureFrame));
        SetBackgroundPicture(record.backgroundPictureId);
    }
    if (version >= 3) {
        width_ = record.size.width;
        height_ = record.size.height;
    }
    if (version >= 5) {
        limited_ = record.limited;
        // Only a limited form takes its minimum from the record; for any other, OnLoaded derives
        // it from the final size.
        if (limited_) {
            minWidth_ = record.minimum.width;
            minHeight_ = record.minimum.height;
            defaultSize_ = record.size;
        }
    }
    if (version >= 6) hint_ = std::move(record.hint);

    // Needed here as well, because a caller may read from a stream without going through
    // LoadFromResource.
    DeleteAllControls();
    for (std::uint32_t i = 0; i < record.controlCount; ++i)
        if (!ReadControlRecord(stream, oldForm)) return false;
    return io.Good();
}

// Reads one control: marker, id, class name and custom name, then the control's own data. False
// ends the reading of the form, as the start of the next record is then unknown.
bool Form::ReadControlRecord(GP::Stream& stream, bool oldForm) {
    if (oldForm) return false;
    DETAIL::RecordReader io(stream);
    std::uint32_t marker = 0;
    std::int32_t storedId = 0;
    std::string className;
    std::string customName;
    io.UInt32(marker);
    io.Int32(storedId);
    io.String(className);
    io.String(customName);
    if (!io.Good()) return false;

    std::unique_ptr<Control> control;
    // The custom class is tried first and the plain class stands in when it is not registered. The
    // custom name is stored on the control either way, so writing the form again keeps it.
    if (!customName.empty()) control = CreateControlByClassName(customName);
    if (!control) control = CreateControlByClassName(className);
    // An unregistered class: its record's length cannot be known, so nothing after it can be read.
    if (!control) return false;
    if (!customName.empty()) control->SetCustomClassName(customName);
    if (!control->ReadFromStream(stream)) return false;

    const std::int32_t id = resources_ != nullptr ? resources_->MapControlId(frmId_, storedId) : storedId;
    // A control mapped to id 0 is dropped only after its data has been read, which leaves the
    // stream at the start of the next record. Otherwise the form takes over ownership.
    if (id != 0) {
        control->SetId(id);
        AddControl(control.release());
    }
    return io.Good();
}

bool Form::WriteToStream(GP::Stream& stream) {
    DETAIL::RecordWriter io(stream);
    std::uint32_t version = GetRecordVersions(GetTargetLibraryVersion()).form;
    io.UInt32(version);
    FormRecord record;
    record.background = &background_;
    record.size = {width_, height_};
    record.limited = limited_;
    record.minimum = {minWidth_, minHeight_};
    record.hint = hint_;
    // Controls with a negative id are not saved. The count must use the same test as the loop
    // below, or the reader would expect a wrong number of records: ids 5, -1 and 7 give a count of
    // 2.
    record.controlCount = static_cast<std::uint32_t>(
        std::count_if(controls_.begin(), controls_.end(), [](const Control* c) { return c->GetId() >= 0; }));
    record.Describe(io, version);
    if (!io.Good()) return false;
    for (Control* control : controls_) {
        if (control->GetId() < 0) continue;
        std::uint32_t marker = kControlFrameMarker;
        std::int32_t id = control->GetId();
        io.UInt32(marker);
        io.Int32(id);
        io.String(control->GetClassName());
        io.String(control->GetCustomClassName());
        if (!io.Good()) return false;
        if (!control->WriteToStream(stream)) return false;
    }
    return io.Good();
}

// Brings the derived state in line with the background and size. It runs after a load and again
// after each background change, but attaches the controls only the first time.
void Form::OnLoaded() {
    if (resources_ != nullptr) background_.AcquirePicture(*resources_);
    switch (static_cast<DETAIL::PanelKind>(background_.GetKind())) {
    case DETAIL::PanelKind::None:
        transparent_ = true;
        break;
    case DETAIL::PanelKind::Colour:
        // Any alpha below 0xFF makes the form transparent: 0x80FFFFFF is below the limit,
        // 0xFFFFFFFF is not.
        transparent_ = background_.GetColour() < 0xFF000000u;
        break;
    case DETAIL::PanelKind::PictureFrame:
    case DETAIL::PanelKind::StretchedPicture:
        transparent_ = background_.GetPicture() != nullptr && background_.GetPicture()->HasAlpha();
        break;
    default:
        transparent_ = false;
        break;
    }
    // The background may adjust the rectangle to its picture, and the result becomes the form's
    // size. The minimum and the host's extent are therefore settled after this.
    GP::Rect fitted{0, 0, width_, height_};
    background_.FitToPicture(fitted);
    width_ = fitted.Width();
    height_ = fitted.Height();
    if (!limited_) {
        minWidth_ = width_;
        minHeight_ = height_;
        defaultSize_ = {width_, height_};
    }
    if (host_ != nullptr) host_->UpdateFormExtent(this);
    // The flag is set before the walk so that AddControl attaches at once what a control adds
    // while it is being attached. On later calls the controls already know their form.
    const bool wasLoaded = loaded_;
    loaded_ = true;
    if (!wasLoaded) {
        // A control may add controls of its own while it attaches (a drop-down's name editor): those attach as they
        // are added, and the walk goes over the controls the form was loaded with.
        const std::vector<Control*> loadedWith = controls_;
        for (Control* control : loadedWith)
            control->SetForm(this);
    }
    MarkCoverStale();
    MarkUpdatePending();
}

void Form::SetBackgroundPicture(std::uint32_t id) {
    // When the background reports no change, the refit and the full redraw are both spared. The
    // setters for kind and colour work in the same way.
    if (!background_.SetPictureId(id)) return;
    OnLoaded();
    InvalidateAll();
}

void Form::SetBackgroundKind(std::uint32_t kind) {
    if (!background_.SetKind(kind)) return;
    OnLoaded();
    InvalidateAll();
}

void Form::SetBackgroundColour(std::uint32_t argb) {
    if (!background_.SetColour(argb)) return;
    OnLoaded();
    InvalidateAll();
}

void Form::DrawBackground(UIA::Picture& picture, const GP::Rect& area, const GP::Rect& clip) {
    const GP::Rect part = clip.Intersection(area);
    if (part.IsEmpty()) return;
    // The guard confines the background to the part to be redrawn, while Draw still gets the full
    // area to lay the background out in.
    PictureClipGuard guard(picture);
    guard.InitWithClip(part);
    background_.Draw(picture, area, 0, part);
}

void Form::DrawBackgroundRegion(UIA::Picture& picture, const GP::Region& region) {
    const GP::Rect area = GetContentRect();
    // In this mode the cover is rebuilt at each drawing. For SkipCovered, Draw has already brought
    // cover_[0] up to date.
    if (drawingMode_ == DrawingMode::SkipCoveredBackground) {
        cover_[0].Clear();
        UnionAllOpaque(cover_[0]);
    }
    const bool skipCovered = drawingMode_ != DrawingMode::BackgroundEverywhere && !cover_[0].IsEmpty();
    region.ForEachRect([&](const GP::Rect& r) {
        // Only a rectangle wholly under opaque controls is skipped; one that is partly covered is
        // drawn whole and the controls paint over it.
        if (skipCovered && cover_[0].TestRect(r) == GP::RegionTest::Inside) return;
        DrawBackground(picture, area, r);
    });
}

std::size_t Form::IndexOf(const Control* control) const {
    auto found = std::find(controls_.begin(), controls_.end(), control);
    return found == controls_.end() ? kNotFound : static_cast<std::size_t>(found - controls_.begin());
}

// Keeps the list in ascending layer order, with a newcomer behind its equals. Into layers 1, 3, 3
// a control of layer 2 goes before the first 3, and one of layer 3 goes to the end.
void Form::InsertByLayer(Control* control) {
    if (!controls_.empty() && control->GetLayer() < controls_.back()->GetLayer()) {
        auto above = std::find_if(controls_.begin(), controls_.end(),
                                  [&](const Control* c) { return c->GetLayer() > control->GetLayer(); });
        controls_.insert(above, control);
    } else {
        controls_.push_back(control);
    }
    // Changes of the list or its order advance this number, so that a walk can notice them.
    ++listGeneration_;
}

// Takes ownership. The control is always switched on and shown, so a caller that wants it hidden
// or disabled has to say so afterwards.
void Form::AddControl(Control* control) {
    if (control == nullptr) return;
    control->SetEnabled(true);
    control->SetVisible(true);
    // The control is on the list before it attaches, so calls it makes back to the form while
    // attaching can find it.
    InsertByLayer(control);
    if (loaded_) control->SetForm(this);
    control->Invalidate(kAllRedrawFlags);
    // Before the form is loaded the control does not know it yet, so the form marks itself.
    MarkUpdatePending();
    MarkCoverStale();
}

// Moves the control above the others of its own layer, never past a higher one. For A, B, C in
// layer 1 and D in layer 2, raising A finds last at C and rotates the list to B, C, A, D.
void Form::BringControlToFront(Control* control) {
    const std::size_t index = IndexOf(control);
    if (index == kNotFound) return;
    std::size_t last = index;
    while (last + 1 < controls_.size() && controls_[last + 1]->GetLayer() == control->GetLayer())
        ++last;
    if (last == index) return;
    std::rotate(controls_.begin() + static_cast<std::ptrdiff_t>(index),
                controls_.begin() + static_cast<std::ptrdiff_t>(index) + 1,
                controls_.begin() + static_cast<std::ptrdiff_t>(last) + 1);
    ++listGeneration_;
    control->Invalidate(kAllRedrawFlags);
}

// The control already has its new layer when this runs. It is taken out before the insertion
// because InsertByLayer relies on the rest of the list being in order.
void Form::OnControlLayerChanged(Control* control) {
    const std::size_t index = IndexOf(control);
    if (index == kNotFound) return;
    controls_.erase(controls_.begin() + static_cast<std::ptrdiff_t>(index));
    InsertByLayer(control);
    MarkCoverStale();
}

// Only takes the control off the form; it is not deleted, so the caller needs a pointer to it
// beforehand and owns it from then on.
void Form::RemoveControl(std::int32_t id) {
    if (Control* control = GetControl(id)) TakeOut(control);
}

void Form::DeleteControl(std::int32_t id) {
    if (Control* control = GetControl(id)) {
        TakeOut(control);
        delete control;
    }
}

void Form::DeleteAllControls() {
    // TakeOut shortens the list, so the last control is fetched afresh each round.
    while (!controls_.empty()) {
        Control* control = controls_.back();
        TakeOut(control);
        delete control;
    }
    InvalidateAll();
}

// Cuts the ties between a control and the form without deleting it. The control must be on this
// form's list.
void Form::TakeOut(Control* control) {
    if (hover_ == control) hover_ = nullptr;
    if (pendingHover_ == control) pendingHover_ = nullptr;
    if (capture_ == control) {
        // Cleared before the host releases the mouse, so a call coming back from there no longer
        // finds the control as the capture.
        capture_ = nullptr;
        if (host_ != nullptr) host_->ReleaseMouse();
    }
    if (cursorOwner_ == control) ResetCursor();
    // The host is told while the control is still attached and listed.
    if (host_ != nullptr) host_->OnControlLeaving(control);
    if (host_ != nullptr && host_->GetFocusObject() == control) host_->DropFocus();
    if (control->IsFocused()) SetFocus(control, false);
    // A control that leaves keeps no subscription: its ticks would otherwise reach it after it is gone.
    const auto before = timers_.size();
    std::erase_if(timers_, [&](const TimerClient& t) { return t.control == control; });
    // Advanced only when a subscription really went.
    if (timers_.size() != before) ++timerGeneration_;

    // The bounds are kept from before the detaching, for the redraw of the place the control
    // leaves.
    const GP::Rect bounds = control->GetBounds();
    control->DetachFromForm();
    // The position is looked up only now, since detaching may have taken other controls off the
    // list and shifted it.
    controls_.erase(controls_.begin() + static_cast<std::ptrdiff_t>(IndexOf(control)));
    ++listGeneration_;
    InvalidateRect(bounds);
    MarkCoverStale();
}

// Should two controls share an id, the first in list order is found, which is the one in the lower
// layer or the one further back in the same layer.
Control* Form::GetControl(std::int32_t id) const {
    for (Control* control : controls_)
        if (control->GetId() == id) return control;
    return nullptr;
}

// An unknown id counts as not enabled; IsControlVisible treats it likewise.
bool Form::IsControlEnabled(std::int32_t id) const {
    const Control* control = GetControl(id);
    return control != nullptr && control->IsEnabled();
}

bool Form::IsControlVisible(std::int32_t id) const {
    const Control* control = GetControl(id);
    return control != nullptr && control->IsVisible();
}

void Form::EnableControl(std::int32_t id, bool on) {
    Control* control = GetControl(id);
    if (control != nullptr && control->IsEnabled() != on) control->SetEnabled(on);
}

void Form::ShowControl(std::int32_t id, bool on) {
    Control* control = GetControl(id);
    if (control != nullptr && control->IsVisible() != on) control->SetVisible(on);
}

void Form::SetControlBounds(std::int32_t id, const GP::Rect& rect) {
    if (Control* control = GetControl(id)) control->SetBounds(rect);
}

void Form::EnableAllControls(bool on) {
    // Walked by index with the size read each round, so a control that changes the list from
    // SetEnabled leaves no stale iterator behind.
    for (std::size_t i = 0; i < controls_.size(); ++i)
        if (controls_[i]->IsEnabled() != on) controls_[i]->SetEnabled(on);
}

void Form::MoveAllControls(std::int32_t dx, std::int32_t dy) {
    if (dx == 0 && dy == 0) return;
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        GP::Rect r = controls_[i]->GetBounds();
        r.Offset(dx, dy);
        controls_[i]->SetBounds(r);
    }
    MarkCoverStale();
}

// Searches from the top of the list down, so the control drawn last wins where several overlap.
// With enabledOnly, a disabled control is looked through to whatever lies beneath it.
Control* Form::FindControlAt(GP::Point point, bool enabledOnly) const {
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        Control* c = *it;
        if (!c->IsVisible() || (enabledOnly && !c->IsEnabled())) continue;
        if (c->GetBounds().ContainsPoint(point)) return c;
    }
    return nullptr;
}

GP::Rect Form::GetContentRect() const {
    const Size size = GetSize();
    // The larger extent counts in each direction: a form of 300 by 200 with a GetSize of 400 by
    // 150 has a content of 400 by 200.
    return {0, 0, std::max(size.width, width_), std::max(size.height, height_)};
}

void Form::SetMinimumSize(bool limited, Size size) {
    limited_ = limited;
    if (limited) {
        minWidth_ = size.width;
        minHeight_ = size.height;
    } else {
        // Without a limit the size passed in is ignored and the form's own size is the minimum.
        minWidth_ = width_;
        minHeight_ = height_;
    }
}

void Form::NotifyHostChanged() {
    for (std::size_t i = 0; i < controls_.size(); ++i)
        controls_[i]->OnFormHostChanged();
}

void Form::MarkCoverStale() {
    coverStale_ = true;
    // Only a transparent form's opaque area depends on its controls; an opaque form covers its
    // whole rectangle whatever they do.
    if (host_ != nullptr && transparent_) host_->OnFormOpacityChanged(this);
}

void Form::InvalidateRegion(const GP::Region& region) {
    RegionUnion(updateRegion_, updateRegion_, region);
    MarkUpdatePending();
}

void Form::MarkUpdatePending() {
    // Always passed up, even when this form was marked already: a walk that skipped the form (a hidden control
    // hosting it) leaves it marked below a host that is not.
    updatePending_ = true;
    if (host_ != nullptr) host_->OnFormUpdatePending(*this);
}

void Form::SetHost(FormContainer* host) {
    host_ = host;
    // Marks made before there was a host went nowhere, so the new host is told now.
    MarkUpdatePending();
}

// Hands over the area to be redrawn and clears the marks behind it, so a second call without new
// changes answers false.
bool Form::GetUpdateRegion(GP::Region& out) {
    if (!updatePending_) {
        out.Clear();
        return false;
    }
    // Cleared before the controls are asked, so that anything marked meanwhile is looked at on the next update.
    updatePending_ = false;
    // The full rectangle includes every smaller mark, so those are discarded unread. The answer is
    // true here even when the size is below 1 and the region comes out empty.
    if (allInvalid_) {
        allInvalid_ = false;
        updateRegion_.Clear();
        for (Control* control : controls_)
            control->ClearInvalidation();
        const Size size = GetSize();
        if (size.width < 1 || size.height < 1)
            out.Clear();
        else
            out.SetRect({0, 0, size.width, size.height});
        return true;
    }
    out.TakeFrom(updateRegion_);
    GP::Region part;
    for (Control* control : controls_) {
        // A hidden control is passed over and keeps its marks, since its invalidation is not
        // taken.
        if (!control->IsVisible()) continue;
        if (control->GetUpdateRegion(part, control->TakeInvalidation())) RegionUnion(out, out, part);
    }
    return !out.IsEmpty();
}

// Drops all pending marks without reporting them, hidden controls included.
void Form::ValidateAll() {
    updatePending_ = false;
    allInvalid_ = false;
    updateRegion_.Clear();
    for (Control* control : controls_)
        control->ClearInvalidation();
}

void Form::UnionAllOpaque(GP::Region& out) const {
    GP::Region part;
    for (const Control* control : controls_)
        if (control->IsVisible() && control->GetOpaqueRect(part)) RegionUnion(out, out, part);
}

void Form::RecomputeCoverRegions() {
    for (GP::Region& region : cover_)
        region.Clear();
    // Region L holds the opaque rectangles of the visible controls of layer L and above; layer 7 and up, the
    // popup layer, covers nothing.
    GP::Region part;
    for (const Control* control : controls_) {
        const std::uint32_t layer = control->GetLayer();
        if (layer >= kLayerCount || !control->IsVisible() || !control->GetOpaqueRect(part)) continue;
        // An opaque control of layer 2 goes into regions 0, 1 and 2, so the region of layer L + 1
        // is just what can hide a control of layer L.
        for (std::uint32_t l = 0; l <= layer; ++l)
            RegionUnion(cover_[l], cover_[l], part);
    }
    coverStale_ = false;
}

// The answer tells whether there is any opaque area. In the remaining drawing modes a transparent
// form claims none and leaves the region untouched.
bool Form::GetOpaqueRegion(GP::Region& out) {
    if (!transparent_) {
        out.SetRect({0, 0, width_, height_});
        return true;
    }
    switch (drawingMode_) {
    case DrawingMode::SkipCoveredBackground:
        out.Clear();
        UnionAllOpaque(out);
        return !out.IsEmpty();
    case DrawingMode::SkipCovered:
        // The cached cover is refreshed only when stale, while the mode above collects the
        // controls anew at each call.
        if (coverStale_) RecomputeCoverRegions();
        cover_[0].CopyTo(out);
        return !out.IsEmpty();
    default:
        return false;
    }
}

// Draws the background and then the controls from bottom to top, each limited to the part of the
// region within its bounds. The cover has to be current first, as both steps read it.
bool Form::Draw(UIA::Picture& picture, const GP::Region& region) {
    if (drawingMode_ == DrawingMode::SkipCovered && coverStale_) RecomputeCoverRegions();
    DrawBackgroundRegion(picture, region);
    GP::Region part;
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        Control* control = controls_[i];
        if (!control->IsVisible()) continue;
        const GP::Rect bounds = control->GetBounds();
        if (region.TestRect(bounds) == GP::RegionTest::Outside) continue;
        region.CopyTo(part);
        part.IntersectRect(bounds);
        const std::uint32_t layer = control->GetLayer();
        // Only higher layers are subtracted; controls of the same layer overlap through the
        // drawing order. The test against kLayerCount keeps the index within cover_, so the
        // highest layers are drawn without subtraction.
        if (drawingMode_ == DrawingMode::SkipCovered && layer + 1 < kLayerCount && !cover_[layer + 1].IsEmpty())
            RegionSubtract(part, part, cover_[layer + 1]);
        if (part.IsEmpty()) continue;
        control->Draw(picture, part);
    }
    return true;
}

void Form::PointToScreen(GP::Point& point) {
    // Without a host the point stays as it is, and the same goes for the other conversions below.
    if (host_ != nullptr) host_->PointToScreen(this, point);
}

void Form::PointToWindow(GP::Point& point) {
    if (host_ != nullptr) host_->PointToWindow(this, point);
}

void Form::RectToScreen(GP::Rect& rect) {
    if (host_ != nullptr) host_->RectToScreen(this, rect);
}

void Form::RectToWindow(GP::Rect& rect) {
    if (host_ != nullptr) host_->RectToWindow(this, rect);
}

} // namespace MV::MGL
