#pragma once
// A first-in first-out queue over pre-made nodes: any number of producers push without locking; consumers are
// serialised by a reader count, and a consumer that finds another inside gets false at once instead of waiting.

#include "gp/containers/PreAllocatedAtomicStack.h"

#include <atomic>
#include <cstdint>

namespace MV::GP {

template <typename T>
class PreAllocatedAtomicQueue {
public:
    PreAllocatedAtomicQueue() = default;
    PreAllocatedAtomicQueue(const PreAllocatedAtomicQueue&) = delete;
    PreAllocatedAtomicQueue& operator=(const PreAllocatedAtomicQueue&) = delete;
    ~PreAllocatedAtomicQueue() { Clear(); }

    void SetGrowth(StackGrowth growth) noexcept { nodes_.SetGrowth(growth); }
    [[nodiscard]] std::uint32_t Capacity() const noexcept { return nodes_.Capacity(); }
    void Reserve(std::int64_t n) { nodes_.Reserve(n); }

    // False when the queue is full and may not grow: the value was not stored.
    [[nodiscard]] bool Push(const T& value) {
        Node* node = nodes_.TakeFree();
        if (node == nullptr) return false;
        node->value = value;
        nodes_.Used().Push(node);
        return true;
    }

    // The oldest value. False when the queue is empty or another consumer is inside Pop at this moment.
    [[nodiscard]] bool Pop(T& out) {
        if (readers_.fetch_add(1, std::memory_order_acquire) != 0) {
            readers_.fetch_sub(1, std::memory_order_release);
            return false;
        }
        if (output_ == nullptr) {
            // The pushed batch comes newest first; reversed, its oldest value is at the front.
            Node* last = nullptr;
            output_ = Nodes::Reverse(nodes_.Used().PopAll(), last);
        }
        Node* node = output_;
        if (node != nullptr) {
            output_ = static_cast<Node*>(node->next.load(std::memory_order_relaxed));
            out = node->value;
            nodes_.GiveFree(node);
        }
        readers_.fetch_sub(1, std::memory_order_release);
        return node != nullptr;
    }

    // Deletes every node, including values not yet popped. Not concurrent with any other operation.
    void Clear() noexcept {
        while (output_ != nullptr) {
            Node* next = static_cast<Node*>(output_->next.load(std::memory_order_relaxed));
            delete output_;
            output_ = next;
        }
        nodes_.Clear();
    }

private:
    using Nodes = DETAIL::PreAllocatedNodes<T>;
    using Node = typename Nodes::Node;
    Nodes nodes_;
    Node* output_ = nullptr; // taken values in push order; touched only by the consumer inside Pop
    std::atomic<std::int32_t> readers_{0};
};

} // namespace MV::GP
