#pragma once
// Anti-aliased lines of a given width on a picture: each pixel takes the colour by how much of it the line's band
// covers, measured from the pixel's centre (integer coordinates are pixel centres). A polyline is covered as one
// shape, so its joints are not painted twice. Drawing keeps to the picture's clip.

#include "uia/picture/Picture.h"

#include <cstdint>
#include <span>

namespace MV::TAV::GUI {

struct PointF {
    float x = 0.0f;
    float y = 0.0f;
};

void DrawAntialiasedPolyline(UIA::Picture& picture, std::span<const PointF> points, std::uint32_t colour, float width);
void DrawAntialiasedLine(UIA::Picture& picture, PointF from, PointF to, std::uint32_t colour, float width);

} // namespace MV::TAV::GUI
