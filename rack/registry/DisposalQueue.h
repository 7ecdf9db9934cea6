#pragma once
// Components waiting to be deleted until no processing chain can refer to them. Any number of threads push at once
// without locking, waiting or allocating; one consumer at a time drains the queue and deletes in push order. The
// queue has no capacity to overflow: it links the components themselves. A component is taken once; a second push
// of the same component is refused, so it can never be deleted twice.

#include "components/framework/Component.h"

#include <atomic>

namespace MV::TAV::TOOLS {

class DisposalQueue {
public:
    DisposalQueue() = default;
    DisposalQueue(const DisposalQueue&) = delete;
    DisposalQueue& operator=(const DisposalQueue&) = delete;
    // Deletes none of the queued components: the owner drains first.
    ~DisposalQueue() = default;

    // False for null and for a component handed over before.
    bool Push(COMP::Component* component) {
        if (component == nullptr || !component->MarkDisposed()) return false;
        COMP::Component* top = head.load(std::memory_order_relaxed);
        do {
            component->disposalNext = top;
        } while (!head.compare_exchange_weak(top, component, std::memory_order_release, std::memory_order_relaxed));
        return true;
    }

    // Deletes every component pushed before the call, oldest first (destructors do not throw). Returns how many.
    int Drain() {
        COMP::Component* taken = head.exchange(nullptr, std::memory_order_acquire);
        COMP::Component* oldest = nullptr;
        while (taken != nullptr) {
            COMP::Component* next = taken->disposalNext;
            taken->disposalNext = oldest;
            oldest = taken;
            taken = next;
        }
        int deleted = 0;
        while (oldest != nullptr) {
            COMP::Component* next = oldest->disposalNext;
            delete oldest;
            ++deleted;
            oldest = next;
        }
        return deleted;
    }

    [[nodiscard]] bool IsEmpty() const { return head.load(std::memory_order_acquire) == nullptr; }

private:
    std::atomic<COMP::Component*> head{nullptr};
};

} // namespace MV::TAV::TOOLS
