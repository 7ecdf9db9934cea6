/*
 * Runs the thread that derives the lamp and display values from the control values. Each round
 * waits out the period, sleeps further if no hardware drives the instance, takes the wake and then
 * runs UpdateStep. The thread can be waiting on wake_ or on the data's wake word, so Stop has to
 * set stopping_ first and then signal both.
 */
#include "hardware/manager/StompelManagerUpdater.h"

namespace MV::TAV::COMP {

class StompelManagerUpdater::UpdateThread final : public GP::Thread {
public:
    explicit UpdateThread(StompelManagerUpdater& owner)
        : owner_(owner) {}
    ~UpdateThread() override = default;
    void Run() override {
        StompelManagerAudioData& data = *owner_.data_;
        while (!owner_.stopping_.load(std::memory_order_acquire)) {
            // At least one period from the end of one step to the start of the next; only the stop sets the event.
            owner_.timer_.Stop();
            const std::int64_t elapsed = owner_.timer_.ElapsedMilliseconds();
            // With 20 ms elapsed the wait is 30 ms; from 50 ms on there is none.
            if (elapsed < kPeriodMs) (void)owner_.wake_.WaitTimeout(static_cast<int>(kPeriodMs - elapsed));
            if (owner_.stopping_.load(std::memory_order_acquire)) break;
            // Without hardware to follow, nothing but a change of what the lamps read asks for a step.
            if (!data.HardwareDrives()) data.WaitForUpdateWake();
            // Stop's own wake also ends the wait above, and must not lead to another step.
            if (owner_.stopping_.load(std::memory_order_acquire)) break;
            data.TakeUpdateWake();
            owner_.UpdateStep();
            owner_.timer_.Start();
        }
    }

private:
    StompelManagerUpdater& owner_;
};

StompelManagerUpdater::StompelManagerUpdater() = default;

StompelManagerUpdater::~StompelManagerUpdater() {
    Stop();
}

void StompelManagerUpdater::Start(StompelManagerAudioData& data, StompelManagerHooks* hooks) {
    if (thread_) return;
    if (!wake_.IsCreated() && !wake_.Create()) return;
    data_ = &data;
    hooks_ = hooks;
    // Forgetting the announced count makes the first step with hooks call LampsChanged, even if no
    // value changed since an earlier run.
    announced_.reset();
    stopping_.store(false, std::memory_order_release);
    // The first step computes the lamps as they stand.
    data.WakeUpdate();
    timer_.Start();
    thread_ = std::make_unique<UpdateThread>(*this);
    // A thread that failed to start is dropped, so IsRunning answers false and Stop does not try
    // to join it.
    if (!thread_->Start("StompelManagerUpdateThread", GP::ThreadPriority(0))) thread_.reset();
}

// The join comes before the reset because the thread uses this object until Run returns. A hook
// must not call this: it runs on the very thread being joined.
void StompelManagerUpdater::Stop() {
    if (!thread_) return;
    stopping_.store(true, std::memory_order_release);
    (void)wake_.Set();
    data_->WakeUpdate();
    thread_->handle().Join();
    thread_->handle().Close();
    thread_.reset();
}

void StompelManagerUpdater::UpdateStep() {
    if (data_ == nullptr) return;
    if (hooks_) hooks_->ProcessPending();
    for (int index = 0; index <= 8; ++index) {
        // A remembered state outranks the switch itself: after a toggle to on, the lamp stays 1.0
        // although the released switch reads 0.0.
        const std::optional<bool> remembered = hooks_ ? hooks_->RememberedState(index) : std::nullopt;
        if (remembered)
            data_->SetLEDValue(index, *remembered ? 1.0f : 0.0f);
        else
            data_->SetLEDValue(index, data_->GetSwitch(index) ? 1.0f : 0.0f);
    }
    data_->SetLEDValue(kManagerPedal, data_->GetControlValue(kManagerPedal));
    if (hooks_) {
        if (const auto number = hooks_->DisplayNumber()) data_->SetLEDValue(kManagerDisplay, *number);
        // Read after this step's lamp writes, so the count covers them. It is noted before the
        // call, so a change made during LampsChanged is announced by the next step.
        if (const std::uint32_t changes = data_->ChangeCount(); announced_ != changes) {
            announced_ = changes;
            hooks_->LampsChanged();
        }
    }
}

} // namespace MV::TAV::COMP
