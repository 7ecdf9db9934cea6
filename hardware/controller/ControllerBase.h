#pragma once
// What every foot controller offers, connected or not: the indicator lamp levels and the defaults of the device
// operations.

#include "gp/threads/Mutex.h"
#include "hardware/protocol/MidiEvent.h"
#include "hardware/protocol/Nanoseconds.h"

#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace MV::MHL2 {

// Indicator levels and the defaults of every device operation, for any connection or none.
class ControllerBase {
public:
    static constexpr std::uint8_t kMaxIndicatorLevel = 63;

    explicit ControllerBase(std::size_t indicatorCount);
    ControllerBase(const ControllerBase&) = delete;
    ControllerBase& operator=(const ControllerBase&) = delete;
    virtual ~ControllerBase();

    // False for an index out of range or an unchanged level; the level is capped at kMaxIndicatorLevel.
    bool SetIndicatorLevel(std::size_t index, std::uint8_t level);
    // fraction 0..1 of the maximum level.
    bool SetIndicatorFraction(std::size_t index, float fraction);
    virtual void FlushIndicators() = 0;

    virtual float GetDeviceFloat(std::uint32_t /*index*/) { return 0.5f; }
    virtual void SetDeviceFloat(std::uint32_t /*index*/, float /*value*/) {}
    virtual std::int32_t GetDeviceInt(std::uint32_t /*index*/) { return 0; }
    virtual void SetDeviceInt(std::uint32_t /*index*/, std::int32_t /*value*/) {}
    virtual bool GetDeviceFlag(std::uint32_t /*index*/) { return false; }
    virtual void SetDeviceFlag(std::uint32_t /*index*/, bool /*value*/) {}
    virtual void SetDisplaySegments(std::uint8_t /*a*/, std::uint8_t /*b*/, std::uint8_t /*c*/, std::uint8_t /*d*/) {}
    virtual void SetDeviceMode(std::uint32_t /*mode*/) {}
    virtual void SendMidiEvent(Nanoseconds time, std::uint32_t port, const MidiEventPtr& event) = 0;
    virtual void SendMidiEvents(Nanoseconds time, std::uint32_t port, const MidiEventList& events) = 0;
    virtual void SendMuValue(std::uint32_t value) = 0;
    [[nodiscard]] virtual bool GetServiceVersion(std::uint32_t& version) = 0;
    [[nodiscard]] virtual bool QueryCgR(std::uint32_t& value) = 0;
    [[nodiscard]] virtual bool QueryCgF(std::uint32_t& value) = 0;
    [[nodiscard]] virtual bool QueryDgD(std::string& text) = 0;
    [[nodiscard]] virtual bool QueryCgS(std::string& text) = 0;
    [[nodiscard]] bool QueryDgDWide(std::u16string& text);
    [[nodiscard]] bool QueryCgSWide(std::u16string& text);

    [[nodiscard]] std::uint32_t traceCode() const noexcept { return traceCode_.load(std::memory_order_relaxed); }

protected:
    // Copies the levels under their lock.
    void CopyIndicatorLevels(std::span<std::uint8_t> out) const;

    std::atomic<std::uint32_t> traceCode_{0};
    std::atomic<double> statisticsThresholdMs_{5.0};
    std::atomic<std::uint32_t> serviceValue_{0};

private:
    mutable GP::Mutex levelsLock_;
    std::vector<std::uint8_t> levels_;
};

} // namespace MV::MHL2
