#pragma once
// A thin drawing target over a Picture for code that draws trees of nested parts: a stack of origins and a stack
// of clip rectangles. Every coordinate is relative to the current origin; every operation keeps to the innermost
// clip. The widget library paints through it; a window hands out one over its back buffer.

#include "uia/picture/Picture.h"

#include "gp/geometry/Point.h"
#include "gp/geometry/Rect.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace MV::UIA {

class Font;

class Painter {
public:
    // Text alignment bits: horizontal left 0x1000, right 0x1, centred 0; vertical top 0x100, bottom 0x10, centred 0.
    static constexpr std::uint32_t kAlignLeft = 0x1000, kAlignRight = 0x1;
    static constexpr std::uint32_t kAlignTop = 0x100, kAlignBottom = 0x10;

    // The first clip level is the whole picture, the first origin (0, 0).
    explicit Painter(Picture& target);
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;
    ~Painter();

    [[nodiscard]] GP::Point GetOrigin() const { return origins_.back(); }
    // The point (in the picture's coordinates) becomes the origin, and a clip level opens with the current clip.
    void PushOrigin(GP::Point origin);
    void PopOrigin();
    // A clip level limited to the rectangle (origin-relative) within the current one.
    void PushClip(const GP::Rect& rect);
    void PopClip();
    // The innermost clip, origin-relative.
    [[nodiscard]] GP::Rect GetClip() const;

    void SetPixel(GP::Point point, std::uint32_t colour);
    // The flag is free for the caller's use; the line is drawn solid.
    void DrawLine(GP::Point from, GP::Point to, std::uint32_t colour, std::uint8_t flag = 0);
    void DrawVerticalLine(GP::Point point, std::int32_t length, std::uint32_t colour);
    void DrawHorizontalLine(GP::Point point, std::int32_t length, std::uint32_t colour);
    void FrameRect(const GP::Rect& rect, std::uint32_t colour);
    void FillRect(const GP::Rect& rect, std::uint32_t colour);
    // One frame of the picture at the rectangle's top-left corner.
    void DrawPicture(const GP::Rect& rect, const Picture& picture, std::int32_t frame, std::int32_t flags = 0);
    // One frame stretched to the rectangle, its fixed borders kept.
    void DrawPictureScaled(const GP::Rect& rect, const Picture& picture, std::int32_t frame, std::int32_t flags = 0);
    // The text in the rectangle by the alignment bits; nothing without a font.
    void DrawText(std::u16string_view text, const GP::Rect& rect, Font* font, std::uint32_t colour,
                  std::uint32_t alignment);

    [[nodiscard]] Picture& GetTarget() { return target_; }

private:
    // Puts the current clip on the picture; false when nothing can be drawn.
    bool Prepare();
    [[nodiscard]] GP::Point Abs(GP::Point p) const { return {p.x + origins_.back().x, p.y + origins_.back().y}; }

    Picture& target_;
    std::vector<GP::Point> origins_;
    std::vector<GP::Rect> clips_; // in the picture's coordinates
    bool savedClipping_;
    GP::Rect savedClip_;
    GP::Point savedOrigin_;
};

// Fits a text to a width. Mode 0 leaves texts as they are; mode 1 cuts the end and puts "..." in its place.
class TextShortener {
public:
    static constexpr std::int32_t kUnchanged = 0;
    static constexpr std::int32_t kEllipsis = 1;

    explicit TextShortener(std::int32_t mode = kUnchanged)
        : mode_(mode) {}
    [[nodiscard]] std::int32_t GetMode() const { return mode_; }
    void SetMode(std::int32_t mode) { mode_ = mode; }
    // The text fitted to the width by the mode's rule; the last result is kept for the next equal request.
    const std::u16string& Shorten(std::u16string_view text, Font* font, std::int32_t width);

private:
    std::int32_t mode_;
    std::u16string source_;
    std::int32_t width_ = -1;
    std::u16string result_;
};

} // namespace MV::UIA
