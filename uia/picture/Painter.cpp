/*
 * Draws into a Picture through two stacks, origins and clips, where the clips are kept in the
 * picture's own coordinates. Each drawing call first runs Prepare, which puts the innermost clip
 * on the picture with its origin at (0, 0), and then passes on coordinates made absolute with the
 * top origin. The picture's own clip and origin are therefore overwritten while a Painter works;
 * they are saved on construction and put back on destruction.
 */
#include "uia/picture/Painter.h"

#include "uia/fonts/Font.h"

#include <algorithm>

namespace MV::UIA {

Painter::Painter(Picture& target)
    : target_(target)
    , savedClipping_(target.IsClipping())
    , savedClip_(target.GetClipRect())
    , savedOrigin_(target.GetOrigin()) {
    origins_.push_back({0, 0});
    clips_.push_back({0, 0, target.GetWidth(), target.GetHeight()});
}

Painter::~Painter() {
    // The order matters: with clipping off, SetOrigin shifts no clip, and the saved clip is
    // relative to the saved origin, so it can be set only after it.
    target_.ResetClip();
    target_.SetOrigin(savedOrigin_);
    if (savedClipping_) target_.SetClipRect(savedClip_);
}

void Painter::PushOrigin(GP::Point origin) {
    origins_.push_back(origin);
    // Opens a clip level as well, while PopOrigin removes the origin alone; undoing this call
    // takes PopOrigin and PopClip.
    clips_.push_back(clips_.back());
}

void Painter::PopOrigin() {
    // The first level stays, so back() has an element to return even after one pop too many.
    if (origins_.size() > 1) origins_.pop_back();
}

void Painter::PushClip(const GP::Rect& rect) {
    GP::Rect r = rect;
    r.Offset(origins_.back().x, origins_.back().y);
    GP::Rect c = r.Intersection(clips_.back());
    // Disjoint rectangles are stored as one plain empty value, which makes Prepare refuse to draw.
    if (c.IsEmpty()) c = {};
    clips_.push_back(c);
}

void Painter::PopClip() {
    if (clips_.size() > 1) clips_.pop_back();
}

GP::Rect Painter::GetClip() const {
    GP::Rect c = clips_.back();
    c.Offset(-origins_.back().x, -origins_.back().y);
    return c;
}

bool Painter::Prepare() {
    if (clips_.back().IsEmpty() || !target_.HasPixels()) return false;
    // Set afresh for each call, since the picture can be changed in between through GetTarget. The
    // clip is absolute, hence the origin goes to 0 first.
    target_.ResetClip();
    target_.SetOrigin({0, 0});
    target_.SetClipRect(clips_.back());
    return true;
}

void Painter::SetPixel(GP::Point point, std::uint32_t colour) {
    if (!Prepare()) return;
    const GP::Point p = Abs(point);
    target_.BlendPixel(p.x, p.y, colour);
}

void Painter::DrawLine(GP::Point from, GP::Point to, std::uint32_t colour, std::uint8_t) {
    if (!Prepare()) return;
    const GP::Point a = Abs(from), b = Abs(to);
    target_.DrawLine(a.x, a.y, b.x, b.y, colour);
}

void Painter::DrawVerticalLine(GP::Point point, std::int32_t length, std::uint32_t colour) {
    if (!Prepare()) return;
    const GP::Point p = Abs(point);
    target_.DrawVerticalLine(p.x, p.y, length, colour);
}

void Painter::DrawHorizontalLine(GP::Point point, std::int32_t length, std::uint32_t colour) {
    if (!Prepare()) return;
    const GP::Point p = Abs(point);
    target_.DrawHorizontalLine(p.x, p.y, length, colour);
}

void Painter::FrameRect(const GP::Rect& rect, std::uint32_t colour) {
    if (rect.IsEmpty() || !Prepare()) return;
    const GP::Point p = Abs({rect.left, rect.top});
    target_.DrawRect(p.x, p.y, rect.Width(), rect.Height(), colour);
}

void Painter::FillRect(const GP::Rect& rect, std::uint32_t colour) {
    if (rect.IsEmpty() || !Prepare()) return;
    const GP::Point p = Abs({rect.left, rect.top});
    target_.FillRect(p.x, p.y, rect.Width(), rect.Height(), colour);
}

void Painter::DrawPicture(const GP::Rect& rect, const Picture& picture, std::int32_t frame, std::int32_t) {
    if (!picture.HasPixels() || !Prepare()) return;
    const GP::Point p = Abs({rect.left, rect.top});
    target_.DrawFrame(p.x, p.y, picture, frame);
}

void Painter::DrawPictureScaled(const GP::Rect& rect, const Picture& picture, std::int32_t frame, std::int32_t) {
    if (rect.IsEmpty() || !picture.HasPixels() || !Prepare()) return;
    GP::Rect r = rect;
    // The origin is added by hand because DrawScaled takes a whole rectangle, not a point.
    r.Offset(origins_.back().x, origins_.back().y);
    target_.DrawScaled(r, picture, frame);
}

void Painter::DrawText(std::u16string_view text, const GP::Rect& rect, Font* font, std::uint32_t colour,
                       std::uint32_t alignment) {
    if (font == nullptr || !font->IsValid() || text.empty() || !Prepare()) return;
    const std::int32_t x = rect.left + font->GetAlignOffset(text, alignment & (kAlignLeft | kAlignRight), rect.Width());
    const std::int32_t lineHeight = font->GetLineHeight();
    std::int32_t y = rect.top;
    // The top bit wins over the bottom bit. Centring rounds up: a line of 13 in a height of 20
    // starts at (20 - 13 + 1) / 2 = 4.
    if ((alignment & kAlignTop) == 0)
        y = (alignment & kAlignBottom) ? rect.bottom - lineHeight : rect.top + (rect.Height() - lineHeight + 1) / 2;
    const GP::Point p = Abs({x, y});
    font->DrawText(target_, p.x, p.y, text, colour);
}

const std::u16string& TextShortener::Shorten(std::u16string_view text, Font* font, std::int32_t width) {
    if (text == source_ && width == width_) return result_;
    source_ = text;
    width_ = width;
    result_ = text;
    if (mode_ != kEllipsis || font == nullptr || !font->IsValid() || font->MeasureText(text) <= width) return result_;
    static constexpr std::u16string_view kDots = u"...";
    const std::int32_t room = width - font->MeasureText(kDots);
    // When the dots alone fill the width, no character is kept and the result is just the dots,
    // which may be wider than asked for. The returned reference is to a member and changes with a
    // later call.
    const std::int32_t fit = room > 0 ? font->FitText(text, room, true) : 0;
    result_ = std::u16string(text.substr(0, static_cast<std::size_t>(std::max(fit, 0)))) + std::u16string(kDots);
    return result_;
}

} // namespace MV::UIA
