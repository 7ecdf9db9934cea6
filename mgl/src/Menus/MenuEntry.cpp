/*
 * Builds and walks a tree of menu entries whose nodes own their entry and children and point back
 * at their parent. Appending runs through insertion, which gets its node from the virtual
 * CreateChild().
 */
#include "mgl/src/Menus/MenuEntry.h"

#include <stdexcept>

namespace MV::MGL::DETAIL {

MenuDataTreeNode::~MenuDataTreeNode() {
    // The entry goes first, then every child.
    entry_.reset();
    children_.clear();
}

std::unique_ptr<MenuDataTreeNode> MenuDataTreeNode::CreateChild() {
    auto child = std::make_unique<MenuDataTreeNode>();
    child->parent_ = this;
    child->depth_ = depth_ + 1;
    return child;
}

MenuDataTreeNode& MenuDataTreeNode::GetChild(std::int32_t index) const {
    if (index < 0 || index >= GetChildCount()) throw std::out_of_range("menu path index beyond the entries");
    return *children_[static_cast<std::size_t>(index)];
}

MenuDataTreeNode& MenuDataTreeNode::Walk(const MenuPath& path) {
    MenuDataTreeNode* node = this;
    for (std::int32_t index : path)
        node = &node->GetChild(index);
    return *node;
}

MenuDataTreeNode& MenuDataTreeNode::AppendChild(std::unique_ptr<MenuEntry> entry) {
    return InsertChild(GetChildCount(), std::move(entry));
}

// An index equal to the child count appends. The returned reference survives later insertions,
// since the vector moves only the owning pointers.
MenuDataTreeNode& MenuDataTreeNode::InsertChild(std::int32_t index, std::unique_ptr<MenuEntry> entry) {
    if (index < 0 || index > GetChildCount()) throw std::out_of_range("menu entry index beyond the entries");
    std::unique_ptr<MenuDataTreeNode> child = CreateChild();
    // Set again here because an override of CreateChild() may return a node without its parent and
    // depth.
    child->parent_ = this;
    child->depth_ = depth_ + 1;
    child->SetEntry(std::move(entry));
    MenuDataTreeNode& added = *child;
    children_.insert(children_.begin() + index, std::move(child));
    return added;
}

} // namespace MV::MGL::DETAIL
