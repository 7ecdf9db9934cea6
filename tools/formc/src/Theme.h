#pragma once
// The theme table: the skin's colours, its typefaces and fonts, and every picture it draws, each with its id. The
// skin generator paints the pictures of this table; the form compiler reads it to name pictures and fonts and to
// give each picture its map entry, so both agree on every size and frame count.

#include "tools/formc/src/Table.h"

#include <cstdint>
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
    Tab,      // a category tab: the switch states, with the category's emblem
    Category, // a category's emblem on a small face plate, for the component box's cells
    Cell      // the frame of a component box cell: normal, hover, selected, selected hover, pressed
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
    // Switches and buttons: off and on, pressed off and on, hover off and on, disabled.
    static constexpr std::int32_t kSwitchFrames = 7;
    static constexpr std::int32_t kCellFrames = 5;

    void Load(const std::vector<TableLine>& lines);

    [[nodiscard]] std::uint32_t Colour(const std::string& name) const; // 0 when unknown
    [[nodiscard]] std::uint32_t Colour(const TableLine& line, const std::string& name) const;
    [[nodiscard]] const PictureRow* FindPicture(const std::string& name) const;
    [[nodiscard]] const FontRow* FindFont(const std::string& name) const;
    [[nodiscard]] const std::vector<PictureRow>& Pictures() const { return pictures_; }
    [[nodiscard]] const std::vector<FontRow>& Fonts() const { return fonts_; }
    [[nodiscard]] const std::vector<FaceRow>& Faces() const { return faces_; }

private:
    std::map<std::string, std::uint32_t> colours_;
    std::vector<PictureRow> pictures_;
    std::vector<FaceRow> faces_; // reserved up front: fonts point into it
    std::vector<FontRow> fonts_;
};

} // namespace MV::TOOLS
