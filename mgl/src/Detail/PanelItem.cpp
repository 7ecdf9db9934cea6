/*
 * Stores, sizes and paints one background, by a kind number that decides which of the colour and
 * the picture counts. The picture is kept as an id and becomes drawable only through
 * AcquirePicture, which notes the manager it came from so that ReleasePicture can hand it back to
 * the same one. Until then the picture kinds paint nothing, report no frames and count as
 * transparent.
 */
#include "mgl/src/Detail/PanelItem.h"

#include "mgl/src/Framework/ResourceManager.h"

namespace MV::MGL::DETAIL {

bool PanelItem::ReadFromStream(GP::Stream& stream) {
    RecordReader io(stream);
    Describe(io);
    return io.Good();
}

bool PanelItem::WriteToStream(GP::Stream& stream) {
    RecordWriter io(stream);
    Describe(io);
    return io.Good();
}

bool PanelItem::SetKind(std::uint32_t kind) {
    if (kind == kind_) return false;
    kind_ = kind;
    return true;
}

bool PanelItem::SetColour(std::uint32_t argb) {
    if (argb == colour_) return false;
    colour_ = argb;
    return true;
}

bool PanelItem::SetPictureId(std::uint32_t id) {
    if (static_cast<std::int32_t>(id) == picture_.id) return false;
    // Taken before ReleasePicture, which clears resolvedFrom_.
    PictureManager* manager = resolvedFrom_;
    ReleasePicture();
    picture_.id = static_cast<std::int32_t>(id);
    // An item that was resolved resolves the new picture from the same cache.
    if (manager != nullptr && picture_.id != 0) {
        (void)picture_.Acquire(manager);
        // Not reached for id 0, so an item whose picture was set to 0 stays unresolved: a later
        // nonzero id is only stored until AcquirePicture runs again.
        resolvedFrom_ = manager;
    }
    return true;
}

void PanelItem::AcquirePicture(ResourceManager& resources) {
    ReleasePicture();
    if (picture_.id == 0) return;
    PictureManager* manager = resources.GetPictureManager();
    if (manager == nullptr) return;
    (void)picture_.Acquire(manager);
    resolvedFrom_ = manager;
}

void PanelItem::ReleasePicture() {
    picture_.Release(resolvedFrom_);
    resolvedFrom_ = nullptr;
}

std::int32_t PanelItem::GetPictureFrameCount() const {
    return picture_.resource != nullptr ? picture_.resource->GetFrameCount() : 0;
}

void PanelItem::FitToPicture(GP::Rect& r) const {
    if (picture_.resource == nullptr) return;
    if (kind_ == static_cast<std::uint32_t>(PanelKind::PictureFrame)) {
        r.right = r.left + picture_.resource->GetFrameWidth();
        r.bottom = r.top + picture_.resource->GetFrameHeight();
    } else if (kind_ == static_cast<std::uint32_t>(PanelKind::StretchedPicture)) {
        // With only LeftRight fixed, r keeps its width and takes the frame's height; with both
        // flags set r is left as it is.
        const std::uint32_t fixed = static_cast<std::uint32_t>(picture_.resource->GetFixedFlags());
        // A picture stretches along an axis whose borders are fixed; along the other it keeps its natural size.
        if ((fixed & static_cast<std::uint32_t>(UIA::FixedBorder::LeftRight)) == 0)
            r.right = r.left + picture_.resource->GetFrameWidth();
        if ((fixed & static_cast<std::uint32_t>(UIA::FixedBorder::TopBottom)) == 0)
            r.bottom = r.top + picture_.resource->GetFrameHeight();
    }
}

void PanelItem::Draw(UIA::Picture& target, const GP::Rect& destination, std::int32_t frame,
                     const GP::Rect& clip) const {
    // The kind is stored as a raw number, so a value outside PanelKind can arrive from a record;
    // it ends in the default and paints nothing.
    switch (static_cast<PanelKind>(kind_)) {
    case PanelKind::Colour:
        target.FillRectangle(destination.Intersection(clip), colour_);
        break;
    case PanelKind::PictureFrame:
        if (picture_.resource == nullptr) break;
        if (clip == destination) {
            target.DrawFrame(destination.left, destination.top, *picture_.resource, frame);
        } else {
            // The clip moved into the frame's own coordinates: for a destination at (10, 20) and a
            // clip starting at (15, 20), the source starts at (5, 0) and is drawn at the clip's
            // corner.
            GP::Rect source = clip;
            source.Offset(-destination.left, -destination.top);
            target.DrawFrame(clip.left, clip.top, *picture_.resource, frame, &source);
        }
        break;
    case PanelKind::StretchedPicture:
        if (picture_.resource != nullptr) target.DrawScaled(destination, *picture_.resource, frame, &clip);
        break;
    default:
        break;
    }
}

bool PanelItem::IsTransparent() const {
    switch (static_cast<PanelKind>(kind_)) {
    case PanelKind::Colour:
        // Alpha is the top byte, so 0xFFB0B0B0 is opaque and 0x80B0B0B0 is not.
        return colour_ < 0xFF000000u;
    case PanelKind::PictureFrame:
    case PanelKind::StretchedPicture:
        return picture_.resource == nullptr || picture_.resource->HasAlpha();
    default:
        return true;
    }
}

} // namespace MV::MGL::DETAIL
