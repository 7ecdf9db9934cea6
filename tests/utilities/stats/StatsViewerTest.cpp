// The statistics viewer's polls against a served device: the status line of each outcome, the tables' layout, the
// trace mask read once and set only from a "0x" text, and a reset seen by the next poll.

#include "utilities/stats/StatsViewer.h"

#include "driver/device/DeviceInterfaces.h"

#include "tests/utilities/ServedDevice.h"

#include <gtest/gtest.h>

namespace MV::STATS {
namespace {

using DEVICE::kStompelInterface;

TEST(StatsViewerTest, WithoutAServiceOrADeviceTheDriverIsNotLoaded) {
    (void)TEST::UsePrivateRuntime();
    CMv_statsDlg viewer(kStompelInterface);
    viewer.UpdateStatistics();
    EXPECT_EQ(viewer.statusLine, "Driver not loaded\r\n");
    EXPECT_EQ(viewer.receiveText, "");

    TEST::ServedDevice device(kStompelInterface);
    ASSERT_TRUE(device.IsStarted());
    ASSERT_EQ(device.Simulate(DEVICE::DeviceEvent::Kind::Remove), 0u);
    viewer.statusLine.clear();
    viewer.OnResetStatistics();
    EXPECT_EQ(viewer.statusLine, "Driver not loaded\r\n") << "an unplugged interface has no driver either";
    ASSERT_EQ(device.Simulate(DEVICE::DeviceEvent::Kind::Arrive), 0u);
    viewer.UpdateStatistics();
    EXPECT_EQ(viewer.statusLine, "Status updated 1");
}

TEST(StatsViewerTest, PollsCountSuccessesAndFormatTheTablesInTheirOwnOrder) {
    TEST::ServedDevice device(kStompelInterface, [](DEVICE::DeviceConfig& c) { c.traceMask = 0x1F; });
    ASSERT_TRUE(device.IsStarted());
    device.StartStream(96);
    device.Step(5);
    CMv_statsDlg viewer(kStompelInterface);
    viewer.UpdateStatistics();
    EXPECT_EQ(viewer.statusLine, "Status updated 1");
    EXPECT_EQ(viewer.traceMaskText, "0x0000001F");
    EXPECT_TRUE(viewer.asioText.starts_with("SampleRate\t:48000\r\nRefClockInterval_spl     \t:96\r\n"
                                            "RefClockInterval_us;      \t:2000\r\nCurrentSwitchInterval_spl\t:96\r\n"));
    EXPECT_NE(viewer.asioText.find("\r\nTotalBufferSwitches\t:5\r\nTotalSamplesTransferred\t:480\r\n"),
              std::string::npos);
    EXPECT_TRUE(viewer.receiveText.starts_with("Endpoint\t:86\r\nTotalPacketsReceived\t:10\r\n"));
    // Pending buffers and the start-frame difference come last, after the error counters.
    EXPECT_TRUE(viewer.receiveText.ends_with("ProtocolError\t:0\r\nPendingBuffers\t:2\r\nStartFrameDifference\t:0\r\n"))
        << viewer.receiveText;
    EXPECT_TRUE(viewer.sendText.starts_with("Endpoint\t:02\r\nTotalPacketsSent\t:10\r\n"));
    EXPECT_TRUE(viewer.sendText.ends_with("LastErrorCode\t:0\r\nStreamGap\t:0\r\nPendingBuffers\t:2\r\n"));

    viewer.traceMaskText = "0x00000000";
    viewer.OnSetTraceMask();
    device.Step(1);
    viewer.OnTimer();
    EXPECT_EQ(viewer.statusLine, "Status updated 2");
    EXPECT_EQ(viewer.traceMaskText, "0x00000000") << "read once only";

    viewer.enableQuery = false;
    const std::string before = viewer.asioText;
    device.Step(3);
    viewer.OnTimer();
    EXPECT_EQ(viewer.statusLine, "Status updated 2");
    EXPECT_EQ(viewer.asioText, before);

    viewer.enableQuery = true;
    viewer.OnResetStatistics();
    EXPECT_EQ(viewer.statusLine, "Status updated 3") << "the count is not reset";
    EXPECT_NE(viewer.asioText.find("\r\nTotalBufferSwitches\t:0\r\n"), std::string::npos);
}

TEST(StatsViewerTest, TheTraceMaskIsSentOnlyFromAHexadecimalText) {
    TEST::ServedDevice device(kStompelInterface);
    ASSERT_TRUE(device.IsStarted());
    CMv_statsDlg viewer(kStompelInterface);
    const auto mask = [&] {
        CMv_statsDlg reader(kStompelInterface);
        reader.UpdateStatistics();
        return reader.traceMaskText;
    };
    const struct {
        const char* text;
        const char* sent;
    } cases[] = {
        {"0x1F", "0x0000001F"}, {"ff", "0x0000001F"},          {"0x", "0x0000001F"},
        {"0xzz", "0x0000001F"}, {"0x1FFFFFFFF", "0x0000001F"}, {"0x4 with a note", "0x00000004"},
    };
    for (const auto& c : cases) {
        viewer.traceMaskText = c.text;
        viewer.OnSetTraceMask();
        EXPECT_EQ(mask(), c.sent) << c.text;
    }
    EXPECT_EQ(ReadTraceMask("0xFFFFFFFF"), 0xFFFFFFFFu);
}

} // namespace
} // namespace MV::STATS
