#pragma once
// The layer's in-memory image: 32-bit 0xAARRGGBB pixels (bytes B, G, R, A in memory), rows top to bottom without
// padding, with the drawing properties of PictureProperties, a drawing origin and a clip rectangle. Skin graphics
// and window back buffers are pictures; all drawing is done here in software.
//
// Colours given to the drawing operations select their mode by their alpha: 0xFF replaces the pixel, 0 leaves it,
// any other a mixes each of R, G, B as (colour * a + pixel * (256 - a)) >> 8 and leaves alpha 0. Copies from a
// picture whose alpha flag is set blend with 255 - a and keep the source's alpha.
//
// Coordinates are relative to the origin. Every operation keeps to the picture: with clipping on, to the clip
// rectangle; with it off, to the picture's own area.

#include "uia/picture/PictureProperties.h"

#include "gp/geometry/Point.h"
#include "gp/geometry/Rect.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace MV::UIA {

class Picture : public PictureProperties {
public:
    // The largest side the layer accepts; larger sizes are refused before anything is allocated.
    static constexpr std::int32_t kMaxSide = 16384;

    Picture();
    Picture(const Picture& other);
    Picture& operator=(const Picture& other);
    ~Picture() override;

    // Makes room for width x height pixels: a new block when the size grows, or when it differs and shrink is set.
    // False (and no block) for a negative or oversized side or when memory is short.
    virtual bool Allocate(std::int32_t width, std::int32_t height, bool shrink);
    // Allocate; on success sets the size, resets the origin and the clip (clipping off). Pixels are undefined.
    bool SetSize(std::int32_t width, std::int32_t height, bool shrink = false);

    [[nodiscard]] std::int32_t GetWidth() const { return width_; }
    [[nodiscard]] std::int32_t GetHeight() const { return height_; }
    [[nodiscard]] bool HasPixels() const { return pixels_ != nullptr && width_ > 0 && height_ > 0; }
    [[nodiscard]] std::uint32_t* GetPixels() { return pixels_; }
    [[nodiscard]] const std::uint32_t* GetPixels() const { return pixels_; }
    [[nodiscard]] std::uint32_t* GetRow(std::int32_t y) { return pixels_ + std::size_t(y) * std::size_t(width_); }
    [[nodiscard]] const std::uint32_t* GetRow(std::int32_t y) const {
        return pixels_ + std::size_t(y) * std::size_t(width_);
    }
    // The pixel at picture (not origin-relative) coordinates; 0 outside.
    [[nodiscard]] std::uint32_t GetPixel(std::int32_t x, std::int32_t y) const;
    [[nodiscard]] std::size_t GetAllocatedPixels() const { return capacity_; }

    [[nodiscard]] std::int32_t GetFrameWidth() const;
    [[nodiscard]] std::int32_t GetFrameHeight() const;
    [[nodiscard]] std::int32_t GetEffectiveFrameCount() const { return frameCount_ > 0 ? frameCount_ : 1; }

    void Clear(std::uint32_t value);
    void FlipVertical();

    void SetClipRect(const GP::Rect& rect);
    void ResetClip();
    [[nodiscard]] bool IsClipping() const { return clipping_; }
    [[nodiscard]] const GP::Rect& GetClipRect() const { return clip_; }
    void SetOrigin(GP::Point origin);
    void ResetOrigin() { SetOrigin({0, 0}); }
    [[nodiscard]] GP::Point GetOrigin() const { return {originX_, originY_}; }

    void BlendPixel(std::int32_t x, std::int32_t y, std::uint32_t colour);
    void DrawHorizontalLine(std::int32_t x, std::int32_t y, std::int32_t length, std::uint32_t colour);
    void DrawVerticalLine(std::int32_t x, std::int32_t y, std::int32_t length, std::uint32_t colour);
    void DrawRect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::uint32_t colour);
    void FillRect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::uint32_t colour);
    void FillRectangle(const GP::Rect& r, std::uint32_t colour) {
        FillRect(r.left, r.top, r.Width(), r.Height(), colour);
    }
    void InvertRect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);
    void DrawLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::uint32_t colour);
    void CopyRect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, const Picture& source,
                  std::int32_t sourceX, std::int32_t sourceY);
    // CopyRect that never blends, whatever the source's alpha flag: how a picture goes to a device.
    void CopyRectOpaque(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, const Picture& source,
                        std::int32_t sourceX, std::int32_t sourceY);
    void DrawTiled(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, const Picture& source,
                   std::int32_t sourceX, std::int32_t sourceY, std::int32_t tileWidth, std::int32_t tileHeight);
    // One animation frame of the source at (x, y); the frame is clamped to the last one.
    void DrawFrame(std::int32_t x, std::int32_t y, const Picture& source, std::int32_t frame,
                   const GP::Rect* sourceRect = nullptr);
    // One frame into the destination, keeping the source's fixed borders and tiling the rest.
    void DrawScaled(const GP::Rect& destination, const Picture& source, std::int32_t frame,
                    const GP::Rect* clipRect = nullptr);

    // Picture files (PictureFiles.cpp). Load tries PNG, then JPEG, then TGA, putting the stream back to where it
    // was before each further attempt. detectAlpha lets the loader set the alpha flag from the pixels; each
    // loader leaves the flag cleared otherwise. A loader that fails leaves the picture empty.
    bool Load(GP::Stream& stream, int unused, bool detectAlpha);
    bool ReadPNG(GP::Stream& stream, bool detectAlpha);
    bool ReadJPEG(GP::Stream& stream, bool detectAlpha);
    bool ReadTGA(GP::Stream& stream, bool detectAlpha);
    // 18 + width * height * 4 bytes: an uncompressed 32-bit TGA, rows bottom to top. Returns the bytes written.
    std::size_t WriteTGA(GP::Stream& stream);
    // The most pixels a picture file may ask for (256 MB of pixels).
    static constexpr std::int64_t kMaxFilePixels = std::int64_t{1} << 26;

    // One mask per frame of parts DrawScaled leaves out (bit 0x1 top-left ... 0x100 bottom-right).
    void SetPartMasks(std::vector<std::uint32_t> masks) { partMasks_ = std::move(masks); }

    // The plain per-pixel fill, exposed so that the vector variant can be compared with it.
    static void FillSpanPlain(std::uint32_t* row, std::size_t count, std::uint32_t colour);
    static void FillSpanVector(std::uint32_t* row, std::size_t count, std::uint32_t colour);
    // Blends `count` source pixels over the row `d` by BlendSourcePixel; the rows must not overlap.
    static void BlendRow(std::uint32_t* d, const std::uint32_t* s, std::int32_t count);

private:
    // The area drawing may touch, origin-relative.
    [[nodiscard]] GP::Rect DrawBounds() const;
    [[nodiscard]] GP::Rect PictureArea() const;
    void FillClipped(const GP::Rect& r, std::uint32_t colour);
    void Copy(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, const Picture& source,
              std::int32_t sourceX, std::int32_t sourceY, bool blend);

    std::unique_ptr<std::uint32_t[]> block_;
    std::uint32_t* pixels_ = nullptr;
    std::size_t capacity_ = 0;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    bool clipping_ = false;
    GP::Rect clip_{};
    std::int32_t originX_ = 0;
    std::int32_t originY_ = 0;
    std::vector<std::uint32_t> partMasks_;
};

// The colour rule of the drawing operations for one pixel.
[[nodiscard]] inline std::uint32_t BlendColour(std::uint32_t destination, std::uint32_t colour) {
    const std::uint32_t a = colour >> 24;
    if (a == 0xFF) return colour;
    if (a == 0) return destination;
    const std::uint32_t ia = 256 - a;
    const std::uint32_t r = (((colour >> 16) & 0xFF) * a + ((destination >> 16) & 0xFF) * ia) >> 8;
    const std::uint32_t g = (((colour >> 8) & 0xFF) * a + ((destination >> 8) & 0xFF) * ia) >> 8;
    const std::uint32_t b = ((colour & 0xFF) * a + (destination & 0xFF) * ia) >> 8;
    return (r << 16) | (g << 8) | b;
}

// The copy rule for a source pixel of a picture whose alpha flag is set.
[[nodiscard]] inline std::uint32_t BlendSourcePixel(std::uint32_t destination, std::uint32_t source) {
    const std::uint32_t a = source >> 24;
    if (a == 0xFF) return source;
    if (a == 0) return destination;
    const std::uint32_t ia = 255 - a;
    const std::uint32_t r = (((source >> 16) & 0xFF) * a + ((destination >> 16) & 0xFF) * ia) >> 8;
    const std::uint32_t g = (((source >> 8) & 0xFF) * a + ((destination >> 8) & 0xFF) * ia) >> 8;
    const std::uint32_t b = ((source & 0xFF) * a + (destination & 0xFF) * ia) >> 8;
    return (a << 24) | (r << 16) | (g << 8) | b;
}

} // namespace MV::UIA
