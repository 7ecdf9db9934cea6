#pragma once
// A stack of values whose nodes are made in advance, so producers on any thread (the audio thread among them) push
// without allocating or locking, and one consumer takes the whole batch per block with Dispatch.

#include "gp/containers/AtomicStack.h"

#include <atomic>
#include <cstdint>
#include <utility>

namespace MV::GP {

// What a push does when no free node is left.
enum class StackGrowth : std::int32_t {
    None = 0,   // the push fails
    Double = 1, // make as many nodes as exist (at least one)
    One = 2,    // make one node
};

namespace DETAIL {

// Free and used node stacks shared by the pre-allocated stack and queue.
template <typename T>
class PreAllocatedNodes {
public:
    struct Node : AtomicStackLink {
        T value{};
    };

    // Growth never takes the node count beyond this, so a runaway producer cannot exhaust the heap.
    static constexpr std::uint32_t kMaxCapacity = 1u << 24;

    PreAllocatedNodes() = default;
    PreAllocatedNodes(const PreAllocatedNodes&) = delete;
    PreAllocatedNodes& operator=(const PreAllocatedNodes&) = delete;
    ~PreAllocatedNodes() { Clear(); }

    void SetGrowth(StackGrowth growth) noexcept { growth_.store(growth, std::memory_order_relaxed); }
    [[nodiscard]] StackGrowth GetGrowth() const noexcept { return growth_.load(std::memory_order_relaxed); }
    [[nodiscard]] std::uint32_t Capacity() const noexcept { return capacity_.load(std::memory_order_relaxed); }

    // Makes n more nodes (none for n <= 0), never beyond kMaxCapacity. Allocates: not for the audio thread.
    void Reserve(std::int64_t n) {
        for (; n > 0; --n) {
            std::uint32_t have = capacity_.load(std::memory_order_relaxed);
            do {
                if (have >= kMaxCapacity) return;
            } while (!capacity_.compare_exchange_weak(have, have + 1, std::memory_order_relaxed));
            Node* node = nullptr;
            try {
                node = new Node;
            } catch (...) {
                capacity_.fetch_sub(1, std::memory_order_relaxed);
                throw;
            }
            free_.Push(node);
        }
    }

    // A free node, growing by the growth mode when none is left; null when the stack may not grow.
    Node* TakeFree() {
        for (;;) {
            if (auto* node = free_.Pop()) return static_cast<Node*>(node);
            const std::uint32_t before = Capacity();
            switch (GetGrowth()) {
            case StackGrowth::Double:
                Reserve(before == 0 ? 1 : before);
                break;
            case StackGrowth::One:
                Reserve(1);
                break;
            default:
                return nullptr;
            }
            if (Capacity() == before) return nullptr; // at the limit
        }
    }

    void GiveFree(Node* node) noexcept { free_.Push(node); }
    void GiveFreeChain(Node* first, Node* last) noexcept { free_.PushChain(first, last); }

    AtomicStack& Used() noexcept { return used_; }

    // Deletes every node of both stacks; capacity 0. Not concurrent with any other operation.
    void Clear() noexcept {
        for (AtomicStack* s : {&free_, &used_}) {
            for (AtomicStackLink* n = s->PopAll(); n != nullptr;) {
                AtomicStackLink* next = n->next.load(std::memory_order_relaxed);
                delete static_cast<Node*>(n);
                n = next;
            }
        }
        capacity_.store(0, std::memory_order_relaxed);
    }

    // Reverses a chain in place and returns its new first node; `last` receives the new last node.
    static Node* Reverse(AtomicStackLink* chain, Node*& last) noexcept {
        last = static_cast<Node*>(chain);
        AtomicStackLink* reversed = nullptr;
        while (chain != nullptr) {
            AtomicStackLink* next = chain->next.load(std::memory_order_relaxed);
            chain->next.store(reversed, std::memory_order_relaxed);
            reversed = chain;
            chain = next;
        }
        return static_cast<Node*>(reversed);
    }

private:
    AtomicStack free_;
    AtomicStack used_;
    std::atomic<StackGrowth> growth_{StackGrowth::None};
    std::atomic<std::uint32_t> capacity_{0};
};

} // namespace DETAIL

template <typename T>
class PreAllocatedAtomicStack {
public:
    void SetGrowth(StackGrowth growth) noexcept { nodes_.SetGrowth(growth); }
    [[nodiscard]] std::uint32_t Capacity() const noexcept { return nodes_.Capacity(); }
    void Reserve(std::int64_t n) { nodes_.Reserve(n); }

    // Any number of producer threads. False when the stack is full and may not grow: the value was not stored.
    [[nodiscard]] bool Push(const T& value) {
        Node* node = nodes_.TakeFree();
        if (node == nullptr) return false;
        node->value = value;
        nodes_.Used().Push(node);
        return true;
    }

    // Takes everything pushed so far and calls handler(T&) on each value, oldest first with inPushOrder, else
    // newest first; then every node goes back to the free stack. An empty stack costs one memory read. Meant for
    // one consumer at a time (two concurrent calls take disjoint batches). The nodes are returned even when the
    // handler throws; the values not yet handed out are then lost.
    template <typename Handler>
    void Dispatch(Handler&& handler, bool inPushOrder) {
        if (nodes_.Used().LooksEmpty()) return;
        AtomicStackLink* chain = nodes_.Used().PopAll();
        if (chain == nullptr) return;
        Node* last = nullptr;
        Node* first = nullptr;
        if (inPushOrder) {
            first = Nodes::Reverse(chain, last);
        } else {
            first = static_cast<Node*>(chain);
            last = first;
            while (auto* n = last->next.load(std::memory_order_relaxed))
                last = static_cast<Node*>(n);
        }
        struct GiveBack {
            Nodes& nodes;
            Node* first;
            Node* last;
            ~GiveBack() { nodes.GiveFreeChain(first, last); }
        } giveBack{nodes_, first, last};
        for (AtomicStackLink* n = first; n != nullptr; n = n->next.load(std::memory_order_relaxed)) {
            handler(static_cast<Node*>(n)->value);
        }
    }

    // Deletes every node; capacity 0. Not concurrent with pushes or dispatches.
    void Clear() noexcept { nodes_.Clear(); }

private:
    using Nodes = DETAIL::PreAllocatedNodes<T>;
    using Node = typename Nodes::Node;
    Nodes nodes_;
};

} // namespace MV::GP
