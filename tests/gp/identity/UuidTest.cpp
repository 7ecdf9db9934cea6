// The instance identifier: its order, its byte form and a stored block that holds only some of its parts.

#include "gp/identity/Uuid.h"
#include "gp/storage/ChunkBlock.h"
#include "gp/storage/MemoryStorage.h"
#include "gp/storage/Stream.h"

#include <gtest/gtest.h>

namespace MV::TAV::DB::Test {
namespace {

TEST(UuidTest, OrderStoredFormAndPartialBlocks) {
    Uuid a = Uuid::Nil();
    Uuid b = Uuid::Nil();
    a.Data4[7] = 0x7F;
    b.Data4[7] = 0x80;
    EXPECT_TRUE(Uuid::Less(a, b));
    EXPECT_FALSE(Uuid::Less(b, a));
    EXPECT_FALSE(Uuid::Less(a, a));
    EXPECT_FALSE(Uuid() == Uuid());

    Uuid u;
    const auto bytes = u.ToBytes();
    EXPECT_TRUE(Uuid::FromBytes(bytes.data()) == u);
    EXPECT_EQ(bytes[0], static_cast<unsigned char>(u.Data1 & 0xFF));

    // A block with only Data1 and Data2 restores those and leaves the rest.
    GP::MemoryStream stream;
    ASSERT_TRUE(stream.GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, 128, 128));
    {
        GP::ChunkBlockWrite block(stream, 1);
        block.WriteUInt32(0x11223344);
        block.WriteUInt16(0x5566);
        block.Close();
    }
    stream.GetMemoryStorage().Seek(0, GP::SeekOrigin::Begin);
    Uuid target = u;
    ReadUuid(stream, target);
    EXPECT_EQ(target.Data1, 0x11223344u);
    EXPECT_EQ(target.Data2, 0x5566u);
    EXPECT_EQ(target.Data3, u.Data3);
    EXPECT_TRUE(target.Data4 == u.Data4);
}

} // namespace
} // namespace MV::TAV::DB::Test
