/*
 * Splits device messages into entries and hands them to the virtual event operations in message
 * order. The fixed-size entries are read without a test of their own, so count must already fit
 * the bytes received. The MIDI walk limits itself to the words present and delivers a single list
 * at the end.
 */
#include "hardware/controller/ControllerCallback.h"

#include <algorithm>

namespace MV::MHL2 {

void ControllerCallback::OnSwitchMessage(const PayloadReader& message, std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i) {
        // The low byte of the second word is the state, so a word of 0x101 arrives as state 1.
        const std::size_t at = kEntryHeaderBytes + i * kPairEntryBytes;
        (void)OnSwitch(*message.U32(at), static_cast<std::uint8_t>(*message.U32(at + 4) & 0xFF));
    }
}

void ControllerCallback::OnContinuousMessage(const PayloadReader& message, std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t at = kEntryHeaderBytes + i * kPairEntryBytes;
        (void)OnContinuous(*message.U32(at), *message.Float(at + 4));
    }
}

void ControllerCallback::OnFloatMessage(const PayloadReader& message, std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t at = kEntryHeaderBytes + i * kPairEntryBytes;
        (void)OnFloatEvent(*message.U32(at), *message.Float(at + 4));
    }
}

void ControllerCallback::OnIntMessage(const PayloadReader& message, std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t at = kEntryHeaderBytes + i * kPairEntryBytes;
        (void)OnIntEvent(*message.U32(at), *message.U32(at + 4));
    }
}

void ControllerCallback::OnTripleMessage(const PayloadReader& message, std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t at = kEntryHeaderBytes + i * kTripleEntryBytes;
        (void)OnTripleEvent(*message.U32(at), *message.U32(at + 4), *message.U32(at + 8));
    }
}

void ControllerCallback::OnMidiMessage(const PayloadReader& message) {
    const auto x = message.U32(12);
    const auto y = message.U32(16);
    const auto declared = message.U32(20);
    if (!x || !y || !declared) return;
    // Only the words that are there are walked, whatever the count says.
    constexpr std::size_t kFirstWord = kMidiFirstWordOffset;
    const std::size_t words = std::min<std::size_t>(*declared, (message.size() - kFirstWord) / 4);
    MidiEventList events;
    std::size_t i = 0;
    while (i < words) {
        const std::uint32_t word = *message.U32(kFirstWord + i * 4);
        // A low byte of 0xF0 opens a system-exclusive event: this word, a length in bytes, then
        // the data. Any other word is a whole event by itself.
        if ((word & 0xFF) == 0xF0) {
            if (i + 1 >= words) break;
            const std::uint32_t length = *message.U32(kFirstWord + (i + 1) * 4);
            // Rounds up to whole words, so 5 bytes take (5 + 3) / 4 = 2. Widening before the
            // addition keeps a very large length from wrapping to a small count.
            const std::size_t dataWords = (static_cast<std::size_t>(length) + 3) / 4;
            if (dataWords > words - i - 2) break;
            auto event = std::make_shared<MidiEvent>();
            event->kind = MidiEvent::Kind::SystemExclusive;
            event->word = word;
            const std::size_t at = kFirstWord + (i + 2) * 4;
            for (std::uint32_t b = 0; b < length; ++b) {
                // The lowest byte of a word comes first: byte 5 is bits 8 to 15 of the second data
                // word.
                event->bytes.push_back(static_cast<std::uint8_t>(*message.U32(at + b / 4 * 4) >> (b % 4 * 8)));
            }
            events.push_back(std::move(event));
            i += 2 + dataWords;
        } else {
            auto event = std::make_shared<MidiEvent>();
            event->word = word;
            event->tag = *y;
            events.push_back(std::move(event));
            ++i;
        }
    }
    // Events parsed before the walk broke off are still delivered, and the list may be empty.
    OnMidiEvents(*x, events);
}

} // namespace MV::MHL2
