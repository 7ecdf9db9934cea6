/*
 * Turns one picture row of the theme table into a single Cairo image. PaintPicture builds a
 * short-lived Painter, whose Paint creates the surface and narrows the context to one frame's
 * strip at a time, then PaintFrame picks the drawing call by the row's kind. The frame number
 * carries the state: a position, a lit flag or a switch state. The painters hold the theme, row
 * and font folder by reference and get the context with each call.
 */
#include "tools/skin/SkinPainter.h"

#include "tools/skin/FaderPainter.h"
#include "tools/skin/IconPainter.h"
#include "tools/skin/KnobPainter.h"
#include "tools/skin/PlatePainter.h"
#include "tools/skin/SwitchPainter.h"
#include "tools/skin/UnitPainter.h"

#include <string>

namespace MV::TOOLS {
namespace {

// Paints a row frame by frame, handing each frame to the painter of its kind.
class Painter {
public:
    Painter(const Theme& theme, const PictureRow& row, const std::string& fontFolder)
        : theme_(theme)
        , row_(row)
        , fontFolder_(fontFolder)
        , knobs_(theme, row, fontFolder)
        , switches_(theme, row, fontFolder)
        , faders_(theme, row, fontFolder)
        , plates_(theme, row, fontFolder)
        , icons_(theme, row, fontFolder) {}

    cairo_surface_t* Paint() {
        cairo_surface_t* surface =
            cairo_image_surface_create(CAIRO_FORMAT_ARGB32, row_.width, row_.height * row_.frames);
        cairo_t* cr = cairo_create(surface);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_BEST);
        try {
            for (int frame = 0; frame < row_.frames; ++frame) {
                // Without this save and its restore, the translations would add up and the next
                // clip would be cut with the last one, leaving nothing to paint. With a height of
                // 20, frame 2 gets the strip from y 40 to 60.
                cairo_save(cr);
                cairo_rectangle(cr, 0, row_.height * frame, row_.width, row_.height);
                cairo_clip(cr);
                cairo_translate(cr, 0, row_.height * frame);
                PaintFrame(cr, frame);
                cairo_restore(cr);
            }
        } catch (...) {
            // A row that cannot be painted (a missing typeface) is refused; nothing of it is kept.
            cairo_destroy(cr);
            // The saved state of the interrupted frame goes with the context; the surface has its
            // own reference from its creation, so it needs its own release.
            cairo_surface_destroy(surface);
            throw;
        }
        cairo_destroy(cr);
        // Pending drawing must reach the pixels before a caller reads the image data directly.
        cairo_surface_flush(surface);
        return surface;
    }

private:
    void PaintFrame(cairo_t* cr, int frame) {
        const double w = row_.width, h = row_.height;
        // Painters draw from (0, 0) in one frame's size, since Paint has moved the origin. A kind
        // without a case leaves its frame transparent.
        switch (row_.kind) {
        case PictureKind::Knob:
            // The positions come first, then the disabled look. The last position must reach
            // exactly 1, hence the division by one less than the count: with 5 positions, frame 2
            // gives 0.5 and frame 4 gives 1.
            if (frame >= Theme::kKnobPositions)
                knobs_.DisabledKnob(cr, w);
            else
                knobs_.Knob(cr, w, static_cast<double>(frame) / (Theme::kKnobPositions - 1));
            break;
        case PictureKind::Switch:
            switches_.Toggle(cr, w, h, StateOfFrame(frame));
            break;
        case PictureKind::Button:
            switches_.Button(cr, w, h, StateOfFrame(frame));
            break;
        case PictureKind::Lamp:
            switches_.Lamp(cr, w, frame == 1);
            break;
        case PictureKind::Fader:
            if (row_.style.empty())
                faders_.FaderHandle(cr, w, h, frame == 1);
            else
                faders_.RangeHandle(cr, w, h, row_.style == "max", frame == 1);
            break;
        case PictureKind::Track:
            faders_.Slot(cr, w, h);
            break;
        case PictureKind::Meter:
            faders_.Meter(cr, w, h, frame == 1);
            break;
        case PictureKind::Segment:
            faders_.Segment(cr, w, h);
            break;
        case PictureKind::ScrollThumb:
            faders_.Thumb(cr, w, h, frame == 1);
            break;
        case PictureKind::ScrollTrack:
            faders_.Slot(cr, w, h);
            break;
        case PictureKind::Plate:
            plates_.Plate(cr, w, h);
            break;
        case PictureKind::Icon:
            icons_.Icon(cr, w, frame == 1);
            break;
        case PictureKind::Expander:
            icons_.Expander(cr, w, frame);
            break;
        case PictureKind::Rocker:
            if (frame >= Theme::kRockerPositions) {
                // The disabled rocker, at its middle position, is drawn whole into a group and
                // then faded once; fading shape by shape would let the lower shapes show through
                // the upper ones.
                cairo_push_group(cr);
                faders_.Rocker(cr, w, h, 0.5);
                cairo_pop_group_to_source(cr);
                cairo_paint_with_alpha(cr, kDisabledFade);
            } else {
                faders_.Rocker(cr, w, h, static_cast<double>(frame) / (Theme::kRockerPositions - 1));
            }
            break;
        case PictureKind::Tab:
            plates_.Tab(cr, w, h, StateOfFrame(frame));
            break;
        case PictureKind::Category:
            plates_.CategoryPlate(cr, w, h);
            break;
        case PictureKind::Cell:
            plates_.Cell(cr, w, h, frame);
            break;
        case PictureKind::Unit:
            PaintUnit(cr, theme_, row_, fontFolder_);
            break;
        case PictureKind::Stars:
            if (frame >= Theme::kStarPositions) {
                // Faded as a group like the rocker, with no stars set.
                cairo_push_group(cr);
                icons_.Stars(cr, w, h, 0);
                cairo_pop_group_to_source(cr);
                cairo_paint_with_alpha(cr, kDisabledFade);
            } else {
                icons_.Stars(cr, w, h, frame);
            }
            break;
        }
    }

    const Theme& theme_;
    const PictureRow& row_;
    const std::string& fontFolder_;
    KnobPainter knobs_;
    SwitchPainter switches_;
    FaderPainter faders_;
    PlatePainter plates_;
    IconPainter icons_;
};

} // namespace

cairo_surface_t* PaintPicture(const Theme& theme, const PictureRow& row, const std::string& fontFolder) {
    return Painter(theme, row, fontFolder).Paint();
}

} // namespace MV::TOOLS
