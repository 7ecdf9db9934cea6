/*
 * Turns each panel operation into one request to the device service. The named operations pick a
 * request code and go through Query for a record to read, Submit for a record to write, or
 * straight to Control for raw bytes. Control takes the lock, refuses when the device is not open,
 * and checks the length of the reply. Open has to succeed before the other requests can.
 */
#include "utilities/panel/DeviceInterface.h"

namespace MV::PANEL {

using DEVICE::Request;

// Only stores the text; the connection is made in Open.
CMvStaticDrvIntf::CMvStaticDrvIntf(std::string_view interfaceText)
    : interface_(interfaceText) {}

CMvStaticDrvIntf::~CMvStaticDrvIntf() {
    Close();
}

// The lock is held from the connect to the end of the version check, so another thread's request
// waits and cannot slip in before the version is accepted.
std::uint32_t CMvStaticDrvIntf::Open() {
    std::lock_guard guard(lock_);
    if (connection_.IsOpen()) return 0;
    // No socket: the service is not running, which is what a missing device looks like from here.
    if (!connection_.Open(interface_)) return static_cast<std::uint32_t>(DEVICE::DeviceError::NoDevice);
    // The connection must be open by now, because the question goes through Control, which would
    // otherwise answer NotOpen.
    DEVICE::DriverVersionInfo info;
    if (const std::uint32_t result = GetDriverInfo(info); result != 0) {
        connection_.Close();
        return result;
    }
    if (info.interfaceMajor != kInterfaceMajorVersion) {
        connection_.Close();
        return ResultCode::WrongInterfaceVersion;
    }
    return 0;
}

void CMvStaticDrvIntf::Close() {
    std::lock_guard guard(lock_);
    connection_.Close();
}

bool CMvStaticDrvIntf::IsOpen() const {
    std::lock_guard guard(lock_);
    return connection_.IsOpen();
}

// The lock covers the whole exchange, so requests from several threads run one at a time, and a
// slow reply also holds up Close and IsOpen.
std::uint32_t CMvStaticDrvIntf::Control(Request code, std::span<const std::uint8_t> input,
                                        std::span<std::uint8_t> output, std::span<const int> fds) {
    std::lock_guard guard(lock_);
    if (!connection_.IsOpen()) return ResultCode::NotOpen;
    std::size_t returned = 0;
    const std::uint32_t result = connection_.Send(code, input, output, returned, fds);
    // The reply must fill output exactly: 6 bytes for an 8-byte record are malformed, and so is a
    // single byte for a request that passes an empty output. An error code from the connection is
    // returned unchanged.
    if (result == 0 && returned != output.size())
        return static_cast<std::uint32_t>(DEVICE::DeviceError::MalformedReply);
    return result;
}

// The caller's record is assigned only after the reply has been decoded, so on failure it keeps
// its old contents.
template <class Record>
std::uint32_t CMvStaticDrvIntf::Query(Request code, Record& record) {
    std::uint8_t bytes[Record::kBytes] = {};
    const std::uint32_t result = Control(code, {}, bytes);
    if (result != 0) return result;
    const auto read = Record::Read(bytes);
    if (!read) return static_cast<std::uint32_t>(DEVICE::DeviceError::MalformedReply);
    record = *read;
    return 0;
}

// The buffer is not cleared first, so the record's Write has to fill all kBytes of it.
template <class Record>
std::uint32_t CMvStaticDrvIntf::Submit(Request code, const Record& record) {
    std::uint8_t bytes[Record::kBytes];
    record.Write(bytes);
    return Control(code, bytes, {});
}

std::uint32_t CMvStaticDrvIntf::GetDriverInfo(DEVICE::DriverVersionInfo& info) {
    return Query(Request::GetDriverInfo, info);
}

// For descriptor 7 the request carries the number 7 as its token and descriptor 7 itself in fds.
// The event is not closed here and stays the caller's.
std::uint32_t CMvStaticDrvIntf::RegisterNotifyEvent(int event) {
    // The token is the descriptor's number as this process knows it; the descriptor travels beside the request.
    std::uint8_t token[4];
    DEVICE::PutU32(token, 0, static_cast<std::uint32_t>(event));
    const int fds[] = {event};
    return Control(Request::RegisterNotificationEvent, token, {}, fds);
}

std::uint32_t CMvStaticDrvIntf::UnregisterNotifyEvent() {
    return Control(Request::UnregisterNotificationEvent, {}, {});
}

std::uint32_t CMvStaticDrvIntf::GetSampleRates(DEVICE::SampleRateList& list) {
    return Query(Request::GetSampleRates, list);
}

// The rate is sent as given; it is not compared with the list from GetSampleRates.
std::uint32_t CMvStaticDrvIntf::SetSampleRate(std::uint32_t rate) {
    std::uint8_t bytes[4];
    DEVICE::PutU32(bytes, 0, rate);
    return Control(Request::SelectSampleRate, bytes, {});
}

// The lock is let go between this request and EndBufferChange, so other threads' requests can fall
// between the two. Pairing them is left to the caller.
std::uint32_t CMvStaticDrvIntf::BeginBufferChange() {
    return Control(Request::BeginBufferChange, {}, {});
}

std::uint32_t CMvStaticDrvIntf::EndBufferChange() {
    return Control(Request::EndBufferChange, {}, {});
}

// This pair and the two pairs below share one record type and differ only in their request codes,
// so the compiler will not notice if two codes are swapped.
std::uint32_t CMvStaticDrvIntf::GetUsbBufferParams(DEVICE::StreamingParameters& parameters) {
    return Query(Request::GetUsbBufferParams, parameters);
}

std::uint32_t CMvStaticDrvIntf::SetUsbBufferParams(const DEVICE::StreamingParameters& parameters) {
    return Submit(Request::SetUsbBufferParams, parameters);
}

std::uint32_t CMvStaticDrvIntf::GetAudioBufferParams(DEVICE::StreamingParameters& parameters) {
    return Query(Request::GetAudioBufferParams, parameters);
}

std::uint32_t CMvStaticDrvIntf::SetAudioBufferParams(const DEVICE::StreamingParameters& parameters) {
    return Submit(Request::SetAudioBufferParams, parameters);
}

std::uint32_t CMvStaticDrvIntf::GetAudioBufferParams2(DEVICE::StreamingParameters& parameters) {
    return Query(Request::GetAudioBufferParams2, parameters);
}

std::uint32_t CMvStaticDrvIntf::SetAudioBufferParams2(const DEVICE::StreamingParameters& parameters) {
    return Submit(Request::SetAudioBufferParams2, parameters);
}

std::uint32_t CMvStaticDrvIntf::GetFirmwareInfo(DEVICE::FirmwareInfo& info) {
    return Query(Request::GetFirmwareInfo, info);
}

} // namespace MV::PANEL
