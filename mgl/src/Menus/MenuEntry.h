#pragma once
// The entries of the list-drawn popup menus and the tree that holds them. An entry is plain, opens a submenu, is a
// separator or carries a check mark; applications add kinds of their own. A path (one index per level, from the
// root's children down) names an entry; the empty path is the root.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace MV::MGL::DETAIL {

enum class MenuEntryKind : std::int32_t { Plain = 1, Submenu = 2, Separator = 3, Check = 4 };

using MenuPath = std::vector<std::int32_t>;

class MenuEntry {
public:
    virtual ~MenuEntry() = default;
    // The kinds of MenuEntryKind, or an application's own (5 and up).
    [[nodiscard]] virtual std::int32_t GetKind() const = 0;

    bool enabled = true;
    bool selectable = true;
    bool checked = false;
    std::u16string text;
    std::u16string hint;
    // Run when the entry is activated, before the menu reacts to its kind.
    std::function<void()> action;
};

// A plain, submenu or check entry.
class CommonMenuEntry : public MenuEntry {
public:
    explicit CommonMenuEntry(std::u16string entryText = {}, MenuEntryKind kind = MenuEntryKind::Plain)
        : kind_(kind) {
        text = std::move(entryText);
    }
    [[nodiscard]] std::int32_t GetKind() const override { return static_cast<std::int32_t>(kind_); }

private:
    MenuEntryKind kind_;
};

class SeparatorMenuEntry : public MenuEntry {
public:
    SeparatorMenuEntry() {
        enabled = false;
        selectable = false;
    }
    [[nodiscard]] std::int32_t GetKind() const override { return static_cast<std::int32_t>(MenuEntryKind::Separator); }
};

// A plain entry, enabled or not, or a separator for the empty text.
[[nodiscard]] inline std::unique_ptr<MenuEntry> MakePlainOrSeparatorEntry(std::u16string text, bool enabled) {
    if (text.empty()) return std::make_unique<SeparatorMenuEntry>();
    auto entry = std::make_unique<CommonMenuEntry>(std::move(text));
    entry->enabled = enabled;
    return entry;
}

// A node of the entry tree: its entry (none for the root) and its children, both owned.
class MenuDataTreeNode {
public:
    MenuDataTreeNode() = default;
    MenuDataTreeNode(const MenuDataTreeNode&) = delete;
    MenuDataTreeNode& operator=(const MenuDataTreeNode&) = delete;
    virtual ~MenuDataTreeNode();
    // A new empty child of this node, one level deeper; the caller puts it into the children.
    [[nodiscard]] virtual std::unique_ptr<MenuDataTreeNode> CreateChild();

    [[nodiscard]] MenuDataTreeNode* GetParent() const { return parent_; }
    [[nodiscard]] std::int32_t GetDepth() const { return depth_; }
    [[nodiscard]] MenuEntry* GetEntry() const { return entry_.get(); }
    void SetEntry(std::unique_ptr<MenuEntry> entry) { entry_ = std::move(entry); }
    [[nodiscard]] std::int32_t GetChildCount() const { return static_cast<std::int32_t>(children_.size()); }
    // Throws std::out_of_range for an index beyond the children.
    [[nodiscard]] MenuDataTreeNode& GetChild(std::int32_t index) const;
    // The node a path leads to from here; throws std::out_of_range when an index is beyond a node's children.
    [[nodiscard]] MenuDataTreeNode& Walk(const MenuPath& path);
    // A new child at the end (or before index) holding the entry.
    MenuDataTreeNode& AppendChild(std::unique_ptr<MenuEntry> entry);
    MenuDataTreeNode& InsertChild(std::int32_t index, std::unique_ptr<MenuEntry> entry);
    void ClearChildren() { children_.clear(); }

private:
    std::unique_ptr<MenuEntry> entry_;
    std::vector<std::unique_ptr<MenuDataTreeNode>> children_;
    MenuDataTreeNode* parent_ = nullptr;
    std::int32_t depth_ = 0;
};

} // namespace MV::MGL::DETAIL
