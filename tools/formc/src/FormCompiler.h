#pragma once
// Turns form descriptions into "FRM" records, and the theme table into the picture map, the font map and the font
// records. The records are written by the library's own classes: the compiler builds each form with its controls
// through their setters and lets the form write itself, so a compiled form reads back exactly as it was described.
//
// A description, one statement a line ('#' comments, "quoted words" keep spaces):
//   form ID size=W,H [background=PICTURE|colour=RRGGBB] [hint=TEXT]  starts a form; the lines below fill it
//   style NAME CLASS|STYLE [key=value ...]                          names a class with settings
//   CLASS|STYLE ID [key=value ...]                                  one control; later settings win
//   row at=X,Y [gap=N] ... end / grid at=X,Y columns=N cell=W,H ... end  place the controls inside them
// A control's size comes from its picture unless size=W,H is given; caption=TEXT puts a label (id + 1000) below it
// (in a row, every caption on one line under the tallest control).
//
// Settings by class, besides hint=, layer=, picture=, size= and at=:
//   Label, Switch, ButtonMenu, Selector, ValueEdit  text, font, align, colour and their own (see the builders)
//   List2        font headerfont selectedfont noheader selection=none|single|multiple rowspacing columnspacing
//                columnwidth (rows fit the cell font) unsortable drag drop align colour cellcolour headercolour
//                selectioncolour
//                disabledcolour barcolour icons=ID,ID icongap
//   "Tree View"  font picture (expander icons) rowheight (0: from the font) rowspacing indent icongap multiselect
//                colour rowcolour selectioncolour barcolour
//   List         font selection rowspacing columnspacing grid unsortable colour headercolour selectioncolour
//                selectionovertext picture (first icon strip)
//   TextEdit     text font align colour multiline readonly password
//   Scope        trace line colour mode=line|bars|barsline|middle
//   ShadeArea    colour unfilled;  LevelMonitor picture;  SubForm, StackedSubForm form=ID formclass=NAME
// The rows of lists and trees are the application's; a form states only their look.

#include "tools/formc/src/Theme.h"

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace MV::TOOLS {

struct CompiledResource {
    std::string type;
    std::int32_t id = 0;
    std::vector<unsigned char> bytes;
};

// The ids of the maps the compiler writes: one picture map and one font map for every form.
constexpr std::int32_t kPictureMapId = 1;
constexpr std::int32_t kFontMapId = 1;
// The about box keeps resource managers of its own, over maps of this id; they hold the same pictures and fonts.
constexpr std::int32_t kAboutMapId = 10000;
// A caption takes its control's id plus this.
constexpr std::int32_t kCaptionIdOffset = 1000;

class FormCompiler {
public:
    // The library must be started (InitMGL) while the compiler runs: controls are made by class name.
    explicit FormCompiler(const Theme& theme)
        : theme_(theme) {}

    // The forms of one description; an error (TableError) names the file and line.
    [[nodiscard]] std::vector<CompiledResource> Compile(std::string_view text, const std::string& file);
    // The "PM" map of every picture and the "FM" map and "FNT" record of every font.
    [[nodiscard]] std::vector<CompiledResource> CompileTheme() const;

private:
    const Theme& theme_;
    std::set<std::int32_t> formIds_;
};

} // namespace MV::TOOLS
