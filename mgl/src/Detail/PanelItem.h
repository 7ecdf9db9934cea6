#pragma once
// The background unit of forms and controls: nothing, a flat colour, one frame of a picture at its natural size, or
// one frame of a picture stretched into a rectangle with fixed borders. The record stores the picture by number;
// the owner resolves it when it is attached to a form and releases it when it leaves.

#include "mgl/src/Detail/Record.h"
#include "mgl/src/Framework/PictureManager.h"

#include "uia/picture/Picture.h"

#include "gp/geometry/Rect.h"

#include <cstdint>

namespace MV::MGL {
class ResourceManager;
}

namespace MV::MGL::DETAIL {

enum class PanelKind : std::uint32_t { None = 0, Colour = 1, PictureFrame = 2, StretchedPicture = 3 };

class PanelItem {
public:
    static constexpr std::uint32_t kRecordVersion = 1;
    static constexpr std::uint32_t kDefaultColour = 0xFFB0B0B0;

    PanelItem() = default;
    // A copy takes the kind, colour and picture id; it resolves the picture itself.
    PanelItem(const PanelItem& other)
        : kind_(other.kind_)
        , colour_(other.colour_) {
        picture_.id = other.picture_.id;
    }
    PanelItem& operator=(const PanelItem& other) {
        if (this == &other) return *this;
        ReleasePicture();
        kind_ = other.kind_;
        colour_ = other.colour_;
        picture_.id = other.picture_.id;
        return *this;
    }

    // Reads or writes the record: uint32 version (0 or 1), kind, colour, picture reference. A newer version read is
    // a fatal error.
    template <class Io>
    void Describe(Io& io);
    [[nodiscard]] bool ReadFromStream(GP::Stream& stream);
    [[nodiscard]] bool WriteToStream(GP::Stream& stream);

    // True when the value changed.
    bool SetKind(std::uint32_t kind);
    bool SetColour(std::uint32_t argb);
    bool SetPictureId(std::uint32_t id);
    [[nodiscard]] std::uint32_t GetKind() const { return kind_; }
    [[nodiscard]] std::uint32_t GetColour() const { return colour_; }
    [[nodiscard]] std::uint32_t GetPictureId() const { return static_cast<std::uint32_t>(picture_.id); }

    // Resolution through the resource manager; Acquire releases a picture held before.
    void AcquirePicture(ResourceManager& resources);
    void ReleasePicture();
    [[nodiscard]] const UIA::Picture* GetPicture() const { return picture_.resource; }
    // Frames of the resolved picture (0 without one).
    [[nodiscard]] std::int32_t GetPictureFrameCount() const;

    // Gives r the picture's natural size where the kind asks for it; left and top stay.
    void FitToPicture(GP::Rect& r) const;
    // Frame n of the item into `destination`, touching only `clip` (origin-relative coordinates of the target).
    void Draw(UIA::Picture& target, const GP::Rect& destination, std::int32_t frame, const GP::Rect& clip) const;
    [[nodiscard]] bool IsTransparent() const;

private:
    std::uint32_t kind_ = static_cast<std::uint32_t>(PanelKind::None);
    std::uint32_t colour_ = kDefaultColour;
    PictureRef picture_;
    PictureManager* resolvedFrom_ = nullptr;
};

} // namespace MV::MGL::DETAIL

#include "gp/system/FatalError.h"

namespace MV::MGL::DETAIL {

template <class Io>
void PanelItem::Describe(Io& io) {
    std::uint32_t version = kRecordVersion;
    io.UInt32(version);
    if (version > kRecordVersion) GP_FATAL_ERROR("Invalid Panel Item resource version!");
    io.UInt32(kind_);
    io.UInt32(colour_);
    picture_.Describe(io);
}

} // namespace MV::MGL::DETAIL
