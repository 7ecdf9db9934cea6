#pragma once
// The statistics viewer's logic: once a second it asks the device for its stream statistics (the receive and send
// endpoints' counters) and its driver-side statistics and turns them into three tables of labelled values; it also
// reads the trace mask once, sets it, and resets the statistics. The device is opened and closed around every
// operation. Its window (StatsWindow) pushes the check box and the trace-mask text in before each operation and shows
// the texts after it.

#include "driver/device/DeviceConnection.h"
#include "driver/device/DeviceProtocol.h"

#include <optional>
#include <string>
#include <string_view>

namespace MV::STATS {

// Every line is a label, a tab, a colon, the value and CR LF; the tab stop lines the colons up.
[[nodiscard]] std::string FormatReceive(const DEVICE::ReceiveStatistics& s);
[[nodiscard]] std::string FormatSend(const DEVICE::SendStatistics& s);
[[nodiscard]] std::string FormatAsio(const DEVICE::AsioStatistics& s);
// "0x" followed by hexadecimal digits (anything after them is ignored); nothing for any other text, or a value
// that does not fit 32 bits.
[[nodiscard]] std::optional<std::uint32_t> ReadTraceMask(std::string_view text);

class CMv_statsDlg {
public:
    static constexpr std::string_view kNotLoaded = "Driver not loaded\r\n";

    explicit CMv_statsDlg(std::string_view interfaceText);

    // One poll: nothing while the query is off; the trace mask on the first open; then both statistics.
    void UpdateStatistics();
    void OnTimer() { UpdateStatistics(); }
    // "Set": sends the trace-mask text when it reads as "0x" and hexadecimal digits.
    void OnSetTraceMask();
    // "Reset": the statistics back to zero, then a poll at once.
    void OnResetStatistics();

    // The dialog's values. The window writes enableQuery and traceMaskText, and shows them all.
    bool enableQuery = true;
    std::string receiveText;
    std::string sendText;
    std::string asioText;
    std::string statusLine;
    std::string traceMaskText;

private:
    [[nodiscard]] bool OpenDevice();
    void CloseDevice() { device_.Close(); }
    template <class Record>
    [[nodiscard]] bool Query(DEVICE::Request code, Record& record);
    void FormatStatistics();

    std::string interface_;
    DEVICE::DeviceConnection device_;
    bool firstTime_ = true;
    int updates_ = 0;
    DEVICE::StreamStatistics stream_;
    DEVICE::AsioStatistics asio_;
};

} // namespace MV::STATS
