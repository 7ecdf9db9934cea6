#pragma once
// The manager's update thread: it lets the instance's remote-control service run and recomputes the lamp and display
// values that the interfaces send to the hardware and the on-screen controllers show. While hardware drives the
// instance it steps every 50 ms (the display follows the preset browser's number); otherwise it sleeps until a value
// that the lamps read changes (StompelManagerAudioData::WakeUpdate), and steps then, at least 50 ms after its last
// step. What it needs of the rest of the instance comes through StompelManagerHooks, so that the preset browser and
// the assignment layer can join without this code knowing them.

#include "gp/threads/SyncEvent.h"
#include "gp/threads/Thread.h"
#include "gp/threads/Timing.h"
#include "hardware/manager/StompelManagerAudioData.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

namespace MV::TAV::COMP {

// Called on the update thread.
class StompelManagerHooks {
public:
    virtual ~StompelManagerHooks() = default;
    // The service of the remote-control database, at each step while the instance is set up.
    virtual void ProcessPending() {}
    // The remembered on/off state of the target of the controller entry behind a manager switch (0..8), when a
    // toggling assignment has fired; nothing otherwise.
    [[nodiscard]] virtual std::optional<bool> RememberedState(int /*index*/) { return std::nullopt; }
    // The number to show on the display: 0 when no preset is current, nothing to leave it as it is (also when the
    // preset browser cannot place the current preset).
    [[nodiscard]] virtual std::optional<float> DisplayNumber() { return std::nullopt; }
    // After a step, when the values changed since the last call: the interfaces take the lamps in.
    virtual void LampsChanged() {}
};

class StompelManagerUpdater {
public:
    static constexpr int kPeriodMs = 50;

    StompelManagerUpdater();
    StompelManagerUpdater(const StompelManagerUpdater&) = delete;
    StompelManagerUpdater& operator=(const StompelManagerUpdater&) = delete;
    ~StompelManagerUpdater();

    // Starts the thread on the data (not owned); hooks may be null. Nothing when it runs.
    void Start(StompelManagerAudioData& data, StompelManagerHooks* hooks);
    // Wakes the thread and joins it; nothing without one.
    void Stop();
    [[nodiscard]] bool IsRunning() const noexcept { return thread_ != nullptr; }

    // One step, also callable without the thread.
    void UpdateStep();

private:
    class UpdateThread;
    StompelManagerAudioData* data_ = nullptr;
    StompelManagerHooks* hooks_ = nullptr;
    // The data's change count that LampsChanged last announced.
    std::optional<std::uint32_t> announced_;
    std::atomic<bool> stopping_{false};
    GP::SyncEvent wake_;
    GP::PerformanceTimer timer_;
    std::unique_ptr<UpdateThread> thread_;
};

} // namespace MV::TAV::COMP
