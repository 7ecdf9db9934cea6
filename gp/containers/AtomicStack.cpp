#include "gp/containers/AtomicStack.h"

namespace MV::GP {

static_assert(sizeof(void*) == 8, "the counted head packs a 64-bit pointer beside a 64-bit counter");

// A compare-and-swap of {0,0} with itself returns the whole 16-byte head atomically.
AtomicStack::Cell AtomicStack::Read() const noexcept {
    return __sync_val_compare_and_swap(&head_, Cell{0}, Cell{0});
}

AtomicStackLink* AtomicStack::PushChain(AtomicStackLink* first, AtomicStackLink* last) noexcept {
    // The first guess is the empty head, which saves the separate read when the stack is empty.
    Cell seen = 0;
    for (;;) {
        last->next.store(TopOf(seen), std::memory_order_relaxed);
        const Cell now = __sync_val_compare_and_swap(&head_, seen, Make(first, CountOf(seen) + 1));
        if (now == seen) return TopOf(seen);
        seen = now;
    }
}

AtomicStackLink* AtomicStack::Pop() noexcept {
    Cell seen = Read();
    for (;;) {
        AtomicStackLink* top = TopOf(seen);
        if (top == nullptr) return nullptr;
        // `top` may already be taken and reused by another thread; then the counter has moved and the swap fails.
        AtomicStackLink* after = top->next.load(std::memory_order_relaxed);
        const Cell now = __sync_val_compare_and_swap(&head_, seen, Make(after, CountOf(seen) + 1));
        if (now == seen) return top;
        seen = now;
    }
}

AtomicStackLink* AtomicStack::PopAll() noexcept {
    Cell seen = Read();
    for (;;) {
        if (TopOf(seen) == nullptr) return nullptr;
        const Cell now = __sync_val_compare_and_swap(&head_, seen, Make(nullptr, CountOf(seen) + 1));
        if (now == seen) return TopOf(seen);
        seen = now;
    }
}

bool AtomicStack::LooksEmpty() const noexcept {
    // The low half of the cell is the top pointer (little-endian).
    return __atomic_load_n(reinterpret_cast<const std::uintptr_t*>(&head_), __ATOMIC_ACQUIRE) == 0;
}

std::uint64_t AtomicStack::ChangeCount() const noexcept {
    return CountOf(Read());
}

} // namespace MV::GP
