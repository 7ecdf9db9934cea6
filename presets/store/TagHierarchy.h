#pragma once
// The browser's tag tree of at most three levels, one per root kind, kept in the store's tag sets: a level set per
// root and level lists every tag of that level as its whole path ("RP://" Amps TAB Clean), and a user set per tag of
// the first two levels lists its children ("RP://Amps" holds "RP://Clean"). The user sets are written to User.vad.
// "save" asks for User.vad to be written at the end of the operation. Runs on the thread that edits tags.

#include "presets/store/TagPath.h"

#include <string>
#include <vector>

namespace MV::DB {

[[nodiscard]] std::u16string JoinWithTab(std::u16string_view a, std::u16string_view b);
[[nodiscard]] std::u16string JoinWithTabs(std::u16string_view a, std::u16string_view b, std::u16string_view c);

// The titles of the three level sets of a root kind.
[[nodiscard]] std::u16string RootLevelSetTitle(int kind);
[[nodiscard]] std::u16string FirstLevelSetTitle(int kind);
[[nodiscard]] std::u16string SecondLevelSetTitle(int kind);
// Makes the six level sets of both roots when they are missing; start-up calls it.
void EnsureTagLevelSets();

[[nodiscard]] bool IsRootLevelTag(const std::u16string& l1, int kind);
[[nodiscard]] bool IsFirstLevelTag(const std::u16string& l1, const std::u16string& l2, int kind);
[[nodiscard]] bool IsSecondLevelTag(const std::u16string& l1, const std::u16string& l2, const std::u16string& l3,
                                    int kind);
[[nodiscard]] bool SetContainsText(const std::u16string& text, const std::vector<std::u16string>& members);

// True when the tag's own user set was made now.
bool AddRootLevelTag(const std::u16string& l1, int kind, bool save);
bool AddFirstLevelTag(const std::u16string& l1, const std::u16string& l2, int kind, bool save);
// True when the parent's set existed.
bool AddSecondLevelTag(const std::u16string& l1, const std::u16string& l2, const std::u16string& l3, int kind,
                       bool save);
// With onlyMissingLevels every level not yet known is added, otherwise the deepest; the last add's result.
bool AddTagPath(const TagPath& path, bool onlyMissingLevels, bool save);

// Each removes the tag's children first, from the deepest level up.
void RemoveSecondLevelTag(const std::u16string& l1, const std::u16string& l2, const std::u16string& l3, int kind,
                          bool save);
void RemoveFirstLevelTag(const std::u16string& l1, const std::u16string& l2, int kind, bool save);
void RemoveRootLevelTag(const std::u16string& l1, int kind, bool save);

// The tags below a node, without the root text; false (list untouched) when the node's set does not exist.
bool GetRootLevelTags(std::vector<std::u16string>& out, int kind);
bool GetChildTags(const std::u16string& l1, std::vector<std::u16string>& out, int kind);
bool GetGrandChildTags(const std::u16string& l1, const std::u16string& l2, std::vector<std::u16string>& out, int kind);
// The level sets' members as stored, root included.
void GetRootLevelTagTexts(std::vector<std::u16string>& out, int kind, bool append);
void GetFirstLevelTagTexts(std::vector<std::u16string>& out, int kind, bool append);
void GetSecondLevelTagTexts(std::vector<std::u16string>& out, int kind, bool append);
// Every path below the node, a node before its children, children in member order.
void CollectTagPathsBelow(const TagPath& path, std::vector<TagPath>& out);

bool SaveTagHierarchy();

// The item type names, filled by InitItemTypes after it has loaded the attribute definitions.
void InitItemTypes();
[[nodiscard]] bool IsItemTypeName(std::u16string_view text);
// One of the sound database's preset type names ("Sound", "Effect", ...), compared exactly; known before the
// attribute definitions are loaded, so that a tag can never take one.
[[nodiscard]] bool IsReservedTypeName(std::u16string_view text);
[[nodiscard]] const std::u16string& GetEffectItemType();

} // namespace MV::DB
