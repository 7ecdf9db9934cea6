/*
 * Holds a picture as one block of 32-bit pixels, alpha in the top byte and rows stored without
 * gaps, and draws fills, lines, copies, tiles and frames into it. Drawing calls take coordinates
 * relative to the origin, cut them to DrawBounds, and add the origin only when they reach for
 * memory; that cut is what keeps the raw row access inside the block. Fills end in FillClipped,
 * while frames, tiles and stretched pictures end in Copy. SetSize resets origin and clip, so both
 * have to be set after it.
 */
#include "uia/picture/Picture.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace MV::UIA {

namespace {

constexpr std::size_t kVectorSpan = 32; // shorter spans are filled pixel by pixel

// Floor division and modulo for tile phases of negative offsets.
std::int32_t FloorMod(std::int64_t a, std::int32_t b) {
    // The remainder takes the sign of a, so a negative one is moved up: -3 with a tile of 16 gives
    // -3 + 16 = 13.
    const std::int64_t m = a % b;
    return static_cast<std::int32_t>(m < 0 ? m + b : m);
}

GP::Rect MakeRect(std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h) {
    // Sizes may come from callers as large values; clamp to the 32-bit range without overflow.
    auto clamp = [](std::int64_t v) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                                  std::numeric_limits<std::int32_t>::max()));
    };
    // Negative sizes become 0 and give an empty rectangle. The far edge is added in 64 bits and
    // clamped: x 2147483000 with width 2000 ends at 2147483647 instead of wrapping to a negative
    // number.
    return GP::Rect{clamp(x), clamp(y), clamp(x + std::max<std::int64_t>(w, 0)),
                    clamp(y + std::max<std::int64_t>(h, 0))};
}

} // namespace

Picture::Picture() = default;

Picture::Picture(const Picture& other)
    : PictureProperties(other) {
    *this = other;
}

Picture& Picture::operator=(const Picture& other) {
    // Without this check SetSize would reset the origin and the clip before they are read from the
    // same object.
    if (this == &other) return *this;
    PictureProperties::operator=(other);
    if (other.HasPixels() && SetSize(other.width_, other.height_, true))
        std::memcpy(pixels_, other.pixels_, std::size_t(width_) * std::size_t(height_) * 4);
    else if (!other.HasPixels())
        (void)SetSize(0, 0, true);
    // Copied after SetSize, which resets the clip and the origin.
    clipping_ = other.clipping_;
    clip_ = other.clip_;
    originX_ = other.originX_;
    originY_ = other.originY_;
    partMasks_ = other.partMasks_;
    return *this;
}

Picture::~Picture() = default;

// Makes room for width * height pixels; capacity_ counts pixels, not bytes. A larger block is kept
// unless shrink is set: after 100 x 50, a size of 80 x 50 reuses the 5000 pixels, with their old
// contents. A refused size or a failed allocation leaves no block at all, and a size of 0 succeeds
// without one.
bool Picture::Allocate(std::int32_t width, std::int32_t height, bool shrink) {
    if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide) {
        block_.reset();
        pixels_ = nullptr;
        capacity_ = 0;
        return false;
    }
    const std::size_t needed = std::size_t(width) * std::size_t(height);
    if (needed != capacity_ && (needed > capacity_ || shrink)) {
        // The old block is released before the new one is requested, so both do not exist at once;
        // the price is that the old pixels are gone if the allocation fails.
        block_.reset();
        pixels_ = nullptr;
        capacity_ = 0;
        if (needed > 0) {
            // Cleared, so that what a window's painting leaves out (the corners of a rounded panel) shows as
            // transparent black rather than whatever the memory held.
            block_.reset(new (std::nothrow) std::uint32_t[needed]());
            if (!block_) return false;
        }
        pixels_ = block_.get();
        capacity_ = needed;
    }
    return needed == 0 || pixels_ != nullptr;
}

bool Picture::SetSize(std::int32_t width, std::int32_t height, bool shrink) {
    if (!Allocate(width, height, shrink)) {
        // A failure leaves a consistent empty picture, since the old size would no longer match
        // the released block.
        width_ = height_ = 0;
        originX_ = originY_ = 0;
        clipping_ = false;
        clip_ = {};
        return false;
    }
    width_ = width;
    height_ = height;
    originX_ = originY_ = 0;
    clip_ = GP::Rect{0, 0, width, height};
    clipping_ = false;
    return true;
}

std::uint32_t Picture::GetPixel(std::int32_t x, std::int32_t y) const {
    // Coordinates here are the picture's own; origin and clip play no part. Outside the picture
    // the answer is 0.
    if (!HasPixels() || x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return GetRow(y)[x];
}

std::int32_t Picture::GetFrameWidth() const {
    // The frame count divides and so must not be 0. Division drops the remainder: 100 columns in 3
    // frames give 33 each, and the last column belongs to none.
    return frameLayout_ == static_cast<std::int32_t>(FrameLayout::Vertical) ? width_
                                                                            : width_ / GetEffectiveFrameCount();
}

std::int32_t Picture::GetFrameHeight() const {
    return frameLayout_ == static_cast<std::int32_t>(FrameLayout::Vertical) ? height_ / GetEffectiveFrameCount()
                                                                            : height_;
}

void Picture::Clear(std::uint32_t value) {
    if (!HasPixels()) return;
    // Writes the value as it is, alpha included, over the whole picture regardless of clip and
    // origin.
    std::fill_n(pixels_, std::size_t(width_) * std::size_t(height_), value);
}

void Picture::FlipVertical() {
    if (!HasPixels() || height_ < 2) return;
    std::vector<std::uint32_t> row(static_cast<std::size_t>(width_));
    const std::size_t bytes = std::size_t(width_) * 4;
    // Swaps rows from both ends towards the middle; with an odd height the middle row stays where
    // it is.
    for (std::int32_t i = 0, j = height_ - 1; i < j; ++i, --j) {
        std::memcpy(row.data(), GetRow(i), bytes);
        std::memcpy(GetRow(i), GetRow(j), bytes);
        std::memcpy(GetRow(j), row.data(), bytes);
    }
}

GP::Rect Picture::PictureArea() const {
    // The whole picture as seen from the origin: 100 x 50 with the origin at (10, 5) spans -10 to
    // 90 and -5 to 45.
    return GP::Rect{-originX_, -originY_, width_ - originX_, height_ - originY_};
}

GP::Rect Picture::DrawBounds() const {
    // An empty result makes the drawing functions return before they touch a row.
    if (!HasPixels()) return {};
    return clipping_ ? clip_.Intersection(PictureArea()) : PictureArea();
}

// Replaces the clip and does not narrow it; code that nests clips has to intersect with the
// current one itself, as DrawScaled does.
void Picture::SetClipRect(const GP::Rect& rect) {
    GP::Rect c = rect.Intersection(PictureArea());
    c.left = std::max(c.left, 0);
    c.top = std::max(c.top, 0);
    // Clipping stays on with an empty rectangle, so nothing is drawn, which differs from having no
    // clip.
    if (c.IsEmpty()) c = {};
    clip_ = c;
    clipping_ = true;
}

void Picture::ResetClip() {
    clipping_ = false;
    clip_ = GP::Rect{0, 0, width_, height_};
}

void Picture::SetOrigin(GP::Point origin) {
    if (clipping_) {
        // Keeps the clip over the same pixels: with the origin moving from 0 to 10, a left edge of
        // 30 becomes 20, and 20 + 10 is column 30 again.
        clip_.Offset(originX_ - origin.x, originY_ - origin.y);
        const GP::Rect area{-origin.x, -origin.y, width_ - origin.x, height_ - origin.y};
        clip_ = clip_.Intersection(area);
        if (clip_.IsEmpty()) clip_ = {};
    }
    originX_ = origin.x;
    originY_ = origin.y;
}

void Picture::BlendPixel(std::int32_t x, std::int32_t y, std::uint32_t colour) {
    if (!DrawBounds().ContainsPoint({x, y})) return;
    std::uint32_t& p = GetRow(y + originY_)[x + originX_];
    p = BlendColour(p, colour);
}

void Picture::FillSpanPlain(std::uint32_t* row, std::size_t count, std::uint32_t colour) {
    const std::uint32_t a = colour >> 24;
    if (a == 0) return;
    // An opaque colour replaces the pixels without reading them.
    if (a == 0xFF) {
        std::fill_n(row, count, colour);
        return;
    }
    for (std::size_t i = 0; i < count; ++i)
        row[i] = BlendColour(row[i], colour);
}

// 128-bit stores aligned to 16 bytes for opaque colours; 16-bit lane arithmetic for blends, which cannot overflow
// because colour * a + pixel * (256 - a) stays below 65536.
void Picture::FillSpanVector(std::uint32_t* row, std::size_t count, std::uint32_t colour) {
    const std::uint32_t a = colour >> 24;
    if (a == 0) return;
    std::size_t i = 0;
    if (a == 0xFF) {
        // Single pixels first, until the address is a multiple of 16, as the aligned store below
        // faults on any other.
        while (i < count && (reinterpret_cast<std::uintptr_t>(row + i) & 15) != 0)
            row[i++] = colour;
        const __m128i c = _mm_set1_epi32(static_cast<int>(colour));
        for (; i + 4 <= count; i += 4)
            _mm_store_si128(reinterpret_cast<__m128i*>(row + i), c);
        for (; i < count; ++i)
            row[i] = colour;
        return;
    }
    const __m128i zero = _mm_setzero_si128();
    const __m128i rgbMask = _mm_set1_epi32(0x00FFFFFF);
    // Widens the colour's bytes to 16-bit lanes, two pixels per register, so one product serves
    // both halves of the four pixels.
    const __m128i colour16 = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(colour)), zero);
    const __m128i a16 = _mm_set1_epi16(static_cast<short>(a));
    const __m128i ia16 = _mm_set1_epi16(static_cast<short>(256 - a));
    const __m128i premultiplied = _mm_mullo_epi16(colour16, a16);
    for (; i + 4 <= count; i += 4) {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
        __m128i lo = _mm_unpacklo_epi8(d, zero);
        __m128i hi = _mm_unpackhi_epi8(d, zero);
        // Per channel this is (colour * a + pixel * (256 - a)) >> 8. Colour 200 with alpha 128
        // over 100 gives (25600 + 12800) >> 8 = 150.
        lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(lo, ia16), premultiplied), 8);
        hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(hi, ia16), premultiplied), 8);
        // The lanes hold at most 255 here, so packing loses nothing. The mask leaves the alpha
        // byte of blended pixels at 0.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), _mm_and_si128(_mm_packus_epi16(lo, hi), rgbMask));
    }
    // The last one to three pixels go through BlendColour, which has to agree with the arithmetic
    // above or the end of a span would show a different shade.
    for (; i < count; ++i)
        row[i] = BlendColour(row[i], colour);
}

// Expects a rectangle already cut to DrawBounds, as nothing is checked here against the picture's
// edges.
void Picture::FillClipped(const GP::Rect& r, std::uint32_t colour) {
    if (r.IsEmpty() || (colour >> 24) == 0) return;
    const std::int32_t px = r.left + originX_;
    const std::int32_t w = r.Width();
    // A single row, or rows as wide as the picture, lie in memory without a gap and can be filled
    // as one span. Four full rows of 10 pixels make 40 and reach the vector path, which a row of
    // 10 alone would not.
    const bool contiguous = r.Height() == 1 || w == width_;
    if (contiguous) {
        const std::size_t count = std::size_t(w) * std::size_t(r.Height());
        std::uint32_t* start = GetRow(r.top + originY_) + px;
        if (count >= kVectorSpan)
            FillSpanVector(start, count, colour);
        else
            FillSpanPlain(start, count, colour);
        return;
    }
    for (std::int32_t y = r.top; y < r.bottom; ++y) {
        std::uint32_t* start = GetRow(y + originY_) + px;
        if (std::size_t(w) >= kVectorSpan)
            FillSpanVector(start, std::size_t(w), colour);
        else
            FillSpanPlain(start, std::size_t(w), colour);
    }
}

void Picture::FillRect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::uint32_t colour) {
    FillClipped(MakeRect(x, y, w, h).Intersection(DrawBounds()), colour);
}

void Picture::DrawHorizontalLine(std::int32_t x, std::int32_t y, std::int32_t length, std::uint32_t colour) {
    FillRect(x, y, length, 1, colour);
}

void Picture::DrawVerticalLine(std::int32_t x, std::int32_t y, std::int32_t length, std::uint32_t colour) {
    FillRect(x, y, 1, length, colour);
}

void Picture::DrawRect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::uint32_t colour) {
    if (w <= 0 || h <= 0) return;
    const GP::Rect full = MakeRect(x, y, w, h);
    const GP::Rect c = full.Intersection(DrawBounds());
    if (c.IsEmpty()) return;
    // An edge is drawn only if clipping has left it in place; otherwise the cut side of the
    // rectangle would get a line that is not part of the frame.
    if (c.top == full.top) FillClipped({c.left, full.top, c.right, full.top + 1}, colour);
    if (h > 1 && c.bottom == full.bottom) FillClipped({c.left, full.bottom - 1, c.right, full.bottom}, colour);
    if (h > 2) {
        // The sides leave out the top and bottom rows, so a translucent colour is not blended
        // twice at the corners. A 5 x 4 frame is 5 + 5 + 2 + 2 = 14 pixels.
        const std::int32_t top = std::max(full.top + 1, c.top);
        const std::int32_t bottom = std::min(full.bottom - 1, c.bottom);
        if (top < bottom) {
            if (c.left == full.left) FillClipped({full.left, top, full.left + 1, bottom}, colour);
            // A frame one pixel wide has a single side, which the line above has drawn already.
            if (w > 1 && c.right == full.right) FillClipped({full.right - 1, top, full.right, bottom}, colour);
        }
    }
}

void Picture::InvertRect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
    const GP::Rect c = MakeRect(x, y, w, h).Intersection(DrawBounds());
    if (c.IsEmpty()) return;
    for (std::int32_t row = c.top; row < c.bottom; ++row) {
        std::uint32_t* p = GetRow(row + originY_) + c.left + originX_;
        // Flips the colour bytes and leaves alpha alone, so inverting the same area a second time
        // restores it.
        for (std::int32_t i = 0; i < c.Width(); ++i)
            p[i] ^= 0x00FFFFFFu;
    }
}

// Bresenham along the major axis from the first end point, the second one excluded: pixel i of n lies at
// major1 + i and minor1 + round(i * dMinor / dMajor). Only the steps whose major coordinate lies inside the bounds
// are visited, so a line with far-away ends costs no more than its visible part.
void Picture::DrawLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::uint32_t colour) {
    const GP::Rect b = DrawBounds();
    if (b.IsEmpty()) return;
    // Both ends beyond the same edge means no pixel can be visible.
    if ((x1 < b.left && x2 < b.left) || (x1 >= b.right && x2 >= b.right) || (y1 < b.top && y2 < b.top) ||
        (y1 >= b.bottom && y2 >= b.bottom))
        return;
    // The distance between two 32-bit coordinates may not fit in 32 bits.
    const std::int64_t dx = std::int64_t{x2} - x1;
    const std::int64_t dy = std::int64_t{y2} - y1;
    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    const std::int64_t steps = xMajor ? std::llabs(dx) : std::llabs(dy);
    // With equal ends nothing is drawn, because the second end point is excluded.
    if (steps == 0) return;
    const std::int64_t major1 = xMajor ? x1 : y1;
    const std::int64_t minor1 = xMajor ? y1 : x1;
    const std::int64_t dMajor = xMajor ? dx : dy;
    const std::int64_t dMinor = xMajor ? dy : dx;
    const std::int64_t sMajor = dMajor > 0 ? 1 : -1;
    const std::int64_t lo = xMajor ? b.left : b.top;
    const std::int64_t hi = xMajor ? b.right : b.bottom; // exclusive
    // Steps i with lo <= major1 + i * sMajor < hi.
    std::int64_t first = 0;
    std::int64_t last = steps - 1;
    // From x -1000 to 1000 with bounds 0 to 100, first becomes 1000 and last 1099, so 100 of the
    // 2000 steps are visited. When the ranges do not meet, last is below first and the loop does
    // not run.
    if (sMajor > 0) {
        first = std::max<std::int64_t>(first, lo - major1);
        last = std::min<std::int64_t>(last, hi - 1 - major1);
    } else {
        first = std::max<std::int64_t>(first, major1 - (hi - 1));
        last = std::min<std::int64_t>(last, major1 - lo);
    }
    const std::int64_t absMajor = std::llabs(dMajor);
    for (std::int64_t i = first; i <= last; ++i) {
        const std::int64_t num = 2 * i * dMinor;
        // round(num / (2 * absMajor)) with halves away from zero, in integers.
        const std::int64_t den = 2 * absMajor;
        // The offset is worked out from i alone and not accumulated, so a clipped line hits the
        // same pixels as a whole one. Halves: for dMajor 4, dMinor 2 and i 1, (4 + 4) / 8 = 1;
        // with dMinor -2 it is -1.
        const std::int64_t offset = num >= 0 ? (num + absMajor) / den : -((-num + absMajor) / den);
        const std::int64_t major = major1 + i * sMajor;
        const std::int64_t minor = minor1 + offset;
        const std::int64_t px = xMajor ? major : minor;
        const std::int64_t py = xMajor ? minor : major;
        // The range of steps limits the major coordinate only, so the minor one is tested for each
        // pixel.
        if (px < b.left || px >= b.right || py < b.top || py >= b.bottom) continue;
        std::uint32_t& p = GetRow(static_cast<std::int32_t>(py) + originY_)[static_cast<std::int32_t>(px) + originX_];
        p = BlendColour(p, colour);
    }
}

void Picture::CopyRect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, const Picture& source,
                       std::int32_t sourceX, std::int32_t sourceY) {
    // Blends only if the source reports alpha; CopyRectOpaque moves the pixels unchanged whatever
    // their alpha is.
    Copy(x, y, w, h, source, sourceX, sourceY, source.HasAlpha());
}

void Picture::CopyRectOpaque(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, const Picture& source,
                             std::int32_t sourceX, std::int32_t sourceY) {
    Copy(x, y, w, h, source, sourceX, sourceY, false);
}

void Picture::Copy(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, const Picture& source,
                   std::int32_t sourceX, std::int32_t sourceY, bool blend) {
    if (!source.HasPixels()) return;
    const GP::Rect full = MakeRect(x, y, w, h);
    GP::Rect c = full.Intersection(DrawBounds());
    if (c.IsEmpty()) return;
    // What clipping cut off at the left or top is skipped in the source too: drawing at x -5 with
    // bounds from 0 starts reading 5 pixels further on. The source's own origin and clip are not
    // used.
    std::int64_t sx = std::int64_t{sourceX} + (c.left - full.left);
    std::int64_t sy = std::int64_t{sourceY} + (c.top - full.top);
    // Keep to the source as well: cut what would be read outside it.
    if (sx < 0) {
        // A source start of -3 moves the target's left edge 3 to the right and reading begins at
        // 0.
        c.left = static_cast<std::int32_t>(c.left - sx);
        sx = 0;
    }
    if (sy < 0) {
        c.top = static_cast<std::int32_t>(c.top - sy);
        sy = 0;
    }
    // The source's remaining size limits the target: 10 wide with reading from 5 leaves 5 pixels.
    // A start beyond the source gives an empty rectangle, caught below.
    c.right = static_cast<std::int32_t>(std::min<std::int64_t>(c.right, c.left + (source.width_ - sx)));
    c.bottom = static_cast<std::int32_t>(std::min<std::int64_t>(c.bottom, c.top + (source.height_ - sy)));
    if (c.IsEmpty()) return;
    const std::int32_t cw = c.Width();
    for (std::int32_t row = 0; row < c.Height(); ++row) {
        const std::uint32_t* s = source.GetRow(static_cast<std::int32_t>(sy) + row) + sx;
        std::uint32_t* d = GetRow(c.top + row + originY_) + c.left + originX_;
        if (!blend) {
            // The source may be this same picture, where the two spans of a row can overlap;
            // memcpy does not allow that.
            std::memmove(d, s, std::size_t(cw) * 4);
            continue;
        }
        // Pixel by pixel for the same reason, since BlendRow moves opaque groups with memcpy.
        if (&source == this) {
            for (std::int32_t i = 0; i < cw; ++i)
                d[i] = BlendSourcePixel(d[i], s[i]);
            continue;
        }
        BlendRow(d, s, cw);
    }
}

void Picture::BlendRow(std::uint32_t* d, const std::uint32_t* s, std::int32_t count) {
    // Most of a skin is opaque: four pixels are tested at once and, all opaque, moved as one; the others blend one by
    // one. The result is BlendSourcePixel's, pixel for pixel.
    constexpr std::uint32_t kOpaque = 0xFF000000u;
    std::int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        // The joined alpha bits are all set only if they are set in each of the four pixels; a
        // single alpha of 0xFE sends the group to the slow path.
        if ((s[i] & s[i + 1] & s[i + 2] & s[i + 3] & kOpaque) == kOpaque) {
            std::memcpy(d + i, s + i, 4 * sizeof(std::uint32_t));
            continue;
        }
        for (std::int32_t k = i; k < i + 4; ++k)
            d[k] = BlendSourcePixel(d[k], s[k]);
    }
    for (; i < count; ++i)
        d[i] = BlendSourcePixel(d[i], s[i]);
}

void Picture::DrawTiled(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, const Picture& source,
                        std::int32_t sourceX, std::int32_t sourceY, std::int32_t tileWidth, std::int32_t tileHeight) {
    if (tileWidth <= 0 || tileHeight <= 0 || !source.HasPixels()) return;
    const GP::Rect c = MakeRect(x, y, w, h).Intersection(DrawBounds());
    if (c.IsEmpty()) return;
    for (std::int32_t py = c.top; py < c.bottom;) {
        // The phase is counted from y, and below from x, not from the clip, so a partial repaint
        // meets the tiles already there. With x 0, tiles of 16 and a clip starting at 20, the
        // first piece begins at column 4 of the tile and is 12 wide; the next starts at 32 with
        // phase 0. Each piece is at least one pixel, so the loops advance.
        const std::int32_t oy = FloorMod(std::int64_t{py} - y, tileHeight);
        const std::int32_t hh = std::min(tileHeight - oy, c.bottom - py);
        for (std::int32_t px = c.left; px < c.right;) {
            const std::int32_t ox = FloorMod(std::int64_t{px} - x, tileWidth);
            const std::int32_t ww = std::min(tileWidth - ox, c.right - px);
            CopyRect(px, py, ww, hh, source, sourceX + ox, sourceY + oy);
            px += ww;
        }
        py += hh;
    }
}

void Picture::DrawFrame(std::int32_t x, std::int32_t y, const Picture& source, std::int32_t frame,
                        const GP::Rect* sourceRect) {
    GP::Rect r = sourceRect ? *sourceRect : GP::Rect{0, 0, source.width_, source.height_};
    const std::int32_t count = source.GetFrameCount();
    if (count > 1) {
        // A frame number out of range shows the nearest existing frame.
        frame = std::clamp(frame, 0, count - 1);
        const bool horizontal = source.HasHorizontalFrames();
        const std::int32_t step = horizontal ? source.width_ / count : source.height_ / count;
        // A given sourceRect is relative to its frame and moves along with it; without one the
        // whole frame is taken. In a picture 120 wide with 4 horizontal frames, frame 2 covers
        // columns 60 to 90.
        if (horizontal)
            r.Offset(frame * step, 0);
        else
            r.Offset(0, frame * step);
        if (sourceRect == nullptr) {
            if (horizontal)
                r.right = r.left + step;
            else
                r.bottom = r.top + step;
        }
        if (r.left >= source.width_ || r.top >= source.height_) return;
    }
    CopyRect(x, y, r.Width(), r.Height(), source, r.left, r.top);
}

// Draws a frame in up to nine parts: corners are copied once, edges and middle are tiled to fill
// the rest. A source without fixed borders is drawn at its own size from the top left corner of
// the destination.
void Picture::DrawScaled(const GP::Rect& destination, const Picture& source, std::int32_t frame,
                         const GP::Rect* clipRect) {
    const bool savedClipping = clipping_;
    const GP::Rect savedClip = clip_;
    // SetClipRect replaces the clip, so a clip already in force is intersected here to keep
    // drawing inside it.
    auto narrow = [&](const GP::Rect& r) { SetClipRect(savedClipping ? r.Intersection(savedClip) : r); };
    // Writes the fields back directly, which returns exactly the saved state.
    auto restore = [&] {
        clipping_ = savedClipping;
        clip_ = savedClip;
    };
    const std::int32_t flags = source.GetFixedFlags();
    if ((flags & (FixedBorder::TopBottom | FixedBorder::LeftRight)) == 0) {
        if (clipRect) narrow(*clipRect);
        DrawFrame(destination.left, destination.top, source, frame);
        restore();
        return;
    }
    const std::int32_t count = source.GetEffectiveFrameCount();
    frame = std::clamp(frame, 0, count - 1);
    const std::int32_t fw = source.GetFrameWidth();
    const std::int32_t fh = source.GetFrameHeight();
    const std::int32_t fx = source.HasHorizontalFrames() ? frame * fw : 0;
    const std::int32_t fy = source.HasHorizontalFrames() ? 0 : frame * fh;
    const std::int32_t left = (flags & FixedBorder::LeftRight) ? source.GetFixedLeft() : 0;
    const std::int32_t right = (flags & FixedBorder::LeftRight) ? source.GetFixedRight() : 0;
    const std::int32_t top = (flags & FixedBorder::TopBottom) ? source.GetFixedTop() : 0;
    const std::int32_t bottom = (flags & FixedBorder::TopBottom) ? source.GetFixedBottom() : 0;
    // This return and the one below come before the clip is narrowed, so there is nothing to
    // restore.
    if (left < 0 || right < 0 || top < 0 || bottom < 0) return;
    // The tile in the middle of the frame must have a size, since the edges and the centre are
    // built from it.
    const std::int32_t mw = fw - left - right;
    const std::int32_t mh = fh - top - bottom;
    if (mw <= 0 || mh <= 0) return;
    const std::uint32_t mask =
        static_cast<std::size_t>(frame) < partMasks_.size() ? partMasks_[static_cast<std::size_t>(frame)] : 0;
    narrow(clipRect ? *clipRect : destination);

    const std::int32_t x0 = destination.left, y0 = destination.top;
    // With a frame 30 wide, borders of 8 and 6 and a destination from 0 to 100, mw is 16, xr is 94
    // and midW is 86: five tiles and 6 pixels of a sixth. A destination narrower than its borders
    // makes midW negative, which MakeRect turns into an empty strip.
    const std::int32_t xr = destination.right - right, yb = destination.bottom - bottom;
    const std::int32_t midW = xr - (x0 + left), midH = yb - (y0 + top);
    // A set bit leaves its part out. The bits run row by row, from 0x1 at the top left to 0x100 at
    // the bottom right.
    auto part = [&](std::uint32_t bit) { return (mask & bit) == 0; };
    if (top > 0) {
        if (left > 0 && part(0x1)) CopyRect(x0, y0, left, top, source, fx, fy);
        if (part(0x2)) DrawTiled(x0 + left, y0, midW, top, source, fx + left, fy, mw, top);
        if (right > 0 && part(0x4)) CopyRect(xr, y0, right, top, source, fx + left + mw, fy);
    }
    // If only left and right borders are fixed, top and bottom are 0 and this middle row covers
    // the whole height.
    if (left > 0 && part(0x8)) DrawTiled(x0, y0 + top, left, midH, source, fx, fy + top, left, mh);
    if (part(0x10)) DrawTiled(x0 + left, y0 + top, midW, midH, source, fx + left, fy + top, mw, mh);
    if (right > 0 && part(0x20)) DrawTiled(xr, y0 + top, right, midH, source, fx + left + mw, fy + top, right, mh);
    if (bottom > 0) {
        if (left > 0 && part(0x40)) CopyRect(x0, yb, left, bottom, source, fx, fy + top + mh);
        if (part(0x80)) DrawTiled(x0 + left, yb, midW, bottom, source, fx + left, fy + top + mh, mw, bottom);
        if (right > 0 && part(0x100)) CopyRect(xr, yb, right, bottom, source, fx + left + mw, fy + top + mh);
    }
    restore();
}

} // namespace MV::UIA
