#pragma once
// Saves a picture's drawing origin and clip on construction and puts them back when it goes, so that a painter may
// move the origin and narrow the clip without disturbing whoever draws next.

#include "uia/picture/Picture.h"

namespace MV::MGL {

class PictureClipGuard {
public:
    explicit PictureClipGuard(UIA::Picture& picture)
        : picture_(picture)
        , origin_(picture.GetOrigin())
        , clipping_(picture.IsClipping())
        , clip_(picture.GetClipRect()) {}
    PictureClipGuard(const PictureClipGuard&) = delete;
    PictureClipGuard& operator=(const PictureClipGuard&) = delete;
    ~PictureClipGuard() { Restore(); }

    // Moves the origin by (dx, dy) from the saved one; the clip keeps covering the same pixels.
    void InitWithOffset(std::int32_t dx, std::int32_t dy) { picture_.SetOrigin({origin_.x + dx, origin_.y + dy}); }
    // Clips to the rectangle (origin-relative), within the clip the picture has now.
    void InitWithClip(const GP::Rect& rect) {
        picture_.SetClipRect(picture_.IsClipping() ? rect.Intersection(picture_.GetClipRect()) : rect);
    }
    // The saved origin and clip (no clip when none was saved).
    void Restore() {
        picture_.SetOrigin(origin_);
        if (clipping_)
            picture_.SetClipRect(clip_);
        else
            picture_.ResetClip();
    }

private:
    UIA::Picture& picture_;
    GP::Point origin_;
    bool clipping_;
    GP::Rect clip_;
};

} // namespace MV::MGL
