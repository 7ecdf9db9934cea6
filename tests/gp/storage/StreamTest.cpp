/*
 * Checks the stream's typed reads and writes against exact bytes in both byte orders, and then its
 * behaviour without a storage and on damaged input. The round-trip tests write, compare the bytes
 * up to the current position, rewind and read in the same order as they wrote. The values carry no
 * type marks, so a read that is out of step takes its bytes from the neighbouring values.
 */
#include "gp/storage/Stream.h"

#include <gtest/gtest.h>

#include <vector>

using namespace MV::GP;

namespace {
// Copies the bytes from the start up to the current position, because the buffer itself is larger
// than what was written. Call it before seeking back: at position 0 it returns nothing. The cast
// only serves to reach the storage, which is not changed here.
std::vector<unsigned char> Written(const MemoryStream& stream) {
    auto& storage = const_cast<MemoryStream&>(stream).GetMemoryStorage();
    return {storage.GetBuffer(), storage.GetBuffer() + storage.Tell()};
}

struct OpenStream : MemoryStream {
    explicit OpenStream(ByteOrder order) {
        // An EXPECT, since the ASSERT macros return from the function and cannot be used in a
        // constructor.
        EXPECT_TRUE(GetMemoryStorage().OpenGrowable(StorageMode::ReadWrite, 128, 128));
        SetByteOrder(order);
    }
};

using Bytes = std::vector<unsigned char>;
} // namespace

TEST(Stream, TypedValuesInBothByteOrders) {
    struct Case {
        ByteOrder order;
        Bytes int32, int16, float64, wide;
    };
    const Case cases[] = {
        {ByteOrder::LittleEndian,
         {0x04, 0x03, 0x02, 0x01},
         {0x34, 0x12},
         {0, 0, 0, 0, 0, 0, 0xF0, 0x3F},
         {2, 0, 0, 0, 0x41, 0x00, 0xAC, 0x20}},
        {ByteOrder::BigEndian,
         {0x01, 0x02, 0x03, 0x04},
         {0x12, 0x34},
         {0x3F, 0xF0, 0, 0, 0, 0, 0, 0},
         {0, 0, 0, 2, 0x00, 0x41, 0x20, 0xAC}},
    };
    for (const Case& c : cases) {
        OpenStream stream(c.order);
        stream.WriteInt32(0x01020304);
        stream.WriteInt16(0x1234);
        stream.WriteFloat64(1.0);
        stream.WriteWString(u"A\u20AC");
        Bytes expected = c.int32;
        expected.insert(expected.end(), c.int16.begin(), c.int16.end());
        expected.insert(expected.end(), c.float64.begin(), c.float64.end());
        expected.insert(expected.end(), c.wide.begin(), c.wide.end());
        // One comparison covers all 4 + 2 + 8 + 8 = 22 bytes, so padding or a terminator between
        // the values would show.
        EXPECT_EQ(Written(stream), expected);

        stream.GetMemoryStorage().Seek(0, SeekOrigin::Begin);
        EXPECT_EQ(stream.ReadInt32(), 0x01020304);
        EXPECT_EQ(stream.ReadInt16(), 0x1234);
        EXPECT_EQ(stream.ReadFloat64(), 1.0);
        std::u16string text;
        EXPECT_TRUE(stream.ReadWString(text));
        EXPECT_EQ(text, u"A\u20AC");
        EXPECT_TRUE(stream.IsGood());
    }
}

TEST(Stream, FloatBitsBoolsAndStrings) {
    OpenStream stream(ByteOrder::LittleEndian);
    stream.WriteInt32(0x3FC00000); // 1.5f as its bit pattern
    stream.WriteBool(true);
    stream.WriteString("abc");
    stream.WriteString("");
    stream.WriteUInt8(0); // a Pascal string of length 0
    // Strings are stored without a terminator: "abc" takes 4 + 3 bytes and the empty one just its
    // four length bytes. With 4 for the float bits, 1 for the bool and 1 for the Pascal length
    // that makes 17.
    EXPECT_EQ(Written(stream), (Bytes{0x00, 0x00, 0xC0, 0x3F, 1, 3, 0, 0, 0, 'a', 'b', 'c', 0, 0, 0, 0, 0}));

    stream.GetMemoryStorage().Seek(0, SeekOrigin::Begin);
    EXPECT_EQ(stream.ReadFloat32(), 1.5f);
    EXPECT_EQ(stream.ReadUInt8(), 1);
    std::string text;
    EXPECT_TRUE(stream.ReadString(text));
    EXPECT_EQ(text, "abc");
    EXPECT_TRUE(stream.ReadString(text));
    EXPECT_EQ(text, "");
    const auto pascal = stream.ReadPascalString();
    // An empty Pascal string is a pointer to a terminator; null is kept for a failed read.
    ASSERT_NE(pascal, nullptr);
    EXPECT_EQ(pascal[0], '\0');
}

TEST(Stream, NoStorageHasFailed) {
    Stream stream;
    EXPECT_EQ(stream.GetState(), StorageState::Closed);
    EXPECT_TRUE(stream.HasFailed());
    EXPECT_EQ(stream.ReadInt32(), 0);
    // The result is the number of bytes written, so 0 means that nothing was stored.
    EXPECT_EQ(stream.WriteInt32(1), 0u);
}

// Counts from damaged data claim far more than is there: each read fails at once, allocating no more than the
// bytes that arrive, and a short value reads as 0.
TEST(Stream, DamagedLengthsAndShortValuesFail) {
    struct Case {
        const char* what;
        Bytes bytes;
        // Selects the read that the switch below tries on the bytes.
        int kind; // 0 narrow, 1 wide, 2 Pascal, 3 Int32
    };
    // The first length is 0x7FFFFFFF, the largest positive Int32. The wide count 0x3FFFFFFF stands
    // for twice as many bytes, 0x7FFFFFFE, which still fits in an Int32, and 0x80000000 is the
    // most negative count there is.
    const Case cases[] = {
        {"huge narrow length", {0xFF, 0xFF, 0xFF, 0x7F, 'a', 'b'}, 0},
        {"negative narrow length", {0xFF, 0xFF, 0xFF, 0xFF, 'a'}, 0},
        {"huge wide count", {0xFF, 0xFF, 0xFF, 0x3F, 'a', 0}, 1},
        {"negative wide count", {0x00, 0x00, 0x00, 0x80}, 1},
        {"Pascal length beyond the data", {200, 'a', 'b'}, 2},
        {"Int32 of three bytes", {1, 2, 3}, 3},
    };
    for (const Case& c : cases) {
        MemoryStream stream;
        stream.GetMemoryStorage().OpenReadOnly(c.bytes.data(), c.bytes.size());
        // Both targets start with text in them, to show that a failed read empties them instead of
        // leaving the old value.
        std::string narrow = "old";
        std::u16string wide = u"old";
        switch (c.kind) {
        case 0:
            EXPECT_FALSE(stream.ReadString(narrow)) << c.what;
            EXPECT_TRUE(narrow.empty());
            break;
        case 1:
            EXPECT_FALSE(stream.ReadWString(wide)) << c.what;
            EXPECT_TRUE(wide.empty());
            break;
        case 2:
            EXPECT_EQ(stream.ReadPascalString(), nullptr) << c.what;
            break;
        case 3:
            EXPECT_EQ(stream.ReadInt32(), 0) << c.what;
            break;
        }
        EXPECT_TRUE(stream.HasFailed()) << c.what;
    }
}

TEST(Stream, SwapInt32ForByteOrderSwapsOnlyForBigEndian) {
    std::int32_t value = 0x01020304;
    SwapInt32ForByteOrder(ByteOrder::LittleEndian, value);
    EXPECT_EQ(value, 0x01020304);
    // The value is swapped in place, so this expectation also relies on the first call having left
    // it unchanged.
    SwapInt32ForByteOrder(ByteOrder::BigEndian, value);
    EXPECT_EQ(value, 0x04030201);
}
