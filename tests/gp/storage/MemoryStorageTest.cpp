/*
 * Takes a memory-backed storage through its three ways of opening (growth by whole increments,
 * growth by a factor, a buffer owned by the caller) and then lays a window over such a storage.
 * Within a test the steps build on one another: the position and state that one call leaves are
 * the starting point of the next, so an inserted read, write or seek shifts the expectations after
 * it. Each test has its own storages and shares nothing with the others.
 */
#include "gp/storage/MemoryStorage.h"
#include "gp/storage/RangeLimitingStorage.h"

#include <gtest/gtest.h>

#include <vector>

using namespace MV::GP;

TEST(MemoryStorage, GrowsByWholeIncrements) {
    MemoryStorage storage;
    ASSERT_TRUE(storage.OpenGrowable(StorageMode::ReadWrite, 0, 128));
    // A requested size of 0 still gives one whole increment.
    EXPECT_EQ(storage.GetSize(), 128u);
    storage.Seek(0, SeekOrigin::End);
    EXPECT_EQ(storage.Tell(), 128);
    EXPECT_EQ(storage.GetState(), StorageState::AtEnd);

    const std::vector<unsigned char> bytes(200, 0x5A);
    storage.Seek(0, SeekOrigin::Begin);
    EXPECT_EQ(storage.Write(bytes.data(), 200), 200u);
    // 200 bytes do not fit in 128, so the size goes to the next multiple, 2 * 128.
    EXPECT_EQ(storage.GetSize(), 256u);
    storage.Seek(250, SeekOrigin::Begin);
    // The write ends at 250 + 10 = 260, four bytes past the end, which costs one more whole
    // increment.
    EXPECT_EQ(storage.Write(bytes.data(), 10), 10u);
    EXPECT_EQ(storage.GetSize(), 384u);
    // The bytes before the write position survive the move to the larger buffer.
    EXPECT_EQ(storage.GetBuffer()[199], 0x5A);
}

TEST(MemoryStorage, GrowsByFactor) {
    MemoryStorage storage;
    ASSERT_TRUE(storage.OpenGrowingByFactor(StorageMode::Write, 100, 0.1f));
    const std::vector<unsigned char> bytes(150, 1);
    EXPECT_EQ(storage.Write(bytes.data(), 150), 150u);
    // Each step adds a tenth of the current size with the fraction dropped: 121 grows by 12, 133
    // by 13. Growth stops at the first size that holds all 150 bytes.
    EXPECT_EQ(storage.GetSize(), 160u); // 110, 121, 133, 146, 160

    // A step that truncates to nothing still makes progress.
    MemoryStorage tiny;
    ASSERT_TRUE(tiny.OpenGrowingByFactor(StorageMode::Write, 1, 0.1f));
    EXPECT_EQ(tiny.Write(bytes.data(), 5), 5u);
    EXPECT_GE(tiny.GetSize(), 5u);
}

TEST(MemoryStorage, ExternalBufferCutsWritesAndReportsEnds) {
    unsigned char buffer[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    MemoryStorage storage;
    storage.OpenExternal(StorageMode::ReadWrite, buffer, sizeof buffer);
    const unsigned char data[15] = {};
    // A caller's buffer cannot grow: the part that fits is stored, and the cut shows in both the
    // count and the state.
    EXPECT_EQ(storage.Write(data, 15), 10u);
    EXPECT_EQ(storage.GetState(), StorageState::Error);

    unsigned char out[4];
    storage.Seek(8, SeekOrigin::Begin);
    EXPECT_EQ(storage.GetState(), StorageState::Ok);
    EXPECT_EQ(storage.Read(out, 2), 2u);
    // Reading exactly up to the end is no error; asking for more than is left, as below, is one,
    // even though the two remaining bytes are delivered.
    EXPECT_EQ(storage.GetState(), StorageState::AtEnd);
    storage.Seek(8, SeekOrigin::Begin);
    EXPECT_EQ(storage.Read(out, 4), 2u);
    EXPECT_EQ(storage.GetState(), StorageState::Error);

    // A relative seek is refused in the error state; an absolute one clears it.
    storage.Seek(-5, SeekOrigin::Current);
    // Had the seek been honoured, the position would be 5.
    EXPECT_EQ(storage.Tell(), 10);
    EXPECT_EQ(storage.Read(out, 1), 0u);
    storage.Seek(0, SeekOrigin::Begin);
    EXPECT_EQ(storage.GetState(), StorageState::Ok);

    storage.Seek(11, SeekOrigin::Begin);
    EXPECT_EQ(storage.GetState(), StorageState::Error);
    // Offset 11 lies beyond the ten bytes and leaves the position alone, while offset 10, the end
    // itself, is valid.
    EXPECT_EQ(storage.Tell(), 0);
    storage.Seek(10, SeekOrigin::Begin);
    EXPECT_EQ(storage.GetState(), StorageState::AtEnd);

    storage.Close();
    EXPECT_EQ(storage.Tell(), -1);
    EXPECT_EQ(storage.Read(out, 1), 0u);
}

namespace {
// Reports its own destruction through the caller's flag, which therefore has to outlive the
// object.
struct TrackedStorage : MemoryStorage {
    explicit TrackedStorage(bool& deleted)
        : deleted_(deleted) {}
    ~TrackedStorage() override { deleted_ = true; }
    bool& deleted_;
};
} // namespace

TEST(RangeLimitingStorage, ClipsReadsToTheWindow) {
    std::vector<unsigned char> bytes(200);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(i);
    MemoryStorage inner;
    inner.OpenExternal(StorageMode::Read, bytes.data(), bytes.size());
    inner.Seek(120, SeekOrigin::Begin);
    RangeLimitingStorage window;
    ASSERT_TRUE(window.Open(100, 50, &inner, false));
    // The window covers bytes 100 to 149 of the inner storage, whose position 120 becomes 20 here.
    EXPECT_EQ(window.Tell(), 20);
    unsigned char out[64];
    // Only 50 - 20 = 30 bytes are left in the window, although the inner storage holds more.
    EXPECT_EQ(window.Read(out, sizeof out), 30u);
    EXPECT_EQ(out[0], 120);
    // An offset from the end counts backwards: 50 - 10 = 40 in the window, 100 + 40 = 140 in the
    // inner storage.
    window.Seek(10, SeekOrigin::End);
    EXPECT_EQ(inner.Tell(), 140);
    EXPECT_EQ(window.Tell(), 40);
    window.Seek(-1, SeekOrigin::Begin);
    EXPECT_EQ(window.GetState(), StorageState::Error);
}

TEST(RangeLimitingStorage, FailedOpenDeletesAnOwnedInner) {
    bool deleted = false;
    // Ownership goes to the window with the last argument of Open, even when Open fails, so the
    // test must not delete the object itself.
    auto* inner = new TrackedStorage(deleted);
    ASSERT_TRUE(inner->OpenGrowable(StorageMode::Read, 64, 64));
    RangeLimitingStorage window;
    EXPECT_FALSE(window.Open(10, 5, inner, true)); // the inner storage stands at 0, before the start
    EXPECT_TRUE(deleted);
    EXPECT_FALSE(window.IsOpen());
}
