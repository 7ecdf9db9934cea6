#pragma once
// A row list over a hierarchy: Tree<T, V> shows the visible nodes of a tree of Node<V> as rows of type T. Nodes are
// filled on demand by the owner's populate handler the first time they are expanded, and keep their children when
// they are collapsed again; the rows are the Vector's, bound only while in view. The root is never shown; its
// children are the top rows.
//
// T names itself with a static kTypeName; the tree's type name is "tree<" + that + ">". GUI thread only.

#include "driver/mwl/controls/Vector.h"

#include "gp/containers/TreeNode.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace MV::MWL {

template <class V>
class Node : public GP::TreeNodeImpl<Node<V>> {
public:
    static constexpr std::uint32_t kExpanded = 0x1;

    void SetExpanded(bool on) { flags = on ? (flags | kExpanded) : (flags & ~kExpanded); }
    [[nodiscard]] bool IsExpanded() const { return (flags & kExpanded) != 0; }
    [[nodiscard]] std::size_t ChildCount() const { return this->children.size(); }
    // Deletes one child with its subtree; false when it is not a child of this node.
    bool DeleteChild(Node* child) {
        auto it = std::find(this->children.begin(), this->children.end(), child);
        if (it == this->children.end()) return false;
        this->children.erase(it);
        delete child;
        return true;
    }
    void DeleteChildren() {
        for (Node* child : this->children)
            delete child;
        this->children.clear();
    }

    std::uint32_t flags = 0;
    V value{};
};

template <class T, class V>
class Tree : public Vector<T> {
public:
    using NodeType = Node<V>;

    Tree() {
        this->rowCount = [this] { return visibleNodes_.size(); };
        this->createRow = [this](T& row) { PrepareRow(row); };
        this->updateRow = [this](T& row, std::size_t index) { BindRowAt(row, index); };
    }
    ~Tree() override {
        root_.DeleteChildren();
        bindRow = nullptr;
        rowCreated = nullptr;
        populate = nullptr;
    }

    static const std::u16string& TypeName() {
        static const std::u16string name = u"tree<" + std::u16string(T::kTypeName) + u">";
        return name;
    }
    [[nodiscard]] std::u16string_view StyleName() const override { return TypeName(); }

    // Deletes every node below the root, fills the root again and lists what it holds. A tree that keeps node
    // pointers of its own forgets them here.
    virtual void Reset() {
        root_.DeleteChildren();
        Refresh();
    }
    // Fills the root (appending to what it holds) and lists the visible nodes again.
    void Refresh() {
        if (populate) populate(root_);
        Relist();
    }
    // Expands or collapses one node; a node is filled only the first time it opens.
    void Toggle(NodeType& node) {
        if (populate && node.ChildCount() == 0 && !node.IsExpanded()) populate(node);
        node.SetExpanded(!node.IsExpanded());
        Relist();
    }
    // Walks down from start toward the node whose value is the one sought, toggling each node on the way (a caller
    // that collapsed them all first gets the path opened), and returns that node, or null when no child leads on.
    // isSought(v) tells whether v is the value sought; leadsTo(v) whether v lies above it.
    template <class IsSought, class LeadsTo>
    NodeType* FindAndExpand(NodeType& start, IsSought&& isSought, LeadsTo&& leadsTo) {
        NodeType* n = &start;
        for (;;) {
            Toggle(*n);
            NodeType* next = nullptr;
            for (NodeType* c : n->children) {
                if (isSought(c->value)) return c;
                if (leadsTo(c->value)) {
                    next = c;
                    break;
                }
            }
            if (next == nullptr) return nullptr;
            n = next;
        }
    }
    template <class F>
    void ForEachNode(NodeType& node, F&& f) {
        f(node);
        for (NodeType* child : node.children)
            ForEachNode(*child, f);
    }
    // The visible nodes in pre-order again, and a relayout.
    void Relist() {
        visibleNodes_.clear();
        CollectVisible(root_);
        this->Invalidate();
    }

    [[nodiscard]] NodeType& GetRoot() { return root_; }
    [[nodiscard]] const std::vector<NodeType*>& GetVisibleNodes() const { return visibleNodes_; }
    // Whether the node is listed now; a handler bound to a row checks its node this way before using it.
    [[nodiscard]] bool IsListed(const NodeType* node) const {
        return std::find(visibleNodes_.begin(), visibleNodes_.end(), node) != visibleNodes_.end();
    }

    std::function<void(NodeType&)> populate;
    std::function<void(T&)> rowCreated;
    // Shows a node (null: none) in a row.
    std::function<void(NodeType*, T&)> bindRow;

private:
    void CollectVisible(NodeType& node) {
        for (NodeType* child : node.children) {
            visibleNodes_.push_back(child);
            if (child->IsExpanded()) CollectVisible(*child);
        }
    }
    void PrepareRow(T& row) {
        if (rowCreated) rowCreated(row);
    }
    void BindRowAt(T& row, std::size_t index) {
        if (bindRow) bindRow(index < visibleNodes_.size() ? visibleNodes_[index] : nullptr, row);
    }

    std::vector<NodeType*> visibleNodes_;
    NodeType root_;
};

} // namespace MV::MWL
