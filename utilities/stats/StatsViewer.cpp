/*
 * Reads the driver's stream and ASIO statistics and its trace mask through requests to the device,
 * and turns them into texts to show. Each command opens the device, sends its requests and closes
 * it again, so the device is not held between commands. A reset ends in an update, so fresh
 * figures follow it. When a statistics query fails, statusLine tells which one and the last good
 * texts stay.
 */
#include "utilities/stats/StatsViewer.h"

#include <cstdarg>
#include <cstdio>

namespace MV::STATS {

using DEVICE::Request;

namespace {

// The field shown as %d is the device's unsigned counter as the signed value the format prints.
int D(std::uint32_t value) {
    // A counter above 0x7FFFFFFF prints negative: 0xFFFFFFFF shows as -1.
    return static_cast<int>(value);
}

__attribute__((format(printf, 1, 2))) std::string Format(const char* pattern, ...) {
    char text[2048];
    va_list arguments;
    va_start(arguments, pattern);
    const int length = std::vsnprintf(text, sizeof(text), pattern, arguments);
    va_end(arguments);
    // vsnprintf returns the length the whole text would have, which can exceed the buffer: 3000 is
    // cut to the 2047 characters that were written. A negative result means an error and gives an
    // empty string.
    return length < 0 ? std::string() : std::string(text, std::min<std::size_t>(length, sizeof(text) - 1));
}

} // namespace

// The arguments must stand in the order of the labels. The compiler checks their types, but two
// swapped %d counters would only show as wrong numbers. The endpoint, the last error code and the
// pending buffers print in hexadecimal and go in without D.
std::string FormatReceive(const DEVICE::ReceiveStatistics& s) {
    return Format("Endpoint\t:%02x\r\nTotalPacketsReceived\t:%d\r\nDataPacketsReceived\t:%d\r\n"
                  "EmptyPacketsReceived\t:%d\r\nDataBlocksProcessed\t:%d\r\nMinCallbackInterval\t:%d\r\n"
                  "MaxCallbackInterval\t:%d\r\nCurrentCallbackInterval\t:%d\r\nMinPacketSize\t:%d\r\n"
                  "MaxPacketSize\t:%d\r\nMinDataBlocksPerPacket\t:%d\r\nMaxDataBlocksPerPacket\t:%d\r\n"
                  "TransferError\t:%d\r\nLastErrorCode\t:%x\r\nStreamGap\t:%d\r\nIsoFrameError\t:%d\r\n"
                  "IsoInvalidLength\t:%d\r\nProtocolError\t:%d\r\nPendingBuffers\t:%x\r\n"
                  "StartFrameDifference\t:%d\r\n",
                  s.endpoint, D(s.totalPackets), D(s.dataPackets), D(s.emptyPackets), D(s.dataBlocksProcessed),
                  D(s.minCallbackInterval), D(s.maxCallbackInterval), D(s.currentCallbackInterval), D(s.minPacketSize),
                  D(s.maxPacketSize), D(s.minDataBlocksPerPacket), D(s.maxDataBlocksPerPacket), D(s.transferError),
                  s.lastErrorCode, D(s.streamGap), D(s.isoFrameError), D(s.isoInvalidLength), D(s.protocolError),
                  s.pendingBuffers, D(s.startFrameDifference));
}

// Has no lines for processed data blocks, isochronous frame and length errors, protocol errors or
// the start frame difference, which the receive text shows.
std::string FormatSend(const DEVICE::SendStatistics& s) {
    return Format("Endpoint\t:%02x\r\nTotalPacketsSent\t:%d\r\nDataPacketsSent\t:%d\r\nEmptyPacketsSent\t:%d\r\n"
                  "MinCallbackInterval\t:%d\r\nMaxCallbackInterval\t:%d\r\nCurrentCallbackInterval\t:%d\r\n"
                  "MinPacketSize\t:%d\r\nMaxPacketSize\t:%d\r\nMinDataBlocksPerPacket\t:%d\r\n"
                  "MaxDataBlocksPerPacket\t:%d\r\nTransferError\t:%d\r\nLastErrorCode\t:%x\r\nStreamGap\t:%d\r\n"
                  "PendingBuffers\t:%x\r\n",
                  s.endpoint, D(s.totalPackets), D(s.dataPackets), D(s.emptyPackets), D(s.minCallbackInterval),
                  D(s.maxCallbackInterval), D(s.currentCallbackInterval), D(s.minPacketSize), D(s.maxPacketSize),
                  D(s.minDataBlocksPerPacket), D(s.maxDataBlocksPerPacket), D(s.transferError), s.lastErrorCode,
                  D(s.streamGap), s.pendingBuffers);
}

std::string FormatAsio(const DEVICE::AsioStatistics& s) {
    return Format("SampleRate\t:%d\r\nRefClockInterval_spl     \t:%d\r\nRefClockInterval_us;      \t:%d\r\n"
                  "CurrentSwitchInterval_spl\t:%d\r\nCurrentSwitchInterval_us \t:%d\r\nNumberOfAsioInstances\t:%d\r\n"
                  "ChannelsAcquired\t:%d\r\nChannelsEnabled\t:%d\r\nWorkerThreadPriority\t:%d\r\n"
                  "TotalBufferSwitches\t:%d\r\nTotalSamplesTransferred\t:%d\r\nMinBufferSwitchInterval_us\t:%d\r\n"
                  "MaxBufferSwitchInterval_us\t:%d\r\nThreadMissedEvents\t:%d\r\nEventsMissed\t:%d\r\n",
                  D(s.sampleRate), D(s.refClockIntervalSamples), D(s.refClockIntervalMicroseconds),
                  D(s.currentSwitchIntervalSamples), D(s.currentSwitchIntervalMicroseconds), D(s.numberOfAsioInstances),
                  D(s.channelsAcquired), D(s.channelsEnabled), D(s.workerThreadPriority), D(s.totalBufferSwitches),
                  D(s.totalSamplesTransferred), D(s.minBufferSwitchIntervalMicroseconds),
                  D(s.maxBufferSwitchIntervalMicroseconds), D(s.threadMissedEvents), D(s.eventsMissed));
}

// Reads hexadecimal digits after a lower-case 0x up to the first other character: "0x1F" gives 31,
// and "0x10" followed by a line end gives 16. Text without the prefix or without a digit after it
// gives nothing.
std::optional<std::uint32_t> ReadTraceMask(std::string_view text) {
    if (!text.starts_with("0x")) return std::nullopt;
    std::uint64_t value = 0;
    std::size_t digits = 0;
    for (const char c : text.substr(2)) {
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (digit < 0) break;
        value = value << 4 | static_cast<std::uint64_t>(digit);
        // Checked after each digit, so the 64-bit value cannot overflow. 0x100000000 is refused,
        // while extra leading zeros do no harm.
        if (value > 0xFFFFFFFFu) return std::nullopt;
        ++digits;
    }
    if (digits == 0) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

CMv_statsDlg::CMv_statsDlg(std::string_view interfaceText)
    : interface_(interfaceText) {}

// On true the caller must close the device. Only NoDevice counts as a failure of the request:
// after another error the device stays open for use. The info bytes themselves are not looked at.
bool CMv_statsDlg::OpenDevice() {
    if (!device_.Open(interface_)) return false;
    // A service whose interface is unplugged answers every request with NoDevice: no driver to talk to either.
    std::uint8_t info[DEVICE::DriverVersionInfo::kBytes];
    std::size_t length = 0;
    if (device_.Send(Request::GetDriverInfo, {}, info, length) ==
        static_cast<std::uint32_t>(DEVICE::DeviceError::NoDevice)) {
        device_.Close();
        return false;
    }
    return true;
}

// Record sets the buffer's size through kBytes, and its Read decides whether the bytes that came
// make a record. On failure the caller's record keeps its former value.
template <class Record>
bool CMv_statsDlg::Query(Request code, Record& record) {
    std::uint8_t bytes[Record::kBytes] = {};
    std::size_t length = 0;
    if (device_.Send(code, {}, bytes, length) != 0) return false;
    const auto read = Record::Read(std::span<const std::uint8_t>(bytes, length));
    if (!read) return false;
    record = *read;
    return true;
}

void CMv_statsDlg::UpdateStatistics() {
    if (!enableQuery) return;
    if (!OpenDevice()) {
        statusLine = kNotLoaded;
        return;
    }
    // The mask is fetched once, at the first update that opens the device, so later updates do not
    // overwrite a mask being edited. A mask of 0x1F shows as 0x0000001F, a form ReadTraceMask
    // accepts.
    if (firstTime_) {
        std::uint8_t mask[4] = {};
        std::size_t length = 0;
        if (device_.Send(Request::GetTraceMask, {}, mask, length) == 0 && length == sizeof(mask))
            traceMaskText = Format("0x%08X", DEVICE::GetU32(mask, 0));
        else
            statusLine = "IOCTL_MV_GET_DEBUG_SETTINGS failed\r\n";
        firstTime_ = false;
    }
    // The ASIO query is sent only when the stream query succeeded, and the texts and the count
    // change only when both did.
    if (!Query(Request::QueryStreamStatistics, stream_)) {
        statusLine = "IOCTL_MV_QUERY_STREAM_STATISTICS failed\r\n";
    } else if (!Query(Request::QueryAsioStatistics, asio_)) {
        statusLine = "IOCTL_MV_QUERY_ASIO_STATISTICS failed\r\n";
    } else {
        ++updates_;
        statusLine = Format("Status updated %d", updates_);
        FormatStatistics();
    }
    CloseDevice();
}

void CMv_statsDlg::FormatStatistics() {
    receiveText = FormatReceive(stream_.receive);
    sendText = FormatSend(stream_.send);
    asioText = FormatAsio(asio_);
}

void CMv_statsDlg::OnSetTraceMask() {
    if (!OpenDevice()) {
        statusLine = kNotLoaded;
        return;
    }
    // Text that gives no mask sends nothing and leaves statusLine as it was.
    if (const auto mask = ReadTraceMask(traceMaskText)) {
        std::uint8_t bytes[4];
        DEVICE::PutU32(bytes, 0, *mask);
        if (device_.Send(Request::SetTraceMask, bytes) != 0) statusLine = "Setting the trace mask failed\r\n";
    }
    CloseDevice();
}

void CMv_statsDlg::OnResetStatistics() {
    if (!OpenDevice()) {
        statusLine = kNotLoaded;
        return;
    }
    const std::uint32_t result = device_.Send(Request::ResetStatistics);
    // Closed before UpdateStatistics, which opens and closes the device itself. With enableQuery
    // off that call does nothing, and the texts keep the figures from before the reset.
    CloseDevice();
    if (result != 0) {
        statusLine = "Resetting the statistics failed\r\n";
        return;
    }
    UpdateStatistics();
}

} // namespace MV::STATS
