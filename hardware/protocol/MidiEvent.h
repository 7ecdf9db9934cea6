#pragma once
// MIDI events as they pass to and from the hardware service: a short event is one packed message word (status in the
// low byte) with a tag; a system-exclusive event is its status word and its data bytes.

#include <cstdint>
#include <memory>
#include <vector>

namespace MV::MHL2 {

struct MidiEvent {
    enum class Kind : std::uint8_t { Short = 1, SystemExclusive = 2 };
    Kind kind = Kind::Short;
    std::uint32_t word = 0; // packed short message, or the system-exclusive status word
    std::uint32_t tag = 0;  // short events: the message's port word
    std::vector<std::uint8_t> bytes;

    // Words this event takes in a MIDI send: 1, or 2 + ceil(length / 4).
    [[nodiscard]] std::uint32_t WordCount() const noexcept {
        return kind == Kind::Short ? 1u : 2u + static_cast<std::uint32_t>((bytes.size() + 3) / 4);
    }
};

using MidiEventPtr = std::shared_ptr<const MidiEvent>;
using MidiEventList = std::vector<MidiEventPtr>;

} // namespace MV::MHL2
