#include "tests/mgl/MglTestSupport.h"

#include "mgl/src/Fonts/FontManager.h"
#include "mgl/src/Framework/PictureManager.h"

#include "gp/storage/MemoryStorage.h"

#include <gtest/gtest.h>

namespace MV::MGL::TEST {
namespace {

// A "PM" entry: id and the 33-byte picture properties record.
Bytes& PictureEntry(Bytes& b, std::int32_t id, bool alpha, std::int32_t layout, std::int32_t frames,
                    std::int32_t fixedFlags, std::int32_t border) {
    b.i32(id).i32(1).u8(alpha ? 1 : 0).i32(layout).i32(frames).i32(fixedFlags);
    return b.i32(border).i32(border).i32(border).i32(border);
}

Bytes Opaque(std::int32_t w, std::int32_t h) {
    return PictureBytes(w, h, [](std::int32_t, std::int32_t) { return 0xFF336699u; });
}

struct ResourceCacheTest : ::testing::Test {
    TestResources resources;
};

TEST_F(ResourceCacheTest, MapPropertiesReachThePictureAndFollowLaterChanges) {
    Bytes map;
    map.u32(3).u32(2);
    PictureEntry(map, 5, true, 1, 0, 3, 3);
    PictureEntry(map, 9, false, 2, 4, 0, 0);
    resources.Add(1, "PM", map);
    resources.Add(1, "FM", Bytes{}.u32(3).u32(0));
    resources.Add(9, "PICTURE", Opaque(40, 10));
    ASSERT_TRUE(resources.Init(1, 1));
    EXPECT_TRUE(resources.Init(1, 1)); // a second start changes nothing

    PictureManager& pictures = *resources.GetPictureManager();
    UIA::Picture* strip = pictures.Acquire(9, 0);
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->GetFrameCount(), 4);
    EXPECT_EQ(strip->GetFrameWidth(), 10);
    // A property changed while the picture is in use reaches it.
    pictures.FindEntry(9)->SetFrameCount(2);
    EXPECT_EQ(strip->GetFrameWidth(), 20);
    (void)pictures.Release(9);

    // The map's entries are written back as they were read: 37 bytes each, ascending ids.
    pictures.FindEntry(9)->SetFrameCount(4);
    GP::MemoryStream out;
    ASSERT_TRUE(out.GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, 256, 256));
    ASSERT_TRUE(pictures.WriteMap(out));
    EXPECT_EQ(out.GetMemoryStorage().Tell(), static_cast<std::int64_t>(map.data.size()));
}

TEST_F(ResourceCacheTest, PicturesAreSharedAndFreedWithTheLastHolder) {
    resources.Add(7, "PICTURE",
                  PictureBytes(4, 4, [](std::int32_t x, std::int32_t) { return x == 0 ? 0x80FFFFFFu : 0xFF000000u; }));
    PictureManager& pictures = *resources.GetPictureManager(); // started without maps on first use
    UIA::Picture* a = pictures.Acquire(7, 0);
    UIA::Picture* b = pictures.Acquire(7, 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(pictures.GetReferences(7), 2);
    // No map described it: the alpha flag comes from the pixels.
    EXPECT_TRUE(a->HasAlpha());
    EXPECT_FALSE(pictures.Release(7));
    EXPECT_TRUE(pictures.Release(7));
    EXPECT_EQ(pictures.CountLoaded(), 0u);
    EXPECT_TRUE(pictures.Release(7)); // one release too many changes nothing
    EXPECT_EQ(pictures.GetReferences(7), 0);

    // A missing picture gives null but is counted, and its release balances it.
    EXPECT_EQ(pictures.Acquire(8, 0), nullptr);
    EXPECT_EQ(pictures.GetReferences(8), 1);
    EXPECT_TRUE(pictures.Release(8));
}

TEST_F(ResourceCacheTest, AHeldCacheKeepsReleasedPicturesUntilTheLastHoldEnds) {
    resources.Add(7, "PICTURE", Opaque(4, 4));
    resources.Add(9, "PICTURE", Opaque(8, 4));
    PictureManager& pictures = *resources.GetPictureManager();
    UIA::Picture* kept = pictures.Acquire(7, 0);
    ASSERT_NE(pictures.Acquire(9, 0), nullptr);
    pictures.Hold();
    pictures.Hold();
    EXPECT_TRUE(pictures.Release(7));
    EXPECT_TRUE(pictures.Release(9));
    EXPECT_EQ(pictures.CountLoaded(), 2u);
    // Taken again while held: the same picture, not read again.
    EXPECT_EQ(pictures.Acquire(7, 0), kept);
    pictures.EndHold();
    EXPECT_EQ(pictures.CountLoaded(), 2u);
    // The last hold ends: what nobody took back goes, what is held again stays.
    pictures.EndHold();
    EXPECT_EQ(pictures.CountLoaded(), 1u);
    EXPECT_EQ(pictures.FindEntry(9)->GetResource(), nullptr);
    EXPECT_EQ(pictures.FindEntry(7)->GetResource(), kept);
    pictures.EndHold(); // one end too many changes nothing
    EXPECT_TRUE(pictures.Release(7));
    EXPECT_EQ(pictures.CountLoaded(), 0u);
}

TEST_F(ResourceCacheTest, MapsLoadOrFailAsTheirRecordsSay) {
    PictureManager pictures(&resources);
    EXPECT_TRUE(pictures.Load(0));
    EXPECT_FALSE(pictures.AddMap(0));
    resources.Add(2, "PM", Bytes{}.u32(2).u32(99)); // version 2 or less: no entries, the rest unread
    EXPECT_TRUE(pictures.AddMap(2));
    EXPECT_EQ(pictures.GetEntryCount(), 0u);
    Bytes shortMap;
    shortMap.u32(3).u32(2);
    PictureEntry(shortMap, 3, false, 1, 0, 0, 0);
    resources.Add(3, "PM", shortMap);
    EXPECT_FALSE(pictures.AddMap(3));
    EXPECT_EQ(pictures.GetEntryCount(), 1u); // the entry read before the end stays

    // A missing map makes the start fail and leaves no caches.
    TestResources empty;
    EXPECT_FALSE(empty.Init(1, 1));
    EXPECT_EQ(empty.GetPictureManager(), nullptr);
    EXPECT_EQ(empty.AcquirePicture(1), nullptr);
}

TEST_F(ResourceCacheTest, ReferencesReleaseTheOldPictureWhenTheirIdChanges) {
    resources.Add(1, "PICTURE", Opaque(2, 2));
    resources.Add(2, "PICTURE", Opaque(3, 3));
    PictureManager& pictures = *resources.GetPictureManager();
    PictureRef ref;
    ref.id = 1;
    EXPECT_FALSE(ref.Acquire(nullptr));
    ASSERT_TRUE(ref.Acquire(&pictures));
    ASSERT_NE(ref.resource, nullptr);
    EXPECT_FALSE(ref.SetResourceId(1, &pictures)); // the same id: nothing released or acquired
    EXPECT_EQ(pictures.GetReferences(1), 1);
    EXPECT_TRUE(ref.SetResourceId(2, &pictures));
    EXPECT_EQ(pictures.GetReferences(1), 0);
    EXPECT_EQ(ref.resource->GetWidth(), 3);
    // A reference to a missing picture holds nothing, so its owner owes no release.
    ASSERT_TRUE(ref.SetResourceId(42, &pictures));
    EXPECT_EQ(ref.resource, nullptr);
    EXPECT_EQ(pictures.GetReferences(42), 0);
}

} // namespace
} // namespace MV::MGL::TEST
