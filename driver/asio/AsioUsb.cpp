#include "driver/asio/AsioUsb.h"

#include "driver/asio/AsioModule.h"
#include "driver/asio/BuildConfig.h"
#include "driver/asio/testwindow/TestWindow.h"

#include "gp/text/Convert.h"
#include "uia/app/AppModule.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace MV::ASIO {

using DEVICE::Request;

namespace {

void CopyText(char* out, std::size_t field, std::string_view text) {
    const std::size_t length = std::min(text.size(), field - 1);
    std::memcpy(out, text.data(), length);
    std::memset(out + length, 0, field - length);
}

// Starts the program detached: it belongs to the user, not to the host, and nobody waits for it.
void StartDetached(const std::string& program, const char* argument) {
    const char* arguments[] = {program.c_str(), argument, nullptr};
    const pid_t child = ::fork();
    if (child == 0) {
        if (::fork() == 0) {
            ::execv(program.c_str(), const_cast<char* const*>(arguments));
        }
        ::_exit(0);
    }
    if (child > 0) ::waitpid(child, nullptr, 0);
}

} // namespace

COM::INonDelegatingUnknown* CreateAsioUsb(COM::IUnknown* outer, COM::Result* /*result*/) {
    if (!StartModuleUser()) return nullptr;
    auto* driver = new (std::nothrow) AsioUsb(outer);
    if (driver == nullptr) EndModuleUser();
    return driver;
}

AsioUsb::AsioUsb(COM::IUnknown* outer)
    : COM::CUnknown(outer) {
    SetPriority(GP::ThreadPriority(0));
}

AsioUsb::~AsioUsb() {
    vendor_.Close();
    stop();
    disposeBuffers();
    streaming_.Close();
    EndModuleUser();
    inputs_.Free();
    outputs_.Free();
}

COM::Result AsioUsb::QueryInterface(const COM::Guid& iid, void** object) {
    return outer_ != nullptr ? outer_->QueryInterface(iid, object) : NonDelegatingQueryInterface(iid, object);
}

std::uint32_t AsioUsb::AddRef() {
    return outer_ != nullptr ? outer_->AddRef() : NonDelegatingAddRef();
}

std::uint32_t AsioUsb::Release() {
    return outer_ != nullptr ? outer_->Release() : NonDelegatingRelease();
}

COM::Result AsioUsb::NonDelegatingQueryInterface(const COM::Guid& iid, void** object) {
    if (object == nullptr) return COM::E_POINTER;
    if (iid == kBuild.classId) {
        *object = static_cast<IASIO*>(this);
        AddRef();
        return COM::S_OK;
    }
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

std::uint32_t AsioUsb::SendLocked(Request code, std::span<const std::uint8_t> input, std::span<std::uint8_t> output,
                                  std::size_t* outLength, std::span<const int> fds) {
    std::lock_guard guard(deviceLock_);
    std::size_t length = 0;
    const std::uint32_t result = streaming_.Send(code, input, output, length, fds);
    if (outLength != nullptr) *outLength = length;
    return result;
}

bool AsioUsb::RefreshStatus() {
    std::lock_guard guard(deviceLock_);
    std::uint8_t reply[DEVICE::DeviceStatus::kBytes];
    std::size_t length = 0;
    if (SendLocked(Request::GetStatus, {}, reply, &length) != 0) return false;
    const auto status = DEVICE::DeviceStatus::Read({reply, length});
    if (!status || status->bufferSize > static_cast<std::uint32_t>(kMaxBufferSize)) return false;
    status_ = *status;
    deviceBufferSize_ = static_cast<std::int32_t>(status_.bufferSize);
    sampleRate_ = status_.sampleRate;
    if (bufferSizeInUse_ == 0) bufferSizeInUse_ = deviceBufferSize_;
    return true;
}

void AsioUsb::CloseStreaming() {
    std::lock_guard guard(deviceLock_);
    streaming_.Close();
}

bool AsioUsb::OpenDevice() {
    if (!streaming_.Open(kBuild.deviceInterface)) return false;
    if (SendLocked(Request::Attach) != 0 || !RefreshStatus()) {
        CloseStreaming();
        return false;
    }
    {
        std::lock_guard guard(positionLock_);
        samplePosition_ = 0;
    }
    if (!ReadChannels() || !HasChannels()) {
        inputs_.Free();
        outputs_.Free();
        CloseStreaming();
        return false;
    }
    OpenVendorInterface();
    return true;
}

bool AsioUsb::ReadChannels() {
    std::uint8_t reply[DEVICE::ChannelList::kBytes];
    std::size_t length = 0;
    if (SendLocked(Request::GetChannelList, {}, reply, &length) != 0) return false;
    const auto list = DEVICE::ChannelList::Read({reply, length});
    if (!list) return false;
    inputs_.Allocate(static_cast<std::uint32_t>(list->inputs.size()));
    outputs_.Allocate(static_cast<std::uint32_t>(list->outputs.size()));
    auto read = [this](const std::vector<std::uint32_t>& ids, AsioChannelTable& table) {
        for (std::uint32_t j = 0; j < ids.size(); ++j) {
            std::uint8_t input[4];
            DEVICE::PutU32(input, 0, ids[j]);
            std::uint8_t info[DEVICE::ChannelInfo::kBytes];
            std::size_t infoLength = 0;
            if (SendLocked(Request::GetChannelInfo, input, info, &infoLength) != 0) continue;
            const auto channel = DEVICE::ChannelInfo::Read({info, infoLength});
            if (!channel) continue; // the record stays zeroed
            table[j].id = channel->id;
            CopyText(table[j].name, sizeof(table[j].name), channel->name);
        }
    };
    read(list->inputs, inputs_);
    read(list->outputs, outputs_);
    return true;
}

void AsioUsb::OpenVendorInterface() {
    if (!vendor_.Open(kBuild.deviceInterface)) return;
    std::uint8_t request[DEVICE::DescriptorRequest::kBytes];
    DEVICE::DescriptorRequest{}.Write(request);
    std::uint8_t reply[DEVICE::DeviceDescriptor::kBytes];
    std::size_t length = 0;
    if (vendor_.Send(Request::GetDescriptor, request, reply, length) != 0) return;
    if (const auto descriptor = DEVICE::DeviceDescriptor::Read({reply, length})) productId_ = descriptor->productId;
}

bool AsioUsb::GetInputMonitor(std::uint8_t& state) {
    const std::uint8_t command[] = {static_cast<std::uint8_t>(DEVICE::VendorCommand::GetInputMonitor)};
    std::uint8_t reply[DEVICE::kInputMonitorReplyBytes];
    std::size_t length = 0;
    if (vendor_.Send(Request::VendorRequest, command, reply, length) != 0 || length < 2) return false;
    state = reply[1];
    return true;
}

bool AsioUsb::SetInputMonitor(std::uint8_t state) {
    const std::uint8_t command[] = {static_cast<std::uint8_t>(DEVICE::VendorCommand::SetInputMonitor), state};
    return vendor_.Send(Request::VendorRequest, command) == 0;
}

ASIOError AsioUsb::SwitchInputMonitor(const ASIOInputMonitor& request) {
    if (productId_ != kMonitorCapableProductId) return ASE_SUCCESS;
    std::uint8_t state = 0;
    if (!GetInputMonitor(state)) return ASE_HWMalfunction;
    const bool on = (state & DEVICE::kInputMonitorOn) != 0;
    if (request.state == 1 && !on) {
        if (!SetInputMonitor(static_cast<std::uint8_t>(state | DEVICE::kInputMonitorOn))) return ASE_HWMalfunction;
        monitoredInput_ = request.input;
        monitoredOutput_ = request.output;
    } else if (request.state == 0 && on) {
        const bool sameInput = monitoredInput_ == request.input || monitoredInput_ == -1;
        const bool sameOutput = monitoredOutput_ == request.output || monitoredOutput_ == -1;
        if (sameInput && sameOutput) {
            // Only the monitor's own bit: the others are the device's.
            if (!SetInputMonitor(static_cast<std::uint8_t>(state & ~DEVICE::kInputMonitorOn))) return ASE_HWMalfunction;
            monitoredInput_ = monitoredOutput_ = -1;
        }
    }
    return ASE_SUCCESS;
}

ASIOBool AsioUsb::init(void* /*systemHandle*/) {
    if (initialised_) return ASIOTrue;
    if (!OpenDevice()) {
        errorText_ = kNoDeviceMessage;
        return ASIOFalse;
    }
    initialised_ = true;
    return ASIOTrue;
}

void AsioUsb::getDriverName(char* name) {
    if (name != nullptr) CopyText(name, 32, kBuild.driverName);
}

std::int32_t AsioUsb::getDriverVersion() {
    return kDriverVersion;
}

void AsioUsb::getErrorMessage(char* text) {
    if (text != nullptr) CopyText(text, 124, errorText_);
}

ASIOError AsioUsb::getChannels(std::int32_t* inputs, std::int32_t* outputs) {
    if (inputs != nullptr) *inputs = static_cast<std::int32_t>(inputs_.Count());
    if (outputs != nullptr) *outputs = static_cast<std::int32_t>(outputs_.Count());
    return HasChannels() ? ASE_OK : ASE_NotPresent;
}

ASIOError AsioUsb::getLatencies(std::int32_t* input, std::int32_t* output) {
    std::int32_t in = bufferSizeInUse_;
    std::int32_t out = bufferSizeInUse_;
    std::uint8_t reply[DEVICE::LatencyInfo::kBytes];
    std::size_t length = 0;
    double rate = 0;
    std::uint32_t result = 0;
    {
        std::lock_guard guard(deviceLock_);
        result = SendLocked(Request::GetLatencies, {}, reply, &length);
        rate = sampleRate_;
    }
    if (result == 0) {
        if (const auto latency = DEVICE::LatencyInfo::Read({reply, length})) {
            in += static_cast<std::int32_t>(DEVICE::MicrosecondsToSamples(latency->inputMicroseconds, rate));
            out += static_cast<std::int32_t>(DEVICE::MicrosecondsToSamples(latency->outputMicroseconds, rate));
        }
    }
    if (input != nullptr) *input = in;
    if (output != nullptr) *output = out;
    return ASE_OK;
}

ASIOError AsioUsb::getBufferSize(std::int32_t* minimum, std::int32_t* maximum, std::int32_t* preferred,
                                 std::int32_t* granularity) {
    RefreshStatus();
    const std::int32_t size = deviceBufferSize_;
    if (minimum != nullptr) *minimum = size;
    if (maximum != nullptr) *maximum = size;
    if (preferred != nullptr) *preferred = size;
    if (granularity != nullptr) *granularity = 0;
    return ASE_OK;
}

namespace {
// The rate as the device counts it: truncated to whole hertz; nothing for a rate no device could have.
std::optional<std::uint32_t> WholeHertz(ASIOSampleRate rate) {
    if (!(rate >= 1.0 && rate < 4294967296.0)) return std::nullopt;
    return static_cast<std::uint32_t>(rate);
}
} // namespace

ASIOError AsioUsb::canSampleRate(ASIOSampleRate rate) {
    if (!HasChannels()) return ASE_NotPresent;
    RefreshStatus();
    const auto hertz = WholeHertz(rate);
    std::lock_guard guard(deviceLock_);
    return hertz && status_.Supports(*hertz) ? ASE_OK : ASE_NoClock;
}

ASIOError AsioUsb::getSampleRate(ASIOSampleRate* rate) {
    RefreshStatus();
    if (!HasChannels()) return ASE_NotPresent;
    if (rate == nullptr) return ASE_InvalidParameter;
    std::lock_guard guard(deviceLock_);
    *rate = sampleRate_;
    return ASE_OK;
}

ASIOError AsioUsb::setSampleRate(ASIOSampleRate rate) {
    if (!HasChannels()) return ASE_NotPresent;
    RefreshStatus();
    const auto hertz = WholeHertz(rate);
    std::lock_guard guard(deviceLock_);
    if (!hertz || !status_.Supports(*hertz)) return ASE_NoClock;
    std::uint8_t input[4];
    DEVICE::PutU32(input, 0, *hertz);
    if (SendLocked(Request::SetSampleRate, input) != 0) return ASE_HWMalfunction;
    RefreshStatus();
    return ASE_OK;
}

ASIOError AsioUsb::getClockSources(ASIOClockSource* clocks, std::int32_t* count) {
    if (!HasChannels()) return ASE_NotPresent;
    if (clocks == nullptr || count == nullptr || *count < 1) return ASE_InvalidParameter;
    clocks[0] = ASIOClockSource{};
    clocks[0].index = 0;
    clocks[0].associatedChannel = -1;
    clocks[0].associatedGroup = -1;
    clocks[0].isCurrentSource = ASIOTrue;
    CopyText(clocks[0].name, sizeof(clocks[0].name), "External");
    *count = 1;
    return ASE_OK;
}

ASIOError AsioUsb::setClockSource(std::int32_t reference) {
    if (!HasChannels()) return ASE_NotPresent;
    return reference == 0 ? ASE_OK : ASE_InvalidParameter;
}

ASIOError AsioUsb::getSamplePosition(ASIOSamples* position, ASIOTimeStamp* stamp) {
    std::lock_guard guard(positionLock_);
    if (position != nullptr) *position = timeInfo_.timeInfo.samplePosition;
    if (stamp != nullptr) *stamp = timeInfo_.timeInfo.systemTime;
    return ASE_OK;
}

ASIOError AsioUsb::getChannelInfo(ASIOChannelInfo* info) {
    if (info == nullptr) return ASE_InvalidParameter;
    AsioChannelTable& table = info->isInput != 0 ? inputs_ : outputs_;
    if (info->channel < 0 || static_cast<std::uint32_t>(info->channel) >= table.Count()) return ASE_InvalidParameter;
    const AsioChannel& channel = table[static_cast<std::uint32_t>(info->channel)];
    info->isActive = channel.active ? ASIOTrue : ASIOFalse;
    info->channelGroup = 0;
    info->type = ASIOSTInt32LSB;
    std::memcpy(info->name, channel.name, sizeof(info->name));
    info->name[sizeof(info->name) - 1] = 0;
    return ASE_OK;
}

ASIOError AsioUsb::controlPanel() {
    const auto* module = UIA::AppModule::GetInstance();
    if (module != nullptr) {
        std::string folder = GP::WStringToUtf8(module->GetPath().GetDirectory(true));
        if (!folder.empty() && folder.back() != '/') folder += '/';
        StartDetached(folder + std::string(kBuild.controlPanelProgram), "-asio");
    }
    return ASE_OK;
}

ASIOError AsioUsb::future(std::int32_t selector, void* parameter) {
    switch (selector) {
    case kAsioEnableTimeCodeRead:
    case kAsioDisableTimeCodeRead:
    case kAsioCanInputMonitor:
    case kAsioCanTimeInfo:
        return ASE_SUCCESS;
    case kAsioSetInputMonitor:
        if (parameter == nullptr) return ASE_InvalidParameter;
        return SwitchInputMonitor(*static_cast<const ASIOInputMonitor*>(parameter));
    case kTolvarShowTestWindow:
    case kTolvarShowDesignWindow: {
        const TestWindowRequest request =
            parameter != nullptr ? *static_cast<const TestWindowRequest*>(parameter) : TestWindowRequest{};
        const TestWindowResult shown =
            ShowTestWindow(request.display, request.closeAfterMilliseconds, selector == kTolvarShowDesignWindow);
        return shown == TestWindowResult::Closed || shown == TestWindowResult::TimedOut ? ASE_OK : ASE_NotPresent;
    }
    default:
        return ASE_NotPresent;
    }
}

ASIOError AsioUsb::outputReady() {
    return ASE_NotPresent;
}

} // namespace MV::ASIO
