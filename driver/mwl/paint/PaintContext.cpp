/*
 * Limits a widget's drawing to the parts that need repainting. Apart from the single pixel, an
 * operation passes its bounds to ClipRect, which converts them to the region's coordinates, cuts
 * them and returns pieces in widget coordinates, and then draws once per piece. Outlines, slanted
 * lines, texts and pictures are drawn whole under a clip for each piece, while fills and straight
 * lines simply take the piece's size.
 */
#include "driver/mwl/paint/PaintContext.h"

#include "uia/picture/Painter.h"
#include "uia/picture/Picture.h"

#include <algorithm>

namespace MV::MWL {

// The painter and the region are kept by reference and have to outlive the context; the visible
// rectangle is copied and must be in the region's coordinates.
PaintContext::PaintContext(UIA::Painter& painter, const GP::Region& region, const GP::Rect& visibleRect)
    : painter_(painter)
    , region_(region)
    , visibleRect_(visibleRect) {}

std::vector<GP::Rect> PaintContext::ClipRect(const GP::Rect& rect) const {
    std::vector<GP::Rect> pieces;
    const GP::Point origin = painter_.GetOrigin();
    GP::Rect target = rect;
    // With the origin at (100, 50), {0, 0, 20, 10} becomes {100, 50, 120, 60}; each piece is moved
    // back before it is returned.
    target.Offset(origin.x, origin.y);
    target = target.Intersection(visibleRect_);
    if (target.IsEmpty()) return pieces;
    region_.ForEachRect([&](const GP::Rect& r) {
        GP::Rect piece = r.Intersection(target);
        if (piece.IsEmpty()) return;
        piece.Offset(-origin.x, -origin.y);
        pieces.push_back(piece);
    });
    return pieces;
}

std::vector<GP::Rect> PaintContext::GetClipRegion() const {
    GP::Rect all = visibleRect_;
    const GP::Point origin = painter_.GetOrigin();
    all.Offset(-origin.x, -origin.y);
    return ClipRect(all);
}

void PaintContext::FillRect(const GP::Rect& rect, std::uint32_t fill, std::uint32_t border) {
    for (const GP::Rect& piece : ClipRect(rect)) {
        if ((fill >> 24) != 0) painter_.FillRect(piece, fill);
        if ((border >> 24) != 0) {
            painter_.PushClip(piece);
            // The outline is the whole rectangle's: framing the piece would draw edges where the
            // region merely cuts it.
            painter_.FrameRect(rect, border);
            painter_.PopClip();
        }
    }
}

void PaintContext::DrawText(std::u16string_view text, const GP::Rect& rect, UIA::Font* font, std::uint32_t colour,
                            std::uint32_t alignment) {
    for (const GP::Rect& piece : ClipRect(rect)) {
        painter_.PushClip(piece);
        painter_.DrawText(text, rect, font, colour, alignment);
        painter_.PopClip();
    }
}

void PaintContext::DrawLine(GP::Point from, GP::Point to, std::uint32_t colour, std::uint8_t flag) {
    // Right and bottom are exclusive: without the + 1 a level line from (2, 5) to (9, 5) would
    // have an empty box and not be drawn.
    const GP::Rect box{std::min(from.x, to.x), std::min(from.y, to.y), std::max(from.x, to.x) + 1,
                       std::max(from.y, to.y) + 1};
    for (const GP::Rect& piece : ClipRect(box)) {
        painter_.PushClip(piece);
        painter_.DrawLine(from, to, colour, flag);
        painter_.PopClip();
    }
}

void PaintContext::DrawVerticalLine(GP::Point point, std::int32_t length, std::uint32_t colour) {
    for (const GP::Rect& piece : ClipRect({point.x, point.y, point.x + 1, point.y + length}))
        painter_.DrawVerticalLine({piece.left, piece.top}, piece.Height(), colour);
}

void PaintContext::DrawHorizontalLine(GP::Point point, std::int32_t length, std::uint32_t colour) {
    for (const GP::Rect& piece : ClipRect({point.x, point.y, point.x + length, point.y + 1}))
        painter_.DrawHorizontalLine({piece.left, piece.top}, piece.Width(), colour);
}

void PaintContext::DrawPicture(const GP::Rect& rect, const UIA::Picture& picture, std::int32_t frame) {
    const bool scaled = (picture.GetFixedFlags() & 3) != 0;
    for (const GP::Rect& piece : ClipRect(rect)) {
        painter_.PushClip(piece);
        if (scaled)
            painter_.DrawPictureScaled(rect, picture, frame, 0);
        else
            painter_.DrawPicture(rect, picture, frame, 0);
        painter_.PopClip();
    }
}

bool PaintContext::DrawPixel(GP::Point point, std::uint32_t colour) {
    const GP::Point origin = painter_.GetOrigin();
    // Both tests need region coordinates, while SetPixel takes the widget's.
    const GP::Point at{point.x + origin.x, point.y + origin.y};
    if (!region_.ContainsPoint(at) || !visibleRect_.ContainsPoint(at)) return false;
    painter_.SetPixel(point, colour);
    return true;
}

} // namespace MV::MWL
