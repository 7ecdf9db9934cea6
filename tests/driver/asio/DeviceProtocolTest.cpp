// The records' layouts and the readers' bounds: what a device or a peer sends is refused when it does not fit.

#include "driver/device/DeviceProtocol.h"
#include "driver/device/DeviceMessage.h"

#include <gtest/gtest.h>

#include <vector>

namespace MV::DEVICE {
namespace {

TEST(DeviceProtocol, CodesCarryTheDeviceTypeAndTheFunction) {
    // The values are written out because these numbers travel in the packets: renumbering the enum
    // would break a peer built earlier. All four share the upper half 0x8089 and differ in the
    // lower one.
    EXPECT_EQ(static_cast<std::uint32_t>(Request::GetDescriptor), 0x80892004u);
    EXPECT_EQ(static_cast<std::uint32_t>(Request::VendorRequest), 0x80892018u);
    EXPECT_EQ(static_cast<std::uint32_t>(Request::SetChannelBuffer), 0x808924a0u);
    EXPECT_EQ(static_cast<std::uint32_t>(Request::GetNextNotification), 0x80892828u);
}

TEST(DeviceProtocol, ChannelBufferSetupHasNoPadding) {
    std::uint8_t bytes[ChannelBufferSetup::kBytes];
    ChannelBufferSetup{0x201, 1024, 4, 0x1122334455667788ull}.Write(bytes);
    // Three 4-byte fields come first, so the 64-bit value starts at byte 12, where a plain struct
    // would usually align it to 16.
    EXPECT_EQ(GetU64(bytes, 12), 0x1122334455667788ull);
    const auto back = ChannelBufferSetup::Read(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->channelId, 0x201u);
    EXPECT_EQ(back->bytesPerHalf, 1024u);
}

TEST(DeviceProtocol, ReadersRefuseWhatDoesNotFitTheirRecords) {
    std::vector<std::uint8_t> status(DeviceStatus::kBytes, 0);
    PutU32(status, 4, 7);
    EXPECT_TRUE(DeviceStatus::Read(status));
    PutU32(status, 4, 8); // no room for an eighth rate
    EXPECT_FALSE(DeviceStatus::Read(status));
    EXPECT_FALSE(DeviceStatus::Read(std::span(status).first(83)));

    std::vector<std::uint8_t> list(ChannelList::kBytes, 0);
    // Two counts, each followed by its entries: 4 + 256 * 4 = 1028 is where the second count lies.
    // 256 fills a half exactly and 257 would read past it.
    PutU32(list, 0, 256);
    PutU32(list, 1028, 256);
    EXPECT_TRUE(ChannelList::Read(list));
    PutU32(list, 1028, 257);
    EXPECT_FALSE(ChannelList::Read(list));
    // Taken as signed, this value is below 256 and would pass a check of the upper limit alone.
    PutU32(list, 1028, 0x80000000u); // a negative count as a peer may send it
    EXPECT_FALSE(ChannelList::Read(list));

    std::vector<std::uint8_t> info(ChannelInfo::kBytes, 'x');
    EXPECT_FALSE(ChannelInfo::Read(info)) << "a name without its zero";
    // The last byte of the name field, so the 39 characters before it are the longest name that
    // can be accepted.
    info[16 + 39] = 0;
    const auto longName = ChannelInfo::Read(info);
    ASSERT_TRUE(longName);
    EXPECT_EQ(longName->name.size(), kMaxChannelNameLength);
    EXPECT_FALSE(ChannelInfo::Read(std::span(info).first(40)));
    EXPECT_FALSE(LatencyInfo::Read(std::span(info).first(7)));
    EXPECT_FALSE(DriverNotification::Read(std::span(info).first(4)));
}

TEST(DeviceProtocol, PacketsAreReadByTheirLengths) {
    const std::uint8_t input[] = {1, 2, 3, 4};
    // The second argument is the room for output that the sender announces, not the length of the
    // input.
    auto packet = BuildRequest(Request::EnableChannel, 0, input);
    const auto request = ParseRequest(packet);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->code, static_cast<std::uint32_t>(Request::EnableChannel));
    EXPECT_EQ(request->input.size(), 4u);

    packet.push_back(0); // one byte more than the header says
    EXPECT_FALSE(ParseRequest(packet));
    packet.resize(8);
    EXPECT_FALSE(ParseRequest(packet));
    // Building does not enforce the output limit; the receiving side does, and one byte over is
    // enough.
    auto huge = BuildRequest(Request::GetStatus, kMaxOutputBytes + 1, {});
    EXPECT_FALSE(ParseRequest(huge));

    auto reply = BuildReply(0, input);
    EXPECT_TRUE(ParseReply(reply));
    // A reply must match its stated length too: here one of the four payload bytes is missing.
    reply.pop_back();
    EXPECT_FALSE(ParseReply(reply));
}

} // namespace
} // namespace MV::DEVICE
