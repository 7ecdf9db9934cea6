#pragma once
// A driver host as audio programs are: loads a driver library through its entry points, makes the driver object
// through the class factory and streams through the audio-driver interface. The callbacks of that interface carry
// no context, so one stream runs at a time in a process.

#include "driver/asio/AsioInterface.h"
#include "driver/asiohost/WaveFile.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace MV::ASIOHOST {

// A loaded driver library and the driver object made from it.
class LoadedDriver {
public:
    LoadedDriver() = default;
    LoadedDriver(const LoadedDriver&) = delete;
    LoadedDriver& operator=(const LoadedDriver&) = delete;
    ~LoadedDriver();

    // Loads the library and makes the object of the class; false with the reason in error.
    [[nodiscard]] bool Load(const std::string& library, const ASIO::COM::Guid& classId, std::string& error);
    // Releases the object and unloads the library when it says it may go.
    void Unload();

    [[nodiscard]] ASIO::IASIO* Driver() const { return driver_; }
    [[nodiscard]] void* Library() const { return library_; }

private:
    void* library_ = nullptr;
    ASIO::IASIO* driver_ = nullptr;
};

// Calls an entry point that takes nothing (registration); its result, or -1 when the library has no such entry.
[[nodiscard]] std::int32_t CallLibraryEntry(const std::string& library, const char* entry, std::string& error);

// What the host saw while streaming.
struct StreamReport {
    std::uint64_t switches = 0;
    std::uint64_t positionGaps = 0; // a switch whose position was not the last one plus the buffer size
    std::uint32_t resetRequests = 0;
    std::uint32_t bufferSizeChanges = 0;
    std::uint32_t rateChanges = 0;
    double lastRateChange = 0;
    std::int32_t bufferSize = 0;
    std::int32_t inputLatency = 0;
    std::int32_t outputLatency = 0;
    double sampleRate = 0;
};

// One stream: the file to play to the outputs and the room to record the inputs, both by host sample position.
class HostStream {
public:
    // play may be empty; recordFrames is the most that is kept of each input.
    HostStream(ASIO::IASIO& driver, WaveData play, std::size_t recordFrames);
    ~HostStream();
    HostStream(const HostStream&) = delete;
    HostStream& operator=(const HostStream&) = delete;

    // createBuffers for every channel at the driver's preferred size, then start; false with the driver's error.
    [[nodiscard]] bool Start(std::string& error);
    void Stop();
    // True once the driver asked for a reset or a buffer-size change (the host must then stop and start again).
    [[nodiscard]] bool NeedsRestart() const { return restart_.load(std::memory_order_acquire); }
    void ClearRestart() { restart_.store(false, std::memory_order_release); }

    [[nodiscard]] StreamReport Report() const;
    // What the inputs recorded, interleaved by input channel; after Stop.
    [[nodiscard]] WaveData Recording() const;

private:
    static void OnBufferSwitch(std::int32_t half, ASIO::ASIOBool direct);
    static ASIO::ASIOTime* OnBufferSwitchTimeInfo(ASIO::ASIOTime* time, std::int32_t half, ASIO::ASIOBool direct);
    static void OnRateChange(ASIO::ASIOSampleRate rate);
    static std::int32_t OnMessage(std::int32_t selector, std::int32_t value, void* message, double* opt);
    void Process(std::int32_t half, std::uint64_t position);

    ASIO::IASIO& driver_;
    WaveData play_;
    std::size_t recordFrames_;
    std::int32_t inputs_ = 0;
    std::int32_t outputs_ = 0;
    std::int32_t bufferSize_ = 0;
    std::vector<ASIO::ASIOBufferInfo> buffers_;
    std::vector<std::vector<std::int32_t>> recorded_;
    ASIO::ASIOCallbacks callbacks_{};
    bool started_ = false;
    bool outputReady_ = false; // the driver wants to hear when the outputs are written
    // Written by the driver's thread, read by the host's.
    std::atomic<std::uint64_t> switches_{0};
    std::atomic<std::uint64_t> positionGaps_{0};
    std::atomic<std::uint64_t> recordedFrames_{0};
    std::atomic<std::uint32_t> resets_{0};
    std::atomic<std::uint32_t> bufferSizeChanges_{0};
    std::atomic<std::uint32_t> rateChanges_{0};
    std::atomic<double> lastRate_{0};
    std::atomic<bool> restart_{false};
    std::uint64_t expectedPosition_ = 0; // the driver's thread only
};

} // namespace MV::ASIOHOST
