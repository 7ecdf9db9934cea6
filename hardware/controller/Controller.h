#pragma once
// The plug-in's side of the hardware service. One Controller object per foot-controller model holds the connection
// (a send port for requests, a receive port on which the service sends device events), the indicator lamp levels and
// the display, and turns calls into request messages. Device events reach the owner through ControllerCallback, on
// the receive port's thread.

#include "gp/threads/Mutex.h"
#include "hardware/controller/Message.h"
#include "hardware/ipc/Port.h"
#include "hardware/protocol/MidiEvent.h"
#include "hardware/protocol/Nanoseconds.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace MV::MHL2 {

// The layer's start-up check, once per process, with kInterfaceVersion and kInterfaceBuild: another version, or a
// second call, ends the process through the fatal-error box.
constexpr std::uint32_t kInterfaceVersion = 0x2020000;
constexpr std::uint32_t kInterfaceBuild = 0x70001;
bool InitMHL2(std::uint32_t interfaceVersion, std::uint32_t build);

// Starts the hardware service when it does not answer. The service belongs to its maker and is started by the
// user's login; a starter can be installed (the tests start their stand-in service). Without one, false.
using ServiceStarter = std::function<bool()>;
void SetHardwareServiceStarter(ServiceStarter starter);
[[nodiscard]] bool StartHardwareService();
// How often one Connect starts the service before it gives up.
constexpr int kMaxServiceStarts = 2;

// A request to the service's own socket; its reply lands in the record's reply room. False when the service did
// not answer.
[[nodiscard]] bool SendToHardwareMainHandler(Message& message);

// A send port that carries Message records.
class IPCSendPort : public IPC::SendPort {
public:
    using IPC::SendPort::SendPort;
    // Sends the record's bytes; with a reply wanted, reads it into the reply room and stores its length.
    [[nodiscard]] bool Send(Message& message);
};

// A receive port with a record of kReceiveBufferBytes that each message is read into.
class IPCReceivePort : public IPC::ReceivePort {
public:
    using Handler = std::function<bool(Message&)>;

    explicit IPCReceivePort(std::string name);
    ~IPCReceivePort() override;
    [[nodiscard]] bool Create();
    void Start(Handler handler);

protected:
    void OnMessage(std::size_t bytes, const std::uint8_t*& reply, std::size_t& replySize) override;

private:
    Message record_;
    Handler handler_;
};

// Device events of a connected controller, on the receive thread. The message operations parse and hand each entry
// on; the entry operations are what an owner implements. Entry counts have been checked against the bytes received.
class ControllerCallback {
public:
    virtual ~ControllerCallback() = default;

    virtual void OnSwitchMessage(const PayloadReader& message, std::uint32_t count);
    virtual void OnContinuousMessage(const PayloadReader& message, std::uint32_t count);
    virtual void OnFloatMessage(const PayloadReader& message, std::uint32_t count);
    virtual void OnIntMessage(const PayloadReader& message, std::uint32_t count);
    virtual void OnTripleMessage(const PayloadReader& message, std::uint32_t count);
    virtual void OnMidiEvents(std::uint32_t /*x*/, const MidiEventList& /*events*/) {}
    // Parses MIDI input; a system-exclusive event whose data runs past the words ends the walk.
    virtual void OnMidiMessage(const PayloadReader& message);

    virtual bool OnSwitch(std::uint32_t index, std::uint8_t state) = 0;
    virtual bool OnContinuous(std::uint32_t index, float value) = 0;
    virtual bool OnFloatEvent(std::uint32_t /*index*/, float /*value*/) { return false; }
    virtual bool OnIntEvent(std::uint32_t /*index*/, std::uint32_t /*value*/) { return false; }
    virtual bool OnTripleEvent(std::uint32_t /*a*/, std::uint32_t /*b*/, std::uint32_t /*c*/) { return false; }
    virtual void OnHardwareActive(bool active) = 0;
    virtual void OnDeviceConnected(bool connected) = 0;
};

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
