#pragma once
// The preset of a sound: the instrument's state document (root "tv-instrument-chunk") and the order numbers the
// browser gives the sound under each tag path, kept in the document as "preset-ordering-collection".

#include "gp/storage/Stream.h"
#include "gp/xml/XmlDocument.h"

#include <cstdint>
#include <map>
#include <string>

namespace MV::PM::PRS {

// Raw preset payloads of the previous version start with these 8 bytes instead of XML.
constexpr std::string_view kLegacyPresetMarker = "TVwithVN";

// The "preset-ordering-collection" child of an instrument state's root: written in place of an earlier one, and read
// into the table, where the first number given for a path is kept.
void WriteOrderingElement(GP::XmlNode& root, const std::map<std::u16string, std::uint32_t>& ordering);
void ReadOrderingElement(const GP::XmlNode& root, std::map<std::u16string, std::uint32_t>& ordering);

class PresetTreeDocument {
public:
    // Writes the ordering into the tree, then the tree framed. False when the tree is empty or the stream fails.
    [[nodiscard]] bool WriteTree(GP::Stream& stream);
    // A framed document of at most rawSize bytes, then its ordering. A previous-version payload leaves the tree as
    // it is and succeeds; text that is not XML fails.
    [[nodiscard]] bool ReadTree(GP::Stream& stream, std::int64_t rawSize);
    // Takes a copy of the document and its ordering (added to the table, which is not cleared first).
    [[nodiscard]] bool LoadFromXml(const GP::XmlDocument& source);
    // True when the next 8 bytes are the previous version's marker; the position is kept.
    [[nodiscard]] static bool IsLegacyPresetData(GP::Stream& stream);

    void WriteOrdering();
    void ReadOrdering();

    GP::XmlDocument document;
    // Tag path text to order number, ascending by code units; the first number given for a path is kept.
    std::map<std::u16string, std::uint32_t> ordering;
};

} // namespace MV::PM::PRS
