#pragma once
// The two foot-controller interfaces of a plug-in instance, one per hardware generation. Each owns its controller,
// connects it to the hardware service as primary client, turns switch and pedal events into control values of the
// instance's foot-controller manager, and runs an update thread that mirrors the manager's lamp and display values
// to the hardware. Several instances in one process share the hardware: an instance claims it (SetActive) and the
// last one to let go hands it back to plain MIDI.
//
// Threads: Start, Stop, AttachManager and SetSampleRate on the controlling thread; the callbacks on the controller's
// receive thread; the update step on the interface's own thread; ProcessPedal on the audio thread. The update thread
// steps every period while the hardware is active; otherwise it sleeps until the manager's lamps change (WakeUpdate),
// the hardware's state or the manager changes, or Stop comes.

#include "gp/threads/Mutex.h"
#include "gp/threads/SyncEvent.h"
#include "gp/threads/Thread.h"
#include "gp/threads/Timing.h"
#include "hardware/controller/Controller.h"
#include "hardware/interfaces/ControlTables.h"
#include "hardware/interfaces/StompelManagerLink.h"

#include <array>
#include <atomic>
#include <memory>

namespace MV::TAV::COMP {

// What both interfaces share with the manager: the instance's claim on the hardware and the pedal-parameter mode.
class Stompel {
public:
    virtual ~Stompel() = default;
    virtual void SetActive(bool active) { instanceActive_.store(active, std::memory_order_release); }
    [[nodiscard]] virtual bool IsActive() const { return instanceActive_.load(std::memory_order_acquire); }

    // Written by the manager: with mode 1 the pedal's position is sent again after a preset load.
    std::atomic<bool> sendPedalOnce{false};
    std::atomic<int> pedalParameterMode{0};

protected:
    std::atomic<bool> instanceActive_{false};
};

class StompelInterface : public MHL2::ControllerCallback, public Stompel {
public:
    // The product's creator code and name, sent when connecting.
    static constexpr std::uint32_t kCreatorCode = MHL2::FourCC("MvT4");
    static constexpr std::u16string_view kProductName = u"Tolvar 4";
    static constexpr int kUpdatePeriodMs = 50;

    ~StompelInterface() override;

    // The manager of the instance's rack (null detaches); it is told the hardware state at once.
    void AttachManager(StompelManagerLink* manager);
    // Connects (quietly failing without a service) and starts the update thread; nothing when started.
    void Start();
    // Ends the update thread (waking it) and disconnects; nothing when not started.
    void Stop();
    // The manager's lamp or display values changed: the update thread takes them in its next step, at least a period
    // after its last one. Any thread but the audio thread.
    void WakeUpdate();
    void SetSampleRate(float rate);

    // Claims (true) or releases (false) the hardware for this instance.
    void SetActive(bool active) override;
    // Active only while the device is connected.
    [[nodiscard]] bool IsActive() const override;
    [[nodiscard]] bool IsHardwareActive() const noexcept { return hardwareActive_.load(std::memory_order_acquire); }
    [[nodiscard]] bool IsStarted() const noexcept { return started_.load(std::memory_order_acquire); }
    // Any thread: grows with every change of the lamp caches, the hardware state or the manager attached, so that
    // a reader that saw the same count before knows what it read from them still holds.
    [[nodiscard]] std::uint32_t ChangeCount() const noexcept { return changes_.load(std::memory_order_acquire); }

    // GUI thread: the main pedal (2) or the external pedals (0, 1), with a modal message while the user moves them.
    void CalibratePedal();
    void CalibratePedals();

    [[nodiscard]] MHL2::Tolvar::Controller& controller() noexcept { return *controller_; }
    // Instances of this generation that hold the hardware, across the process.
    [[nodiscard]] int claimCount() const noexcept;

    bool OnSwitch(std::uint32_t index, std::uint8_t state) override;
    bool OnContinuous(std::uint32_t index, float value) override;
    void OnHardwareActive(bool active) override;
    void OnDeviceConnected(bool connected) override;

    struct ClaimCount;

protected:
    StompelInterface(std::unique_ptr<MHL2::Tolvar::Controller> controller, const ControlTable& table,
                     ClaimCount& claims);

    // Sets a manager control (force: the hardware repeats on purpose).
    void SetControl(int control, float value);
    bool Connect();
    virtual void Reset() = 0;
    virtual void SendCache() = 0;
    virtual void UpdateStep() = 0;
    // Sleeps the milliseconds unless Stop comes first (a wake for a step does not cut it short); false when stopping.
    bool Sleep(int milliseconds);
    // The update step's spacing: sleeps what is left of the period since the last step, and then, while the hardware
    // is not active, until a wake asks for a step. False when stopping.
    bool WaitForNextStep();
    [[nodiscard]] bool ShouldSend() const noexcept { return controller_->deviceConnected() && IsStarted(); }
    // After a cache, the hardware state or the manager changed.
    void Changed() noexcept { changes_.fetch_add(1, std::memory_order_release); }

    const ControlTable& table_;
    std::unique_ptr<MHL2::Tolvar::Controller> controller_;
    std::atomic<StompelManagerLink*> manager_{nullptr};
    std::atomic<bool> hardwareActive_{false};
    std::atomic<float> blocksPerSecond_{1.0f};
    std::atomic<float> decay_{0.0f};
    mutable GP::Mutex cacheLock_; // the caches and lamp levels, shared by the update and receive threads
    std::atomic<std::uint32_t> changes_{0};

private:
    class UpdateThread;
    ClaimCount& claims_;
    bool counted_ = false;
    std::atomic<bool> started_{false};
    std::atomic<bool> stopping_{false};
    // Set by a wake, taken at the start of the step that it asks for.
    std::atomic<bool> stepWanted_{false};
    GP::SyncEvent wake_;
    std::unique_ptr<UpdateThread> thread_;
    GP::PerformanceTimer timer_;
};

class Stompel3Interface final : public StompelInterface {
public:
    Stompel3Interface();
    ~Stompel3Interface() override;

    // Only while the hardware is active: stored, written to the user's settings and sent.
    void SetExtPedal1Mode(std::uint32_t mode);
    void SetExtPedal2Mode(std::uint32_t mode);
    [[nodiscard]] std::uint32_t GetExtPedal1Mode() const noexcept { return extPedalModes_[0].load(); }
    [[nodiscard]] std::uint32_t GetExtPedal2Mode() const noexcept { return extPedalModes_[1].load(); }
    // Code 4: switch 1's control value; 11: the pedal's; others 0.
    [[nodiscard]] float GetCodeValue(int code) const;
    // The value last sent for hardware lamp 0..8 or the display (12).
    [[nodiscard]] float GetIndicatorCache(int index) const;

    bool OnContinuous(std::uint32_t index, float value) override;

protected:
    void Reset() override;
    void SendCache() override;
    void UpdateStep() override;

private:
    void SendIndicator(int index, float value);
    void SendExtPedalMode(std::uint32_t pedal, std::uint32_t mode);
    void SetExtPedalMode(int pedal, std::uint32_t mode);

    std::array<std::atomic<std::uint32_t>, 2> extPedalModes_{};
    // Written under cacheLock_, read without it by the audio thread's lamp displays.
    std::array<std::atomic<float>, kManagerControlCount> cache_{};
};

class Stompel2Interface final : public StompelInterface {
public:
    Stompel2Interface();
    ~Stompel2Interface() override;

    // Lamps 0, 1, 2 for codes 0..2, lamps 4, 5, 6 for codes 3..5, the kick-down lamp for 9; others 0.
    [[nodiscard]] float GetCodeValue(int code) const;
    // Audio thread, after every block of 128 samples: adaptive smoothing of the pedal.
    void ProcessPedal();
    // The pedal's travel less a margin at each end, mapped onto 0..1.
    [[nodiscard]] static float MapPedal(float input) noexcept;

    bool OnContinuous(std::uint32_t index, float value) override;

protected:
    void Reset() override;
    void SendCache() override;
    void UpdateStep() override;

private:
    void SendIndicator(int index, float value);

    // Written under cacheLock_, read without it by the audio thread's lamp displays.
    std::array<std::atomic<float>, 9> cache_{};
    float displayCache_ = 0.0f;
    std::atomic<float> mappedPedal_{0.0f};
    std::atomic<bool> pedalReceived_{false};
    // Audio thread only.
    float lastSent_ = -1.0f;
    float lowestSeen_ = 1.0f;
    float highestSeen_ = 0.0f;
    float peak_ = 0.0f;
    double smoothed_ = 0.0;
};

} // namespace MV::TAV::COMP
