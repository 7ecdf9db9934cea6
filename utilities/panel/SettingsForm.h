#pragma once
// The control panel's settings: a latency preset, or the USB and audio buffer sizes set directly, and the sample rate.
// Every change goes to the driver at once and the form is then read back from what the driver reports. The audio
// buffer is held at no less than twice the USB buffer. This is the form's logic; its window shows the four boxes and
// reports the user's choices back through OnCommand.

#include "utilities/panel/DeviceInterface.h"
#include "utilities/panel/EnumBox.h"

#include <array>
#include <string>

namespace MV::PANEL {

struct LatencyPreset {
    std::u16string name = u"undefined";
    std::u16string description = u"no description";
    std::uint32_t audioBuffer = 0; // microseconds
    std::uint32_t usbBuffer = 0;   // microseconds
    bool fixed = false;
    int index = -1;
};

constexpr int kPresetCount = 7;
constexpr int kUserDefinedPreset = 6;

extern const std::array<BufferSizeEntry, 6> kUsbBufferSizes;
extern const std::array<BufferSizeEntry, 13> kAudioBufferSizes;

// The versions the About box shows.
struct AboutTexts {
    std::u16string driverVersion;
    std::u16string interfaceVersion;
    std::u16string firmwareVersion;
};

// What the form asks of its window.
class FormHost {
public:
    virtual ~FormHost() = default;
    // A message box with the caption "Error" and the error icon, owned by the form.
    virtual void ShowError(std::u16string_view text) = 0;
    // The form's "OK": the frame is closed, which ends the panel.
    virtual void ClosePanel() = 0;
    // Runs the About box with these texts.
    virtual void ShowAbout(const AboutTexts& texts) = 0;
};

class CMvCplForm {
public:
    enum class Box { Preset, Usb, Audio, Rate };

    CMvCplForm(CMvStaticDrvIntf& device, FormHost& host);

    // Refills the preset box and selects the preset that matches the driver's buffers, else "user defined settings".
    void FillPresets();
    // Reads the buffers and rates back into the boxes and sets what is enabled; without a connection it disables
    // everything and empties the preset box.
    void RefreshFromDriver();
    // The user changed the selection of a box (the window has already selected the new item).
    void OnCommand(Box box);
    void ApplyStreamingParameters();
    void ApplySampleRate();
    void OnOK();
    void OnAbout();
    // The About box's texts; opens the device when it is closed, and leaves it open.
    [[nodiscard]] AboutTexts ReadAboutTexts();

    [[nodiscard]] CEnumBox& PresetBox() { return presetBox_; }
    [[nodiscard]] CEnumBox& UsbBox() { return usbBox_; }
    [[nodiscard]] CEnumBox& AudioBox() { return audioBox_; }
    [[nodiscard]] CEnumBox& RateBox() { return rateBox_; }
    [[nodiscard]] const std::u16string& Description() const { return description_; }
    [[nodiscard]] bool IsRateSetEnabled() const { return rateSetEnabled_; }
    [[nodiscard]] const LatencyPreset& Preset(int index) const { return presets_[static_cast<std::size_t>(index)]; }

private:
    [[nodiscard]] bool Connected() const { return device_.IsOpen(); }
    [[nodiscard]] const LatencyPreset* SelectedPreset() const;
    // In the audio box, the smallest size that is at least twice the USB size; the selection stays without one.
    void KeepAudioAtTwiceUsb(std::uint32_t usb);

    CMvStaticDrvIntf& device_;
    FormHost& host_;
    std::array<LatencyPreset, kPresetCount> presets_;
    CEnumBox presetBox_;
    CEnumBox usbBox_;
    CEnumBox audioBox_;
    CEnumBox rateBox_;
    std::u16string description_ = u"Static";
    bool rateSetEnabled_ = false;
    DEVICE::StreamingParameters usbParameters_;
    DEVICE::StreamingParameters audioParameters_;
    DEVICE::SampleRateList rates_;
};

} // namespace MV::PANEL
