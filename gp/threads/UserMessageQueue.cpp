/*
 * Passes texts between threads in order of arrival through one mutex-guarded deque, without
 * waiting for a text or for room.
 */
#include "gp/threads/UserMessageQueue.h"

#include <deque>
#include <mutex>

namespace MV::GP {

namespace {
struct Messages {
    std::mutex lock;
    std::deque<std::u16string> texts;
};
Messages& TheMessages() {
    static auto* messages = new Messages; // outlives every static that may still report
    return *messages;
}
} // namespace

bool QueueUserMessage(std::u16string text) {
    Messages& m = TheMessages();
    std::lock_guard guard(m.lock);
    // A full list refuses the new text and keeps the older ones: with 32 waiting, the 33rd is
    // dropped.
    if (m.texts.size() >= kMaxUserMessages) return false;
    m.texts.push_back(std::move(text));
    return true;
}

bool TakeUserMessage(std::u16string& out) {
    Messages& m = TheMessages();
    std::lock_guard guard(m.lock);
    if (m.texts.empty()) return false;
    out = std::move(m.texts.front());
    m.texts.pop_front();
    return true;
}

} // namespace MV::GP
