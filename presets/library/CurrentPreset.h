#pragma once
// What the instrument's state document keeps for the library: the current preset's "metadata" (name, author,
// comment, vendor, and the tag paths the browser has selected for it), the order numbers it has under each tag path
// ("preset-ordering-collection") and the browser's selected tag path ("active-tag-path"). An instance restored
// from the document shows the same current preset.

#include "gp/xml/XmlDocument.h"
#include "presets/store/TagPath.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace MV::PM::MGR {

class Preset;

struct CurrentPreset {
    std::u16string name;
    std::u16string author;
    std::u16string comment;
    std::u16string vendor;
    // Tag path texts, root included, in the browser's order: "tag-collection" inside "metadata".
    std::vector<std::u16string> tags;
    std::map<std::u16string, std::uint32_t> ordering;
    // None until the browser selected a path.
    std::optional<DB::TagPath> activeTagPath;

    // Name, author and comment of a preset that was loaded or saved; the order numbers stay the browser's.
    void TakeFrom(const Preset& preset);
    // Appends the parts to the document's root: "metadata" with each attribute that is not empty (and its tags when
    // there are any), the order numbers
    // when there are any, the tag path when there is one.
    void Write(GP::XmlNode& root) const;
    // The root's "metadata" element (made when missing) names this preset: every attribute set, empty ones too, so
    // that a reader of the document takes exactly these texts.
    void ReplaceMetadata(GP::XmlNode& root) const;
    // Reads the parts of a document's root; a part that is missing is cleared. A tag path is taken only with all
    // four attributes.
    void Read(const GP::XmlNode& root);

    bool operator==(const CurrentPreset&) const = default;
};

} // namespace MV::PM::MGR
