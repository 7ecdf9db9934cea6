/*
 * Turns the choices made in four boxes into driver calls and rebuilds the boxes from the driver's
 * answers. OnCommand adjusts dependent selections, the Apply methods send only values that differ
 * from those last read, and RefreshFromDriver then refills the size and rate boxes. The last read
 * parameters and rates are the shared state that decides what counts as a change. FillPresets has
 * to run before a refresh, because the selected preset decides whether the size boxes are enabled.
 */
#include "utilities/panel/SettingsForm.h"

#include "gp/text/Convert.h"

#include <cstdio>

namespace MV::PANEL {

// Listed in ascending order, which SelectByWalk relies on to stop at the smallest size that is
// large enough.
const std::array<BufferSizeEntry, 6> kUsbBufferSizes = {{
    {u"1 ms", 1000, false},
    {u"2 ms", 2000, false},
    {u"3 ms", 3000, false},
    {u"4 ms", 4000, true},
    {u"8 ms", 8000, false},
    {u"16 ms", 16000, false},
}};

// The larger sizes are 20 µs short of their label.
const std::array<BufferSizeEntry, 13> kAudioBufferSizes = {{
    {u"2 ms", 2000, false},
    {u"3 ms", 3000, false},
    {u"4 ms", 4000, false},
    {u"5 ms", 5000, false},
    {u"6 ms", 6000, false},
    {u"7 ms", 7000, false},
    {u"8 ms", 8000, true},
    {u"9 ms", 9000, false},
    {u"10 ms", 9980, false},
    {u"12 ms", 11980, false},
    {u"16 ms", 15980, false},
    {u"32 ms", 31980, false},
    {u"64 ms", 63980, false},
}};

namespace {

constexpr std::u16string_view kStreamingFailed = u"Set new streaming parameters failed.";
constexpr std::u16string_view kRateFailed = u"Set new sample rate failed. Device is in use.";
constexpr std::u16string_view kDisconnected = u"disconnected";
// The version this panel reports when it cannot ask the driver.
constexpr unsigned kOwnVersion[] = {2, 0, 10};
// The fourth part of a driver version: always 1.
constexpr unsigned kVersionRevision = 1;

// The two numbers in each entry are the audio size, then the USB size. The last number must equal
// the entry's position: FillPresets uses it both as item data and as box index, and SelectedPreset
// uses it to index the array. Each fixed pair must appear in the two size tables and keep audio at
// twice USB or more, as 11980 and 3000 do, or selecting it by value would find nothing or the pair
// would not be sent.
std::array<LatencyPreset, kPresetCount> MakePresets() {
    std::array<LatencyPreset, kPresetCount> presets = {{
        {u"minimal latency (low CPU usage situation)",
         u"This setting offers a minimum output latency of ~6 ms (9 ms input to output) but should only be used in "
         u"situations with low CPU usage.",
         2000, 1000, true, 0},
        {u"low latency (medium CPU usage situation)",
         u"This setting offers a low output latency of ~8 ms (13 ms input to output) and can be used in situations "
         u"with medium CPU usage.",
         4000, 1000, true, 1},
        {u"standard latency (high CPU usage situation)",
         u"This is the standard latency setting and offers  ~10 ms output latency (17 ms input to output). It can be "
         u"used with high CPU usage.",
         6000, 1000, true, 2},
        {u"medium latency",
         u"This setting offers ~13 ms output latency (22 ms input to output). Use this if lower settings do not work.",
         8000, 2000, true, 3},
        {u"high latency",
         u"This setting offers ~17 ms output latency (28 ms input to output). It should only be used with audio "
         u"applications if latency is not that important.",
         11980, 3000, true, 4},
        {u"multimedia / games",
         u"This setting has the highest latency but offers the lowest system overhead. It should only be used when "
         u"latency is not important e.g. with multimedia applications or games.",
         63980, 16000, true, 5},
        {u"user defined settings", u"You can set the buffer sizes by yourself.", 0, 0, false, 6},
    }};
    return presets;
}

// Goes through the table in order, selecting by value every size below the current one and then the first that is
// not: with the whole table in the box, the smallest size not below the current one, else the largest.
void SelectByWalk(CEnumBox& box, std::span<const BufferSizeEntry> table, std::uint32_t current) {
    // With the USB table, a current size of 5000 selects 1000, 2000, 3000 and 4000 in turn and
    // stops on 8000. A current size of 20000 runs off the end and leaves 16000 selected.
    for (const BufferSizeEntry& entry : table) {
        box.SelectByData(entry.value);
        if (entry.value >= current) return;
    }
}

std::u16string Format(const char* pattern, auto... values) {
    char text[64];
    std::snprintf(text, sizeof(text), pattern, values...);
    return GP::Utf8ToWString(text);
}

} // namespace

CMvCplForm::CMvCplForm(CMvStaticDrvIntf& device, FormHost& host)
    : device_(device)
    , host_(host)
    , presets_(MakePresets()) {}

const LatencyPreset* CMvCplForm::SelectedPreset() const {
    // The data is checked against the preset count before it indexes the array. An empty box gives
    // nullptr, which callers must handle.
    const auto index = presetBox_.SelectedData();
    if (!index || *index >= static_cast<std::uint32_t>(kPresetCount)) return nullptr;
    return &presets_[*index];
}

void CMvCplForm::FillPresets() {
    presetBox_.Clear();
    // A failed read keeps the values read before.
    (void)device_.GetUsbBufferParams(usbParameters_);
    (void)device_.GetAudioBufferParams(audioParameters_);
    bool matched = false;
    for (const LatencyPreset& preset : presets_) {
        presetBox_.Add(preset.name, static_cast<std::uint32_t>(preset.index));
        // Both sizes have to match exactly. Audio 8000 with USB 2000 selects index 3, while audio
        // 8000 with USB 1000 fits no fixed preset and falls through to the user defined one.
        if (preset.usbBuffer == usbParameters_.UsbBuffer() && preset.audioBuffer == audioParameters_.AudioBuffer()) {
            presetBox_.Select(preset.index);
            matched = true;
        }
    }
    if (!matched) presetBox_.Select(kUserDefinedPreset);
}

void CMvCplForm::RefreshFromDriver() {
    // Emptied before anything is read, so a box whose read fails stays empty, and
    // ApplyStreamingParameters sends nothing while either size box has no selection.
    usbBox_.Clear();
    audioBox_.Clear();
    rateBox_.Clear();
    if (!Connected()) {
        presetBox_.Enable(false);
        usbBox_.Enable(false);
        audioBox_.Enable(false);
        rateBox_.Enable(false);
        rateSetEnabled_ = false;
        description_.clear();
        presetBox_.Clear();
        return;
    }
    presetBox_.Enable(true);
    rateBox_.Enable(true);
    rateSetEnabled_ = false;
    // Without a selected preset (a panel shown again after the presets were emptied) the sizes cannot be told to
    // follow one, so they stay put and nothing is described.
    const LatencyPreset* preset = SelectedPreset();
    // Only the user defined preset lets the user choose sizes; the fixed ones dictate them.
    const bool free = preset != nullptr && !preset->fixed;
    usbBox_.Enable(free);
    audioBox_.Enable(free);
    description_ = preset != nullptr ? preset->description : std::u16string();

    if (device_.GetUsbBufferParams(usbParameters_) == 0) {
        // Fill first puts the selection on the table's default, 4 ms; the walk then moves it to
        // the size the driver reports.
        usbBox_.Fill(kUsbBufferSizes);
        SelectByWalk(usbBox_, kUsbBufferSizes, usbParameters_.UsbBuffer());
    }
    if (device_.GetAudioBufferParams(audioParameters_) == 0) {
        // Sizes under twice the USB buffer are not offered. With USB at 8000 the limit is 16000,
        // so the entry of 15980 is left out and only 31980 and 63980 remain. The sum is done in 64
        // bits so that doubling cannot wrap.
        const std::uint64_t least = 2 * std::uint64_t{usbParameters_.UsbBuffer()};
        for (const BufferSizeEntry& entry : kAudioBufferSizes)
            if (entry.value >= least) audioBox_.Add(entry.text, entry.value);
        SelectByWalk(audioBox_, kAudioBufferSizes, audioParameters_.AudioBuffer());
    }
    if (device_.GetSampleRates(rates_) != 0) return;
    std::vector<BufferSizeEntry> table;
    std::vector<std::u16string> texts;
    // The table points into these strings. Reserving up front keeps push_back from reallocating,
    // which could move the characters and leave earlier pointers dangling. Fill copies the texts
    // into the box, so both vectors may end with this function.
    texts.reserve(rates_.Listed());
    for (std::size_t i = 0; i < rates_.Listed(); ++i) {
        texts.push_back(Format("%u Hz", rates_.rates[i]));
        table.push_back({texts.back().c_str(), rates_.rates[i], false});
    }
    rateBox_.Fill(table);
    // No entry is marked as default, so Fill selects the first rate; a current rate that is not
    // listed leaves it there.
    rateBox_.SelectByData(rates_.current);
}

void CMvCplForm::KeepAudioAtTwiceUsb(std::uint32_t usb) {
    const std::uint64_t least = 2 * std::uint64_t{usb};
    const auto audio = audioBox_.SelectedData();
    if (audio && *audio >= least) return;
    // The box is filled in ascending order, so the first item that fits is the smallest. Going to
    // USB 4000 with audio at 6000 gives a limit of 8000 and selects the 8 ms item.
    for (const CEnumBox::Item& item : audioBox_.Items())
        if (item.data >= least) {
            audioBox_.SelectByData(item.data);
            return;
        }
}

void CMvCplForm::OnCommand(Box box) {
    switch (box) {
    case Box::Preset: {
        const LatencyPreset* preset = SelectedPreset();
        if (preset == nullptr) return;
        // Choosing the user defined preset sends nothing; the refresh enables the size boxes on
        // the sizes in use.
        if (!preset->fixed) {
            RefreshFromDriver();
            return;
        }
        const LatencyPreset chosen = *preset; // the refreshes below rebuild the boxes
        // Two rounds are needed because the audio box lists only sizes that suit the USB size in
        // use. Going from USB 16000 and audio 63980 to the first preset, the box holds just 63980,
        // so 1000 and 63980 are sent first. The refresh then lists audio sizes from 2000 up, and
        // the second round can select and send 2000.
        usbBox_.SelectByData(chosen.usbBuffer);
        KeepAudioAtTwiceUsb(chosen.usbBuffer);
        ApplyStreamingParameters();
        RefreshFromDriver();
        audioBox_.SelectByData(chosen.audioBuffer);
        ApplyStreamingParameters();
        RefreshFromDriver();
        return;
    }
    case Box::Rate: {
        const auto rate = rateBox_.SelectedData();
        rateSetEnabled_ = rate && *rate != rates_.current;
        ApplySampleRate();
        return;
    }
    case Box::Usb: {
        if (const auto usb = usbBox_.SelectedData()) KeepAudioAtTwiceUsb(*usb);
        ApplyStreamingParameters();
        RefreshFromDriver();
        return;
    }
    case Box::Audio:
        ApplyStreamingParameters();
        return;
    }
}

void CMvCplForm::ApplyStreamingParameters() {
    if (!Connected()) return;
    const auto usb = usbBox_.SelectedData();
    const auto audio = audioBox_.SelectedData();
    // An empty box has no size to send, and a pair that breaks the twice-as-long rule is never sent.
    if (!usb || !audio || std::uint64_t{*audio} < 2 * std::uint64_t{*usb}) return;
    // An unchanged pair is not sent, so repeated calls, such as the one from OnOK after a choice
    // was already applied, do not touch the driver.
    if (*usb == usbParameters_.UsbBuffer() && *audio == audioParameters_.AudioBuffer()) return;
    std::uint32_t failure = device_.BeginBufferChange();
    // Keeps the first failure while the later calls still run, so EndBufferChange is reached in
    // every case and the user sees one message at most.
    const auto keep = [&failure](std::uint32_t result) {
        if (failure == 0) failure = result;
    };
    keep(device_.SetUsbBufferParams(DEVICE::StreamingParameters::ForUsb(*usb)));
    keep(device_.SetAudioBufferParams(DEVICE::StreamingParameters::ForAudio(*audio)));
    if (failure != 0) host_.ShowError(kStreamingFailed);
    (void)device_.SetAudioBufferParams2(DEVICE::StreamingParameters::ForAudio(*audio));
    (void)device_.EndBufferChange();
    // Puts the boxes back on what the driver reports, which after a refusal is not what the user
    // chose.
    RefreshFromDriver();
}

void CMvCplForm::ApplySampleRate() {
    if (!Connected()) return;
    const auto rate = rateBox_.SelectedData();
    if (!rate || *rate == rates_.current) return;
    if (device_.SetSampleRate(*rate) != 0) {
        host_.ShowError(kRateFailed);
    } else {
        // Recorded before the refresh, which can return early without a new rate list.
        rates_.current = *rate;
        rateSetEnabled_ = false;
    }
    RefreshFromDriver();
}

void CMvCplForm::OnOK() {
    // Choices were already sent when they were made, so both calls normally find nothing to
    // change.
    ApplyStreamingParameters();
    ApplySampleRate();
    host_.ClosePanel();
}

void CMvCplForm::OnAbout() {
    host_.ShowAbout(ReadAboutTexts());
}

AboutTexts CMvCplForm::ReadAboutTexts() {
    // These texts stand until the driver answers. The version is padded to three digits in its
    // last part, giving 2.0.10.001.
    AboutTexts texts{Format("%u.%u.%u.%03u", kOwnVersion[0], kOwnVersion[1], kOwnVersion[2], kVersionRevision),
                     std::u16string(kDisconnected), std::u16string(kDisconnected)};
    if (!Connected() && device_.Open() != 0) return texts;
    DEVICE::DriverVersionInfo info;
    if (device_.GetDriverInfo(info) == 0) {
        texts.driverVersion = Format("%u.%u.%u.%03u", unsigned{info.driverMajor}, unsigned{info.driverMinor},
                                     info.build, kVersionRevision);
        texts.interfaceVersion = Format("%u.%u", unsigned{info.interfaceMajor}, unsigned{info.interfaceMinor});
    }
    DEVICE::FirmwareInfo firmware;
    // Asked separately from the driver information, so if one query fails the other's text is
    // still filled in.
    if (device_.GetFirmwareInfo(firmware) == 0) texts.firmwareVersion = Format("%u", unsigned{firmware.version});
    return texts;
}

} // namespace MV::PANEL
