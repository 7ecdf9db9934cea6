/*
 * Stores a tag path on an XML element and reads it back, both through one name table whose index
 * is the path level.
 */
#include "browser/controller/TagPathAttributes.h"

#include <array>

namespace MV::TAV::GUI {

namespace {
constexpr std::array<const char*, 4> kAttributes = {"tag-prefix", "root-level-tag", "first-level-tag",
                                                    "second-level-tag"};
}

void WriteTagPathAttributes(const MV::DB::TagPath& path, GP::XmlNode& element) {
    // Levels deeper than the path go out as empty text, because the reader reports a missing
    // attribute as an incomplete path.
    for (unsigned level = 0; level < kAttributes.size(); ++level)
        element.SetAttributeA(kAttributes[level], level <= path.GetDepth() ? path.GetLevel(level) : std::u16string{});
}

bool ReadTagPathAttributes(const GP::XmlNode& element, MV::DB::TagPath& path) {
    path.Clear();
    std::array<std::u16string, 4> parts;
    bool complete = true;
    unsigned read = 0;
    for (; read < kAttributes.size(); ++read) {
        if (!element.GetAttributeA(kAttributes[read], parts[read])) {
            complete = false;
            break;
        }
    }
    path.SetRoot(parts[0]);
    // Each level up to the last one that holds a text.
    unsigned depth = 0;
    // An empty level between filled ones still counts: with texts at 1 and 3 only, depth becomes 3
    // and level 2 is set empty.
    for (unsigned level = 1; level < read; ++level)
        if (!parts[level].empty()) depth = level;
    if (depth >= 1) path.SetFirstLevel(parts[1]);
    if (depth >= 2) path.SetSecondLevel(parts[2]);
    if (depth >= 3) path.SetThirdLevel(parts[3]);
    return complete;
}

} // namespace MV::TAV::GUI
