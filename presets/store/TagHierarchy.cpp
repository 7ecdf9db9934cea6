/*
 * Stores a tag tree of up to three levels as named sets in the attribute store. A tag on the first
 * two levels owns a set titled root plus path, whose members are root plus the child's own name.
 * Beside these, each kind has three level sets that list the root plus the full path of every tag
 * added on that level. The Add and Remove functions update both forms together, and
 * EnsureTagLevelSets must run first because a missing level set is skipped silently. The item type
 * names at the end are a separate registry, filled by InitItemTypes.
 */
#include "presets/store/TagHierarchy.h"

#include "presets/store/AttributeDefinitions.h"
#include "presets/store/AttributeStore.h"

#include <algorithm>
#include <set>

namespace MV::DB {

namespace {

std::u16string Root(int kind) {
    return std::u16string(TagRootText(kind));
}

// A missing set counts as not having the member.
bool SetHas(const std::u16string& title, const std::u16string& member) {
    const SetRef set = AttributeStore::Instance().FindSet(title);
    if (!set.IsValid()) return false;
    const auto members = set.GetMembers();
    return std::find(members.begin(), members.end(), member) != members.end();
}

bool SetExists(const std::u16string& title) {
    return AttributeStore::Instance().FindSet(title).IsValid();
}

// Adds to a set that must exist (the level sets, made at start-up, or a tag's user set).
void AddToSet(const std::u16string& title, const std::u16string& member) {
    const SetRef set = AttributeStore::Instance().FindSet(title);
    if (set.IsValid()) set.AddMember(member);
}

// The level sets are no user sets, so their members leave through the store itself.
void RemoveFromLevelSet(const std::u16string& title, const std::u16string& member) {
    const SetRef set = AttributeStore::Instance().FindSet(title);
    if (set.IsValid()) set.RemoveMember(member);
}

// Returns a copy, which lets the Remove functions delete members from the set while they loop over
// its former content. Callers check that the set exists first.
std::vector<std::u16string> Members(const std::u16string& title) {
    return AttributeStore::Instance().FindSet(title).GetMembers().Items();
}

// When the set is missing, this returns false and leaves out untouched. The root is cut off by
// length without comparing it, and min keeps substr from throwing on a member shorter than the
// root: with a root of 4, a member of 10 characters gives its last 6, and one of 3 gives an empty
// text.
bool ListWithoutRoot(const std::u16string& title, std::vector<std::u16string>& out, int kind) {
    const SetRef set = AttributeStore::Instance().FindSet(title);
    if (!set.IsValid()) return false;
    const std::size_t rootLength = TagRootText(kind).size();
    out.clear();
    for (const std::u16string& member : set.GetMembers())
        out.push_back(member.substr(std::min(rootLength, member.size())));
    return true;
}

// Members keep their root here, unlike in ListWithoutRoot. If the set is missing, out keeps its
// old content even when append is false.
void ListAsStored(const std::u16string& title, std::vector<std::u16string>& out, bool append) {
    const SetRef set = AttributeStore::Instance().FindSet(title);
    if (!set.IsValid()) return;
    if (!append) out.clear();
    for (const std::u16string& member : set.GetMembers())
        out.push_back(member);
}

// A static inside a function is built on first use, so it is ready whenever another function asks.
// The transparent comparison lets a string view be looked up without building a string.
std::set<std::u16string, std::less<>>& ItemTypes() {
    static std::set<std::u16string, std::less<>> types;
    return types;
}

} // namespace

std::u16string JoinWithTab(std::u16string_view a, std::u16string_view b) {
    std::u16string text(a);
    text += kTagLevelSeparator;
    text += b;
    return text;
}

std::u16string JoinWithTabs(std::u16string_view a, std::u16string_view b, std::u16string_view c) {
    return JoinWithTab(JoinWithTab(a, b), c);
}

// The root at the front gives each kind its own three level sets.
std::u16string RootLevelSetTitle(int kind) {
    return Root(kind) + u"__Root-Level-Tags__";
}
std::u16string FirstLevelSetTitle(int kind) {
    return Root(kind) + u"__First-Level-Tags__";
}
std::u16string SecondLevelSetTitle(int kind) {
    return Root(kind) + u"__Second-Level-Tags__";
}

// The SetRef objects are dropped at once; they are built only for their effect on the store.
void EnsureTagLevelSets() {
    for (const int kind :
         {static_cast<int>(TagRootKind::RackPresets), static_cast<int>(TagRootKind::ComponentPresets)}) {
        (void)SetRef(RootLevelSetTitle(kind));
        (void)SetRef(FirstLevelSetTitle(kind));
        (void)SetRef(SecondLevelSetTitle(kind));
    }
}

bool SetContainsText(const std::u16string& text, const std::vector<std::u16string>& members) {
    return std::find(members.begin(), members.end(), text) != members.end();
}

bool IsRootLevelTag(const std::u16string& l1, int kind) {
    return SetHas(RootLevelSetTitle(kind), Root(kind) + l1);
}

// The level set holds the whole path, so the same second name under two different first names
// counts as two tags.
bool IsFirstLevelTag(const std::u16string& l1, const std::u16string& l2, int kind) {
    return SetHas(FirstLevelSetTitle(kind), Root(kind) + JoinWithTab(l1, l2));
}

bool IsSecondLevelTag(const std::u16string& l1, const std::u16string& l2, const std::u16string& l3, int kind) {
    return SetHas(SecondLevelSetTitle(kind), Root(kind) + JoinWithTabs(l1, l2, l3));
}

// Returns what EnsureUserSet reports, and the definitions are saved only when that is true.
bool AddRootLevelTag(const std::u16string& l1, int kind, bool save) {
    const std::u16string r = Root(kind);
    AddToSet(RootLevelSetTitle(kind), r + l1);
    const bool created = EnsureUserSet(r + l1);
    if (save && created) (void)SaveUserAttributeDefinitions();
    return created;
}

// With R as root and / for the separator, adding Synth below Bass puts RBass/Synth in the level
// set and RSynth in the set RBass, then ensures a set RBass/Synth for later children. The last two
// steps need the set RBass to exist; without it the result is false.
bool AddFirstLevelTag(const std::u16string& l1, const std::u16string& l2, int kind, bool save) {
    const std::u16string r = Root(kind);
    AddToSet(FirstLevelSetTitle(kind), r + JoinWithTab(l1, l2));
    bool created = false;
    if (SetExists(r + l1)) {
        AddToSet(r + l1, r + l2);
        created = EnsureUserSet(r + JoinWithTab(l1, l2));
    }
    if (save && created) (void)SaveUserAttributeDefinitions();
    return created;
}

// A tag on this level gets no set of its own, as nothing can hang below it. The result tells
// whether the parent set exists, so adding the same tag again still returns true.
bool AddSecondLevelTag(const std::u16string& l1, const std::u16string& l2, const std::u16string& l3, int kind,
                       bool save) {
    const std::u16string r = Root(kind);
    AddToSet(SecondLevelSetTitle(kind), r + JoinWithTabs(l1, l2, l3));
    const bool parent = SetExists(r + JoinWithTab(l1, l2));
    if (parent) AddToSet(r + JoinWithTab(l1, l2), r + l3);
    if (save && parent) (void)SaveUserAttributeDefinitions();
    return parent;
}

// Without onlyMissingLevels only the deepest level of the path is added, so the levels above must
// already exist. The single calls get save as false, so a path of several levels is written at
// most once.
bool AddTagPath(const TagPath& path, bool onlyMissingLevels, bool save) {
    const int kind = path.GetRootKind();
    const unsigned depth = path.GetDepth();
    const std::u16string& l1 = path.GetFirstLevel();
    const std::u16string& l2 = path.GetSecondLevel();
    const std::u16string& l3 = path.GetThirdLevel();
    bool result = false;
    bool changed = false;
    // The result reflects the last attempt, while changed remembers any success. If the first
    // level is added and the second then fails, the function returns false but still saves.
    auto attempt = [&](bool added) {
        result = added;
        changed = changed || added;
    };
    // Levels are added from the top down because each needs its parent's set. When no level is
    // missing there is no attempt, and the result is false.
    if (onlyMissingLevels) {
        if (depth >= 1 && !IsRootLevelTag(l1, kind)) attempt(AddRootLevelTag(l1, kind, false));
        if (depth >= 2 && !IsFirstLevelTag(l1, l2, kind)) attempt(AddFirstLevelTag(l1, l2, kind, false));
        if (depth >= 3 && !IsSecondLevelTag(l1, l2, l3, kind)) attempt(AddSecondLevelTag(l1, l2, l3, kind, false));
    } else if (depth == 1) {
        attempt(AddRootLevelTag(l1, kind, false));
    } else if (depth == 2) {
        attempt(AddFirstLevelTag(l1, l2, kind, false));
    } else if (depth >= 3) {
        attempt(AddSecondLevelTag(l1, l2, l3, kind, false));
    }
    if (save && changed) (void)SaveUserAttributeDefinitions();
    return result;
}

// Takes the tag out of both places that AddSecondLevelTag wrote: the parent's set and the level
// set.
void RemoveSecondLevelTag(const std::u16string& l1, const std::u16string& l2, const std::u16string& l3, int kind,
                          bool save) {
    const std::u16string r = Root(kind);
    (void)RemoveUserSetMember(r + JoinWithTab(l1, l2), r + l3);
    RemoveFromLevelSet(SecondLevelSetTitle(kind), r + JoinWithTabs(l1, l2, l3));
    if (save) (void)SaveUserAttributeDefinitions();
}

void RemoveFirstLevelTag(const std::u16string& l1, const std::u16string& l2, int kind, bool save) {
    const std::u16string r = Root(kind);
    const std::u16string own = r + JoinWithTab(l1, l2);
    // Children go first, because their names can only be read while this tag's own set exists. The
    // root is cut from each name since RemoveSecondLevelTag puts it back, and passing false leaves
    // the saving to the end.
    if (SetExists(own))
        for (const std::u16string& child : Members(own))
            RemoveSecondLevelTag(l1, l2, child.substr(std::min(r.size(), child.size())), kind, false);
    (void)DeleteUserSet(own);
    (void)RemoveUserSetMember(r + l1, r + l2);
    RemoveFromLevelSet(FirstLevelSetTitle(kind), own);
    if (save) (void)SaveUserAttributeDefinitions();
}

// Works downwards through RemoveFirstLevelTag, so the whole branch leaves the level sets before
// this tag's own set is deleted. If the tag has no set, nothing is removed, though save still
// writes the definitions.
void RemoveRootLevelTag(const std::u16string& l1, int kind, bool save) {
    const std::u16string r = Root(kind);
    if (SetExists(r + l1)) {
        for (const std::u16string& child : Members(r + l1))
            RemoveFirstLevelTag(l1, child.substr(std::min(r.size(), child.size())), kind, false);
        (void)DeleteUserSet(r + l1);
        RemoveFromLevelSet(RootLevelSetTitle(kind), r + l1);
    }
    if (save) (void)SaveUserAttributeDefinitions();
}

bool GetRootLevelTags(std::vector<std::u16string>& out, int kind) {
    return ListWithoutRoot(RootLevelSetTitle(kind), out, kind);
}

// Gives the children's own names without root or parent path, ready to be passed back as l2. False
// means that the tag has no set; a tag without children gives true and an empty list.
bool GetChildTags(const std::u16string& l1, std::vector<std::u16string>& out, int kind) {
    return ListWithoutRoot(Root(kind) + l1, out, kind);
}

bool GetGrandChildTags(const std::u16string& l1, const std::u16string& l2, std::vector<std::u16string>& out, int kind) {
    return ListWithoutRoot(Root(kind) + JoinWithTab(l1, l2), out, kind);
}

void GetRootLevelTagTexts(std::vector<std::u16string>& out, int kind, bool append) {
    ListAsStored(RootLevelSetTitle(kind), out, append);
}
// Each text is the root plus the full path, not just the tag's own name.
void GetFirstLevelTagTexts(std::vector<std::u16string>& out, int kind, bool append) {
    ListAsStored(FirstLevelSetTitle(kind), out, append);
}
void GetSecondLevelTagTexts(std::vector<std::u16string>& out, int kind, bool append) {
    ListAsStored(SecondLevelSetTitle(kind), out, append);
}

// Appends to out without clearing it, each child directly before its own descendants. The
// recursion ends when a path reports depth 3, since those tags have no sets.
void CollectTagPathsBelow(const TagPath& path, std::vector<TagPath>& out) {
    const unsigned depth = path.GetDepth();
    if (depth == 0 || depth >= 3) return; // a root alone has no set of its own
    const SetRef set = AttributeStore::Instance().FindSet(path.ToText(-1, true));
    if (!set.IsValid()) return;
    const std::size_t rootLength = path.GetRoot().size();
    for (const std::u16string& member : set.GetMembers()) {
        // Starting from a copy keeps the upper levels. The recursive call gets this local copy and
        // not the element in out, whose storage may move as the vector grows.
        TagPath child = path;
        const std::u16string tag = member.substr(std::min(rootLength, member.size()));
        if (depth == 0)
            child.SetFirstLevel(tag);
        else if (depth == 1)
            child.SetSecondLevel(tag);
        else
            child.SetThirdLevel(tag);
        out.push_back(child);
        CollectTagPathsBelow(child, out);
    }
}

// Lets callers make several changes with save as false and then write them once.
bool SaveTagHierarchy() {
    return SaveUserAttributeDefinitions();
}

namespace {

// Names are compared exactly, including case and the leading dot of .MID.
constexpr std::u16string_view kItemTypeNames[] = {u"Sound",      u"Performance", u".MID",    u"Component",
                                                  u"Instrument", u"Effect",      u"MIDI",    u"VST",
                                                  u"AudioUnit",  u"Internal",    u"Built-In"};

} // namespace

// Fills the set that IsItemTypeName searches, so that function finds nothing before this has run.
// Calling it again adds no duplicates, as a set ignores names it already has.
void InitItemTypes() {
    LoadAttributeDefinitions(true);
    for (std::u16string_view name : kItemTypeNames)
        ItemTypes().insert(std::u16string(name));
}

// Checks the fixed list directly and so works before InitItemTypes, unlike IsItemTypeName.
bool IsReservedTypeName(std::u16string_view text) {
    return std::ranges::find(kItemTypeNames, text) != std::end(kItemTypeNames);
}

bool IsItemTypeName(std::u16string_view text) {
    return ItemTypes().contains(text);
}

// The reference stays valid: it leads either to an element of a set from which nothing here is
// erased, or to a static fallback with the same text for calls made before InitItemTypes.
const std::u16string& GetEffectItemType() {
    static const std::u16string effect = u"Effect";
    const auto found = ItemTypes().find(std::u16string_view(u"Effect"));
    return found != ItemTypes().end() ? *found : effect;
}

} // namespace MV::DB
