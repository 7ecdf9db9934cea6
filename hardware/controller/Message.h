#pragma once
// One message as the controller layer holds it: a head of bookkeeping (size, reply offset, reply size) and the bytes
// from the identifier on. Only those bytes travel. Offsets into the record, such as the reply offset, count from the
// start of the head, which is kHeadBytes long: a reply at record offset 16 lands at byte 4 after the identifier.

#include "hardware/protocol/Protocol.h"

#include <cstdint>
#include <span>
#include <vector>

namespace MV::MHL2 {

class Message {
public:
    static constexpr std::uint32_t kHeadBytes = 12;

    // A request with its identifier and the reply it wants (replySize 0: none).
    explicit Message(std::uint32_t id, std::uint32_t replyOffset = 0, std::uint32_t replySize = 0);
    // A record that receives messages of up to capacity bytes.
    static Message ForReceiving(std::size_t capacity);

    Message& U32(std::uint32_t value);
    Message& Float(float value);
    Message& Bytes(std::span<const std::uint8_t> bytes);

    [[nodiscard]] std::uint32_t id() const noexcept { return LoadU32(data_.data()); }
    // The bytes that travel: size() bytes from the identifier on.
    [[nodiscard]] std::span<const std::uint8_t> bytes() const noexcept { return {data_.data(), size}; }
    // The room a reply is read into, replySize bytes at replyOffset.
    [[nodiscard]] std::span<std::uint8_t> ReplyRoom() noexcept;
    // A reply word at a record offset; nothing when the reply read did not reach it.
    [[nodiscard]] std::optional<std::uint32_t> ReplyU32(std::uint32_t recordOffset) const noexcept;
    [[nodiscard]] PayloadReader Reply() const noexcept;
    // The received bytes after the identifier's head: the whole message for the reader.
    [[nodiscard]] PayloadReader Received() const noexcept { return PayloadReader(bytes()); }
    [[nodiscard]] std::span<std::uint8_t> storage() noexcept { return data_; }

    std::uint32_t size = 4; // bytes from the identifier on
    std::uint32_t replyOffset = 0;
    std::uint32_t replySize = 0;  // wanted (requests) or given back (a handler's answer)
    std::uint32_t replyBytes = 0; // bytes of the reply actually read

private:
    void Reserve(std::size_t bytes);
    std::vector<std::uint8_t> data_;
};

} // namespace MV::MHL2
