#pragma once
// The attribute definition files: which tag sets the browser offers, how each is selected and queried, and the sets
// the user made. Read at start-up into process-wide tables; every set that lists its members writes them into the
// store's sets. User sets (one per tag level, made on demand by the tag hierarchy) are written back to User.vad.
// The tables belong to the thread that starts the database and edits the tag tree; they have no lock.

#include "gp/files/FilePath.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace MV::DB {

struct AttributeDefinition {
    std::u16string name;
    std::int32_t selectMode = 1; // 0 exclusive, 1 single, 2 multi
    std::int32_t queryMode = 0;  // 0 or, 1 and
    bool unresolved = false;     // derive-from named no known sound attribute
    bool allowEdit = true;
    bool sort = false;
    std::u16string deriveFrom; // the set's key
    std::u16string sourceAttribute;
    std::int32_t sourceKind = 0; // 0 the member list, 1 a sound attribute, 2 the component list
    std::int32_t user = 0;       // 1 for sets made by CreateUserSet
    friend bool operator==(const AttributeDefinition&, const AttributeDefinition&) = default;
};

struct AttributeTreeDefinition {
    std::u16string name;
    bool allowEdit = true;
    std::u16string first;
    std::u16string second;
};

struct AttributeDefinitionTables {
    std::map<std::u16string, AttributeDefinition> definitions;
    std::set<std::u16string> topLevelSets;
    std::map<std::u16string, std::set<std::u16string>> scopeSets; // apply-to -> keys shown in that scope
    std::map<std::u16string, std::set<std::u16string>> setScopes; // key -> apply-to texts it was defined under
    std::set<std::u16string> userSets;                            // ordinal order: the order of User.vad
    std::vector<AttributeTreeDefinition> trees;
    std::vector<std::u16string> applyToStack;
};

[[nodiscard]] AttributeDefinitionTables& GetAttributeDefinitions();

// Where Default.vad, and User.vad and Debug.vad, are looked for; set at start-up, cleared at exit with the tables.
void SetAttributeDefinitionFolders(const GP::FilePath& defaultFolder, const GP::FilePath& userFolder);
void ResetAttributeDefinitions();

// Default.vad unless skipped, then User.vad (as the user's) and Debug.vad when they exist.
void LoadAttributeDefinitions(bool skipDefault);
// False when the file was not accepted as a whole (unreadable, another root, a version outside 101 to 110).
bool LoadAttributeDefinitionFile(const GP::FilePath& path, bool user);

// Writes User.vad safely. False, with the old file kept and a message queued for the user, when the save failed;
// true without writing while the store is read-only.
bool SaveUserAttributeDefinitions();
// Saves only when a user set changed since the last save.
bool SaveUserAttributeDefinitionsIfChanged();

// The user set operations mark User.vad for the next save instead of rewriting it each time.
bool CreateUserSet(const std::u16string& key);
// True only when the set was created now; the definition of any user set is copied out.
bool EnsureUserSet(const std::u16string& key, AttributeDefinition* out = nullptr);
bool DeleteUserSet(const std::u16string& key);
bool RemoveUserSetMember(const std::u16string& key, const std::u16string& member);

} // namespace MV::DB
