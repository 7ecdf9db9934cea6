/*
 * Builds and splits the text form of a tag path. Four strings hold the root and the three levels,
 * and depth_ tells how many levels count. Parse recognises the root from the head of the text and
 * hands over to ParseRooted, which clears the path and fills it through the level setters; ToText
 * joins the parts again.
 */
#include "presets/store/TagPath.h"

#include <algorithm>

namespace MV::DB {

std::u16string_view TagRootText(int kind) {
    switch (kind) {
    case static_cast<int>(TagRootKind::RackPresets):
        return kRackPresetRoot;
    case static_cast<int>(TagRootKind::ComponentPresets):
        return kComponentPresetRoot;
    default:
        return u"INVALID";
    }
}

void TagPath::Clear() {
    for (std::u16string& part : parts_)
        part.clear();
    depth_ = 0;
}

void TagPath::SetFirstLevel(std::u16string_view text) {
    parts_[1] = text;
    depth_ = std::max(depth_, 1u);
}

void TagPath::SetSecondLevel(std::u16string_view text) {
    parts_[2] = text;
    depth_ = std::max(depth_, 2u);
}

void TagPath::SetThirdLevel(std::u16string_view text) {
    parts_[3] = text;
    depth_ = 3;
}

void TagPath::SetLevels(std::u16string_view root, std::u16string_view first, std::u16string_view second,
                        std::u16string_view third) {
    SetRoot(root);
    SetFirstLevel(first);
    SetSecondLevel(second);
    SetThirdLevel(third);
}

int TagPath::GetRootKind() const {
    if (parts_[0] == kRackPresetRoot) return static_cast<int>(TagRootKind::RackPresets);
    if (parts_[0] == kComponentPresetRoot) return static_cast<int>(TagRootKind::ComponentPresets);
    return static_cast<int>(TagRootKind::Invalid);
}

// With level -1 a path of depth 0 gives the empty text, not the bare root, because level 0 is
// refused. A level above the depth adds empty parts: "Amps" at depth 1, asked for level 3 without
// root, gives Amps TAB TAB.
std::u16string TagPath::ToText(int level, bool withRoot) const {
    if (level == -1) level = static_cast<int>(depth_);
    if (level < 1 || level > 3) return {};
    std::u16string text = withRoot ? parts_[0] : std::u16string();
    text += parts_[1];
    for (int i = 2; i <= level; ++i) {
        text += kTagLevelSeparator;
        text += parts_[static_cast<std::size_t>(i)];
    }
    return text;
}

TagPath TagPath::Parse(std::u16string_view text) {
    TagPath path;
    if (text.empty()) return path;
    // One head length serves both roots, as both are five characters long; a root of another
    // length would need its own cut. A shorter text matches neither.
    const std::u16string_view head = text.substr(0, kRackPresetRoot.size());
    if (head == kRackPresetRoot)
        (void)path.ParseRooted(text, static_cast<int>(TagRootKind::RackPresets));
    else if (head == kComponentPresetRoot)
        (void)path.ParseRooted(text, static_cast<int>(TagRootKind::ComponentPresets));
    return path;
}

int TagPath::ParseRooted(std::u16string_view text, int kind) {
    Clear();
    const std::u16string_view root = TagRootText(kind);
    if (!text.starts_with(root)) return 0;
    parts_[0] = root;
    std::u16string_view rest = text.substr(root.size());
    if (rest.empty()) return 0;
    const std::size_t first = rest.find(kTagLevelSeparator);
    if (first == std::u16string_view::npos) {
        SetFirstLevel(rest);
        return 1;
    }
    SetFirstLevel(rest.substr(0, first));
    rest = rest.substr(first + kTagLevelSeparator.size());
    const std::size_t second = rest.find(kTagLevelSeparator);
    if (second == std::u16string_view::npos) {
        SetSecondLevel(rest);
        return 2;
    }
    SetSecondLevel(rest.substr(0, second));
    // Whatever follows the second TAB belongs to the third level, further TABs included: A TAB B
    // TAB C TAB D ends as A, B and "C TAB D".
    SetThirdLevel(rest.substr(second + kTagLevelSeparator.size()));
    return 3;
}

} // namespace MV::DB
