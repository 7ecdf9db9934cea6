/*
 * Keeps a sound's state document and its table of order numbers together: the table is written
 * into the XML before the document is saved and merged back after it is parsed. ReadTree first
 * peeks for the binary payload marker and takes another path for it. The ordering element
 * functions work on a bare root node, so they can also serve a document held elsewhere.
 */
#include "presets/sound/PresetTreeDocument.h"

#include "gp/text/Numbers.h"
#include "presets/library/Preset.h"

#include <cstring>

namespace MV::PM::PRS {

bool PresetTreeDocument::WriteTree(GP::Stream& stream) {
    WriteOrdering();
    return document.Write(stream, true);
}

bool PresetTreeDocument::ReadTree(GP::Stream& stream, std::int64_t rawSize) {
    if (IsLegacyPresetData(stream)) {
        // A preset payload in binary form: read through a preset of its own, which is then dropped (the sound is
        // imported through the previous version's preset path, not as a tree). The read takes the chunk's bytes.
        PM::MGR::Preset payload;
        return payload.LoadPayload(stream, rawSize) && stream.IsGood();
    }
    if (!document.Parse(stream, 0)) return false;
    ReadOrdering();
    return true;
}

bool PresetTreeDocument::LoadFromXml(const GP::XmlDocument& source) {
    // The copy is made by writing the source out as XML and parsing it again.
    GP::MemoryStream memory;
    if (!memory.GetMemoryStorage().OpenGrowingByFactor(GP::StorageMode::ReadWrite, 1024, 0.5f)) return false;
    if (!source.Write(memory, true)) return false;
    // Writing left the position at the end; parsing has to begin at the first byte.
    memory.GetMemoryStorage().Seek(0, GP::SeekOrigin::Begin);
    if (!document.Parse(memory, 0)) return false;
    ReadOrdering();
    return true;
}

bool PresetTreeDocument::IsLegacyPresetData(GP::Stream& stream) {
    GP::IStorage* storage = stream.GetStorage();
    if (!storage) return false;
    const std::int64_t position = storage->Tell();
    char bytes[8] = {};
    const std::size_t got = stream.Read(bytes, sizeof bytes);
    // Put back even after a short read, since ReadTree parses from the same place when there is no
    // marker.
    storage->Seek(position, GP::SeekOrigin::Begin);
    return got == sizeof bytes && std::memcmp(bytes, kLegacyPresetMarker.data(), sizeof bytes) == 0;
}

void WriteOrderingElement(GP::XmlNode& root, const std::map<std::u16string, std::uint32_t>& ordering) {
    GP::XmlNode old;
    // An earlier collection is removed whole, so paths no longer in the table vanish too; an empty
    // table leaves an empty collection element.
    if (GP::FindKeyedChild(root, u"preset-ordering-collection", old)) root.RemoveChild(old);
    GP::XmlNode collection;
    if (!root.AppendElementA("preset-ordering-collection", nullptr, &collection)) return;
    for (const auto& [path, number] : ordering) {
        GP::XmlNode entry;
        if (!collection.AppendElementA("preset-ordering", nullptr, &entry)) return;
        (void)entry.SetAttributeA("tag-path", path);
        std::u16string text;
        GP::AssignUInt32ToWString(text, number);
        (void)entry.SetAttributeA("order-number", text);
    }
}

void ReadOrderingElement(const GP::XmlNode& root, std::map<std::u16string, std::uint32_t>& ordering) {
    GP::XmlNode collection;
    if (!GP::FindKeyedChild(root, u"preset-ordering-collection", collection)) return;
    GP::XmlNode entry = collection;
    // The entry starts as the collection itself, and this call moves it to the first child.
    if (!entry.FirstChildElement()) return;
    do {
        std::u16string path;
        std::u16string number;
        (void)entry.GetAttributeA("tag-path", path);
        (void)entry.GetAttributeA("order-number", number);
        // With 3 in the table for a path, a later 7 is ignored. Entries without a path are passed
        // over.
        if (!path.empty()) ordering.try_emplace(path, GP::ParseUInt32FromWString(number));
    } while (entry.NextSiblingElement());
}

void PresetTreeDocument::WriteOrdering() {
    GP::XmlNode root;
    if (document.GetRootElement(root)) WriteOrderingElement(root, ordering);
}

void PresetTreeDocument::ReadOrdering() {
    GP::XmlNode root;
    if (document.GetRootElement(root)) ReadOrderingElement(root, ordering);
}

} // namespace MV::PM::PRS
