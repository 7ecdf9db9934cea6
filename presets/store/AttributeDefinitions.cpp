/*
 * Loads tag-set definitions from XML files into one process-wide group of tables and saves the
 * user's sets back. Each "set" element passes through ParseSetElement, which fills the tables and
 * hands member lists to the attribute store; the tables themselves hold no members. The editing
 * functions at the end change the tables, the store or both and raise a flag that
 * SaveUserAttributeDefinitionsIfChanged tests. SetAttributeDefinitionFolders has to run before
 * loading or saving, since the file paths are built from its folders.
 */
#include "presets/store/AttributeDefinitions.h"

#include "gp/files/FileOperations.h"
#include "gp/locale/TranslationTable.h"
#include "gp/system/Log.h"
#include "gp/system/UserMessages.h"
#include "gp/text/Numbers.h"
#include "gp/xml/XmlDocument.h"
#include "presets/store/AttributeStore.h"
#include "presets/store/SoundDatabase.h"
#include "presets/store/StoreFolders.h"

#include <algorithm>

namespace MV::DB {

namespace {

constexpr const char* kRootName = "varn2-attribute-definition";
constexpr std::int32_t kLowestVersion = 101;
// This is also the highest version the loader takes: 101 to 110 are read, 111 is refused. Raising
// it widens both.
constexpr std::int32_t kWrittenVersion = 110;
constexpr std::u16string_view kDefaultFile = u"Default.vad";
constexpr std::u16string_view kUserFile = u"User.vad";
constexpr std::u16string_view kDebugFile = u"Debug.vad";
constexpr const char* kSaveFailedMessage = "Your tags could not be saved.\nThe last saved tags are kept.";

struct Folders {
    GP::FilePath defaultFolder;
    GP::FilePath userFolder;
    // Raised by the functions that edit user sets and lowered only after a successful save or a
    // reset, so a failed save is tried again next time.
    bool userSetsChanged = false;
};

Folders& GetFolders() {
    // A function-local static is built on first use, so callers do not depend on the order in
    // which static objects are initialised.
    static Folders folders;
    return folders;
}

// Pushes the element's non-empty "apply-to" for the element's life.
class ApplyToScope {
public:
    // Scopes nest: a "sets" element and a "set" inside it may each push a text, and the innermost
    // one is on top while the set is parsed.
    explicit ApplyToScope(const GP::XmlNode& element) {
        std::u16string text;
        if (element.GetAttributeA("apply-to", text) && !text.empty()) {
            GetAttributeDefinitions().applyToStack.push_back(std::move(text));
            pushed_ = true;
        }
    }
    ~ApplyToScope() {
        if (pushed_) GetAttributeDefinitions().applyToStack.pop_back();
    }
    // A copy would pop the same entry a second time.
    ApplyToScope(const ApplyToScope&) = delete;
    ApplyToScope& operator=(const ApplyToScope&) = delete;

private:
    bool pushed_ = false;
};

bool HasChildElements(GP::XmlNode node) {
    return node.FirstChildElement();
}

} // namespace

AttributeDefinitionTables& GetAttributeDefinitions() {
    static AttributeDefinitionTables tables;
    return tables;
}

void SetAttributeDefinitionFolders(const GP::FilePath& defaultFolder, const GP::FilePath& userFolder) {
    GetFolders().defaultFolder = defaultFolder;
    GetFolders().userFolder = userFolder;
}

// Must not run while a set is being parsed, because a live ApplyToScope would then pop from an
// emptied stack. The folders are forgotten too and have to be set again before the next load; the
// store's sets are not touched.
void ResetAttributeDefinitions() {
    GetAttributeDefinitions() = AttributeDefinitionTables{};
    GetFolders() = Folders{};
}

// False when the attribute is absent; true or yes set the flag, any other text clears it.
bool ReadBoolAttribute(const GP::XmlNode& element, const char* name, bool& flag) {
    std::u16string text;
    if (!element.GetAttributeA(name, text)) return false;
    flag = text == u"true" || text == u"yes";
    return true;
}

bool ParseSetElement(const GP::XmlNode& element, bool user) {
    AttributeDefinitionTables& tables = GetAttributeDefinitions();
    // Opened before anything else, so the set's own "apply-to" takes precedence over one from an
    // enclosing "sets" element.
    const ApplyToScope scope(element);
    AttributeDefinition definition;
    (void)element.GetAttributeA("name", definition.name);
    std::u16string text;
    const bool derived = element.GetAttributeA("derive-from", text);
    if (derived) {
        definition.deriveFrom = text;
        if (IsBuiltInPropertyName(text)) {
            definition.sourceAttribute = text;
            definition.sourceKind = text == u"Components" ? 2 : 1;
        } else {
            definition.unresolved = true;
        }
    }
    // Read after "derive-from", so an explicit property replaces the source chosen there.
    if (element.GetAttributeA("property", text)) {
        definition.sourceKind = 1;
        definition.sourceAttribute = text;
    }
    // The key is "derive-from", else the name, else "apply-to"; with none of them the set is
    // refused. A set named "Style" derived from "Genre" has the key "Genre" and keeps "Style" as
    // its name, while a plain set "Mood" uses "Mood" for both.
    if (definition.deriveFrom.empty()) {
        definition.deriveFrom = definition.name;
        if (definition.deriveFrom.empty() && element.GetAttributeA("apply-to", text)) definition.deriveFrom = text;
        if (definition.deriveFrom.empty()) return false;
    }
    if (definition.name.empty()) definition.name = definition.deriveFrom;
    const std::u16string key = definition.deriveFrom;

    bool hide = false;
    (void)ReadBoolAttribute(element, "hide", hide);
    // Here and for "select", a missing or unknown word leaves the definition's default in place.
    if (element.GetAttributeA("query", text)) {
        if (text == u"and")
            definition.queryMode = 1;
        else if (text == u"or")
            definition.queryMode = 0;
    }
    if (element.GetAttributeA("select", text)) {
        if (text == u"exclusive")
            definition.selectMode = 0;
        else if (text == u"single")
            definition.selectMode = 1;
        else if (text == u"multi")
            definition.selectMode = 2;
    }
    (void)ReadBoolAttribute(element, "allow-edit", definition.allowEdit);
    (void)ReadBoolAttribute(element, "sort", definition.sort);

    GP::XmlNode child = element;
    // A derived set takes no members from the file, and a set without child elements leaves the
    // store's list alone.
    if (!derived && child.FirstChildElement()) {
        std::vector<std::u16string> members;
        do {
            if (!child.HasName("attribute")) continue;
            std::u16string member;
            std::u16string platform;
            (void)child.GetAttributeA("name", member);
            if (member.empty()) continue;
            // Members meant for one system only: this system takes the ones of no system and the listed name.
            if (child.GetAttributeA("platform", platform) && platform != u"Windows") continue;
            members.push_back(std::move(member));
        } while (child.NextSiblingElement());
        // This happens before the first-definition rule below, so a later file's member list
        // reaches the store even when its definition is dropped.
        SetRef(key).SetMembers(members);
    }

    if (!tables.applyToStack.empty()) {
        const std::u16string& top = tables.applyToStack.back();
        // A hidden set is left out of the scope's list, but the line below still records which
        // scope it belongs to.
        if (!hide) tables.scopeSets[top].insert(key);
        tables.setScopes[key].insert(top);
    } else {
        tables.topLevelSets.insert(key);
    }
    tables.definitions.emplace(key, definition); // the first definition of a key wins
    // A key from the user file counts as a user set even if an earlier file defined it, and is
    // therefore written out again on saving.
    if (user) tables.userSets.insert(key);
    return true;
}

void ParseSetsElement(const GP::XmlNode& element, bool user) {
    const ApplyToScope scope(element);
    GP::XmlNode child = element;
    if (!child.FirstChildElement()) return;
    do {
        // A refused set is passed over and does not stop the ones after it.
        if (child.HasName("set")) (void)ParseSetElement(child, user);
    } while (child.NextSiblingElement());
}

bool ParseTreeElement(const GP::XmlNode& element, bool /*user*/) {
    // The tree is built locally and stored only at the end, so one refused halfway, by an empty
    // pair or an unknown part, leaves nothing in the tables.
    AttributeTreeDefinition tree;
    (void)element.GetAttributeA("name", tree.name);
    if (tree.name.empty()) return false;
    (void)ReadBoolAttribute(element, "allow-edit", tree.allowEdit);
    GP::XmlNode pair = element;
    if (!pair.FirstChildElement()) return false; // a tree without pairs is not kept
    do {
        if (!pair.HasName("pair")) continue;
        GP::XmlNode part = pair;
        if (!part.FirstChildElement()) return false;
        do {
            if (part.HasName("first"))
                (void)part.GetAttributeA("name", tree.first);
            else if (part.HasName("second"))
                (void)part.GetAttributeA("name", tree.second);
            else
                return false;
        } while (part.NextSiblingElement());
    } while (pair.NextSiblingElement());
    GetAttributeDefinitions().trees.push_back(std::move(tree));
    return true;
}

bool LoadAttributeDefinitionFile(const GP::FilePath& path, bool user) {
    GP::XmlDocument document;
    GP::XmlNode root;
    // Every check that can refuse the file comes before the first table is touched, so a false
    // result means nothing was loaded. After that, a bad set or tree is dropped by itself and the
    // file still counts as read.
    if (!document.LoadFromFile(path) || !document.GetRootElement(root) || !root.HasName(kRootName)) return false;
    std::u16string version;
    if (!root.GetAttributeA("version", version)) return false;
    const std::int32_t number = GP::ParseInt32FromWString(version);
    if (number < kLowestVersion || number > kWrittenVersion || !HasChildElements(root)) return false;
    GP::XmlNode attributes = root;
    (void)attributes.FirstChildElement();
    do {
        GP::XmlNode child = attributes;
        if (!attributes.HasName("attributes") || !child.FirstChildElement()) continue;
        do {
            if (child.HasName("sets"))
                ParseSetsElement(child, user);
            else if (child.HasName("set"))
                (void)ParseSetElement(child, user);
            else if (child.HasName("tree"))
                (void)ParseTreeElement(child, user);
        } while (child.NextSiblingElement());
    } while (attributes.NextSiblingElement());
    return true;
}

void LoadAttributeDefinitions(bool skipDefault) {
    const Folders& folders = GetFolders();
    GP::FilePath file;
    // The default file goes first because the first definition of a key wins; the user and debug
    // files can add keys but not redefine these.
    if (!skipDefault && MakeFilePathIn(folders.defaultFolder, kDefaultFile, file))
        (void)LoadAttributeDefinitionFile(file, false);
    // A missing user file is normal and passes silently; only one that exists but cannot be read
    // is logged.
    if (MakeFilePathIn(folders.userFolder, kUserFile, file) && GP::FileExists(file)) {
        if (!LoadAttributeDefinitionFile(file, true))
            GP::WriteLogLine("sound-database", u"User.vad could not be read and was left as it is");
    }
    // Loaded with user false, so these sets are not added to userSets and do not end up in the
    // user file by way of this load.
    if (MakeFilePathIn(folders.userFolder, kDebugFile, file) && GP::FileExists(file))
        (void)LoadAttributeDefinitionFile(file, false);
}

bool SaveUserAttributeDefinitions() {
    // A second instance works on the first one's files: they stay the first one's.
    if (AttributeStore::Instance().IsReadOnly()) return true;
    GP::FilePath file;
    if (!MakeFilePathIn(GetFolders().userFolder, kUserFile, file)) return false;
    GP::XmlDocument document;
    GP::XmlNode root;
    GP::XmlNode attributes;
    GP::XmlNode sets;
    if (!document.Create(kRootName) || !document.GetRootElement(root)) return false;
    std::u16string version;
    GP::AssignInt32ToWString(version, kWrittenVersion);
    (void)root.SetAttributeA("version", version);
    (void)root.AppendElementA("attributes", nullptr, &attributes);
    (void)attributes.AppendElementA("sets", nullptr, &sets);
    // The key is written as the name. On the next load there is no "derive-from", so
    // ParseSetElement takes the name as the key and the set returns under the same one.
    for (const std::u16string& key : GetAttributeDefinitions().userSets) {
        GP::XmlNode set;
        (void)sets.AppendElementA("set", nullptr, &set);
        (void)set.SetAttributeA("name", key);
        // Members come from the store, which holds the edits made since loading.
        for (const std::u16string& member : AttributeStore::Instance().FindSet(key).GetMembers()) {
            GP::XmlNode attribute;
            (void)set.AppendElementA("attribute", nullptr, &attribute);
            (void)attribute.SetAttributeA("name", member);
        }
    }
    (void)file.SetFileType(GetAttributeDefinitionFileType());
    // On failure the user is told and the changed flag stays up.
    if (!document.SaveToFile(file)) {
        (void)GP::QueueUserMessage(GP::GetApplicationTranslationTable().TranslateW(kSaveFailedMessage));
        return false;
    }
    GetFolders().userSetsChanged = false;
    return true;
}

bool SaveUserAttributeDefinitionsIfChanged() {
    // With nothing changed this returns true without touching the file.
    return !GetFolders().userSetsChanged || SaveUserAttributeDefinitions();
}

bool CreateUserSet(const std::u16string& key) {
    AttributeDefinitionTables& tables = GetAttributeDefinitions();
    // A key that any loaded file has defined is refused, not just one of the user's own.
    if (tables.definitions.contains(key) || tables.userSets.contains(key)) return false;
    AttributeDefinition definition;
    definition.name = key;
    definition.deriveFrom = key;
    definition.user = 1;
    tables.definitions.emplace(key, definition);
    tables.topLevelSets.insert(key);
    tables.userSets.insert(key);
    (void)SetRef(key); // the store's set exists from now on, as the tag hierarchy expects of a user set
    GetFolders().userSetsChanged = true;
    return true;
}

bool EnsureUserSet(const std::u16string& key, AttributeDefinition* out) {
    const bool created = CreateUserSet(key);
    AttributeDefinitionTables& tables = GetAttributeDefinitions();
    // out is filled for a new and for an existing user set alike. The result only says whether the
    // set was created, so false is no error; for a key that belongs to a set other than the
    // user's, out stays untouched.
    if (out && tables.userSets.contains(key)) {
        if (const auto found = tables.definitions.find(key); found != tables.definitions.end()) *out = found->second;
    }
    return created;
}

bool DeleteUserSet(const std::u16string& key) {
    AttributeDefinitionTables& tables = GetAttributeDefinitions();
    if (!tables.userSets.contains(key)) return false;
    // key must not refer into these containers, because it is used again after the erases.
    tables.userSets.erase(key);
    tables.definitions.erase(key);
    tables.topLevelSets.erase(key);
    SetRef(key).SetMembers({}); // the store's row stays, empty
    GetFolders().userSetsChanged = true;
    return true;
}

bool RemoveUserSetMember(const std::u16string& key, const std::u16string& member) {
    if (!GetAttributeDefinitions().userSets.contains(key)) return false;
    const SetRef set = AttributeStore::Instance().FindSet(key);
    const auto members = set.GetMembers();
    // Checking membership first keeps the changed flag down, and so avoids a needless save, when
    // there is nothing to remove.
    if (std::find(members.begin(), members.end(), member) == members.end()) return false;
    set.RemoveMember(member);
    GetFolders().userSetsChanged = true;
    return true;
}

} // namespace MV::DB
