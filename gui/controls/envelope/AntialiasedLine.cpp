/*
 * Paints a polyline by measuring, for each pixel near it, the distance to the nearest piece and
 * turning that into coverage. DrawAntialiasedPolyline limits the work to the points' bounding box
 * within the drawable area, then goes column by column and skips pieces that cannot reach the
 * column. A single line is a polyline of two points.
 */
#include "gui/controls/envelope/AntialiasedLine.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace MV::TAV::GUI {

namespace {

// Projects the pixel onto the segment and clamps the result to its ends, which rounds the line's
// caps. For a segment from (0,0) to (10,0) and the pixel (13,4), t is 1.3, clamped to 1, and the
// distance is 5. A segment of no length is measured as a point.
float DistanceToSegment(float px, float py, PointF a, PointF b) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float lengthSquared = dx * dx + dy * dy;
    float t = lengthSquared > 0.0f ? ((px - a.x) * dx + (py - a.y) * dy) / lengthSquared : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    const float ex = a.x + t * dx - px, ey = a.y + t * dy - py;
    return std::sqrt(ex * ex + ey * ey);
}

// The area drawing may touch, in origin-relative coordinates.
GP::Rect Drawable(const UIA::Picture& picture) {
    const GP::Point o = picture.GetOrigin();
    GP::Rect area{-o.x, -o.y, picture.GetWidth() - o.x, picture.GetHeight() - o.y};
    if (picture.IsClipping()) area = area.Intersection(picture.GetClipRect());
    return area;
}

} // namespace

void DrawAntialiasedPolyline(UIA::Picture& picture, std::span<const PointF> points, std::uint32_t colour, float width) {
    if (points.empty() || !picture.HasPixels()) return;
    // Coverage falls from 1 to 0 across one pixel at the band's edge. With width 2 reach is 1.5:
    // distance 0.5 gives full coverage, 1 gives half and 1.5 none.
    const float reach = width * 0.5f + 0.5f;
    float minX = std::numeric_limits<float>::max(), maxX = -minX, minY = minX, maxY = -minX;
    for (const PointF& p : points) {
        // One non-finite coordinate drops the whole line, since it could be neither sorted nor
        // cast to a pixel position.
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    const GP::Rect area = Drawable(picture);
    const auto lo = [](float v, std::int32_t limit) {
        return static_cast<std::int32_t>(std::max(std::floor(v), static_cast<float>(limit)));
    };
    const auto hi = [](float v, std::int32_t limit) {
        return static_cast<std::int32_t>(std::min(std::ceil(v), static_cast<float>(limit)));
    };
    // The area's right and bottom are exclusive, hence the - 1 for the last column and row.
    const std::int32_t x0 = lo(minX - reach, area.left), x1 = hi(maxX + reach, area.right - 1);
    const std::int32_t y0 = lo(minY - reach, area.top), y1 = hi(maxY + reach, area.bottom - 1);
    if (x0 > x1 || y0 > y1) return;
    const std::uint32_t rgb = colour & 0xFFFFFFu;
    const float alpha = static_cast<float>(colour >> 24);
    const std::size_t last = points.size() - 1;
    // A single point still makes one piece, from the point to itself, and is painted as a dot.
    const std::size_t pieces = std::max<std::size_t>(last, 1);
    const auto piece = [&](std::size_t i) { return std::pair{points[i], points[std::min(i + 1, last)]}; };
    // A curve sampled from left to right: the pieces near a column are found from where the last column's began.
    const bool leftToRight =
        std::is_sorted(points.begin(), points.end(), [](const PointF& a, const PointF& b) { return a.x < b.x; });
    std::size_t firstPiece = 0;
    for (std::int32_t x = x0; x <= x1; ++x) {
        const auto fx = static_cast<float>(x);
        // Right ends never decrease in a sorted line, so a piece left behind here cannot reach a
        // later column either.
        if (leftToRight)
            while (firstPiece + 1 < pieces && piece(firstPiece).second.x + reach < fx)
                ++firstPiece;
        const auto near = [&](std::size_t i) {
            const auto [a, b] = piece(i);
            return std::min(a.x, b.x) - reach <= fx && std::max(a.x, b.x) + reach >= fx;
        };
        // In a sorted line the later pieces start no further left, so the scan can stop here;
        // otherwise every piece is checked.
        const auto beyond = [&](std::size_t i) { return leftToRight && piece(i).first.x - reach > fx; };
        // The rows the pieces near this column can reach.
        std::int32_t top = y1 + 1, bottom = y0 - 1;
        // top starts below bottom, so a column without a near piece paints no rows.
        for (std::size_t i = firstPiece; i < pieces && !beyond(i); ++i) {
            if (!near(i)) continue;
            const auto [a, b] = piece(i);
            top = std::min(top, lo(std::min(a.y, b.y) - reach, y0));
            bottom = std::max(bottom, hi(std::max(a.y, b.y) + reach, y1));
        }
        for (std::int32_t y = top; y <= bottom; ++y) {
            const auto fy = static_cast<float>(y);
            float nearest = std::numeric_limits<float>::max();
            for (std::size_t i = firstPiece; i < pieces && !beyond(i); ++i) {
                if (!near(i)) continue;
                const auto [a, b] = piece(i);
                // Taking the nearest piece and blending once keeps a translucent colour even where
                // pieces meet.
                nearest = std::min(nearest, DistanceToSegment(fx, fy, a, b));
            }
            const float coverage = std::clamp(reach - nearest, 0.0f, 1.0f);
            const auto a = static_cast<std::uint32_t>(coverage * alpha + 0.5f);
            if (a == 0) continue;
            picture.BlendPixel(x, y, (std::min(a, 255u) << 24) | rgb);
        }
    }
}

void DrawAntialiasedLine(UIA::Picture& picture, PointF from, PointF to, std::uint32_t colour, float width) {
    const PointF points[] = {from, to};
    DrawAntialiasedPolyline(picture, points, colour, width);
}

} // namespace MV::TAV::GUI
