/*
 * Builds and reads records whose buffer begins at the identifier, while reply offsets count from
 * 12 bytes earlier. Appending advances size; reserving room for a reply does not. Request and
 * reply share the buffer, so a reply may overwrite request words.
 */
#include "hardware/controller/Message.h"

#include <bit>

namespace MV::MHL2 {

Message::Message(std::uint32_t id, std::uint32_t replyOffset_, std::uint32_t replySize_)
    : replyOffset(replyOffset_)
    , replySize(replySize_) {
    Reserve(4);
    StoreU32(data_.data(), id);
    // A reply of 8 bytes at offset 16 needs 16 - 12 + 8 = 12 bytes of buffer.
    if (replySize > 0) Reserve(replyOffset - kHeadBytes + replySize);
}

Message Message::ForReceiving(std::size_t capacity) {
    Message record(0, 16, 0);
    record.Reserve(capacity);
    return record;
}

void Message::Reserve(std::size_t bytes) {
    // The buffer only grows, and growing may move it, so spans taken earlier must be fetched
    // again.
    if (data_.size() < bytes) data_.resize(bytes, 0);
}

Message& Message::U32(std::uint32_t value) {
    Reserve(size + 4);
    StoreU32(data_.data() + size, value);
    size += 4;
    return *this;
}

Message& Message::Float(float value) {
    return U32(std::bit_cast<std::uint32_t>(value));
}

Message& Message::Bytes(std::span<const std::uint8_t> bytes) {
    Reserve(size + bytes.size());
    if (!bytes.empty()) std::memcpy(data_.data() + size, bytes.data(), bytes.size());
    size += static_cast<std::uint32_t>(bytes.size());
    return *this;
}

std::span<std::uint8_t> Message::ReplyRoom() noexcept {
    if (replySize == 0 || replyOffset < kHeadBytes) return {};
    Reserve(replyOffset - kHeadBytes + replySize);
    return std::span(data_).subspan(replyOffset - kHeadBytes, replySize);
}

PayloadReader Message::Reply() const noexcept {
    if (replyOffset < kHeadBytes || replyOffset - kHeadBytes + replyBytes > data_.size()) return PayloadReader({});
    return PayloadReader(std::span(data_).subspan(replyOffset - kHeadBytes, replyBytes));
}

std::optional<std::uint32_t> Message::ReplyU32(std::uint32_t recordOffset) const noexcept {
    if (recordOffset < replyOffset) return std::nullopt;
    // With the reply at offset 16, record offset 20 reads the reply's second word.
    return Reply().U32(recordOffset - replyOffset);
}

} // namespace MV::MHL2
