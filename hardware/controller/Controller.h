#pragma once
// The plug-in's side of the hardware service. One Controller object per foot-controller model holds the connection
// (a send port for requests, a receive port on which the service sends device events), the indicator lamp levels and
// the display, and turns calls into request messages. Device events reach the owner through ControllerCallback, on
// the receive port's thread.

#include "gp/threads/Mutex.h"
#include "hardware/controller/ControllerBase.h"
#include "hardware/controller/ControllerCallback.h"
#include "hardware/controller/Message.h"
#include "hardware/controller/ServicePorts.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace MV::MHL2 {

class Controller : public ControllerBase {
public:
    // Error codes left in lastError().
    static constexpr std::uint32_t kErrorVersion = FourCC("vers");
    static constexpr std::uint32_t kErrorNotFound = FourCC("snfd");
    static constexpr std::uint32_t kErrorCommunication = FourCC("ecom");
    static constexpr std::uint32_t kClientPrimary = FourCC("prmy");
    static constexpr std::uint32_t kClientMidi = FourCC("Midi");

    explicit Controller(std::size_t indicatorCount);
    ~Controller() override;

    // Connects as a client of the given type; true at once when connected. Fails quietly (the last error says why)
    // and at once when the service does not answer.
    bool Connect(std::uint32_t deviceCode, std::uint32_t productCode, std::u16string_view productName,
                 std::uint32_t clientType, ControllerCallback* callback);
    bool ConnectStompel2(std::uint32_t productCode, std::u16string_view productName, std::uint32_t clientType,
                         ControllerCallback* callback);
    bool ConnectStompel3(std::uint32_t productCode, std::u16string_view productName, std::uint32_t clientType,
                         ControllerCallback* callback);
    // Tells the callback the hardware is inactive, says goodbye to the service and releases the ports. Safe when not
    // connected; never on the receive thread.
    void Disconnect();

    // False when not connected or the send failed. MIDI sends go on the MIDI port when there is one.
    bool SendMessage(Message& message);
    void SendClientSetting(std::uint32_t code);
    void BeginPedalCalibration(std::uint32_t pedal);
    void EndPedalCalibration(std::uint32_t pedal);
    void SetPedalFlagPst(std::uint32_t pedal, bool value);
    void SetPedalFlagPsS(std::uint32_t pedal, bool value);

    float GetDeviceFloat(std::uint32_t index) override;
    void SetDeviceFloat(std::uint32_t index, float value) override;
    std::int32_t GetDeviceInt(std::uint32_t index) override;
    void SetDeviceInt(std::uint32_t index, std::int32_t value) override;
    bool GetDeviceFlag(std::uint32_t index) override;
    void SetDeviceFlag(std::uint32_t index, bool value) override;
    void SendMidiEvent(Nanoseconds time, std::uint32_t port, const MidiEventPtr& event) override;
    void SendMidiEvents(Nanoseconds time, std::uint32_t port, const MidiEventList& events) override;
    void SendMuValue(std::uint32_t value) override;
    [[nodiscard]] bool GetServiceVersion(std::uint32_t& version) override;
    [[nodiscard]] bool QueryCgR(std::uint32_t& value) override;
    [[nodiscard]] bool QueryCgF(std::uint32_t& value) override;
    [[nodiscard]] bool QueryDgD(std::string& text) override;
    [[nodiscard]] bool QueryCgS(std::string& text) override;

    // On the receive thread: one message from the service. False when it was not handled; a message whose counts
    // or lengths reach past its bytes is refused whole and counted.
    bool HandleMessage(Message& message);

    [[nodiscard]] bool connected() const noexcept { return connected_.load(std::memory_order_acquire); }
    [[nodiscard]] bool deviceConnected() const noexcept { return deviceConnected_.load(std::memory_order_acquire); }
    // -1 until the service told, then 0 or 1.
    [[nodiscard]] int hardwareActiveState() const noexcept { return hardwareActive_.load(std::memory_order_acquire); }
    [[nodiscard]] std::uint32_t lastError() const noexcept { return lastError_.load(std::memory_order_acquire); }
    [[nodiscard]] std::uint32_t malformedMessages() const noexcept {
        return malformed_.load(std::memory_order_relaxed);
    }

protected:
    // Sends on the request port directly; false when not connected, the send failed, or the reply is shorter than
    // the words the caller reads (needBytes).
    bool Request(Message& message, std::uint32_t needBytes = 0);

private:
    struct Ports;
    struct PortNames {
        std::string send;
        std::string receive;
    };
    // The steps of Connect; each that fails leaves lastError() saying why.
    bool ServiceVersionAccepted();
    bool RequestPortNames(std::uint32_t deviceCode, std::uint32_t productCode, std::u16string_view productName,
                          std::uint32_t clientType, PortNames& names);
    std::unique_ptr<Ports> OpenPorts(const PortNames& names, std::uint32_t clientType);
    void ConfirmConnection(std::unique_ptr<Ports> ports, const std::string& receiveName);
    void OnConnectionDropped();
    // Takes the ports out under the lock; releases them outside it (joining the receive thread unless on it).
    void ReleasePorts(std::unique_ptr<Ports> ports);
    void JoinRetired();
    bool HandleInternal(Message& message, std::uint32_t event);
    void LogStatistics(const PayloadReader& message, Nanoseconds received);
    std::shared_ptr<IPCSendPort> PortFor(std::uint32_t id);

    std::unique_ptr<Ports> TakePorts();

    GP::Mutex connectLock_;    // serialises Connect and Disconnect; the receive thread never takes it
    GP::Mutex connectionLock_; // guards the port pointers, briefly
    std::unique_ptr<Ports> ports_;
    std::unique_ptr<IPCReceivePort> retired_; // a receive port dropped on its own thread, joined later
    std::atomic<ControllerCallback*> callback_{nullptr};
    std::atomic<bool> connected_{false};
    std::atomic<bool> deviceConnected_{false};
    std::atomic<int> hardwareActive_{-1};
    std::atomic<std::uint32_t> lastError_{0};
    std::atomic<std::uint32_t> malformed_{0};
};

// Shows a number on a seven-segment display of the given digits (at most 4): byte i is digit i from the right, bit 0
// segment a … bit 6 segment g, with leading zeros. A number the digits cannot show reads as the largest they can; a
// negative number as 0.
[[nodiscard]] std::uint32_t EncodeSevenSegment(long long number, int digits) noexcept;

namespace Tolvar {

// The product's foot controllers: nine indicators, a device code and a two- or three-digit display.
class Controller : public MHL2::Controller {
public:
    Controller(std::uint32_t deviceCode, bool twoDigits);

    void FlushIndicators() override;
    void SetDisplaySegments(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) override;
    void SetDeviceMode(std::uint32_t mode) override;
    void SetDisplayNumber(long long number);

    [[nodiscard]] std::uint32_t deviceCode() const noexcept { return deviceCode_; }
    [[nodiscard]] int displayDigits() const noexcept { return twoDigits_ ? 2 : 3; }

private:
    std::uint32_t deviceCode_;
    bool twoDigits_;
};

} // namespace Tolvar

constexpr std::uint32_t kStompel2DeviceCode = 6505;
constexpr std::uint32_t kStompel3DeviceCode = 6464;

class TavControl2 final : public Tolvar::Controller {
public:
    TavControl2()
        : Tolvar::Controller(kStompel2DeviceCode, true) {}
};

class TavControl3 final : public Tolvar::Controller {
public:
    TavControl3()
        : Tolvar::Controller(kStompel3DeviceCode, false) {}
};

} // namespace MV::MHL2
