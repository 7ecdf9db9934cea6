/*
 * Builds the theme from parsed table lines, checking each row as it is read. Load sends every line
 * by its first word to the colour map, the faces, FontOf, LoadUnit or, for all other words,
 * PictureOf, and claims ids and names before a row is stored. Rows are resolved against what has
 * been read so far, so a colour must come before the rows that use it, a face before its fonts,
 * and a font before a unit that letters with it. The first mistake throws TableError and ends the
 * load.
 */
#include "tools/formc/src/Theme.h"

#include <set>
#include <string_view>

namespace MV::TOOLS {
namespace {

// The sizes a font row may ask for, and the largest side of a picture, in pixels.
constexpr std::int32_t kSmallestFontPixels = 10;
constexpr std::int32_t kLargestFontPixels = 256;
constexpr std::int32_t kLargestPictureSide = 4096;
// A picture row's setting of the plate border that stays fixed when the picture is stretched.
constexpr std::string_view kBorderKey = "border=";

// Ties the first word of a picture row to its kind and tells PictureOf whether one or two size
// columns follow the name.
struct KindRow {
    const char* word;
    PictureKind kind;
    bool square; // one size for width and height
};

// PictureKind::Unit has no entry: Load hands unit rows to LoadUnit before this list is searched.
constexpr KindRow kKinds[] = {
    {"knob", PictureKind::Knob, true},
    {"switch", PictureKind::Switch, false},
    {"button", PictureKind::Button, false},
    {"lamp", PictureKind::Lamp, true},
    {"fader", PictureKind::Fader, false},
    {"track", PictureKind::Track, false},
    {"meter", PictureKind::Meter, false},
    {"segment", PictureKind::Segment, false},
    {"scrollthumb", PictureKind::ScrollThumb, false},
    {"scrolltrack", PictureKind::ScrollTrack, false},
    {"plate", PictureKind::Plate, false},
    {"icon", PictureKind::Icon, true},
    {"expander", PictureKind::Expander, true},
    {"rocker", PictureKind::Rocker, false},
    {"tab", PictureKind::Tab, false},
    {"category", PictureKind::Category, false},
    {"cell", PictureKind::Cell, false},
    {"stars", PictureKind::Stars, false},
};

// The frame count follows from the kind alone and cannot be set in the table. Leaving out a
// default lets a compiler warn when a new kind is not handled here; the last return only serves
// values outside the enumeration.
std::int32_t FramesOf(PictureKind kind) {
    switch (kind) {
    case PictureKind::Knob:
        return Theme::kKnobFrames;
    case PictureKind::Rocker:
        return Theme::kRockerFrames;
    case PictureKind::Switch:
    case PictureKind::Button:
    case PictureKind::Tab:
        return Theme::kSwitchFrames;
    case PictureKind::Cell:
        return Theme::kCellFrames;
    case PictureKind::Stars:
        return Theme::kStarFrames;
    case PictureKind::Lamp:        // off, on
    case PictureKind::Fader:       // normal, disabled
    case PictureKind::Meter:       // unlit, lit
    case PictureKind::ScrollThumb: // normal, hover
    case PictureKind::Icon:        // normal, lit
        return 2;
    case PictureKind::Expander: // closed, open, none (a leaf)
        return 3;
    case PictureKind::Track:
    case PictureKind::Segment:
    case PictureKind::ScrollTrack:
    case PictureKind::Plate:
    case PictureKind::Category:
    case PictureKind::Unit:
        return 1;
    }
    return 1;
}

// The count includes the row's keyword, and a quoted word with spaces counts as one.
void Need(const TableLine& line, std::size_t words, const char* form) {
    if (line.words.size() != words) throw TableError(line, std::string("expected: ") + form);
}

// The variants the skin painter knows; any other word is a mistake in the table.
void CheckStyle(const PictureRow& row) {
    // An empty string in the list means that the style may be left out. Returning from the lambda
    // accepts the row; running past the loop refuses it.
    const auto allow = [&](std::initializer_list<const char*> styles) {
        for (const char* s : styles)
            if (row.style == s) return;
        std::string all;
        // The separator depends on the text gathered so far, so a leading empty style leaves no
        // stray comma: for "" and "flat" the message lists just flat. Keep the empty entry first
        // in each list.
        for (const char* s : styles)
            all += all.empty() ? std::string(s) : std::string(", ") + s;
        throw TableError(row.line, "a " + row.line.words[0] + " is one of: " + all);
    };
    // Knobs, icons, tabs and categories have no empty entry in their lists, so their rows must
    // name a style.
    switch (row.kind) {
    case PictureKind::Knob:
        allow({"cap", "ring", "light"});
        break;
    case PictureKind::Icon:
        allow({"power", "menu", "close", "left", "right", "up", "down", "plus", "minus", "gear", "reel", "screw"});
        break;
    case PictureKind::Plate:
        allow({"", "flat"});
        break;
    case PictureKind::Button:
        // A transport button carries its symbol; ".lit" shows it lit in every state (a state picture).
        allow({"",    "menu",    "play", "stop", "record", "rewind",   "wind",       "loop",    "load",      "save",
               "dub", "recplay", "undo", "redo", "clear",  "play.lit", "record.lit", "dub.lit", "clear.lit", "foot"});
        break;
    case PictureKind::Segment:
        allow({"", "unlit"});
        break;
    case PictureKind::Meter:
        allow({"", "bar"});
        break;
    case PictureKind::Fader:
        allow({"", "min", "max"});
        break;
    case PictureKind::Tab:
    case PictureKind::Category:
        allow({"amp", "drive", "mod", "eq", "dynamics", "space", "tools", "modifier"});
        break;
    default:
        // These kinds have no variants. A word lands in style when it is neither a border setting
        // nor a known colour, so here it is reported as a colour.
        if (!row.style.empty()) throw TableError(row.line, "unknown colour " + row.style);
    }
}

// The units the skin painter draws, and what their displays show.
constexpr const char* kUnitShapes[] = {"pedal", "treadle", "head", "combo",  "cabinet", "console",
                                       "rack",  "module",  "tape", "looper", "rotary",  "spring"};
constexpr const char* kUnitScreens[] = {"sine",  "envelope", "steps", "level",  "curve",  "graphic", "echo",
                                        "decay", "grains",   "split", "routes", "needle", "mic"};

// N is deduced from the array, so a list can grow without a count to keep in step.
template <std::size_t N>
bool OneOf(const std::string& word, const char* const (&words)[N]) {
    for (const char* w : words)
        if (word == w) return true;
    return false;
}

template <std::size_t N>
std::string ListOf(const char* const (&words)[N]) {
    std::string all;
    for (const char* w : words)
        all += all.empty() ? std::string(w) : std::string(", ") + w;
    return all;
}

} // namespace

// Makes up to two pictures from one row. The shared look is filled in and checked once, then
// copied for the strip and for the large picture. The frame count keeps its default of 1. With "-"
// for both ids the row is still checked but adds no picture.
void Theme::LoadUnit(const TableLine& line, const std::function<void(const PictureRow&)>& claim) {
    if (line.words.size() < 6) throw TableError(line, "expected: unit SMALL LARGE NAME SHAPE COLOUR ...");
    PictureRow row;
    row.kind = PictureKind::Unit;
    row.name = line.words[3];
    row.style = line.words[4];
    row.colour = line.words[5];
    row.line = line;
    // Shape and colour are checked before any id is claimed. The colour's value is thrown away:
    // the lookup is made for its error on an unknown name, and the row keeps the name.
    if (!OneOf(row.style, kUnitShapes)) throw TableError(line, "a unit is one of: " + ListOf(kUnitShapes));
    (void)Colour(line, row.colour);
    UnitLook& look = row.unit;
    // Settings may stand in any order, and a later one replaces an earlier one of the same key.
    for (std::size_t next = 6; next < line.words.size(); ++next) {
        const std::string& word = line.words[next];
        // Quotes anywhere in a word make the whole word the caption, so settings must be written
        // bare: screen="echo" would become the caption screen=echo.
        if (line.quoted[next]) {
            look.caption = word;
            continue;
        }
        // knobs=4 splits into knobs and 4. Without an equals sign the whole word is the key and
        // the value is empty.
        const std::size_t eq = word.find('=');
        const std::string key = word.substr(0, eq), value = eq == std::string::npos ? "" : word.substr(eq + 1);
        // Reads the value as a count from 0 to the given limit; knobs=17 fails with "knobs is 0 to
        // 16".
        const auto count = [&](std::int32_t most) {
            const std::int32_t n = ToInt(line, value);
            if (n < 0 || n > most) throw TableError(line, key + " is 0 to " + std::to_string(most));
            return n;
        };
        if (key == "panel") {
            (void)Colour(line, value);
            look.panel = value;
        } else if (key == "letter") {
            // Only fonts from earlier rows are found here. The look keeps the font's name rather
            // than the pointer, which a later font row could invalidate by growing fonts_.
            if (FindFont(value) == nullptr) throw TableError(line, "unknown font " + value);
            look.lettering = value;
        } else if (key == "screen") {
            if (!OneOf(value, kUnitScreens)) throw TableError(line, "a screen is one of: " + ListOf(kUnitScreens));
            look.screen = value;
        } else if (key == "knobs") {
            look.knobs = count(16);
        } else if (key == "speakers") {
            look.speakers = count(8);
        } else if (key == "sliders") {
            look.sliders = count(16);
        } else if (key == "switches") {
            look.switches = count(3);
        } else if (key == "steps") {
            look.steps = count(16);
        } else {
            throw TableError(line, "unknown unit setting " + word);
        }
    }
    // Either picture may be drawn by another type's row ("-"), where the catalogue lets two types share one.
    for (const bool large : {false, true}) {
        // The strip comes first, from words[1], then the large picture from words[2].
        const std::string& id = line.words[large ? 2 : 1];
        if (id == "-") continue;
        PictureRow picture = row;
        picture.id = ToInt(line, id);
        picture.unit.large = large;
        picture.width = large ? kUnitLargeSize : kUnitStripWidth;
        picture.height = large ? kUnitLargeSize : kUnitStripHeight;
        // Both pictures are claimed in the same set of names, so the large one needs a name of its
        // own; FindPicture finds it as NAME.large.
        if (large) picture.name += ".large";
        claim(picture);
        pictures_.push_back(std::move(picture));
    }
}

void Theme::Load(const std::vector<TableLine>& lines) {
    // These sets live for one call, so repeats are detected among the lines passed together.
    std::set<std::int32_t> pictureIds, fontIds, faceIds;
    // Pictures, fonts and faces are named apart: a button font may share its picture's name.
    std::map<const std::set<std::int32_t>*, std::set<std::string>> names;
    std::size_t faceCount = 0;
    for (const TableLine& line : lines)
        if (line.words[0] == "face") ++faceCount;
    // FontOf stores the address of an element of faces_. Face rows may also follow font rows, and
    // a reallocation at that point would leave the earlier fonts with dangling pointers, so the
    // final number is counted beforehand.
    faces_.reserve(faceCount);
    // The address of the id set doubles as the key to its names, so one argument selects both
    // checks. A picture and a font may both have id 7, but two pictures may not, whether they come
    // from a unit row or a plain one.
    const auto claim = [&](const TableLine& line, std::set<std::int32_t>& ids, std::int32_t id,
                           const std::string& name) {
        if (id <= 0) throw TableError(line, "an id must be 1 or more");
        if (!ids.insert(id).second) throw TableError(line, "repeated id " + std::to_string(id));
        if (!names[&ids].insert(name).second) throw TableError(line, "repeated name " + name);
    };
    for (const TableLine& line : lines) {
        const std::string& what = line.words[0];
        if (what == "colour") {
            Need(line, 3, "colour NAME RRGGBB[AA]");
            // A repeated colour replaces the earlier value without an error. Fonts already read
            // keep the old value, because FontOf resolves it at once, while pictures hold the name
            // and get the last value when it is looked up.
            colours_[line.words[1]] = ToColour(line, line.words[2]);
            continue;
        }
        if (what == "face") {
            Need(line, 5, "face ID NAME FILE LICENCE");
            FaceRow face{ToInt(line, line.words[1]), line.words[2], line.words[3], line.words[4]};
            claim(line, faceIds, face.id, face.name);
            faces_.push_back(face);
            continue;
        }
        if (what == "font") {
            const FontRow font = FontOf(line);
            claim(line, fontIds, font.id, font.name);
            fonts_.push_back(font);
            continue;
        }
        if (what == "unit") {
            // LoadUnit stores its pictures itself, as it may claim two ids for one line; the
            // lambda lends it this call's sets.
            LoadUnit(line, [&](const PictureRow& row) { claim(line, pictureIds, row.id, row.name); });
            continue;
        }
        PictureRow row = PictureOf(line);
        claim(line, pictureIds, row.id, row.name);
        pictures_.push_back(std::move(row));
    }
}

// Reads one row without storing it or claiming its id; Load does both afterwards.
PictureRow Theme::PictureOf(const TableLine& line) const {
    const std::string& what = line.words[0];
    const KindRow* kind = nullptr;
    for (const KindRow& k : kKinds)
        if (what == k.word) kind = &k;
    if (kind == nullptr) throw TableError(line, "unknown row kind " + what);
    // KIND ID NAME SIZE|W H [STYLE] [COLOUR] [border=N]
    if (line.words.size() < 4) throw TableError(line, "expected: KIND ID NAME SIZE ...");
    PictureRow row;
    row.kind = kind->kind;
    row.id = ToInt(line, line.words[1]);
    row.name = line.words[2];
    row.line = line;
    // Index of the first optional word: 4 after a single size, 5 after width and height. A row
    // "knob 20 gain 48 cap" is 48 by 48 and its options start at cap.
    std::size_t next = 4;
    row.width = ToInt(line, line.words[3]);
    row.height = row.width;
    if (!kind->square) {
        if (line.words.size() < 5) throw TableError(line, "expected: KIND ID NAME WIDTH HEIGHT ...");
        row.height = ToInt(line, line.words[4]);
        next = 5;
    }
    // The limit holds for one frame, not for the stacked strip: a knob of 48 pixels with 130
    // frames makes a strip 6240 pixels tall.
    if (row.width <= 0 || row.height <= 0 || row.width > kLargestPictureSide || row.height > kLargestPictureSide)
        throw TableError(line, "a picture is 1 to " + std::to_string(kLargestPictureSide) + " pixels on each side");
    // The order of the tests settles what a word means. A defined colour wins over a style, so a
    // colour named like a style would hide that style. The last colour given counts, while a
    // second word that is no colour is an error.
    for (; next < line.words.size(); ++next) {
        const std::string& word = line.words[next];
        // Searching backwards from position 0 matches only at the start of the word, which makes
        // this a prefix test.
        if (word.rfind(kBorderKey, 0) == 0) {
            row.fixedBorder = ToInt(line, word.substr(kBorderKey.size()));
        } else if (colours_.count(word) != 0) {
            row.colour = word;
        } else if (row.style.empty()) {
            row.style = word;
        } else {
            throw TableError(line, "unknown colour " + word);
        }
    }
    // Checked after the loop, because the style may stand behind the colour or the border and may
    // also be missing.
    CheckStyle(row);
    row.frames = FramesOf(row.kind);
    return row;
}

// Resolves the face to a pointer and the colour to its value, so a font needs no further lookup by
// name.
FontRow Theme::FontOf(const TableLine& line) const {
    Need(line, 6, "font ID NAME FACE PIXELS COLOUR");
    FontRow font{ToInt(line, line.words[1]), line.words[2], nullptr, ToInt(line, line.words[4]),
                 Colour(line, line.words[5])};
    // Takes the address of the element in faces_, not of a copy; it stays valid because Load
    // reserved the room.
    for (const FaceRow& face : faces_)
        if (face.name == line.words[3]) font.face = &face;
    if (font.face == nullptr) throw TableError(line, "unknown face " + line.words[3]);
    // This bound also refuses zero and negative sizes.
    if (font.pixels < kSmallestFontPixels)
        throw TableError(line, "text is never smaller than " + std::to_string(kSmallestFontPixels) + " pixels");
    if (font.pixels > kLargestFontPixels)
        throw TableError(line, "a font is at most " + std::to_string(kLargestFontPixels) + " pixels");
    return font;
}

// A colour defined as 00000000 gives 0 as well, so the result alone does not tell whether the name
// exists.
std::uint32_t Theme::Colour(const std::string& name) const {
    const auto found = colours_.find(name);
    return found != colours_.end() ? found->second : 0;
}

// The form for names written in a table: an unknown one is an error at its line instead of 0.
std::uint32_t Theme::Colour(const TableLine& line, const std::string& name) const {
    const auto found = colours_.find(name);
    if (found == colours_.end()) throw TableError(line, "unknown colour " + name);
    return found->second;
}

// The pointer refers to an element of pictures_ and holds only until another picture is added. An
// unknown name gives nullptr.
const PictureRow* Theme::FindPicture(const std::string& name) const {
    for (const PictureRow& row : pictures_)
        if (row.name == name) return &row;
    return nullptr;
}

// LoadUnit calls this during the load, when it sees just the fonts read up to then.
const FontRow* Theme::FindFont(const std::string& name) const {
    for (const FontRow& row : fonts_)
        if (row.name == name) return &row;
    return nullptr;
}

} // namespace MV::TOOLS
