#pragma once
// The small drawing vocabulary every picture of the skin is made from: colours and their shades, gradients, rounded
// rectangles and soft shadows. Inline, so that each painter stays a file of its own.

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace MV::TOOLS::KIT {

constexpr double kPi = std::numbers::pi;

struct Rgba {
    double r = 0, g = 0, b = 0, a = 1;
};

inline Rgba FromArgb(std::uint32_t argb) {
    return {((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
            ((argb >> 24) & 0xFF) / 255.0};
}

// Towards white (amount > 0) or black (amount < 0).
inline Rgba Shade(Rgba c, double amount) {
    const double t = std::abs(amount), to = amount > 0 ? 1.0 : 0.0;
    return {c.r + (to - c.r) * t, c.g + (to - c.g) * t, c.b + (to - c.b) * t, c.a};
}

inline Rgba Alpha(Rgba c, double a) {
    c.a *= a;
    return c;
}

inline void Set(cairo_t* cr, Rgba c) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

inline void Stop(cairo_pattern_t* p, double at, Rgba c) {
    cairo_pattern_add_color_stop_rgba(p, at, c.r, c.g, c.b, c.a);
}

inline void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    r = std::min({r, w / 2, h / 2});
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 1.5 * kPi);
    cairo_close_path(cr);
}

inline void VerticalGradient(cairo_t* cr, double y0, double y1, Rgba top, Rgba bottom) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    Stop(p, 0, top);
    Stop(p, 1, bottom);
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
}

// A soft shadow under a circle: rings of falling alpha.
inline void CircleShadow(cairo_t* cr, double cx, double cy, double r, double spread, double strength) {
    cairo_pattern_t* p =
        cairo_pattern_create_radial(cx, cy + spread * 0.35, r * 0.8, cx, cy + spread * 0.35, r + spread);
    Stop(p, 0, {0, 0, 0, strength});
    Stop(p, 1, {0, 0, 0, 0});
    cairo_set_source(cr, p);
    cairo_arc(cr, cx, cy + spread * 0.35, r + spread, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

// A disc lit from above: top colour at its top edge, bottom colour at its bottom edge.
inline void GradientDisc(cairo_t* cr, double cx, double cy, double r, Rgba top, Rgba bottom) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, cy - r, 0, cy + r);
    Stop(p, 0, top);
    Stop(p, 1, bottom);
    cairo_set_source(cr, p);
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

} // namespace MV::TOOLS::KIT
