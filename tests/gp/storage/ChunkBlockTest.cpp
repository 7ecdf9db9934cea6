/*
 * Writes versioned blocks to memory and compressed streams, checks their bytes and reads them
 * back, whole or damaged. A block starts with a 20-byte header that carries its item count and
 * total length, and blocks may be nested. SampleBlock and ReadSample share one fixed layout, so
 * items must be read in the order in which they were written. Damage that a reader cannot get past
 * is reported as ChunkBlockError, while an item beyond the stored count only makes the read return
 * false.
 */
#include "gp/storage/ChunkBlock.h"

#include <gtest/gtest.h>

#include <exception>
#include <random>
#include <type_traits>
#include <vector>

using namespace MV::GP;

// The error type stays outside the standard hierarchy, so a handler for std::exception does not
// catch it. Callers have to name ChunkBlockError.
static_assert(!std::is_base_of_v<std::exception, ChunkBlockError>);

namespace {

using Bytes = std::vector<unsigned char>;

struct WriteStream : MemoryStream {
    explicit WriteStream(ByteOrder order = ByteOrder::LittleEndian) {
        EXPECT_TRUE(GetMemoryStorage().OpenGrowable(StorageMode::ReadWrite, 16, 16));
        SetByteOrder(order);
    }
    Bytes Written() {
        // The current position serves as the length, so open blocks have to be closed before the
        // bytes are taken.
        return {GetMemoryStorage().GetBuffer(), GetMemoryStorage().GetBuffer() + GetMemoryStorage().Tell()};
    }
};

// Reads the caller's bytes in place; they must outlive the stream.
struct ReadStream : MemoryStream {
    ReadStream(const Bytes& bytes, ByteOrder order = ByteOrder::LittleEndian) {
        GetMemoryStorage().OpenReadOnly(bytes.data(), bytes.size());
        SetByteOrder(order);
    }
};

// Shifts the value apart, so the result does not depend on the host's byte order. 21 becomes 15 00
// 00 00 in little-endian and 00 00 00 15 in big-endian.
Bytes Int32Bytes(std::uint32_t value, ByteOrder order) {
    Bytes b = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
               static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    if (order == ByteOrder::BigEndian) std::reverse(b.begin(), b.end());
    return b;
}

// An outer block of version 3 holding an Int32, an inner block of version 1 with one byte, then a text.
Bytes SampleBlock(ByteOrder order) {
    WriteStream stream(order);
    {
        ChunkBlockWrite outer(stream, 3);
        outer.WriteInt32(-5);
        {
            // A nested block does not count as an item of the outer one: the outer header shows 4
            // items, for the number, the two texts and the float.
            ChunkBlockWrite inner(stream, 1);
            inner.WriteUInt8(0xAB);
            // The inner block is closed before the outer one takes its next item, so that its 21
            // bytes lie complete between the number and the wide text.
            inner.Close();
        }
        outer.WriteWideString(u"\u00e9t\u00e9");
        outer.WriteString("ok");
        outer.WriteFloat32(0.5f);
        outer.Close();
    }
    return stream.Written();
}

// Reads every item of the sample layout the way a caller does; damage may throw ChunkBlockError.
void ReadSample(const Bytes& bytes) {
    ReadStream stream(bytes);
    ChunkBlockRead outer(stream);
    // Results of the single reads are dropped on purpose. With a damaged item count an item may be
    // absent, which is no error here; what matters is that reading ends normally or with
    // ChunkBlockError.
    std::int32_t number = 0;
    (void)outer.ReadInt32(number);
    {
        ChunkBlockRead inner(stream);
        std::uint8_t byte = 0;
        (void)inner.ReadUInt8(byte);
        inner.Close();
    }
    std::u16string wide;
    (void)outer.ReadWideString(wide);
    std::string narrow;
    (void)outer.ReadString(narrow);
    float value = 0;
    (void)outer.ReadFloat32(value);
    // Called explicitly so that an end that cannot be reached is thrown to the caller.
    outer.Close();
}

} // namespace

TEST(ChunkBlock, HeaderFieldsInBothByteOrders) {
    for (ByteOrder order : {ByteOrder::LittleEndian, ByteOrder::BigEndian}) {
        const Bytes block = SampleBlock(order);
        // Outer: header 20, Int32 4, inner block 21, wide text 4 + 6, narrow text 4 + 2, float 4.
        const std::uint32_t outerLength = 20 + 4 + 21 + 10 + 6 + 4;
        ASSERT_EQ(block.size(), outerLength);
        Bytes header;
        // The fields are the magic, the header version, the block's own version, the item count
        // and the length. The length includes the header itself.
        for (std::uint32_t field : {0xA7526362u, 2u, 3u, 4u, outerLength}) {
            const Bytes b = Int32Bytes(field, order);
            header.insert(header.end(), b.begin(), b.end());
        }
        EXPECT_EQ(Bytes(block.begin(), block.begin() + 20), header);
        Bytes inner;
        for (std::uint32_t field : {0xA7526362u, 2u, 1u, 1u, 21u}) {
            const Bytes b = Int32Bytes(field, order);
            inner.insert(inner.end(), b.begin(), b.end());
        }
        inner.push_back(0xAB);
        // The inner block begins behind the outer header and the Int32, at 20 + 4 = 24, and its 21
        // bytes end at 45.
        EXPECT_EQ(Bytes(block.begin() + 24, block.begin() + 45), inner);
    }
}

TEST(ChunkBlock, ReadsItemsBackAndSkipsWhatIsNotRead) {
    const Bytes block = SampleBlock(ByteOrder::BigEndian);
    ReadStream stream(block, ByteOrder::BigEndian);
    {
        ChunkBlockRead outer(stream);
        EXPECT_EQ(outer.GetVersion(), 3);
        EXPECT_EQ(outer.GetRemainingItems(), 4);
        EXPECT_EQ(outer.GetEndOffset(), static_cast<std::int64_t>(block.size()));
        std::int32_t number = 0;
        ASSERT_TRUE(outer.ReadInt32(number));
        EXPECT_EQ(number, -5);
        {
            ChunkBlockRead inner(stream); // the byte is left unread: closing skips it
            EXPECT_EQ(inner.GetVersion(), 1);
        }
        std::u16string wide;
        ASSERT_TRUE(outer.ReadWideString(wide));
        EXPECT_EQ(wide, u"\u00e9t\u00e9");
        std::string narrow;
        ASSERT_TRUE(outer.ReadString(narrow));
        EXPECT_EQ(narrow, "ok");
        float value = 0;
        ASSERT_TRUE(outer.ReadFloat32(value));
        EXPECT_EQ(value, 0.5f);
        // An older writer's block ends here: further items read as absent and leave the target alone.
        EXPECT_TRUE(outer.IsEmpty());
        number = 42;
        EXPECT_FALSE(outer.ReadInt32(number));
        EXPECT_EQ(number, 42);
        // The end has been reached already, so finishing has nothing left to skip and must
        // succeed.
        EXPECT_TRUE(outer.Finish());
    }
    EXPECT_EQ(stream.GetMemoryStorage().Tell(), static_cast<std::int64_t>(block.size()));

    // A reader that takes only the first item still leaves the stream behind the whole block.
    ReadStream again(block, ByteOrder::BigEndian);
    {
        // The braces matter: the position is checked after the block's destructor has moved the
        // stream to the end.
        ChunkBlockRead outer(again);
        std::int32_t number = 0;
        EXPECT_TRUE(outer.ReadInt32(number));
    }
    EXPECT_EQ(again.GetMemoryStorage().Tell(), static_cast<std::int64_t>(block.size()));
}

TEST(ChunkBlock, WritingToAFailingStreamThrows) {
    // Room for the 20-byte header and one Int32 exactly, so the first item fits and the second has
    // nowhere to go.
    unsigned char room[24];
    MemoryStream small;
    small.GetMemoryStorage().OpenExternal(StorageMode::ReadWrite, room, sizeof room);
    ChunkBlockWrite block(small, 1);
    block.WriteInt32(1);
    EXPECT_THROW(block.WriteInt32(2), ChunkBlockError);

    MemoryStream closed;
    // No storage was opened here, and the constructor itself has to report it.
    EXPECT_THROW(ChunkBlockWrite(closed, 1), ChunkBlockError);
}

TEST(ChunkBlock, DamagedHeadersThrow) {
    const Bytes good = SampleBlock(ByteOrder::LittleEndian);
    // Overwrites one 4-byte header field in a copy of the sample, so each case differs from a
    // valid block in that field alone. Offsets 0, 4, 12 and 16 are the magic, header version, item
    // count and length.
    auto withField = [&](std::size_t offset, std::uint32_t value) {
        Bytes bytes = good;
        const Bytes b = Int32Bytes(value, ByteOrder::LittleEndian);
        std::copy(b.begin(), b.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
        return bytes;
    };
    const Bytes cases[] = {
        withField(0, 0x584D4C20),  // another magic
        withField(4, 3),           // unknown header version
        withField(12, 0x80000000), // negative item count
        withField(16, 19),         // shorter than its own header
        Bytes(good.begin(), good.begin() + 12),
    };
    for (const Bytes& bytes : cases) {
        ReadStream stream(bytes);
        // The header is judged in the constructor, so no block object exists after any of these
        // cases.
        EXPECT_THROW(ChunkBlockRead block(stream), ChunkBlockError);
    }

    // A length beyond the bytes there: items inside are read, the end cannot be reached.
    const Bytes tooLong = withField(16, 0x7FFFFFFF);
    ReadStream stream(tooLong);
    ChunkBlockRead block(stream);
    std::int32_t number = 0;
    EXPECT_TRUE(block.ReadInt32(number));
    EXPECT_THROW(block.Close(), ChunkBlockError);
}

TEST(ChunkBlock, ANestedBlockMayNotReachPastItsOuterBlock) {
    const Bytes good = SampleBlock(ByteOrder::LittleEndian);
    Bytes bytes = good;
    // The inner block starts at 24, so its length field is at 24 + 16 = 40. Claiming 65 bytes
    // there puts its end at 89, while the outer block ends at 65.
    const Bytes length = Int32Bytes(static_cast<std::uint32_t>(good.size()), ByteOrder::LittleEndian);
    std::copy(length.begin(), length.end(), bytes.begin() + 40); // the inner block's length, from byte 24
    ReadStream stream(bytes);
    {
        ChunkBlockRead outer(stream);
        std::int32_t number = 0;
        ASSERT_TRUE(outer.ReadInt32(number));
        EXPECT_THROW(ChunkBlockRead inner(stream), ChunkBlockError);
        // The refused inner block leaves the outer one usable: it still finds its own end and
        // moves the stream there.
        EXPECT_TRUE(outer.Finish());
    }
    // Behind the outer block the stream is outside every block again: the next block may be of any length.
    Bytes twice = good;
    twice.insert(twice.end(), bytes.begin(), bytes.end());
    ReadStream both(twice);
    { ChunkBlockRead first(both); }
    ChunkBlockRead second(both);
    EXPECT_EQ(second.GetVersion(), 3);
}

TEST(ChunkBlock, TextLengthBeyondTheBlockThrowsWithoutAllocating) {
    WriteStream writer;
    {
        ChunkBlockWrite block(writer, 1);
        // Items carry no type of their own, so an Int32 can be read as a text's count. It claims
        // 2,147,483,632 characters where only 4 bytes of the block remain, and the count has to be
        // checked against that before memory is reserved.
        block.WriteInt32(0x7FFFFFF0); // read back as a text count
        block.WriteInt32(0);
        block.Close();
    }
    const Bytes bytes = writer.Written();
    for (bool wide : {false, true}) {
        ReadStream stream(bytes);
        ChunkBlockRead block(stream);
        std::string narrow;
        std::u16string text;
        if (wide)
            EXPECT_THROW(block.ReadWideString(text), ChunkBlockError);
        else
            EXPECT_THROW(block.ReadString(narrow), ChunkBlockError);
    }
}

TEST(ChunkBlock, TruncatedAndCorruptedBlocksGiveAnErrorOrAbsentItems) {
    const Bytes good = SampleBlock(ByteOrder::LittleEndian);
    ASSERT_NO_THROW(ReadSample(good));
    int errors = 0;
    // Tries each length from 0 to 64. The temporary copy lives until ReadSample returns, which its
    // in-place stream relies on.
    for (std::size_t size = 0; size < good.size(); ++size) {
        try {
            ReadSample(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size)));
        } catch (const ChunkBlockError&) {
            ++errors;
        }
    }
    EXPECT_EQ(errors, static_cast<int>(good.size())); // a cut block never reaches its end
    // Errors are not counted in this part, because a changed byte may fall into a text or number
    // and still leave a readable block. The test fails if another exception type escapes.
    std::mt19937 random(7);
    for (int round = 0; round < 2000; ++round) {
        Bytes bytes = good;
        for (int flips = 0; flips < 3; ++flips)
            bytes[random() % bytes.size()] = static_cast<unsigned char>(random());
        try {
            ReadSample(bytes);
        } catch (const ChunkBlockError&) {
        }
    }
}

TEST(ChunkBlock, BlocksGoThroughStoragesThatCannotSeekBack) {
    // A compressed document is written in one pass: the block and its inner block arrive whole.
    CompressedMemoryStream compressed;
    // The block's count and length are known only when it is closed, yet its header comes first.
    // Since this storage cannot go back to fill them in, the block must be held until it is
    // complete.
    ASSERT_TRUE(compressed.GetMemoryStorage().OpenGrowable(StorageMode::ReadWrite, 256, 256));
    ASSERT_TRUE(compressed.Open("TestDoc", 3));
    {
        ChunkBlockWrite outer(compressed, 2);
        outer.WriteInt32(11);
        {
            ChunkBlockWrite inner(compressed, 1);
            inner.WriteString("inner");
            inner.Close();
        }
        outer.WriteInt16(-2);
        outer.Close();
    }
    EXPECT_EQ(compressed.GetStorage(), &compressed.GetCompressedStorage()); // the stream has its storage back
    // The compressed document has to be finished before its bytes are copied out below.
    ASSERT_TRUE(compressed.Finish());

    MemoryStorage& memory = compressed.GetMemoryStorage();
    const Bytes bytes(memory.GetBuffer(), memory.GetBuffer() + memory.Tell());
    MemoryStream base;
    base.GetMemoryStorage().OpenReadOnly(bytes.data(), bytes.size());
    CompressedStream reader;
    ASSERT_TRUE(reader.OpenOnStream(base, "TestDoc", 3));
    ChunkBlockRead outer(reader);
    EXPECT_EQ(outer.GetVersion(), 2);
    // Two items, the Int32 and the Int16; the nested block between them is again left out of the
    // count.
    EXPECT_EQ(outer.GetRemainingItems(), 2);
    std::int32_t number = 0;
    ASSERT_TRUE(outer.ReadInt32(number));
    EXPECT_EQ(number, 11);
    {
        // The nested block is read at the place where it was written, between the two numbers,
        // because the stream moves forward through both blocks.
        ChunkBlockRead inner(reader);
        std::string text;
        ASSERT_TRUE(inner.ReadString(text));
        EXPECT_EQ(text, "inner");
        EXPECT_TRUE(inner.Finish());
    }
    std::int16_t small = 0;
    ASSERT_TRUE(outer.ReadInt16(small));
    EXPECT_EQ(small, -2);
    EXPECT_TRUE(outer.IsEmpty());
}
