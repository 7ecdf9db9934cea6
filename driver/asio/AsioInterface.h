#pragma once
// The audio-driver interface a host talks to: the records, result codes and selectors it passes, and the IASIO
// interface in its slot order. Written for this driver and for our host program; both sides of the boundary read
// this one header.

#include "driver/asio/Com.h"

#include <cstdint>

namespace MV::ASIO {

using ASIOBool = std::int32_t;
constexpr ASIOBool ASIOFalse = 0;
constexpr ASIOBool ASIOTrue = 1;
using ASIOError = std::int32_t;
using ASIOSampleRate = double;

constexpr ASIOError ASE_OK = 0;
constexpr ASIOError ASE_SUCCESS = 0x3f4847a0;
constexpr ASIOError ASE_NotPresent = -1000;
constexpr ASIOError ASE_HWMalfunction = -999;
constexpr ASIOError ASE_InvalidParameter = -998;
constexpr ASIOError ASE_InvalidMode = -997;
constexpr ASIOError ASE_NoClock = -995;
constexpr ASIOError ASE_NoMemory = -994;

// Sample type of every channel: 32-bit signed integers, least significant byte first.
constexpr std::int32_t ASIOSTInt32LSB = 18;

// A 64-bit count as two 32-bit halves.
struct ASIOSamples {
    std::uint32_t hi = 0;
    std::uint32_t lo = 0;
};
using ASIOTimeStamp = ASIOSamples;
[[nodiscard]] constexpr std::uint64_t ToU64(ASIOSamples value) {
    return std::uint64_t{value.hi} << 32 | value.lo;
}
[[nodiscard]] constexpr ASIOSamples FromU64(std::uint64_t value) {
    return {static_cast<std::uint32_t>(value >> 32), static_cast<std::uint32_t>(value)};
}

struct ASIOClockSource {
    std::int32_t index = 0;
    std::int32_t associatedChannel = 0;
    std::int32_t associatedGroup = 0;
    ASIOBool isCurrentSource = ASIOFalse;
    char name[32] = {};
};

struct ASIOChannelInfo {
    std::int32_t channel = 0;     // in
    ASIOBool isInput = ASIOFalse; // in
    ASIOBool isActive = ASIOFalse;
    std::int32_t channelGroup = 0;
    std::int32_t type = 0;
    char name[32] = {};
};

struct ASIOBufferInfo {
    ASIOBool isInput = ASIOFalse; // in
    std::int32_t channelNum = 0;  // in
    void* buffers[2] = {};        // out: the two halves
};

constexpr std::uint32_t kTimeInfoSystemTimeValid = 1;
constexpr std::uint32_t kTimeInfoSamplePositionValid = 2;
constexpr std::uint32_t kTimeInfoSampleRateValid = 4;
constexpr std::uint32_t kTimeInfoSpeedValid = 8;

struct AsioTimeInfo {
    double speed = 0;
    ASIOTimeStamp systemTime;   // nanoseconds
    ASIOSamples samplePosition; // samples per channel since start
    ASIOSampleRate sampleRate = 0;
    std::uint32_t flags = 0;
    char reserved[12] = {};
};

struct ASIOTimeCode {
    double speed = 0;
    ASIOSamples timeCodeSamples;
    std::uint32_t flags = 0;
    char future[64] = {};
};

struct ASIOTime {
    std::int32_t reserved[4] = {};
    AsioTimeInfo timeInfo;
    ASIOTimeCode timeCode;
};

// The host's callbacks, called on the driver's streaming thread.
struct ASIOCallbacks {
    void (*bufferSwitch)(std::int32_t doubleBufferIndex, ASIOBool directProcess);
    void (*sampleRateDidChange)(ASIOSampleRate rate);
    std::int32_t (*asioMessage)(std::int32_t selector, std::int32_t value, void* message, double* opt);
    ASIOTime* (*bufferSwitchTimeInfo)(ASIOTime* params, std::int32_t doubleBufferIndex, ASIOBool directProcess);
};

// asioMessage selectors.
constexpr std::int32_t kAsioSelectorSupported = 1;
constexpr std::int32_t kAsioEngineVersion = 2;
constexpr std::int32_t kAsioResetRequest = 3;
constexpr std::int32_t kAsioBufferSizeChange = 4;
constexpr std::int32_t kAsioResyncRequest = 5;
constexpr std::int32_t kAsioLatenciesChanged = 6;
constexpr std::int32_t kAsioSupportsTimeInfo = 7;

// future selectors.
constexpr std::int32_t kAsioEnableTimeCodeRead = 1;
constexpr std::int32_t kAsioDisableTimeCodeRead = 2;
constexpr std::int32_t kAsioSetInputMonitor = 3;
constexpr std::int32_t kAsioCanInputMonitor = 9;
constexpr std::int32_t kAsioCanTimeInfo = 10;
// This driver's own selector: shows the widget library's test window and returns when it is closed, or after
// closeAfterMilliseconds when that is above 0. The parameter is a TestWindowRequest or null (the default display,
// open until closed). ASE_NotPresent when no display can be opened.
constexpr std::int32_t kTolvarShowTestWindow = 0x74765457;
// The same with the widget library's design mode open over the window (the parameter as above).
constexpr std::int32_t kTolvarShowDesignWindow = 0x74764457;

struct TestWindowRequest {
    const char* display = nullptr; // null: $DISPLAY
    std::int32_t closeAfterMilliseconds = 0;
};

struct ASIOInputMonitor {
    std::int32_t input = 0; // -1: all
    std::int32_t output = 0;
    std::int32_t gain = 0;
    ASIOBool state = ASIOFalse;
    std::int32_t pan = 0;
};

// The driver interface, in its slot order after IUnknown's three.
class IASIO : public COM::IUnknown {
public:
    virtual ASIOBool init(void* systemHandle) = 0;
    virtual void getDriverName(char* name) = 0; // 32 bytes
    virtual std::int32_t getDriverVersion() = 0;
    virtual void getErrorMessage(char* text) = 0; // 124 bytes
    virtual ASIOError start() = 0;
    virtual ASIOError stop() = 0;
    virtual ASIOError getChannels(std::int32_t* inputs, std::int32_t* outputs) = 0;
    virtual ASIOError getLatencies(std::int32_t* input, std::int32_t* output) = 0;
    virtual ASIOError getBufferSize(std::int32_t* minimum, std::int32_t* maximum, std::int32_t* preferred,
                                    std::int32_t* granularity) = 0;
    virtual ASIOError canSampleRate(ASIOSampleRate rate) = 0;
    virtual ASIOError getSampleRate(ASIOSampleRate* rate) = 0;
    virtual ASIOError setSampleRate(ASIOSampleRate rate) = 0;
    virtual ASIOError getClockSources(ASIOClockSource* clocks, std::int32_t* count) = 0;
    virtual ASIOError setClockSource(std::int32_t reference) = 0;
    virtual ASIOError getSamplePosition(ASIOSamples* position, ASIOTimeStamp* stamp) = 0;
    virtual ASIOError getChannelInfo(ASIOChannelInfo* info) = 0;
    virtual ASIOError createBuffers(ASIOBufferInfo* infos, std::int32_t count, std::int32_t bufferSize,
                                    ASIOCallbacks* callbacks) = 0;
    virtual ASIOError disposeBuffers() = 0;
    virtual ASIOError controlPanel() = 0;
    virtual ASIOError future(std::int32_t selector, void* parameter) = 0;
    virtual ASIOError outputReady() = 0;

protected:
    ~IASIO() = default;
};

} // namespace MV::ASIO
