#include "tools/formc/src/Theme.h"

#include <set>

namespace MV::TOOLS {
namespace {

struct KindRow {
    const char* word;
    PictureKind kind;
    bool square; // one size for width and height
};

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
};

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
        return 1;
    }
    return 1;
}

void Need(const TableLine& line, std::size_t words, const char* form) {
    if (line.words.size() != words) throw TableError(line, std::string("expected: ") + form);
}

// The variants the skin painter knows; any other word is a mistake in the table.
void CheckStyle(const PictureRow& row) {
    const auto allow = [&](std::initializer_list<const char*> styles) {
        for (const char* s : styles)
            if (row.style == s) return;
        std::string all;
        for (const char* s : styles)
            all += all.empty() ? std::string(s) : std::string(", ") + s;
        throw TableError(row.line, "a " + row.line.words[0] + " is one of: " + all);
    };
    switch (row.kind) {
    case PictureKind::Knob:
        allow({"cap", "ring", "light"});
        break;
    case PictureKind::Icon:
        allow({"power", "menu", "close", "left", "right", "up", "down", "plus", "minus", "gear"});
        break;
    case PictureKind::Plate:
        allow({"", "flat"});
        break;
    case PictureKind::Button:
        allow({"", "menu", "foot"});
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
        if (!row.style.empty()) throw TableError(row.line, "unknown colour " + row.style);
    }
}

} // namespace

void Theme::Load(const std::vector<TableLine>& lines) {
    std::set<std::int32_t> pictureIds, fontIds, faceIds;
    // Pictures, fonts and faces are named apart: a button font may share its picture's name.
    std::map<const std::set<std::int32_t>*, std::set<std::string>> names;
    std::size_t faceCount = 0;
    for (const TableLine& line : lines)
        if (line.words[0] == "face") ++faceCount;
    faces_.reserve(faceCount);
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
            Need(line, 6, "font ID NAME FACE PIXELS COLOUR");
            FontRow font{ToInt(line, line.words[1]), line.words[2], nullptr, ToInt(line, line.words[4]),
                         Colour(line, line.words[5])};
            for (const FaceRow& face : faces_)
                if (face.name == line.words[3]) font.face = &face;
            if (font.face == nullptr) throw TableError(line, "unknown face " + line.words[3]);
            if (font.pixels < 10) throw TableError(line, "text is never smaller than 10 pixels");
            if (font.pixels > 256) throw TableError(line, "a font is at most 256 pixels");
            claim(line, fontIds, font.id, font.name);
            fonts_.push_back(font);
            continue;
        }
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
        std::size_t next = 4;
        row.width = ToInt(line, line.words[3]);
        row.height = row.width;
        if (!kind->square) {
            if (line.words.size() < 5) throw TableError(line, "expected: KIND ID NAME WIDTH HEIGHT ...");
            row.height = ToInt(line, line.words[4]);
            next = 5;
        }
        if (row.width <= 0 || row.height <= 0 || row.width > 4096 || row.height > 4096)
            throw TableError(line, "a picture is 1 to 4096 pixels on each side");
        for (; next < line.words.size(); ++next) {
            const std::string& word = line.words[next];
            if (word.rfind("border=", 0) == 0) {
                row.fixedBorder = ToInt(line, word.substr(7));
            } else if (colours_.count(word) != 0) {
                row.colour = word;
            } else if (row.style.empty()) {
                row.style = word;
            } else {
                throw TableError(line, "unknown colour " + word);
            }
        }
        CheckStyle(row);
        row.frames = FramesOf(row.kind);
        claim(line, pictureIds, row.id, row.name);
        pictures_.push_back(std::move(row));
    }
}

std::uint32_t Theme::Colour(const std::string& name) const {
    const auto found = colours_.find(name);
    return found != colours_.end() ? found->second : 0;
}

std::uint32_t Theme::Colour(const TableLine& line, const std::string& name) const {
    const auto found = colours_.find(name);
    if (found == colours_.end()) throw TableError(line, "unknown colour " + name);
    return found->second;
}

const PictureRow* Theme::FindPicture(const std::string& name) const {
    for (const PictureRow& row : pictures_)
        if (row.name == name) return &row;
    return nullptr;
}

const FontRow* Theme::FindFont(const std::string& name) const {
    for (const FontRow& row : fonts_)
        if (row.name == name) return &row;
    return nullptr;
}

} // namespace MV::TOOLS
