/*
 * Keeps waiting messages in a first-in, first-out queue shared by all threads, with each operation
 * done under a single lock.
 */
#include "gp/system/UserMessages.h"

#include <deque>
#include <mutex>

namespace MV::GP {

namespace {

struct UserMessageQueue {
    std::mutex lock;
    std::deque<std::u16string> messages;
};

UserMessageQueue& Queue() {
    static auto* queue = new UserMessageQueue; // outlives every static that may still report
    return *queue;
}

} // namespace

bool QueueUserMessage(std::u16string text) {
    UserMessageQueue& queue = Queue();
    std::lock_guard guard(queue.lock);
    // Checked under the same lock as the insertion, so threads queuing together cannot exceed the
    // limit. The new message is dropped, not an older one.
    if (queue.messages.size() >= kMaxUserMessages) return false;
    queue.messages.push_back(std::move(text));
    return true;
}

bool TakeUserMessage(std::u16string& text) {
    UserMessageQueue& queue = Queue();
    std::lock_guard guard(queue.lock);
    if (queue.messages.empty()) return false;
    text = std::move(queue.messages.front());
    queue.messages.pop_front();
    return true;
}

} // namespace MV::GP
