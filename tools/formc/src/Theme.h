#pragma once
// The theme table: the skin's colours, its typefaces and fonts, and every picture it draws, each with its id. The
// skin generator paints the pictures of this table; the form compiler reads it to name pictures and fonts and to
// give each picture its map entry, so both agree on every size and frame count.

#include "tools/formc/src/Table.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace MV::TOOLS {

enum class PictureKind {
    Knob,
    Switch,
    Button,
    Lamp,
    Fader,
    Track,
    Meter,
    Segment,
    ScrollThumb,
    ScrollTrack,
    Plate,
    Icon,
    Expander,
    Rocker,
    Tab,      // a category tab: the switch states, with the category's emblem
    Category, // a category's emblem on a small face plate, for the component box's cells
    Cell,     // the frame of a component box cell: normal, hover, selected, selected hover, pressed
    Unit,     // a component type's unit as its box cell shows it (a strip) or drawn large with its detail
    Stars     // a rating: no star to five stars lit, then the disabled look
};

// What a unit picture shows besides its shape (the row's style) and its enclosure (the row's colour).
struct UnitLook {
    std::string panel;     // colour of its control panel or faceplate; empty: a shade of the enclosure
    std::string lettering; // font whose face and colour its caption takes; empty: the bold face, light or dark ink
    std::string screen;    // what its display or window shows; empty: none
    std::string caption;
    std::int32_t knobs = 0;
    std::int32_t speakers = 0;
    std::int32_t sliders = 0;  // faders or equaliser bands
    std::int32_t switches = 1; // footswitches of a pedal
    std::int32_t steps = 0;    // step keys of a sequencer
    bool large = false;        // the large picture, else the cell's strip
};

struct PictureRow {
    PictureKind kind = PictureKind::Plate;
    std::int32_t id = 0;
    std::string name;
    std::int32_t width = 0; // of one frame
    std::int32_t height = 0;
    std::int32_t frames = 1;      // stacked vertically
    std::int32_t fixedBorder = 0; // pixels kept unstretched on every side; 0 for pictures drawn as they are
    std::string style;            // the kind's variant (knob style, icon shape, category emblem)
    std::string colour;           // a colour name of the table
    UnitLook unit;                // a unit picture's look
    TableLine line;
};

struct FaceRow {
    std::int32_t id = 0; // of its "TTFd" resource
    std::string name;
    std::string file;    // a TrueType file, relative to the font folder
    std::string licence; // its licence text, relative to the font folder
};

struct FontRow {
    std::int32_t id = 0;
    std::string name;
    const FaceRow* face = nullptr;
    std::int32_t pixels = 0;
    std::uint32_t colour = 0;
};

class Theme {
public:
    // Positions of a knob strip: 128 equal turns and both ends, so the middle position has a frame of its own.
    static constexpr std::int32_t kKnobPositions = 129;
    // A knob strip holds its positions and, last, the disabled look a selector shows in place of the position.
    static constexpr std::int32_t kKnobFrames = kKnobPositions + 1;
    // Positions of a rocker pedal's strip, heel down to toe down, followed by its disabled look.
    static constexpr std::int32_t kRockerPositions = 33;
    static constexpr std::int32_t kRockerFrames = kRockerPositions + 1;
    // Switches and buttons: off and on, pressed off and on, hover off and on, disabled.
    static constexpr std::int32_t kSwitchFrames = 7;
    static constexpr std::int32_t kCellFrames = 5;
    // A rating strip: none to five stars lit, followed by its disabled look.
    static constexpr std::int32_t kStarPositions = 6;
    static constexpr std::int32_t kStarFrames = kStarPositions + 1;
    // A unit's strip fills a component box cell's picture place; its large picture is square.
    static constexpr std::int32_t kUnitStripWidth = 153;
    static constexpr std::int32_t kUnitStripHeight = 24;
    static constexpr std::int32_t kUnitLargeSize = 114;

    void Load(const std::vector<TableLine>& lines);

    [[nodiscard]] std::uint32_t Colour(const std::string& name) const; // 0 when unknown
    [[nodiscard]] std::uint32_t Colour(const TableLine& line, const std::string& name) const;
    [[nodiscard]] const PictureRow* FindPicture(const std::string& name) const;
    [[nodiscard]] const FontRow* FindFont(const std::string& name) const;
    [[nodiscard]] const std::vector<PictureRow>& Pictures() const { return pictures_; }
    [[nodiscard]] const std::vector<FontRow>& Fonts() const { return fonts_; }
    [[nodiscard]] const std::vector<FaceRow>& Faces() const { return faces_; }

private:
    // unit SMALL LARGE NAME SHAPE COLOUR [settings] ["CAPTION"]: both pictures of one component type.
    void LoadUnit(const TableLine& line, const std::function<void(const PictureRow&)>& claim);
    // KIND ID NAME SIZE|W H [STYLE] [COLOUR] [border=N]: one picture.
    [[nodiscard]] PictureRow PictureOf(const TableLine& line) const;
    // font ID NAME FACE PIXELS COLOUR, over a face read before it.
    [[nodiscard]] FontRow FontOf(const TableLine& line) const;

    std::map<std::string, std::uint32_t> colours_;
    std::vector<PictureRow> pictures_;
    std::vector<FaceRow> faces_; // reserved up front: fonts point into it
    std::vector<FontRow> fonts_;
};

} // namespace MV::TOOLS
