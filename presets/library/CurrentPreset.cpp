/*
 * Moves the library's current-preset record between a CurrentPreset and the root element of a
 * state document. Write appends elements to a root, Read resets the record and fills it from them,
 * and ReplaceMetadata rewrites only the metadata attributes of a root that may already hold some.
 * One attribute table drives all three, so they agree on names and fields, while TakeFrom fills
 * part of the same record from a Preset.
 */
#include "presets/library/CurrentPreset.h"

#include "presets/library/Preset.h"
#include "presets/sound/PresetTreeDocument.h"

#include <array>
#include <utility>

namespace MV::PM::MGR {

namespace {

// Pairs each attribute with a pointer to the member that holds its text. A field added here is
// written, replaced and read without further code.
constexpr std::array<std::pair<const char*, std::u16string CurrentPreset::*>, 4> kMetadata = {{
    {"preset-name", &CurrentPreset::name},
    {"preset-author", &CurrentPreset::author},
    {"preset-comment", &CurrentPreset::comment},
    {"preset-vendor", &CurrentPreset::vendor},
}};

// The tag path's root and its three levels.
constexpr std::array<const char*, 4> kTagPathAttributes = {"tag-prefix", "root-level-tag", "first-level-tag",
                                                           "second-level-tag"};

// The "tag" children of a "tag-collection", each by its "name"; elements without one are passed over.
std::vector<std::u16string> ReadTags(const GP::XmlNode& collection) {
    std::vector<std::u16string> tags;
    // The one handle starts on the collection, steps down to its first child and then along the
    // siblings. Document order and repeated names are kept.
    GP::XmlNode tag = collection;
    for (bool more = tag.FirstChildElement(); more; more = tag.NextSiblingElement()) {
        std::u16string name;
        if (tag.HasName("tag") && tag.GetAttributeA("name", name)) tags.push_back(std::move(name));
    }
    return tags;
}

} // namespace

// Vendor, tags, ordering and activeTagPath keep their earlier values, because a Preset is asked
// for three texts only.
void CurrentPreset::TakeFrom(const Preset& preset) {
    name = preset.GetName();
    author = preset.GetAttribute(Preset::kAuthorAttribute);
    comment = preset.GetComment();
}

void CurrentPreset::ReplaceMetadata(GP::XmlNode& root) const {
    GP::XmlNode metadata;
    // An element already there is reused, so its tag collection stays. A second one is not
    // appended beside it.
    if (!GP::FindKeyedChild(root, u"metadata", metadata) && !root.AppendElementA("metadata", nullptr, &metadata))
        return;
    for (const auto& [attribute, field] : kMetadata)
        (void)metadata.SetAttributeA(attribute, this->*field);
}

// Appends without searching for existing elements, so it expects a root that does not hold these
// parts yet.
void CurrentPreset::Write(GP::XmlNode& root) const {
    GP::XmlNode metadata;
    if (root.AppendElementA("metadata", nullptr, &metadata)) {
        for (const auto& [attribute, field] : kMetadata)
            if (!(this->*field).empty()) (void)metadata.SetAttributeA(attribute, this->*field);
        GP::XmlNode collection;
        if (!tags.empty() && metadata.AppendElementA("tag-collection", nullptr, &collection))
            for (const std::u16string& tag : tags) {
                GP::XmlNode element;
                if (collection.AppendElementA("tag", nullptr, &element)) (void)element.SetAttributeA("name", tag);
            }
    }
    if (!ordering.empty()) PRS::WriteOrderingElement(root, ordering);
    GP::XmlNode path;
    if (activeTagPath && root.AppendElementA("active-tag-path", nullptr, &path))
        for (unsigned level = 0; level < kTagPathAttributes.size(); ++level)
            (void)path.SetAttributeA(kTagPathAttributes[level], activeTagPath->GetLevel(level));
}

void CurrentPreset::Read(const GP::XmlNode& root) {
    *this = CurrentPreset{};
    GP::XmlNode metadata;
    if (GP::FindKeyedChild(root, u"metadata", metadata)) {
        for (const auto& [attribute, field] : kMetadata)
            (void)metadata.GetAttributeA(attribute, this->*field);
        GP::XmlNode collection;
        if (GP::FindKeyedChild(metadata, u"tag-collection", collection)) tags = ReadTags(collection);
    }
    PRS::ReadOrderingElement(root, ordering);
    GP::XmlNode path;
    if (!GP::FindKeyedChild(root, u"active-tag-path", path)) return;
    // All four texts are collected before a path is built, so an early return leaves activeTagPath
    // empty rather than half filled.
    std::array<std::u16string, 4> parts;
    for (unsigned level = 0; level < parts.size(); ++level)
        if (!path.GetAttributeA(kTagPathAttributes[level], parts[level])) return;
    // Empty levels are below the path's depth.
    DB::TagPath tagPath;
    tagPath.SetRoot(parts[0]);
    // With the parts "R", "A", "" and "", only the root and the first level are set, giving a path
    // one level deep.
    if (!parts[1].empty()) tagPath.SetFirstLevel(parts[1]);
    if (!parts[2].empty()) tagPath.SetSecondLevel(parts[2]);
    if (!parts[3].empty()) tagPath.SetThirdLevel(parts[3]);
    activeTagPath = tagPath;
}

} // namespace MV::PM::MGR
