#pragma once
// Base of tree nodes of type N: a node owns its children, knows its parent and its depth (0 for a root). Nodes are
// made and freed through the allocator A.

#include <cstdint>
#include <vector>

namespace MV::GP {

// Makes and frees tree nodes on the ordinary heap.
template <typename N>
struct TreeNodeAllocator {
    static N* New() { return new N(); }
    static void Delete(N* node) noexcept { delete node; }
};

template <typename N, typename A = TreeNodeAllocator<N>>
class TreeNodeImpl {
public:
    TreeNodeImpl() = default;
    TreeNodeImpl(const TreeNodeImpl&) = delete;
    TreeNodeImpl& operator=(const TreeNodeImpl&) = delete;
    virtual ~TreeNodeImpl() {
        for (N* child : children)
            A::Delete(child);
    }

    // A new node with this node as parent and one level deeper, not yet in `children`.
    virtual N* NewChild() {
        N* child = A::New();
        child->parent = static_cast<N*>(this);
        child->depth = depth + 1;
        return child;
    }
    // NewChild, appended to the children.
    N* AppendChild() {
        N* child = NewChild();
        try {
            children.push_back(child);
        } catch (...) {
            A::Delete(child);
            throw;
        }
        return child;
    }

    std::vector<N*> children; // owned
    N* parent = nullptr;
    std::uint64_t depth = 0;
};

} // namespace MV::GP
