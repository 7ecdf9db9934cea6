/*
 * Finds resources in a constant table by type and number or name and reads them as streams, then
 * writes a compressed document behind other data in a memory stream and reads it back out of
 * order. The second test depends on the outer stream's position: the document starts wherever that
 * stream stands when the inner one is opened, both for writing and for reading.
 */
#include "gp/storage/Stream.h"

#include <gtest/gtest.h>

using namespace MV::GP;

namespace {
// Laid out as ReadString expects it: a little-endian length of 3 and then the characters, 4 + 3 =
// 7 bytes in all.
constexpr unsigned char kCatalogue[] = {3, 0, 0, 0, 'a', 'b', 'c'};
constexpr unsigned char kForm[] = {1, 2};
// Both entries carry the number 7, so only the type tells them apart in a lookup by number.
constexpr ResourceEntry kEntries[] = {
    {"LOCA", 7, "lib", kCatalogue},
    {"FORM", 7, "", kForm},
};
constexpr ResourceTable kModule(kEntries);
} // namespace

TEST(ResourceStorage, FindsByTypeAndNumberOrName) {
    ResourceStream stream;
    EXPECT_FALSE(stream.OpenById(kModule, 8, "LOCA"));
    ASSERT_TRUE(stream.OpenById(kModule, 7, "FORM"));
    EXPECT_EQ(stream.ReadUInt8(), 1);

    ResourceStream named;
    EXPECT_FALSE(named.OpenByName(kModule, "", "FORM"));
    ASSERT_TRUE(named.OpenByName(kModule, "lib", "LOCA"));
    // The length is measured by seeking to the end.
    IStorage& storage = *named.GetStorage();
    storage.Seek(0, SeekOrigin::End);
    EXPECT_EQ(storage.Tell(), 7);
    storage.Seek(0, SeekOrigin::Begin);
    EXPECT_EQ(storage.Write("x", 1), 0u); // resources are read-only
    std::string text;
    EXPECT_TRUE(named.ReadString(text));
    EXPECT_EQ(text, "abc");
    EXPECT_TRUE(named.IsAtEnd());
}

// A document inside another stream: seeking back rescans from where the document starts, not from the start of
// the outer stream.
TEST(CompressedStream, DocumentInsideAnotherStream) {
    MemoryStream outer;
    ASSERT_TRUE(outer.GetMemoryStorage().OpenGrowable(StorageMode::ReadWrite, 128, 128));
    // Puts four bytes in front of the document, so that its start differs from the start of the
    // outer stream.
    outer.WriteInt32(0x11223344);
    {
        CompressedStream inner;
        ASSERT_TRUE(inner.OpenOnStream(outer, "Inner", 1));
        for (std::int32_t i = 0; i < 100; ++i)
            inner.WriteInt32(i);
        // Changes the chunk type halfway; the reader must still see the 200 integers as one
        // continuous run.
        inner.GetCompressedStorage().SetChunkType(FourCC('t', 'w', 'o', ' '));
        for (std::int32_t i = 100; i < 200; ++i)
            inner.WriteInt32(i);
        ASSERT_TRUE(inner.GetCompressedStorage().Close());
    }
    outer.GetMemoryStorage().Seek(0, SeekOrigin::Begin);
    // Besides checking the value, this read moves the outer stream to the document's first byte.
    EXPECT_EQ(outer.ReadInt32(), 0x11223344);
    CompressedStream inner;
    ASSERT_TRUE(inner.OpenOnStream(outer, "Inner", 1));
    // Byte 600 lies in the half written after the change of chunk type, which begins at 100 * 4 =
    // 400. The later seek to byte 40 goes back across that border.
    inner.GetStorage()->Seek(150 * 4, SeekOrigin::Begin);
    EXPECT_EQ(inner.ReadInt32(), 150);
    inner.GetStorage()->Seek(10 * 4, SeekOrigin::Begin);
    EXPECT_EQ(inner.ReadInt32(), 10);
    std::int32_t version = 0;
    EXPECT_EQ(inner.GetCompressedStorage().CheckDocumentHeader(version), DocumentCheck::Valid);
    EXPECT_EQ(version, 1);
}
