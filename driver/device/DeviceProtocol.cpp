#include "driver/device/DeviceProtocol.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace MV::DEVICE {

void PutU16(std::span<std::uint8_t> out, std::size_t offset, std::uint16_t value) {
    out[offset] = static_cast<std::uint8_t>(value);
    out[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}
void PutU32(std::span<std::uint8_t> out, std::size_t offset, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i)
        out[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}
void PutU64(std::span<std::uint8_t> out, std::size_t offset, std::uint64_t value) {
    for (std::size_t i = 0; i < 8; ++i)
        out[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}
std::uint16_t GetU16(std::span<const std::uint8_t> in, std::size_t offset) {
    return static_cast<std::uint16_t>(in[offset] | in[offset + 1] << 8);
}
std::uint32_t GetU32(std::span<const std::uint8_t> in, std::size_t offset) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(in[offset + i]) << (8 * i);
    return value;
}
std::uint64_t GetU64(std::span<const std::uint8_t> in, std::size_t offset) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < 8; ++i)
        value |= static_cast<std::uint64_t>(in[offset + i]) << (8 * i);
    return value;
}

std::uint32_t MicrosecondsToSamples(std::uint32_t microseconds, double sampleRate) {
    const double samples = microseconds * sampleRate * 0.000001;
    return samples > 0 && samples < 4294967295.0 ? static_cast<std::uint32_t>(samples) : 0;
}

bool DeviceStatus::Supports(std::uint32_t rate) const {
    const std::size_t count = std::min<std::size_t>(rateCount, kMaxRates);
    return std::find(rates.begin(), rates.begin() + static_cast<std::ptrdiff_t>(count), rate) !=
           rates.begin() + static_cast<std::ptrdiff_t>(count);
}

void DeviceStatus::Write(std::span<std::uint8_t, kBytes> out) const {
    std::fill(out.begin(), out.end(), 0);
    PutU32(out, 0, sampleRate);
    PutU32(out, 4, rateCount);
    for (std::size_t i = 0; i < kMaxRates; ++i)
        PutU32(out, 8 + 4 * i, rates[i]);
    PutU32(out, 36, bufferSize);
}

std::optional<DeviceStatus> DeviceStatus::Read(std::span<const std::uint8_t> in) {
    if (in.size() < kBytes) return std::nullopt;
    DeviceStatus status;
    status.sampleRate = GetU32(in, 0);
    status.rateCount = GetU32(in, 4);
    if (status.rateCount > kMaxRates) return std::nullopt;
    for (std::size_t i = 0; i < kMaxRates; ++i)
        status.rates[i] = GetU32(in, 8 + 4 * i);
    status.bufferSize = GetU32(in, 36);
    return status;
}

void ChannelList::Write(std::span<std::uint8_t, kBytes> out) const {
    std::fill(out.begin(), out.end(), 0);
    const std::size_t ins = std::min(inputs.size(), kMaxChannelsPerDirection);
    const std::size_t outs = std::min(outputs.size(), kMaxChannelsPerDirection);
    PutU32(out, 0, static_cast<std::uint32_t>(ins));
    for (std::size_t i = 0; i < ins; ++i)
        PutU32(out, 4 + 4 * i, inputs[i]);
    PutU32(out, 1028, static_cast<std::uint32_t>(outs));
    for (std::size_t i = 0; i < outs; ++i)
        PutU32(out, 1032 + 4 * i, outputs[i]);
}

std::optional<ChannelList> ChannelList::Read(std::span<const std::uint8_t> in) {
    if (in.size() < kBytes) return std::nullopt;
    const std::uint32_t ins = GetU32(in, 0);
    const std::uint32_t outs = GetU32(in, 1028);
    if (ins > kMaxChannelsPerDirection || outs > kMaxChannelsPerDirection) return std::nullopt;
    ChannelList list;
    for (std::uint32_t i = 0; i < ins; ++i)
        list.inputs.push_back(GetU32(in, 4 + 4 * i));
    for (std::uint32_t i = 0; i < outs; ++i)
        list.outputs.push_back(GetU32(in, 1032 + 4 * i));
    return list;
}

void ChannelInfo::Write(std::span<std::uint8_t, kBytes> out) const {
    std::fill(out.begin(), out.end(), 0);
    PutU32(out, 0, id);
    const std::size_t length = std::min(name.size(), kMaxChannelNameLength);
    std::memcpy(out.data() + 16, name.data(), length);
}

std::optional<ChannelInfo> ChannelInfo::Read(std::span<const std::uint8_t> in) {
    if (in.size() < kBytes) return std::nullopt;
    const auto field = in.subspan(16, kChannelNameField);
    const auto end = std::find(field.begin(), field.end(), std::uint8_t{0});
    if (end == field.end()) return std::nullopt;
    ChannelInfo info;
    info.id = GetU32(in, 0);
    const std::size_t length =
        std::min<std::size_t>(static_cast<std::size_t>(end - field.begin()), kMaxChannelNameLength);
    info.name.assign(reinterpret_cast<const char*>(field.data()), length);
    return info;
}

void LatencyInfo::Write(std::span<std::uint8_t, kBytes> out) const {
    PutU32(out, 0, inputMicroseconds);
    PutU32(out, 4, outputMicroseconds);
}

std::optional<LatencyInfo> LatencyInfo::Read(std::span<const std::uint8_t> in) {
    if (in.size() < kBytes) return std::nullopt;
    return LatencyInfo{GetU32(in, 0), GetU32(in, 4)};
}

void BufferSwitchRegistration::Write(std::span<std::uint8_t, kBytes> out) const {
    PutU64(out, 0, pageToken);
    PutU64(out, 8, eventToken);
    PutU32(out, 16, bufferSize);
}

std::optional<BufferSwitchRegistration> BufferSwitchRegistration::Read(std::span<const std::uint8_t> in) {
    if (in.size() != kBytes) return std::nullopt;
    return BufferSwitchRegistration{GetU64(in, 0), GetU64(in, 8), GetU32(in, 16)};
}

void ChannelBufferSetup::Write(std::span<std::uint8_t, kBytes> out) const {
    PutU32(out, 0, channelId);
    PutU32(out, 4, bytesPerHalf);
    PutU32(out, 8, bytesPerSample);
    PutU64(out, 12, bufferToken);
}

std::optional<ChannelBufferSetup> ChannelBufferSetup::Read(std::span<const std::uint8_t> in) {
    if (in.size() != kBytes) return std::nullopt;
    return ChannelBufferSetup{GetU32(in, 0), GetU32(in, 4), GetU32(in, 8), GetU64(in, 12)};
}

void DriverNotification::Write(std::span<std::uint8_t, kBytes> out) const {
    std::fill(out.begin(), out.end(), 0);
    PutU32(out, 0, code);
}

std::optional<DriverNotification> DriverNotification::Read(std::span<const std::uint8_t> in) {
    if (in.size() < kBytes) return std::nullopt;
    return DriverNotification{GetU32(in, 0)};
}

void DescriptorRequest::Write(std::span<std::uint8_t, kBytes> out) const {
    PutU32(out, 0, 0);
    out[4] = type;
    out[5] = index;
    PutU16(out, 6, language);
}

std::optional<DescriptorRequest> DescriptorRequest::Read(std::span<const std::uint8_t> in) {
    if (in.size() != kBytes) return std::nullopt;
    return DescriptorRequest{in[4], in[5], GetU16(in, 6)};
}

void DeviceDescriptor::Write(std::span<std::uint8_t, kBytes> out) const {
    std::fill(out.begin(), out.end(), 0);
    out[0] = kBytes; // bLength
    out[1] = DescriptorRequest::kDeviceDescriptor;
    PutU16(out, 2, 0x0200); // USB 2.0
    out[7] = 64;            // control endpoint packet size
    PutU16(out, 8, vendorId);
    PutU16(out, 10, productId);
    PutU16(out, 12, 0x0100); // device release 1.0
    out[17] = 1;             // one configuration
}

std::optional<DeviceDescriptor> DeviceDescriptor::Read(std::span<const std::uint8_t> in) {
    if (in.size() < kBytes) return std::nullopt;
    return DeviceDescriptor{GetU16(in, 8), GetU16(in, 10)};
}

namespace {

// The 32-bit fields of a record in their order on the wire.
constexpr std::uint32_t ReceiveStatistics::*kReceiveFields[] = {
    &ReceiveStatistics::reserved,
    &ReceiveStatistics::endpoint,
    &ReceiveStatistics::totalPackets,
    &ReceiveStatistics::dataPackets,
    &ReceiveStatistics::emptyPackets,
    &ReceiveStatistics::dataBlocksProcessed,
    &ReceiveStatistics::minCallbackInterval,
    &ReceiveStatistics::maxCallbackInterval,
    &ReceiveStatistics::currentCallbackInterval,
    &ReceiveStatistics::minPacketSize,
    &ReceiveStatistics::maxPacketSize,
    &ReceiveStatistics::minDataBlocksPerPacket,
    &ReceiveStatistics::maxDataBlocksPerPacket,
    &ReceiveStatistics::pendingBuffers,
    &ReceiveStatistics::startFrameDifference,
    &ReceiveStatistics::transferError,
    &ReceiveStatistics::lastErrorCode,
    &ReceiveStatistics::streamGap,
    &ReceiveStatistics::isoFrameError,
    &ReceiveStatistics::isoInvalidLength,
    &ReceiveStatistics::protocolError,
};
constexpr std::uint32_t SendStatistics::*kSendFields[] = {
    &SendStatistics::reserved,
    &SendStatistics::endpoint,
    &SendStatistics::totalPackets,
    &SendStatistics::dataPackets,
    &SendStatistics::emptyPackets,
    &SendStatistics::minCallbackInterval,
    &SendStatistics::maxCallbackInterval,
    &SendStatistics::currentCallbackInterval,
    &SendStatistics::minPacketSize,
    &SendStatistics::maxPacketSize,
    &SendStatistics::minDataBlocksPerPacket,
    &SendStatistics::maxDataBlocksPerPacket,
    &SendStatistics::pendingBuffers,
    &SendStatistics::transferError,
    &SendStatistics::lastErrorCode,
    &SendStatistics::streamGap,
};
constexpr std::uint32_t AsioStatistics::*kAsioFields[] = {
    &AsioStatistics::sampleRate,
    &AsioStatistics::refClockIntervalSamples,
    &AsioStatistics::refClockIntervalMicroseconds,
    &AsioStatistics::currentSwitchIntervalSamples,
    &AsioStatistics::currentSwitchIntervalMicroseconds,
    &AsioStatistics::numberOfAsioInstances,
    &AsioStatistics::channelsAcquired,
    &AsioStatistics::channelsEnabled,
    &AsioStatistics::workerThreadPriority,
    &AsioStatistics::totalBufferSwitches,
    &AsioStatistics::totalSamplesTransferred,
    &AsioStatistics::minBufferSwitchIntervalMicroseconds,
    &AsioStatistics::maxBufferSwitchIntervalMicroseconds,
    &AsioStatistics::threadMissedEvents,
    &AsioStatistics::eventsMissed,
};
static_assert(std::size(kReceiveFields) * 4 == StreamStatistics::kSendOffset);
static_assert(StreamStatistics::kSendOffset + std::size(kSendFields) * 4 == StreamStatistics::kBytes);
static_assert(std::size(kAsioFields) * 4 == AsioStatistics::kBytes);

template <class Record, std::size_t N>
void PutFields(std::span<std::uint8_t> out, std::size_t offset, const Record& record,
               std::uint32_t Record::*const (&fields)[N]) {
    for (std::size_t i = 0; i < N; ++i)
        PutU32(out, offset + 4 * i, record.*fields[i]);
}

template <class Record, std::size_t N>
void GetFields(std::span<const std::uint8_t> in, std::size_t offset, Record& record,
               std::uint32_t Record::*const (&fields)[N]) {
    for (std::size_t i = 0; i < N; ++i)
        record.*fields[i] = GetU32(in, offset + 4 * i);
}

} // namespace

void DriverVersionInfo::Write(std::span<std::uint8_t, kBytes> out) const {
    std::fill(out.begin(), out.end(), 0);
    out[0] = interfaceMajor;
    out[1] = interfaceMinor;
    out[2] = driverMajor;
    out[3] = driverMinor;
    PutU32(out, 4, build);
}

std::optional<DriverVersionInfo> DriverVersionInfo::Read(std::span<const std::uint8_t> in) {
    if (in.size() < kBytes) return std::nullopt;
    return DriverVersionInfo{in[0], in[1], in[2], in[3], GetU32(in, 4)};
}

void SampleRateList::Write(std::span<std::uint8_t, kBytes> out) const {
    PutU32(out, 0, current);
    PutU32(out, 4, count);
    for (std::size_t i = 0; i < kMaxListed; ++i)
        PutU32(out, 8 + 4 * i, rates[i]);
}

std::optional<SampleRateList> SampleRateList::Read(std::span<const std::uint8_t> in) {
    if (in.size() < kBytes) return std::nullopt;
    SampleRateList list;
    list.current = GetU32(in, 0);
    list.count = GetU32(in, 4);
    for (std::size_t i = 0; i < kMaxListed; ++i)
        list.rates[i] = GetU32(in, 8 + 4 * i);
    return list;
}

void StreamingParameters::Write(std::span<std::uint8_t, kBytes> out) const {
    for (std::size_t i = 0; i < values.size(); ++i)
        PutU32(out, 4 * i, values[i]);
}

std::optional<StreamingParameters> StreamingParameters::Read(std::span<const std::uint8_t> in) {
    if (in.size() != kBytes) return std::nullopt;
    return StreamingParameters{{GetU32(in, 0), GetU32(in, 4), GetU32(in, 8), GetU32(in, 12)}};
}

void FirmwareInfo::Write(std::span<std::uint8_t, kBytes> out) const {
    std::fill(out.begin(), out.end(), 0);
    PutU16(out, 12, version);
}

std::optional<FirmwareInfo> FirmwareInfo::Read(std::span<const std::uint8_t> in) {
    if (in.size() < kBytes) return std::nullopt;
    return FirmwareInfo{GetU16(in, 12)};
}

void StreamStatistics::Write(std::span<std::uint8_t, kBytes> out) const {
    PutFields(out, 0, receive, kReceiveFields);
    PutFields(out, kSendOffset, send, kSendFields);
}

std::optional<StreamStatistics> StreamStatistics::Read(std::span<const std::uint8_t> in) {
    if (in.size() < kBytes) return std::nullopt;
    StreamStatistics statistics;
    GetFields(in, 0, statistics.receive, kReceiveFields);
    GetFields(in, kSendOffset, statistics.send, kSendFields);
    return statistics;
}

void AsioStatistics::Write(std::span<std::uint8_t, kBytes> out) const {
    PutFields(out, 0, *this, kAsioFields);
}

std::optional<AsioStatistics> AsioStatistics::Read(std::span<const std::uint8_t> in) {
    if (in.size() < kBytes) return std::nullopt;
    AsioStatistics statistics;
    GetFields(in, 0, statistics, kAsioFields);
    return statistics;
}

void DeviceStatistics::Write(std::span<std::uint8_t, kBytes> out) const {
    PutU64(out, 0, switches);
    PutU64(out, 8, lostBuffers);
    PutU64(out, 16, repeatedBuffers);
    PutU32(out, 24, streamStarts);
    PutU32(out, 28, sampleRate);
    PutU32(out, 32, bufferSize);
    PutU32(out, 36, registeredBufferSize);
    PutU32(out, 40, streaming);
    PutU32(out, 44, present);
}

std::optional<DeviceStatistics> DeviceStatistics::Read(std::span<const std::uint8_t> in) {
    if (in.size() < kBytes) return std::nullopt;
    return DeviceStatistics{GetU64(in, 0),  GetU64(in, 8),  GetU64(in, 16), GetU32(in, 24), GetU32(in, 28),
                            GetU32(in, 32), GetU32(in, 36), GetU32(in, 40), GetU32(in, 44)};
}

void DeviceEvent::Write(std::span<std::uint8_t, kBytes> out) const {
    PutU32(out, 0, static_cast<std::uint32_t>(kind));
    PutU32(out, 4, value);
}

std::optional<DeviceEvent> DeviceEvent::Read(std::span<const std::uint8_t> in) {
    if (in.size() != kBytes) return std::nullopt;
    const std::uint32_t kind = GetU32(in, 0);
    if (kind < 1 || kind > 6) return std::nullopt;
    return DeviceEvent{static_cast<Kind>(kind), GetU32(in, 4)};
}

} // namespace MV::DEVICE
