#pragma once
// What a sound says about itself beside its preset: name, vendor, author, comment, colour, input and output
// descriptions, the banks it belongs to, the modules and rack components it uses, and the attributes (tag texts)
// the browser files it under, each with an optional user-set text. It travels as the "soundinfo" document; the
// older "MV_DOC_HEADER" form is read too, its musical description filtered through the fixed vocabularies.

#include "gp/storage/Stream.h"
#include "gp/xml/XmlDocument.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace MV::PM::PRS {

constexpr std::int32_t kSoundInfoVersion = 321;
constexpr std::int32_t kOldSoundInfoVersion = 306;
// Module names of rack components: the prefix, then the component's type id.
constexpr std::u16string_view kProductPrefix = u"Tolvar:";

class PresetTreeDocument;

class TVSoundInfo {
public:
    using TextSet = std::set<std::u16string>; // ordered by code units

    void Clear();

    [[nodiscard]] std::u16string GetFirstBank() const;
    // Banks become the text alone, or none for an empty text.
    void SetBank(const std::u16string& bank);
    void AddModule(const std::u16string& module, bool isComponent);
    void ClearModules();
    // True when the text was new; an empty text is never added.
    bool AddAttribute(const std::u16string& attribute);
    // True when anything changed: a new attribute, or a user-set text that was absent or different.
    bool AddAttribute(const std::u16string& attribute, const std::u16string& userSet);
    // True when the text was an attribute or had a user-set text.
    bool RemoveAttribute(const std::u16string& attribute);

    // The "soundinfo" document as bare XML. False when the document cannot be made or the stream fails.
    [[nodiscard]] bool Write(GP::Stream& stream) const;
    // Length 0: a framed document. False for text that is not a sound-info document of a version this reads;
    // what was read before the failure stays.
    [[nodiscard]] bool Read(GP::Stream& stream, std::int64_t byteLength);
    // From the root element of a parsed document.
    [[nodiscard]] bool ReadDocument(const GP::XmlDocument& document);

    // From an instrument state: the first "metadata" element and the rack's components. False without metadata.
    [[nodiscard]] bool ReadPresetMetadata(const PresetTreeDocument& tree);
    // The modules become the "component" ids below the first "non-fix-components" element.
    void ReadRackComponents(const GP::XmlDocument& document);
    void AddRackComponent(std::u16string typeText);
    void SetRackComponents(const std::vector<std::u16string>& typeTexts);
    void ClearAttributes();
    // The type id of the module at that position in set order; 0 when it is none or does not parse.
    [[nodiscard]] int GetComponentTypeId(std::size_t index) const;

    std::u16string name;
    std::u16string vendor;
    std::u16string author;
    std::u16string comment;
    std::u16string inputs;
    std::u16string outputs;
    std::u16string colour;
    TextSet banks;
    TextSet modules;
    TextSet components; // the modules that are rack components
    TextSet attributes;
    std::map<std::u16string, std::u16string> userSet;

    bool operator==(const TVSoundInfo&) const = default;

private:
    bool ReadCurrentForm(GP::XmlNode root);
    bool ReadOlderForm(GP::XmlNode root);
    bool ReadAttributeList(GP::XmlNode parent);
};

// Puts the prefix in front unless the text already holds it somewhere.
void AddProductPrefix(std::u16string& text);
// Drops as many leading characters as the prefix has when the text holds the prefix somewhere.
void StripProductPrefix(std::u16string& text);

} // namespace MV::PM::PRS
