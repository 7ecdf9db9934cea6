// Reads counted chunk blocks as a stored state would: the first eight bytes choose the items to ask for (a nibble
// each: the scalar kinds, the two texts, or an inner block), the rest is the stream, little- or big-endian.
#include "gp/storage/ChunkBlock.h"
#include "gp/storage/MemoryStorage.h"

#include <cstddef>
#include <cstdint>

namespace {

using MV::GP::ChunkBlockRead;

constexpr std::size_t kScriptBytes = 8;

// Walks one block by the script; an inner block takes the script's next items until the script runs out.
void Walk(MV::GP::Stream& stream, const std::uint8_t* script, std::size_t& at, int depth) {
    ChunkBlockRead block(stream);
    (void)block.GetVersion();
    while (at < kScriptBytes * 2 && !block.IsEmpty()) {
        const std::uint8_t op = (script[at / 2] >> (at % 2 * 4)) & 0xF;
        ++at;
        std::int32_t i32;
        std::uint32_t u32;
        std::int16_t i16;
        std::uint16_t u16;
        std::uint8_t u8;
        bool flag;
        float f;
        std::string text;
        std::u16string wide;
        switch (op % 10) {
        case 0:
            (void)block.ReadInt32(i32);
            break;
        case 1:
            (void)block.ReadUInt32(u32);
            break;
        case 2:
            (void)block.ReadInt16(i16);
            break;
        case 3:
            (void)block.ReadUInt16(u16);
            break;
        case 4:
            (void)block.ReadUInt8(u8);
            break;
        case 5:
            (void)block.ReadBool(flag);
            break;
        case 6:
            (void)block.ReadFloat32(f);
            break;
        case 7:
            (void)block.ReadString(text);
            break;
        case 8:
            (void)block.ReadWideString(wide);
            break;
        case 9:
            if (depth < 4) Walk(stream, script, at, depth + 1);
            break;
        }
    }
    block.Close();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < kScriptBytes) return 0;
    MV::GP::MemoryStorage storage;
    storage.OpenReadOnly(data + kScriptBytes, size - kScriptBytes);
    MV::GP::Stream stream(&storage);
    stream.SetByteOrder(data[0] & 0x80 ? MV::GP::ByteOrder::BigEndian : MV::GP::ByteOrder::LittleEndian);
    std::size_t at = 1;
    try {
        while (!stream.IsAtEnd() && stream.IsGood() && at < kScriptBytes * 2)
            Walk(stream, data, at, 0);
    } catch (const MV::GP::ChunkBlockError&) {
    }
    return 0;
}
