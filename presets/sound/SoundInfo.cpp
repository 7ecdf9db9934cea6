/*
 * Keeps a sound's descriptive data and converts it to and from XML. Write produces the current
 * "soundinfo" form; Read clears the object, parses the stream and lets the root element's name
 * choose between two parsers that fill the same fields. ReadPresetMetadata is a separate route: it
 * takes texts and rack modules from an instrument state and leaves attributes, colour, inputs and
 * outputs alone. The parsers use copies of GP::XmlNode as cursors, so one can move on while
 * another keeps its place for a later step.
 */
#include "presets/sound/SoundInfo.h"

#include "gp/text/Numbers.h"
#include "presets/sound/PresetTreeDocument.h"
#include "presets/sound/XmlWalk.h"
#include "presets/store/MusicalVocabularies.h"

#include <array>
#include <utility>

namespace MV::PM::PRS {

namespace {

// The fields of "properties", in the order they are written.
struct TextField {
    const char* element;
    std::u16string TVSoundInfo::*field;
};
// Both directions use this table: Write emits the non-empty fields in this order, while
// ReadCurrentForm looks names up and takes them in any order. A field added here is therefore
// written and read without further code.
constexpr std::array<TextField, 7> kTextFields = {{
    {"name", &TVSoundInfo::name},
    {"vendor", &TVSoundInfo::vendor},
    {"author", &TVSoundInfo::author},
    {"comment", &TVSoundInfo::comment},
    {"color", &TVSoundInfo::colour},
    {"inputs", &TVSoundInfo::inputs},
    {"outputs", &TVSoundInfo::outputs},
}};

// A null text makes an element meant only to hold children. The new node reaches out only on
// success, so callers must check the result before they append below it.
bool Append(GP::XmlNode& parent, const char* name, const std::u16string* text, GP::XmlNode* out = nullptr) {
    GP::XmlNode added;
    if (!parent.AppendElementA(name, text ? text->c_str() : nullptr, &added) || added.IsNull()) return false;
    if (out) *out = added;
    return true;
}

// The element's children as a list of elements of one name, each handing its text on.
template <class Take>
bool ReadTextList(GP::XmlNode parent, const char* childName, Take take) {
    // A parent without children is a valid empty list. Texts ahead of a wrongly named child have
    // already been handed on when this returns false.
    GP::XmlNode child = parent;
    if (!child.FirstChildElement()) return true;
    do {
        if (!child.HasName(childName)) return false;
        take(child.GetText());
    } while (child.NextSiblingElement());
    return true;
}

// A missing attribute counts as 0, so a root without a version passes the upper-limit checks of
// both forms.
std::int32_t DecimalAttribute(const GP::XmlNode& node, const char* name) {
    std::u16string text;
    if (!node.GetAttributeA(name, text)) return 0;
    return GP::ParseInt32FromWString(text);
}

// Moves the cursor to its next sibling, which must have that name.
bool NextNamed(GP::XmlNode& node, const char* name) {
    // The cursor has already moved when the name does not match, so a false result has to end the
    // parse; a second try would look at the element after it.
    return node.NextSiblingElement() && node.HasName(name);
}

} // namespace

// Assigning a fresh object resets every field, so a field added to the class needs no extra line
// here.
void TVSoundInfo::Clear() {
    *this = TVSoundInfo();
}

std::u16string TVSoundInfo::GetFirstBank() const {
    // The set is ordered, so with several banks this is the lowest text by code units, not the one
    // added first.
    return banks.empty() ? std::u16string() : *banks.begin();
}

void TVSoundInfo::SetBank(const std::u16string& bank) {
    banks.clear();
    if (!bank.empty()) banks.insert(bank);
}

// A component enters both sets, which keeps components within modules; Write relies on that to
// list each name once. Adding the same name again with isComponent false does not take the
// component mark away.
void TVSoundInfo::AddModule(const std::u16string& module, bool isComponent) {
    if (module.empty()) return;
    modules.insert(module);
    if (isComponent) components.insert(module);
}

void TVSoundInfo::ClearModules() {
    modules.clear();
    components.clear();
}

bool TVSoundInfo::AddAttribute(const std::u16string& attribute) {
    return !attribute.empty() && attributes.insert(attribute).second;
}

bool TVSoundInfo::AddAttribute(const std::u16string& attribute, const std::u16string& userSetText) {
    if (attribute.empty()) return false;
    const bool added = attributes.insert(attribute).second;
    // An empty user-set text leaves a stored one as it is; only RemoveAttribute drops it.
    if (userSetText.empty()) return added;
    // try_emplace does not overwrite, so the entry still holds the old text for the comparison
    // below. With "a" stored and "b" given, nothing is inserted but the texts differ, and the
    // result is true; giving "b" again returns false.
    const auto [entry, inserted] = userSet.try_emplace(attribute, userSetText);
    const bool changed = added || inserted || entry->second != userSetText;
    entry->second = userSetText;
    return changed;
}

bool TVSoundInfo::RemoveAttribute(const std::u16string& attribute) {
    // The two erases are separate statements because a single || expression would skip the second
    // one after the first had succeeded.
    const bool wasAttribute = attributes.erase(attribute) > 0;
    const bool hadUserSet = userSet.erase(attribute) > 0;
    return wasAttribute || hadUserSet;
}

bool TVSoundInfo::Write(GP::Stream& stream) const {
    GP::XmlDocument document;
    GP::XmlNode root;
    if (!document.Create("soundinfo") || !document.GetRootElement(root)) return false;
    // From here on ok carries the first failure: the later steps are skipped and nothing is
    // written to the stream.
    bool ok = root.SetAttributeA("version", GP::IntToWString(kSoundInfoVersion));
    // This element is made even when all text fields are empty, because ReadCurrentForm refuses a
    // root without children.
    GP::XmlNode properties;
    ok = ok && Append(root, "properties", nullptr, &properties);
    for (const TextField& field : kTextFields)
        if (ok && !(this->*field.field).empty()) ok = Append(properties, field.element, &(this->*field.field));
    // A first pass looks for a text that passes the filter, so that a list filtered down to
    // nothing leaves no empty element behind.
    const auto list = [&](const char* listName, const char* itemName, const auto& texts, const auto& keep) {
        bool any = false;
        for (const std::u16string& text : texts)
            any = any || keep(text);
        if (!ok || !any) return;
        GP::XmlNode node;
        ok = Append(root, listName, nullptr, &node);
        for (const std::u16string& text : texts)
            if (ok && keep(text)) ok = Append(node, itemName, &text);
    };
    const auto all = [](const std::u16string&) { return true; };
    list("banks", "bank", banks, all);
    list("components", "component", components, all);
    // Component names were written just above and are left out here. With modules A and B and
    // component B, "components" gets B and "modules" gets A.
    list("modules", "module", modules, [&](const std::u16string& m) { return components.count(m) == 0; });
    if (ok && !attributes.empty()) {
        GP::XmlNode node;
        ok = Append(root, "attributes", nullptr, &node);
        for (const std::u16string& attribute : attributes) {
            GP::XmlNode item;
            // The test also catches a failure from the list element or the previous item; the
            // assignment keeps this item's own result for the final return.
            if (!ok || !(ok = Append(node, "attribute", nullptr, &item))) break;
            ok = Append(item, "value", &attribute);
            // User-set texts are looked up from the attribute, so one whose attribute is not in
            // the set is not written.
            const auto user = userSet.find(attribute);
            if (ok && user != userSet.end() && !user->second.empty()) ok = Append(item, "user-set", &user->second);
        }
    }
    return ok && document.Write(stream, false);
}

bool TVSoundInfo::Read(GP::Stream& stream, std::int64_t byteLength) {
    // Clearing comes before the state check, so the previous sound's data is gone even when the
    // stream is already in error.
    Clear();
    if (stream.GetState() == GP::StorageState::Error) return false;
    GP::XmlDocument document;
    // The state is tested again because a document may parse although the stream ended in error;
    // that counts as a failure too.
    if (!document.Parse(stream, byteLength) || stream.GetState() == GP::StorageState::Error) return false;
    return ReadDocument(document);
}

// Nothing is cleared here. Called directly, this adds banks, modules and attributes to those
// already held and overwrites the texts it finds.
bool TVSoundInfo::ReadDocument(const GP::XmlDocument& document) {
    GP::XmlNode root;
    if (!document.GetRootElement(root)) return false;
    if (!root.HasName("MV_DOC_HEADER")) return ReadCurrentForm(root);
    return DecimalAttribute(root, "doc_version") <= kOldSoundInfoVersion && ReadOlderForm(root);
}

bool TVSoundInfo::ReadCurrentForm(GP::XmlNode root) {
    if (!root.HasName("soundinfo") || DecimalAttribute(root, "version") > kSoundInfoVersion) return false;
    GP::XmlNode child = root;
    if (!child.FirstChildElement()) return false;
    // Sections may come in any order and may repeat, but an unknown name fails the whole read.
    do {
        if (child.HasName("properties")) {
            GP::XmlNode item = child;
            // In a do-while, continue jumps to the loop condition, so the cursor still moves on to
            // the next section.
            if (!item.FirstChildElement()) continue;
            do {
                bool known = false;
                for (const TextField& field : kTextFields)
                    if (item.HasName(field.element)) {
                        this->*field.field = item.GetText();
                        known = true;
                    }
                // Banks are also accepted among the properties, although Write gives them a list
                // of their own; both places feed the same set.
                if (!known && item.HasName("bank")) {
                    if (const std::u16string text = item.GetText(); !text.empty()) banks.insert(text);
                    known = true;
                }
                if (!known) return false;
            } while (item.NextSiblingElement());
        } else if (child.HasName("banks")) {
            if (!ReadTextList(child, "bank", [&](const std::u16string& t) {
                    if (!t.empty()) banks.insert(t);
                }))
                return false;
        } else if (child.HasName("components")) {
            // Components come back as modules only: the component flag is not stored.
            if (!ReadTextList(child, "component", [&](const std::u16string& t) { modules.insert(t); })) return false;
        } else if (child.HasName("modules")) {
            if (!ReadTextList(child, "module", [&](const std::u16string& t) { AddModule(t, false); })) return false;
        } else if (child.HasName("attributes")) {
            if (!ReadAttributeList(child)) return false;
        } else {
            return false;
        }
    } while (child.NextSiblingElement());
    return true;
}

// Serves the current form's "attributes" section and the older form's second "info" element, which
// share one layout.
bool TVSoundInfo::ReadAttributeList(GP::XmlNode parent) {
    GP::XmlNode attribute = parent;
    if (!attribute.FirstChildElement()) return true;
    do {
        if (!attribute.HasName("attribute")) return false;
        GP::XmlNode part = attribute;
        // An attribute element without any parts fails the read, whereas one with an empty value
        // is merely dropped further down.
        if (!part.FirstChildElement()) return false;
        std::u16string value;
        std::u16string user;
        // The two parts may come in either order, so both are collected before anything is stored
        // under the value.
        do {
            if (part.HasName("value"))
                value = part.GetText();
            else if (part.HasName("user-set"))
                user = part.GetText();
            else
                return false;
        } while (part.NextSiblingElement());
        if (!value.empty()) {
            attributes.insert(value);
            if (!user.empty()) userSet[value] = user;
        }
    } while (attribute.NextSiblingElement());
    return true;
}

// The older form is positional: from the first "info" on, elements are taken in a fixed sequence,
// and a required one that is missing or misplaced ends the read with false.
bool TVSoundInfo::ReadOlderForm(GP::XmlNode root) {
    GP::XmlNode info = root;
    if (!info.FirstChildElement()) return false;
    // Siblings ahead of "info" are passed over, except that "doc_name" gives the sound its name.
    // Running out of siblings is a failure.
    while (!info.HasName("info")) {
        if (info.HasName("doc_name")) name = info.GetText();
        if (!info.NextSiblingElement()) return false;
    }

    GP::XmlNode common = info;
    if (!common.FirstChildElement() || !common.HasName("commonAttr")) return false;
    GP::XmlNode field = common;
    if (!field.FirstChildElement()) return false; // passed over
    if (!NextNamed(field, "Author")) return false;
    author = field.GetText();
    if (!NextNamed(field, "Vendor")) return false;
    vendor = field.GetText();
    if (!NextNamed(field, "Bankname")) return false;
    SetBank(field.GetText());
    if (!NextNamed(field, "Comment")) return false;
    comment = field.GetText();
    // One element of any name is passed over between "Comment" and "Prop". Each call in the chain
    // moves the cursor one step, so their order mirrors the document's.
    if (!field.NextSiblingElement() || !NextNamed(field, "Prop") || !NextNamed(field, "Color")) return false;
    std::u16string text;
    if (field.GetAttributeA("A", text)) colour = text;

    // This continues from "commonAttr", where common still stands, because only its copy went down
    // into the fields.
    GP::XmlNode technical = common;
    if (!NextNamed(technical, "TechnicalAttr")) return false;
    GP::XmlNode device = technical;
    if (!device.FirstChildElement() || !device.HasName("DeviceType")) return false;
    // Stays true when "DeviceType" has no "A". It later selects the role step before "Genre" and
    // is handed to each vocabulary check.
    bool instrument = true;
    if (std::u16string kind; device.GetAttributeA("A", kind)) {
        AddAttribute(kind);
        instrument = kind == u"Instrument";
    }
    if (!device.NextSiblingElement() || !NextNamed(device, "TechnicalProperties")) return false;
    std::u16string count;
    if (!device.GetAttributeA("NumInputs", count)) return false;
    // The count is reduced to a mark: 2 inputs and 8 inputs both give "s", while 0 leaves the text
    // empty after Read's clearing.
    if (GP::ParseInt32FromWString(count) > 0) inputs = u"s";
    if (!device.GetAttributeA("NumOutputs", count)) return false;
    if (GP::ParseInt32FromWString(count) > 0) outputs = u"s";
    if (!NextNamed(device, "Plugins")) return false;
    GP::XmlNode plugin = device;
    if (plugin.FirstChildElement()) {
        do {
            // A child of another name ends the plug-in list without failing the read, unlike the
            // strict steps around it.
            if (!plugin.HasName("Plugin")) break;
            AddModule(plugin.GetText(), true);
        } while (plugin.NextSiblingElement());
    }

    GP::XmlNode musical = technical;
    if (!NextNamed(musical, "MusicalAttr")) return false;
    constexpr std::array<std::pair<const char*, MusicalElement>, 5> kMusical = {{
        {"Instrument", MusicalElement::Instrument},
        {"Type", MusicalElement::Type},
        {"Timbre", MusicalElement::Timbre},
        {"Articulation", MusicalElement::Articulation},
        {"Genre", MusicalElement::Genre},
    }};
    GP::XmlNode element = musical;
    for (std::size_t i = 0; i < kMusical.size(); ++i) {
        // The first round steps down into "MusicalAttr" and the next four step sideways, so the
        // five elements must follow each other in table order.
        const bool moved = i == 0 ? element.FirstChildElement() : element.NextSiblingElement();
        if (!moved || !element.HasName(kMusical[i].first)) return false;
        // "Genre" is last in the table, so this step sees what the four earlier elements added and
        // runs before the genre texts come in.
        if (kMusical[i].second == MusicalElement::Genre && instrument) {
            // Synthesizer sounds are filed by their role.
            RemoveAttribute(u"Synth");
            if (attributes.count(u"Lead")) {
                AddAttribute(u"Synth Lead");
                RemoveAttribute(u"Lead");
            } else if (attributes.count(u"Pad")) {
                AddAttribute(u"Synth Pad");
                RemoveAttribute(u"Pad");
            } else {
                AddAttribute(u"Synth Misc");
            }
        }
        // Values sit in attributes named A, B, C and so on, and the first missing letter ends the
        // search: with A and C but no B, only A is read. Texts outside the vocabulary are dropped
        // without failing.
        for (char letter = 'A'; letter <= 'Z'; ++letter) {
            const char attributeName[2] = {letter, '\0'};
            std::u16string value;
            if (!element.GetAttributeA(attributeName, value)) break;
            if (IsMusicalVocabularyMember(kMusical[i].second, instrument, value)) AddAttribute(value);
        }
    }

    GP::XmlNode second = info;
    // The second "info" is optional. Any other element in its place, or none, still counts as a
    // complete read.
    if (second.NextSiblingElement() && second.HasName("info")) return ReadAttributeList(second);
    return true;
}

bool TVSoundInfo::ReadPresetMetadata(const PresetTreeDocument& tree) {
    GP::XmlNode root;
    GP::XmlNode metadata;
    // Both lookups come before the first change, so a false result leaves the object as it was.
    if (!tree.document.GetRootElement(root) || !FindElementDeep("metadata", root, metadata)) return false;
    constexpr std::array<std::pair<const char*, std::u16string TVSoundInfo::*>, 4> kFields = {{
        {"preset-author", &TVSoundInfo::author},
        {"preset-name", &TVSoundInfo::name},
        {"preset-comment", &TVSoundInfo::comment},
        {"preset-vendor", &TVSoundInfo::vendor},
    }};
    for (const auto& [attribute, field] : kFields) {
        std::u16string value;
        // A missing attribute keeps the field's present text, while one that is present but empty
        // clears it.
        if (metadata.GetAttributeA(attribute, value)) this->*field = value;
    }
    ReadRackComponents(tree.document);
    SetBank(u"TV4");
    return true;
}

void TVSoundInfo::ReadRackComponents(const GP::XmlDocument& document) {
    // Clearing comes first, so a document without a rack leaves no modules from an earlier state.
    ClearModules();
    GP::XmlNode root;
    GP::XmlNode rack;
    if (!document.GetRootElement(root) || !FindElementDeep("non-fix-components", root, rack)) return;
    WalkElements(
        rack, [](const GP::XmlNode& n) { return n.HasName("component"); },
        [](const GP::XmlNode& n) {
            std::u16string id;
            (void)n.GetAttributeA("id", id);
            return id;
        },
        [this](const std::u16string& id) { AddRackComponent(id); });
}

void TVSoundInfo::AddRackComponent(std::u16string typeText) {
    // The prefix goes on before the insert, so "42" and "Tolvar:42" end up as one module.
    AddProductPrefix(typeText);
    AddModule(typeText, false);
}

void TVSoundInfo::SetRackComponents(const std::vector<std::u16string>& typeTexts) {
    ClearModules();
    for (const std::u16string& text : typeTexts)
        AddRackComponent(text);
}

void TVSoundInfo::ClearAttributes() {
    // The loop needs a copy: RemoveAttribute erases from attributes and then uses its argument
    // again for userSet, when a reference into the live set would no longer be valid.
    const TextSet copy = attributes;
    for (const std::u16string& attribute : copy)
        RemoveAttribute(attribute);
}

int TVSoundInfo::GetComponentTypeId(std::size_t index) const {
    if (index >= modules.size()) return 0;
    // Positions follow text order, not numbers: with "Tolvar:7" and "Tolvar:12", index 0 gives 12
    // and index 1 gives 7. Adding or removing a module can shift them.
    std::u16string text = *std::next(modules.begin(), static_cast<std::ptrdiff_t>(index));
    StripProductPrefix(text);
    return GP::ParseInt32FromWString(text);
}

void AddProductPrefix(std::u16string& text) {
    // The check makes a second call harmless: "42" becomes "Tolvar:42" and then stays so.
    if (text.find(kProductPrefix) == std::u16string::npos) text.insert(0, kProductPrefix);
}

void StripProductPrefix(std::u16string& text) {
    if (text.find(kProductPrefix) != std::u16string::npos) text.erase(0, kProductPrefix.size());
}

} // namespace MV::PM::PRS
