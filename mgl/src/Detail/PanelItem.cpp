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
    if (id == picture_.id) return false;
    ReleasePicture();
    picture_.id = id;
    return true;
}

void PanelItem::AcquirePicture(ResourceManager& resources) {
    ReleasePicture();
    if (picture_.id == 0) return;
    resolved_ = resources.AcquirePicture(picture_.id);
    if (resolved_ != nullptr) resolvedFrom_ = &resources;
}

void PanelItem::ReleasePicture() {
    if (resolved_ != nullptr && resolvedFrom_ != nullptr) resolvedFrom_->ReleasePicture(picture_.id);
    resolved_ = nullptr;
    resolvedFrom_ = nullptr;
}

void PanelItem::FitToPicture(GP::Rect& r) const {
    if (resolved_ == nullptr) return;
    if (kind_ == static_cast<std::uint32_t>(PanelKind::PictureFrame)) {
        r.right = r.left + resolved_->GetFrameWidth();
        r.bottom = r.top + resolved_->GetFrameHeight();
    } else if (kind_ == static_cast<std::uint32_t>(PanelKind::StretchedPicture)) {
        const std::uint32_t fixed = static_cast<std::uint32_t>(resolved_->GetFixedFlags());
        // A picture stretches along an axis whose borders are fixed; along the other it keeps its natural size.
        if ((fixed & static_cast<std::uint32_t>(UIA::FixedBorder::LeftRight)) == 0)
            r.right = r.left + resolved_->GetFrameWidth();
        if ((fixed & static_cast<std::uint32_t>(UIA::FixedBorder::TopBottom)) == 0)
            r.bottom = r.top + resolved_->GetFrameHeight();
    }
}

void PanelItem::Draw(UIA::Picture& target, const GP::Rect& destination, std::int32_t frame,
                     const GP::Rect& clip) const {
    switch (static_cast<PanelKind>(kind_)) {
    case PanelKind::Colour:
        target.FillRectangle(destination.Intersection(clip), colour_);
        break;
    case PanelKind::PictureFrame:
        if (resolved_ == nullptr) break;
        if (clip == destination) {
            target.DrawFrame(destination.left, destination.top, *resolved_, frame);
        } else {
            GP::Rect source = clip;
            source.Offset(-destination.left, -destination.top);
            target.DrawFrame(clip.left, clip.top, *resolved_, frame, &source);
        }
        break;
    case PanelKind::StretchedPicture:
        if (resolved_ != nullptr) target.DrawScaled(destination, *resolved_, frame, &clip);
        break;
    default:
        break;
    }
}

bool PanelItem::IsTransparent() const {
    switch (static_cast<PanelKind>(kind_)) {
    case PanelKind::Colour:
        return colour_ < 0xFF000000u;
    case PanelKind::PictureFrame:
    case PanelKind::StretchedPicture:
        return resolved_ == nullptr || resolved_->HasAlpha();
    default:
        return true;
    }
}

} // namespace MV::MGL::DETAIL
