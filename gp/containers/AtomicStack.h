#pragma once
// Intrusive lock-free stack under the pre-allocated containers and the atomic block pool. The head is a
// {top, counter} pair changed only by a 16-byte compare-and-swap that also bumps the counter, so a node popped and
// pushed again between another thread's read and its swap never matches that thread's stale snapshot (no ABA).

#include <atomic>
#include <cstdint>

namespace MV::GP {

// First member of every node an AtomicStack carries. The stack never looks at the rest of the node.
struct AtomicStackLink {
    std::atomic<AtomicStackLink*> next{nullptr};
};

class AtomicStack {
public:
    AtomicStack() = default;
    AtomicStack(const AtomicStack&) = delete;
    AtomicStack& operator=(const AtomicStack&) = delete;

    // Links the node in front of the top; returns the previous top.
    AtomicStackLink* Push(AtomicStackLink* node) noexcept { return PushChain(node, node); }
    // Links a chain first..last (already linked through `next`) in front of the top in one swap.
    AtomicStackLink* PushChain(AtomicStackLink* first, AtomicStackLink* last) noexcept;
    // Removes the top node; null when empty.
    AtomicStackLink* Pop() noexcept;
    // Removes the whole list in one swap; it comes back newest first.
    AtomicStackLink* PopAll() noexcept;

    // One relaxed read of the top, no swap: the audio thread's cheap test before PopAll.
    [[nodiscard]] bool LooksEmpty() const noexcept;
    // The modification counter: how many successful changes the head has seen.
    [[nodiscard]] std::uint64_t ChangeCount() const noexcept;

private:
    using Cell = unsigned __int128;
    static AtomicStackLink* TopOf(Cell c) noexcept {
        return reinterpret_cast<AtomicStackLink*>(static_cast<std::uintptr_t>(c));
    }
    static std::uint64_t CountOf(Cell c) noexcept { return static_cast<std::uint64_t>(c >> 64); }
    static Cell Make(AtomicStackLink* top, std::uint64_t count) noexcept {
        return (static_cast<Cell>(count) << 64) | reinterpret_cast<std::uintptr_t>(top);
    }
    Cell Read() const noexcept;

    alignas(16) mutable Cell head_ = 0;
};

} // namespace MV::GP
