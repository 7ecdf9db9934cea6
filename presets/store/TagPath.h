#pragma once
// One node of the browser's tag tree: its root ("RP://" rack presets, "CP://" component presets) and up to three
// tag levels. The text form is a stored key (item tags, preset order attributes), so it is written and parsed
// exactly: the root, then the levels joined by TAB, with no separator after the root.

#include <array>
#include <string>
#include <string_view>

namespace MV::DB {

enum class TagRootKind : int { RackPresets = 0, ComponentPresets = 1, Invalid = 2 };

inline constexpr std::u16string_view kRackPresetRoot = u"RP://";
inline constexpr std::u16string_view kComponentPresetRoot = u"CP://";
inline constexpr std::u16string_view kTagLevelSeparator = u"\t";

// "RP://", "CP://", or "INVALID" for any other kind.
[[nodiscard]] std::u16string_view TagRootText(int kind);

class TagPath {
public:
    TagPath() = default;

    void Clear();
    void SetRoot(std::u16string_view root) { parts_[0] = root; }
    // Setting a level raises the depth to that level, never lowers it; levels above the depth are not read.
    void SetFirstLevel(std::u16string_view text);
    void SetSecondLevel(std::u16string_view text);
    void SetThirdLevel(std::u16string_view text);
    // Depth 3 afterwards.
    void SetLevels(std::u16string_view root, std::u16string_view first, std::u16string_view second,
                   std::u16string_view third);

    [[nodiscard]] const std::u16string& GetRoot() const { return parts_[0]; }
    [[nodiscard]] const std::u16string& GetFirstLevel() const { return parts_[1]; }
    [[nodiscard]] const std::u16string& GetSecondLevel() const { return parts_[2]; }
    [[nodiscard]] const std::u16string& GetThirdLevel() const { return parts_[3]; }
    [[nodiscard]] const std::u16string& GetLevel(unsigned level) const { return parts_[level]; }
    [[nodiscard]] unsigned GetDepth() const { return depth_; }
    // The part at the depth: the root text at depth 0.
    [[nodiscard]] std::u16string GetLeaf() const { return parts_[depth_]; }
    [[nodiscard]] int GetRootKind() const;

    // Level -1 means the path's own depth; levels outside 1 to 3 give the empty text.
    [[nodiscard]] std::u16string ToText(int level = -1, bool withRoot = true) const;
    [[nodiscard]] static TagPath Parse(std::u16string_view text);
    // Parses a text that begins with the given kind's root; returns the levels found (0 to 3).
    int ParseRooted(std::u16string_view text, int kind);

    friend bool operator==(const TagPath& a, const TagPath& b) { return a.depth_ == b.depth_ && a.parts_ == b.parts_; }

private:
    std::array<std::u16string, 4> parts_;
    unsigned depth_ = 0;
};

} // namespace MV::DB
