/*
 * Queues event codes for targets named by number, so a post may outlive its target. PostAsyncEvent
 * appends while the facility is open, and DeliverPosted later dispatches in posting order.
 */
#include "uia/app/AsyncEventTarget.h"

#include "uia/platform/WindowSystem.h"

#include <deque>
#include <map>
#include <mutex>
#include <utility>

namespace MV::UIA {

namespace {

// Two locks, so posting never waits for a running handler.
struct Registry {
    std::recursive_mutex mapLock;
    std::map<std::int32_t, EventTarget*> targets;
    std::int32_t counter = 0;

    std::mutex queueLock;
    std::deque<std::pair<std::int32_t, std::uint32_t>> queue;
    bool open = false;
};

Registry& GetRegistry() {
    static Registry registry;
    return registry;
}

} // namespace

std::int32_t AsyncEvents::RegisterTarget(EventTarget* target) {
    Registry& r = GetRegistry();
    std::lock_guard lock(r.mapLock);
    // Numbers start at 1 and rise, so a removed target's number is not soon reused.
    const std::int32_t id = ++r.counter;
    r.targets.emplace(id, target);
    return id;
}

void AsyncEvents::UnregisterTarget(std::int32_t id) {
    Registry& r = GetRegistry();
    std::lock_guard lock(r.mapLock);
    r.targets.erase(id);
}

bool AsyncEvents::Dispatch(std::uint32_t code, std::int32_t id) {
    Registry& r = GetRegistry();
    // Held during the handler, so another thread cannot unregister the target meanwhile. It is
    // recursive so the handler itself can.
    std::lock_guard lock(r.mapLock);
    auto it = r.targets.find(id);
    if (it == r.targets.end()) return false;
    return it->second->ProcessEvent(code, nullptr);
}

std::size_t AsyncEvents::DeliverPosted() {
    Registry& r = GetRegistry();
    std::deque<std::pair<std::int32_t, std::uint32_t>> batch;
    {
        std::lock_guard lock(r.queueLock);
        // Taken out whole so handlers run without the queue lock; what they post waits for the
        // next call.
        batch.swap(r.queue);
    }
    for (const auto& [id, code] : batch)
        (void)Dispatch(code, id);
    return batch.size();
}

bool AsyncEvents::CreateFacility() {
    Registry& r = GetRegistry();
    std::lock_guard lock(r.queueLock);
    r.open = true;
    return true;
}

void AsyncEvents::DestroyFacility() {
    Registry& r = GetRegistry();
    std::lock_guard lock(r.queueLock);
    r.open = false;
    // Undelivered events are dropped.
    r.queue.clear();
}

bool PostAsyncEvent(std::int32_t id, std::uint32_t code) {
    Registry& r = GetRegistry();
    {
        std::lock_guard lock(r.queueLock);
        if (!r.open) return false;
        r.queue.emplace_back(id, code);
    }
    if (WindowSystem* ws = PeekWindowSystem()) ws->Wake();
    return true;
}

} // namespace MV::UIA
