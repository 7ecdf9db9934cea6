#pragma once
// The messages exchanged with the hardware service, shared by the controller layer and the stand-in service of the
// tests. Every field is a 32-bit little-endian integer or a 32-bit IEEE float; a four-character code is a 32-bit
// integer whose first character is the most significant byte. A request is one message starting with its identifier
// (top byte 0x02 for what the plug-in sends); a reply is raw bytes without an identifier. Of a received message's
// identifier only the low 24 bits are looked at.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>

namespace MV::MHL2 {

[[nodiscard]] constexpr std::uint32_t FourCC(const char (&code)[5]) noexcept {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(code[0])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(code[1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(code[2])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(code[3]));
}

constexpr std::uint32_t kTrue = FourCC("true");

// The socket the service itself listens on.
constexpr std::string_view kMainHandlerName = "MVHWMainHandler";
// Version words below this are refused.
constexpr std::uint32_t kMinimumServiceVersion = 0x10001;

namespace Request {
constexpr std::uint32_t kServiceVersion = 0x02536756;   // none → u32 version
constexpr std::uint32_t kConnect = 0x02444300;          // device, product, client type, n, n UTF-16 units → below
constexpr std::uint32_t kConfirm = 0x02404300;          // 0, 0, m, m bytes of the receive port's name → u32 'true'
constexpr std::uint32_t kDisconnect = 0x02446400;       // none → 4 bytes, not looked at
constexpr std::uint32_t kClientSetting = 0x02434300;    // code 'inst' or 'user'
constexpr std::uint32_t kDeviceMode = 0x0244734D;       // device code, mode 'prmy' or 'MIDI'
constexpr std::uint32_t kIndicators = 0x026C7500;       // 9, then 9 level bytes 0..63
constexpr std::uint32_t kDisplaySegments = 0x02647356;  // 0, segments
constexpr std::uint32_t kBeginCalibration = 0x02707200; // pedal
constexpr std::uint32_t kEndCalibration = 0x02705800;   // pedal
constexpr std::uint32_t kPedalFlagPst = 0x02707374;     // pedal, 'true' or 0
constexpr std::uint32_t kPedalFlagPsS = 0x02707353;     // pedal, 'true' or 0
constexpr std::uint32_t kGetDeviceFloat = 0x02646743;   // index → float
constexpr std::uint32_t kSetDeviceFloat = 0x02647343;   // index, float
constexpr std::uint32_t kGetDeviceInt = 0x02646742;     // index → u32
constexpr std::uint32_t kSetDeviceInt = 0x02647342;     // index, u32
constexpr std::uint32_t kGetDeviceFlag = 0x02646749;    // index → 'true' or other
constexpr std::uint32_t kSetDeviceFlag = 0x02647349;    // index, 'true' or 0
constexpr std::uint32_t kQueryCgR = 0x02436752;         // none → u32
constexpr std::uint32_t kQueryCgF = 0x02436746;         // none → u32
constexpr std::uint32_t kQueryDgD = 0x02446744;         // none → u32, 512 bytes of narrow text
constexpr std::uint32_t kQueryCgS = 0x02436753;         // none → u32, 512 bytes of narrow text
constexpr std::uint32_t kMuValue = 0x024D7500;          // value
constexpr std::uint32_t kMidiSend = 0x024D5300;         // time high, time low, port, 0, w, w words
constexpr std::uint32_t kPingAnswer = 0x02402300;       // time high, time low, echoed
} // namespace Request

// Received from the service: the low 24 bits of the identifier.
namespace Event {
constexpr std::uint32_t kSwitches = 0x734E00;        // t, c, c × {index, state in the low byte}
constexpr std::uint32_t kContinuous = 0x704E00;      // t, c, c × {index, float}
constexpr std::uint32_t kFloats = 0x654E00;          // t, c, c × {index, float}
constexpr std::uint32_t kInts = 0x774E00;            // t, c, c × {index, u32}
constexpr std::uint32_t kTriples = 0x504E00;         // t, c, c × {u32, u32, u32}
constexpr std::uint32_t kDeviceConnected = 0x434E00; // 'true' or other
constexpr std::uint32_t kHardwareActive = 0x444E00;  // 'true' or other
constexpr std::uint32_t kMidiInput = 0x4D5300;       // t, x, y, w, w words
constexpr std::uint32_t kPing = 0x404000;            // t
constexpr std::uint32_t kPingAnswer = 0x402300;      // t
constexpr std::uint32_t kInternalMask = 0xFF0000;    // '#' identifiers: internal values
constexpr std::uint32_t kInternal = 0x230000;
constexpr std::uint32_t kGetServiceValue = 0x236721; // #g!
constexpr std::uint32_t kSetServiceValue = 0x237321; // #s!
constexpr std::uint32_t kGetTraceCode = 0x23673F;    // #g?
constexpr std::uint32_t kSetTraceCode = 0x23733F;    // #s?
constexpr std::uint32_t kGetThreshold = 0x236749;    // #gI, whole milliseconds
constexpr std::uint32_t kSetThreshold = 0x237349;    // #sI, unsigned milliseconds
} // namespace Event

// Layout limits.
constexpr std::size_t kMaxProductNameUnits = 1024; // including the NUL
constexpr std::size_t kMaxConfirmNameBytes = 512;  // including the NUL
constexpr std::size_t kConnectReplyBytes = 1032;
constexpr std::size_t kQueryTextBytes = 512;
constexpr std::size_t kReceiveBufferBytes = 32768;
constexpr std::size_t kIndicatorCount = 9;

// Sizes of the entries after the time stamp and the count, by event.
constexpr std::size_t kEntryHeaderBytes = 16; // id, time high, time low, count
constexpr std::size_t kPairEntryBytes = 8;    // index, value
constexpr std::size_t kTripleEntryBytes = 12; // three words
[[nodiscard]] constexpr std::size_t EntryBytes(std::uint32_t event) noexcept {
    return event == Event::kTriples ? kTripleEntryBytes : kPairEntryBytes;
}
// A MIDI input message's words start after id, time high, time low, port, tag and count.
constexpr std::size_t kMidiFirstWordOffset = 24;

[[nodiscard]] constexpr std::uint32_t LoadU32(const std::uint8_t* bytes) noexcept {
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}
constexpr void StoreU32(std::uint8_t* bytes, std::uint32_t value) noexcept {
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Reads fields of a received message without ever reaching past its bytes.
class PayloadReader {
public:
    explicit PayloadReader(std::span<const std::uint8_t> bytes) noexcept
        : bytes_(bytes) {}

    [[nodiscard]] std::optional<std::uint32_t> U32(std::size_t offset) const noexcept {
        if (offset > bytes_.size() || bytes_.size() - offset < 4) return std::nullopt;
        return LoadU32(bytes_.data() + offset);
    }
    [[nodiscard]] std::optional<float> Float(std::size_t offset) const noexcept {
        const auto word = U32(offset);
        if (!word) return std::nullopt;
        return std::bit_cast<float>(*word);
    }
    // The NUL-terminated text starting at the offset, ending at the last byte when no NUL comes first; nothing
    // when the offset lies beyond the bytes.
    [[nodiscard]] std::optional<std::string_view> Text(std::size_t offset) const noexcept {
        if (offset >= bytes_.size()) return std::nullopt;
        const auto* start = reinterpret_cast<const char*>(bytes_.data() + offset);
        const std::size_t room = bytes_.size() - offset;
        const void* nul = std::memchr(start, 0, room);
        return std::string_view(start, nul ? static_cast<const char*>(nul) - start : room);
    }
    [[nodiscard]] std::size_t size() const noexcept { return bytes_.size(); }

private:
    std::span<const std::uint8_t> bytes_;
};

// The entry count of an 'sN', 'pN', 'eN', 'wN' or 'PN' message when every entry it announces lies inside the bytes.
[[nodiscard]] inline std::optional<std::uint32_t> CheckedEntryCount(std::span<const std::uint8_t> message,
                                                                    std::uint32_t event) noexcept {
    const auto count = PayloadReader(message).U32(12);
    if (!count) return std::nullopt;
    const std::size_t room = (message.size() - kEntryHeaderBytes) / EntryBytes(event);
    if (*count > room) return std::nullopt;
    return count;
}

// Builds a message in a caller's buffer; a field that does not fit marks it failed and is left out.
class MessageWriter {
public:
    explicit MessageWriter(std::span<std::uint8_t> buffer) noexcept
        : buffer_(buffer) {}

    MessageWriter& U32(std::uint32_t value) noexcept {
        if (Room(4)) {
            StoreU32(buffer_.data() + size_, value);
            size_ += 4;
        }
        return *this;
    }
    MessageWriter& Float(float value) noexcept { return U32(std::bit_cast<std::uint32_t>(value)); }
    MessageWriter& Bytes(std::span<const std::uint8_t> bytes) noexcept {
        if (Room(bytes.size())) {
            if (!bytes.empty()) std::memcpy(buffer_.data() + size_, bytes.data(), bytes.size());
            size_ += bytes.size();
        }
        return *this;
    }
    [[nodiscard]] bool ok() const noexcept { return ok_; }
    [[nodiscard]] std::size_t size() const noexcept { return size_; }
    [[nodiscard]] std::span<const std::uint8_t> bytes() const noexcept { return buffer_.first(size_); }

private:
    bool Room(std::size_t bytes) noexcept {
        if (!ok_ || buffer_.size() - size_ < bytes) ok_ = false;
        return ok_;
    }
    std::span<std::uint8_t> buffer_;
    std::size_t size_ = 0;
    bool ok_ = true;
};

} // namespace MV::MHL2
