// The settings form against a served interface: which preset and sizes it shows for what the driver reports, the
// requests a change sends and their order, the twice-as-long rule, the rate box, and the About box's texts.

#include "utilities/panel/SettingsForm.h"

#include "driver/device/DeviceInterfaces.h"

#include "tests/utilities/ServedDevice.h"

#include <gtest/gtest.h>

namespace MV::PANEL {
namespace {

using DEVICE::kRoamerInterface;
using Box = CMvCplForm::Box;

// The form is driven without a window: a test picks an entry in one of its boxes, tells it through
// OnCommand, and compares the outcome in three places. These are the boxes' own texts, the sizes
// read back from the device, and the list of changing requests that the served device traced. This
// host stands in for the panel around the form and keeps the errors, closes and About texts it is
// given. Sizes are in microseconds throughout, so 6000 shows as "6 ms".
struct RecordingHost : FormHost {
    void ShowError(std::u16string_view text) override { errors.emplace_back(text); }
    void ClosePanel() override { ++closes; }
    void ShowAbout(const AboutTexts& texts) override { about = texts; }
    std::vector<std::u16string> errors;
    int closes = 0;
    AboutTexts about;
};

class SettingsFormTest : public ::testing::Test {
protected:
    // The device starts while the members are being built, so its settings have to be complete
    // here. The caller's adjust runs last and can override them; the default argument lets the
    // test framework build the fixture without one.
    explicit SettingsFormTest(std::function<void(DEVICE::DeviceConfig&)> adjust = {})
        : device_(kRoamerInterface, [adjust](DEVICE::DeviceConfig& c) {
            c.traceMask = DEVICE::TraceBit::Requests;
            c.trace = [](std::string_view line) {
                // Only the requests that change something; the form's reads in between do not matter here.
                static constexpr std::string_view kChanges[] = {"0x80892A04", "0x80892A84", "0x80892A8C",
                                                                "0x80892A94", "0x80892A00", "0x808928C4"};
                for (const std::string_view code : kChanges)
                    if (line.find(code) != std::string_view::npos) sent().emplace_back(line);
            };
            if (adjust) adjust(c);
        }) {
        sent().clear();
    }
    // One list for the whole test program, kept outside the fixture because the trace may be
    // called as soon as device_ starts, before the fixture is complete. It also outlives each
    // test, which is why the constructor empties it.
    static std::vector<std::string>& sent() {
        static std::vector<std::string> lines;
        return lines;
    }
    // Sets the device's buffers as another program would, then opens the panel's form on it.
    void Open(std::uint32_t usb, std::uint32_t audio) {
        ASSERT_TRUE(device_.IsStarted());
        ASSERT_EQ(panel_.Open(), 0u);
        ASSERT_EQ(panel_.BeginBufferChange(), 0u);
        ASSERT_EQ(panel_.SetUsbBufferParams(DEVICE::StreamingParameters::ForUsb(usb)), 0u);
        ASSERT_EQ(panel_.SetAudioBufferParams(DEVICE::StreamingParameters::ForAudio(audio)), 0u);
        ASSERT_EQ(panel_.EndBufferChange(), 0u);
        // Forgets the requests of the set-up above, so that what remains was sent by the form. The
        // presets are filled before the refresh, which selects one of them.
        sent().clear();
        form_.FillPresets();
        form_.RefreshFromDriver();
    }
    // Reads the sizes from the device and not from the form's boxes, as a pair of USB and audio.
    std::pair<std::uint32_t, std::uint32_t> DeviceBuffers() {
        DEVICE::StreamingParameters usb;
        DEVICE::StreamingParameters audio;
        EXPECT_EQ(panel_.GetUsbBufferParams(usb), 0u);
        EXPECT_EQ(panel_.GetAudioBufferParams(audio), 0u);
        return {usb.UsbBuffer(), audio.AudioBuffer()};
    }
    // A negative selection means that nothing is chosen and gives an empty text. It is tested
    // before the cast, which would turn -1 into a huge index.
    static std::u16string Text(CEnumBox& box) {
        return box.Selected() < 0 ? u"" : box.Items()[static_cast<std::size_t>(box.Selected())].text;
    }
    // OnCommand is told only which box changed, not the value, so the box has to hold the new
    // choice before the call.
    void Choose(CEnumBox& box, std::uint32_t data, Box which) {
        box.SelectByData(data);
        form_.OnCommand(which);
    }

    // The form is handed the panel and the host, so it comes after both and is destroyed first.
    TEST::ServedDevice device_;
    CMvStaticDrvIntf panel_{kRoamerInterface};
    RecordingHost host_;
    CMvCplForm form_{panel_, host_};
};

TEST_F(SettingsFormTest, ShowsThePresetThatMatchesTheDriverAndLocksItsSizes) {
    // 1000 with 6000 is exactly preset 2, so its name and description show and both size boxes are
    // locked.
    Open(1000, 6000);
    EXPECT_EQ(Text(form_.PresetBox()), u"standard latency (high CPU usage situation)");
    EXPECT_FALSE(form_.UsbBox().IsEnabled());
    EXPECT_FALSE(form_.AudioBox().IsEnabled());
    EXPECT_EQ(form_.Description(), form_.Preset(2).description);
    EXPECT_EQ(Text(form_.UsbBox()), u"1 ms");
    EXPECT_EQ(Text(form_.AudioBox()), u"6 ms");
    EXPECT_EQ(form_.RateBox().Items().size(), 4u);
    EXPECT_EQ(Text(form_.RateBox()), u"48000 Hz");
    EXPECT_TRUE(sent().empty()) << "showing sends nothing";
}

TEST_F(SettingsFormTest, UserDefinedSizesOfferOnlyAudioBuffersOfTwiceTheUsbBuffer) {
    // No preset pairs 2000 with 6000 (preset 3 is 2000 with 8000), so the sizes count as user
    // defined. Twice 2000 is 4000, which makes 4 ms the first audio size offered.
    Open(2000, 6000);
    EXPECT_EQ(Text(form_.PresetBox()), u"user defined settings");
    EXPECT_TRUE(form_.UsbBox().IsEnabled());
    EXPECT_TRUE(form_.AudioBox().IsEnabled());
    EXPECT_EQ(form_.AudioBox().Items().front().text, u"4 ms");
    EXPECT_EQ(form_.AudioBox().Items().size(), 11u);

    // 5000 is not among the sizes offered: 4 ms would be too small, so the box shows 8 ms while
    // the driver still holds 5000.
    Open(5000, 11980);
    EXPECT_EQ(Text(form_.UsbBox()), u"8 ms") << "the smallest size not below the driver's";
}

TEST_F(SettingsFormTest, ARaisedUsbBufferRaisesTheAudioBufferBeforeAnythingIsSent) {
    Open(2000, 4000);
    // 3000 needs at least 6000 of audio and only 4000 is set, so the form raises audio as well.
    // Exactly twice is enough, so it stops at 6000.
    Choose(form_.UsbBox(), 3000, Box::Usb);
    EXPECT_EQ(DeviceBuffers(), std::make_pair(3000u, 6000u));
    // The one change, in the device's order: begin, USB, audio, the second audio request, end.
    EXPECT_EQ(sent(),
              (std::vector<std::string>{"request 0x80892A04: 0", "request 0x80892A84: 0", "request 0x80892A8C: 0",
                                        "request 0x80892A94: 0", "request 0x80892A00: 0"}));
    EXPECT_EQ(Text(form_.AudioBox()), u"6 ms");

    // 8 ms with 12 ms: there is no 16 ms of audio (its entry is 15980 µs), so the next size that keeps the rule.
    Choose(form_.AudioBox(), 11980, Box::Audio);
    ASSERT_EQ(DeviceBuffers(), std::make_pair(3000u, 11980u));
    // Twice 8000 is 16000; 15980 misses it by 20, so audio goes from 11980 to 31980.
    Choose(form_.UsbBox(), 8000, Box::Usb);
    EXPECT_EQ(DeviceBuffers(), std::make_pair(8000u, 31980u));
    EXPECT_TRUE(host_.errors.empty());
}

TEST_F(SettingsFormTest, AnEmptyBoxSendsNothing) {
    Open(2000, 6000);
    form_.AudioBox().Clear(); // as after a failed read
    // With no audio size to pair with 4000 the form sends nothing, not even the USB half of the
    // change.
    Choose(form_.UsbBox(), 4000, Box::Usb);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(DeviceBuffers(), std::make_pair(2000u, 6000u));
    form_.RateBox().Clear();
    form_.ApplySampleRate();
    EXPECT_TRUE(sent().empty());
}

TEST_F(SettingsFormTest, PresetsGoBothWaysThroughSizesThatKeepTheRule) {
    Open(1000, 2000);
    EXPECT_EQ(Text(form_.PresetBox()), u"minimal latency (low CPU usage situation)");
    // The way up and the way down are both needed, since no fixed order of two separate changes
    // suits both. Going up, USB first would put 16000 beside 2000; going down, audio first would
    // put 2000 beside 16000. Both break the twice-as-long rule.
    Choose(form_.PresetBox(), 5, Box::Preset);
    EXPECT_EQ(DeviceBuffers(), std::make_pair(16000u, 63980u));
    EXPECT_EQ(form_.Description(), form_.Preset(5).description);
    Choose(form_.PresetBox(), 0, Box::Preset);
    EXPECT_EQ(DeviceBuffers(), std::make_pair(1000u, 2000u));
    Choose(form_.PresetBox(), 3, Box::Preset);
    EXPECT_EQ(DeviceBuffers(), std::make_pair(2000u, 8000u));
    EXPECT_TRUE(host_.errors.empty());

    Choose(form_.PresetBox(), kUserDefinedPreset, Box::Preset);
    EXPECT_TRUE(form_.UsbBox().IsEnabled());
    EXPECT_EQ(DeviceBuffers(), std::make_pair(2000u, 8000u)) << "choosing user defined changes nothing";
}

TEST_F(SettingsFormTest, TheRateBoxSendsOnlyANewRateAndReportsABusyDevice) {
    Open(1000, 6000);
    Choose(form_.RateBox(), 48000, Box::Rate);
    EXPECT_TRUE(sent().empty()) << "the rate in use";
    // A rate change is a single request, without the begin and end that frame a change of sizes.
    Choose(form_.RateBox(), 44100, Box::Rate);
    EXPECT_EQ(sent(), std::vector<std::string>{"request 0x808928C4: 0"});
    EXPECT_EQ(Text(form_.RateBox()), u"44100 Hz");

    // A running stream makes the device refuse a new rate. The form has to report that once and
    // take the box back from the chosen 96000 to 44100.
    device_.StartStream(256);
    Choose(form_.RateBox(), 96000, Box::Rate);
    ASSERT_EQ(host_.errors.size(), 1u);
    EXPECT_EQ(host_.errors[0], u"Set new sample rate failed. Device is in use.");
    EXPECT_EQ(Text(form_.RateBox()), u"44100 Hz") << "refreshed from what the driver uses";
}

TEST_F(SettingsFormTest, WithoutAConnectionEverythingIsDisabledAndNothingIsSent) {
    Open(1000, 6000);
    // Only the panel's connection is closed; the service still runs. OnOK must then close the
    // panel without sending anything.
    panel_.Close();
    form_.RefreshFromDriver();
    EXPECT_FALSE(form_.PresetBox().IsEnabled());
    EXPECT_FALSE(form_.RateBox().IsEnabled());
    EXPECT_TRUE(form_.PresetBox().Items().empty());
    EXPECT_TRUE(form_.UsbBox().Items().empty());
    EXPECT_EQ(form_.Description(), u"");
    form_.OnOK();
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(host_.closes, 1);

    // OnAbout opens the connection itself when it is closed, so the service has to be gone for the
    // box to say "disconnected". The driver version does not depend on it.
    device_.Stop();
    form_.OnAbout();
    EXPECT_EQ(host_.about.driverVersion, u"2.0.10.001");
    EXPECT_EQ(host_.about.interfaceVersion, u"disconnected");
    EXPECT_EQ(host_.about.firmwareVersion, u"disconnected");
}

TEST_F(SettingsFormTest, TheAboutBoxAsksTheDriver) {
    ASSERT_TRUE(device_.IsStarted());
    // The panel was never opened in this test, so OnAbout has to connect before it can ask for the
    // versions.
    form_.OnAbout();
    EXPECT_TRUE(panel_.IsOpen()) << "opened for the box and left open";
    EXPECT_EQ(host_.about.driverVersion, u"2.0.10.001");
    EXPECT_EQ(host_.about.interfaceVersion, u"1.0");
    EXPECT_EQ(host_.about.firmwareVersion, u"107");
}

// Serves seven rates instead of the default list. They are passed up to the base constructor
// because the device has already started when this body runs.
class RateListTest : public SettingsFormTest {
protected:
    RateListTest()
        : SettingsFormTest(
              [](DEVICE::DeviceConfig& c) { c.rates = {32000, 44100, 48000, 88200, 96000, 176400, 192000}; }) {}
};

TEST_F(RateListTest, SevenRatesShowAsFive) {
    Open(1000, 6000);
    // Five entries ending at 96000 mean that 176400 and 192000 are left out and the five lower
    // rates remain.
    ASSERT_EQ(form_.RateBox().Items().size(), 5u);
    EXPECT_EQ(form_.RateBox().Items().back().text, u"96000 Hz");
}

} // namespace
} // namespace MV::PANEL
