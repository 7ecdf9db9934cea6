/*
 * Exercises a block of samples together with the position stamps it carries. The first test writes
 * a known ramp into one block, copies part of it to a second and then reshapes the first in place,
 * so its expectations depend on the order of the steps. The others cover empty sources,
 * out-of-range sizes, and a stream form that is read back whole, cut short and altered.
 */
#include "dsp/base/AudioBlock.h"

#include "gp/storage/Stream.h"

#include <gtest/gtest.h>

using namespace MV::DSP;

TEST(AudioBlock, CopyRangesRampsAndStamps) {
    AudioBlock a(2, 8), b(2, 8);
    for (int n = 0; n < 8; ++n) {
        a.Channel(0)[n] = static_cast<float>(n);
        a.Channel(1)[n] = -static_cast<float>(n);
    }
    ASSERT_TRUE(a.Stamps().Add(1000, 2));
    ASSERT_TRUE(a.Stamps().Add(2000, 6));
    // Source frame 4 lands on frame 0, so a's last sample, 7, ends up at frame 3. The stamp at 6
    // moves to 6 - 4 = 2, and the one at 2 lies before the range and is left behind.
    b.CopyRange(a, 4, 0, 100); // clipped to what is there
    EXPECT_EQ(b.Channel(0)[3], 7.0f);
    ASSERT_EQ(b.Stamps().Count(), 1);
    EXPECT_EQ(b.Stamps()[0].offset, 2);

    a.ReverseRange(0, 8);
    EXPECT_EQ(a.Channel(0)[0], 7.0f);
    EXPECT_EQ(a.Peak(1), 7.0f);
    a.ApplyGainRamp(0.0f, 1.0f, 0, 8);
    EXPECT_EQ(a.Channel(0)[0], 0.0f);
    EXPECT_FLOAT_EQ(a.Peak(1), 1.5f); // max of (n / 8) * (7 - n): the cached peak was dropped
    a.ClearRange(-5, 3);
    a.ClearRange(6, 50);
    EXPECT_EQ(a.Channel(1)[7], 0.0f);

    PositionStamps scaled;
    // The factor scales the offset: 2 * 2.5 = 5.
    AudioBlock::TransferMarkers(scaled, b.Stamps(), 0, 5000, 2.5f);
    ASSERT_EQ(scaled.Count(), 1);
    EXPECT_EQ(scaled[0].offset, 5);

    // One stamp is already held, so kCapacity more calls are enough to fill the list.
    for (int i = 0; i < PositionStamps::kCapacity; ++i)
        (void)scaled.Add(i, i);
    EXPECT_FALSE(scaled.Add(99, 99));
}

TEST(AudioBlock, CopyFromAnEmptySourceOnlyMarksEmpty) {
    AudioBlock empty, target(2, 4);
    target.Channel(0)[0] = 3.0f;
    target.CopyFrom(empty);
    EXPECT_TRUE(target.IsEmpty());
    EXPECT_EQ(target.Channel(0)[0], 3.0f);
    AudioBlock many(100000, 1);
    EXPECT_EQ(many.ChannelCount(), ConstAudioBlock::kMaxChannels);
    AudioBlock negative(2, -5);
    EXPECT_EQ(negative.Capacity(), 0);
}

TEST(AudioBlock, StreamFormRoundTripsAndRefusesDamage) {
    AudioBlock a(2, 3);
    for (int n = 0; n < 3; ++n) {
        a.Channel(0)[n] = 0.5f * static_cast<float>(n);
        a.Channel(1)[n] = -1.0f;
    }
    MV::GP::MemoryStream out;
    ASSERT_TRUE(out.GetMemoryStorage().OpenGrowable(MV::GP::StorageMode::ReadWrite, 64, 64));
    ASSERT_TRUE(a.Write(out));
    const auto* data = out.GetMemoryStorage().GetBuffer();
    const std::string bytes(reinterpret_cast<const char*>(data),
                            static_cast<std::size_t>(out.GetMemoryStorage().Tell()));
    // 12 bytes of header, then 2 channels of 3 floats.
    ASSERT_EQ(bytes.size(), 12u + 6u * 4u);

    auto readFrom = [](const std::string& data, AudioBlock& into) {
        MV::GP::MemoryStream in;
        in.GetMemoryStorage().OpenReadOnly(data.data(), data.size());
        return into.Read(in);
    };
    AudioBlock b;
    ASSERT_TRUE(readFrom(bytes, b));
    EXPECT_EQ(b.ChannelCount(), 2);
    EXPECT_EQ(b.Channel(0)[2], 1.0f);
    EXPECT_EQ(b.Channel(1)[1], -1.0f);

    // A refused read must leave the samples of its target as they were.
    AudioBlock keep(1, 1);
    keep.Channel(0)[0] = 7.0f;
    EXPECT_FALSE(readFrom(bytes.substr(0, bytes.size() - 1), keep));
    std::string huge = bytes;
    huge[8] = '\x7F'; // frames 2^31 - 1 with a few bytes behind it
    huge[11] = '\x7F';
    EXPECT_FALSE(readFrom(huge, keep));
    EXPECT_EQ(keep.Channel(0)[0], 7.0f);
}
