/*
 * Creates random identifiers and converts them to and from bytes and stream blocks. The default
 * constructor draws four words from a per-thread generator and stamps the version 4 marks on them,
 * while Nil, and through it FromBytes, draws nothing. Readers and writers take the parts in the
 * same order, so each pair must change together.
 */
#include "gp/identity/Uuid.h"

#include "gp/storage/ChunkBlock.h"

#include <random>

namespace MV::TAV::DB {

namespace {
std::uint32_t RandomWord() {
    thread_local std::random_device device;
    // Each thread seeds its own generator, so no lock is needed. The address of device differs
    // between threads that run at once.
    thread_local std::mt19937_64 generator((static_cast<std::uint64_t>(device()) << 32) ^ device() ^
                                           static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&device)));
    return static_cast<std::uint32_t>(generator() >> 16);
}
} // namespace

Uuid::Uuid() {
    Data1 = RandomWord();
    const std::uint32_t w = RandomWord();
    Data2 = static_cast<std::uint16_t>(w);
    // The version takes the top four bits: an upper half of 0xABCD gives 0x4BCD.
    Data3 = static_cast<std::uint16_t>(((w >> 16) & 0x0FFF) | 0x4000);
    const std::uint32_t a = RandomWord();
    const std::uint32_t b = RandomWord();
    for (int i = 0; i < 4; ++i) {
        Data4[i] = static_cast<std::uint8_t>(a >> (8 * i));
        Data4[4 + i] = static_cast<std::uint8_t>(b >> (8 * i));
    }
    // Must follow the loop that fills this byte. The top bits 10 mark the standard variant, so
    // 0xFF becomes 0xBF.
    Data4[0] = static_cast<std::uint8_t>((Data4[0] & 0x3F) | 0x80);
}

Uuid Uuid::Nil() {
    return Uuid(NilTag{});
}

std::array<unsigned char, Uuid::kByteCount> Uuid::ToBytes() const {
    std::array<unsigned char, kByteCount> b{};
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<unsigned char>(Data1 >> (8 * i));
    b[4] = static_cast<unsigned char>(Data2);
    b[5] = static_cast<unsigned char>(Data2 >> 8);
    b[6] = static_cast<unsigned char>(Data3);
    b[7] = static_cast<unsigned char>(Data3 >> 8);
    for (int i = 0; i < 8; ++i)
        b[8 + i] = Data4[i];
    return b;
}

Uuid Uuid::FromBytes(const unsigned char* b) {
    Uuid u = Nil();
    u.Data1 = static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
              static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
    u.Data2 = static_cast<std::uint16_t>(b[4] | b[5] << 8);
    u.Data3 = static_cast<std::uint16_t>(b[6] | b[7] << 8);
    for (int i = 0; i < 8; ++i)
        u.Data4[i] = b[8 + i];
    return u;
}

bool Uuid::operator==(const Uuid& o) const {
    return Data1 == o.Data1 && Data2 == o.Data2 && Data3 == o.Data3 && Data4 == o.Data4;
}

bool Uuid::Less(const Uuid& a, const Uuid& b) {
    // Parts compare as numbers, which is not the order of the ToBytes form: 0x00000001 sorts
    // before 0x00000100, although its first stored byte is larger.
    if (a.Data1 != b.Data1) return a.Data1 < b.Data1;
    if (a.Data2 != b.Data2) return a.Data2 < b.Data2;
    if (a.Data3 != b.Data3) return a.Data3 < b.Data3;
    return a.Data4 < b.Data4;
}

void WriteUuid(GP::Stream& stream, const Uuid& uuid) {
    GP::ChunkBlockWrite block(stream, 1);
    block.WriteUInt32(uuid.Data1);
    block.WriteUInt16(uuid.Data2);
    block.WriteUInt16(uuid.Data3);
    for (std::uint8_t b : uuid.Data4)
        block.WriteUInt8(b);
    block.Close();
}

void ReadUuid(GP::Stream& stream, Uuid& uuid) {
    GP::ChunkBlockRead block(stream);
    (void)block.ReadUInt32(uuid.Data1);
    (void)block.ReadUInt16(uuid.Data2);
    (void)block.ReadUInt16(uuid.Data3);
    for (std::uint8_t& b : uuid.Data4)
        (void)block.ReadUInt8(b);
    block.Close();
}

} // namespace MV::TAV::DB
