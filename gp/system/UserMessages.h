#pragma once
// The process-wide queue of messages for the user: any thread queues an already translated text, and the GUI takes
// the oldest one per timer tick and shows it. The queue is bounded so that a repeating error cannot grow it without
// end.

#include <cstddef>
#include <string>

namespace MV::GP {

constexpr std::size_t kMaxUserMessages = 32;

// False (message dropped) when kMaxUserMessages are already waiting.
bool QueueUserMessage(std::u16string text);

// Moves the oldest message into text; false (text untouched) when none is waiting.
[[nodiscard]] bool TakeUserMessage(std::u16string& text);

} // namespace MV::GP
