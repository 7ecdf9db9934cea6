#pragma once
// The process-wide list of messages waiting to be shown to the user: any thread queues one, the GUI takes the
// oldest per timer tick. The list is bounded so that a repeating error cannot grow it without end.

#include <cstddef>
#include <string>

namespace MV::GP {

constexpr std::size_t kMaxUserMessages = 32;

// False (message dropped) when kMaxUserMessages are already waiting.
bool QueueUserMessage(std::u16string text);
// The oldest waiting message; false when there is none.
[[nodiscard]] bool TakeUserMessage(std::u16string& out);

} // namespace MV::GP
