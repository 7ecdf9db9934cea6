#pragma once
// The process-wide queue of messages for the user: any thread posts an already translated text, and the GUI takes
// the oldest one per timer tick and shows it.

#include <string>

namespace MV::GP {

void QueueUserMessage(std::u16string text);
inline void PostUserMessage(std::u16string text) {
    QueueUserMessage(std::move(text));
}

// Moves the oldest message into text; false (text untouched) when none is waiting.
[[nodiscard]] bool TakeUserMessage(std::u16string& text);

} // namespace MV::GP
