/*
 * Joins a foot controller to its manager: hardware events go through a control table to the
 * manager, and an update thread brings the manager's lamp and display values back to the device.
 * The thread works in timed steps and sleeps while the hardware is inactive, until a wake asks for
 * a step. The manager pointer and the state flags are atomics, and lamp caches are written under
 * cacheLock_. Active instances are counted per generation, and a release that leaves none switches
 * the device to its MIDI mode.
 */
#include "hardware/interfaces/StompelInterface.h"

#include "gp/locale/TranslationTable.h"
#include "gp/settings/Registry.h"
#include "gp/system/MessageBox.h"
#include "gp/threads/Timing.h"

#include <algorithm>
#include <cmath>

namespace MV::TAV::COMP {

namespace {

constexpr std::uint32_t kClientInstance = MHL2::FourCC("inst");
constexpr std::uint32_t kClientUser = MHL2::FourCC("user");
constexpr std::uint32_t kModePrimary = MHL2::FourCC("prmy");
constexpr std::uint32_t kModeMidi = MHL2::FourCC("MIDI");
constexpr std::uint32_t kMainPedal = 2;
// A lamp or display value must differ from the cached one by more than this before the
// third-generation step sends it.
constexpr float kLampChange = 0.005f;

} // namespace

// Instances of one generation that hold the hardware, across the process.
struct StompelInterface::ClaimCount {
    GP::Mutex lock;
    int count = 0;
    ClaimCount() { (void)lock.Create(); }
};

// Repeats wait and step until the owner stops. It holds a plain reference to the owner, which must
// therefore join it before any part used by UpdateStep is destroyed.
class StompelInterface::UpdateThread final : public GP::Thread {
public:
    explicit UpdateThread(StompelInterface& owner)
        : owner_(owner) {}
    ~UpdateThread() override = default;
    void Run() override {
        while (!owner_.stopping_.load(std::memory_order_acquire)) {
            if (!owner_.WaitForNextStep()) break;
            // A wake from here on asks for another step: this one may have read the values before their change.
            owner_.stepWanted_.store(false, std::memory_order_seq_cst);
            owner_.UpdateStep();
            // Restarted after the step, so the period is measured from the end of one step to the
            // start of the next.
            owner_.timer_.Start();
        }
    }

private:
    StompelInterface& owner_;
};

StompelInterface::StompelInterface(std::unique_ptr<MHL2::Tolvar::Controller> controller, const ControlTable& table,
                                   ClaimCount& claims)
    : table_(table)
    , controller_(std::move(controller))
    , claims_(claims) {
    (void)cacheLock_.Create();
    (void)wake_.Create();
    // Gives the first WaitForNextStep a starting point to measure from.
    timer_.Start();
}

StompelInterface::~StompelInterface() {
    // The owner stops the interface first; a missed Stop must not leave a thread running on a dead object.
    Stop();
}

int StompelInterface::claimCount() const noexcept {
    GP::MutexLock hold(claims_.lock);
    return claims_.count;
}

// The manager is held by pointer without ownership, and null detaches it. A new manager is told
// the current hardware state at once, since it did not hear earlier reports.
void StompelInterface::AttachManager(StompelManagerLink* manager) {
    manager_.store(manager, std::memory_order_release);
    Changed();
    if (manager) manager->SetHardwareActive(IsHardwareActive());
    WakeUpdate();
}

bool StompelInterface::Connect() {
    if (controller_->deviceCode() == MHL2::kStompel3DeviceCode)
        return controller_->ConnectStompel3(kCreatorCode, kProductName, MHL2::Controller::kClientPrimary, this);
    return controller_->ConnectStompel2(kCreatorCode, kProductName, MHL2::Controller::kClientPrimary, this);
}

void StompelInterface::Start() {
    if (IsStarted()) return;
    stopping_.store(false, std::memory_order_release);
    // Started before connecting: the service reports the device and the hardware state while the connection is
    // being confirmed, and those reports must reach the manager.
    started_.store(true, std::memory_order_release);
    (void)Connect();
    // The thread starts whether or not Connect succeeded, because SetActive can connect later.
    thread_ = std::make_unique<UpdateThread>(*this);
    if (!thread_->Start(controller_->deviceCode() == MHL2::kStompel3DeviceCode ? "Stompel3UpdateThread"
                                                                               : "StompelUpdateThread",
                        GP::ThreadPriority(0))) {
        // Dropping the thread object tells Stop that there is nothing to join. The interface still
        // counts as started, so Stop goes on to disconnect.
        thread_.reset();
    }
}

void StompelInterface::Stop() {
    if (!IsStarted()) return;
    // Cleared first, so that connection reports arriving during the stop no longer send the cache
    // or reach the manager. stopping_ is then set before the wake, so the thread finds it when it
    // looks.
    started_.store(false, std::memory_order_release);
    stopping_.store(true, std::memory_order_release);
    (void)wake_.Set();
    // The update step uses the controller, so the thread is joined before the connection is
    // closed.
    if (thread_) {
        thread_->handle().Join();
        thread_->handle().Close();
        thread_.reset();
    }
    controller_->Disconnect();
}

void StompelInterface::WakeUpdate() {
    // The flag goes up before the event. The other way round, the thread could wake, still read
    // false and go back to waiting.
    stepWanted_.store(true, std::memory_order_seq_cst);
    (void)wake_.Set();
}

// Waits out the full time even when woken early, by working out the rest from the time already
// passed: a wait of 20 ms woken after 8 ms goes on for 12. Only stopping_ cuts it short, and the
// result is then false.
bool StompelInterface::Sleep(int milliseconds) {
    GP::PerformanceTimer slept;
    slept.Start();
    for (int left = milliseconds; left > 0 && !stopping_.load(std::memory_order_acquire);) {
        (void)wake_.WaitTimeout(left);
        slept.Stop();
        left = milliseconds - static_cast<int>(slept.ElapsedMilliseconds());
    }
    return !stopping_.load(std::memory_order_acquire);
}

// Waits for the rest of the period, then blocks while the hardware is inactive and no step is
// wanted. A wake that arrives during the timed part may use up the event, but stepWanted_
// remembers it, so the loop does not block. False means the thread must end.
bool StompelInterface::WaitForNextStep() {
    timer_.Stop();
    const std::int64_t elapsed = timer_.ElapsedMilliseconds();
    if (!Sleep(elapsed < kUpdatePeriodMs ? static_cast<int>(kUpdatePeriodMs - elapsed) : 0)) return false;
    // Without active hardware only the manager's steps change what the step sends and caches.
    while (!IsHardwareActive() && !stepWanted_.load(std::memory_order_seq_cst) &&
           !stopping_.load(std::memory_order_acquire))
        (void)wake_.Wait();
    return !stopping_.load(std::memory_order_acquire);
}

void StompelInterface::SetSampleRate(float rate) {
    const float blocks = rate / 128.0f;
    blocksPerSecond_.store(blocks, std::memory_order_relaxed);
    decay_.store(std::pow(0.5f, 1.0f / (0.2f * blocks)), std::memory_order_relaxed);
}

void StompelInterface::SetActive(bool active) {
    Stompel::SetActive(active);
    if (!controller_) return;
    if (active) {
        (void)Connect();
        controller_->SendClientSetting(kClientInstance);
        controller_->SendClientSetting(kClientUser);
        controller_->SetDeviceMode(kModePrimary);
        GP::MutexLock hold(claims_.lock);
        // Repeated activation must not count the same instance twice, or its single release would
        // leave the count too high.
        if (!counted_) {
            ++claims_.count;
            counted_ = true;
        }
        return;
    }
    bool lastOne = false;
    {
        // The count and this instance's share of it change together, whichever thread releases.
        GP::MutexLock hold(claims_.lock);
        if (counted_) --claims_.count;
        counted_ = false;
        // This is also true when this instance held no claim and the count was already zero; the
        // MIDI mode is then simply sent again.
        lastOne = claims_.count == 0;
    }
    // Sent after the lock is released, so that other instances do not wait for a device call to
    // claim or release.
    if (lastOne) controller_->SetDeviceMode(kModeMidi);
}

bool StompelInterface::IsActive() const {
    return controller_ && controller_->deviceConnected() && Stompel::IsActive();
}

void StompelInterface::SetControl(int control, float value) {
    StompelManagerLink* manager = manager_.load(std::memory_order_acquire);
    // Events that arrive while no manager is attached are dropped, not kept for later.
    if (manager == nullptr || control == kNoControl) return;
    manager->SetControlFromHardware(control, value, true);
}

// Passes the state on unscaled, so state 1 becomes 1.0. On the third generation, hardware switch 0
// drives manager control 4 and switch 4 drives control 0. False means that the index drives
// nothing.
bool StompelInterface::OnSwitch(std::uint32_t index, std::uint8_t state) {
    // An index the table does not know presses nothing.
    const int control = table_.Switch(index);
    if (control == kNoControl) return false;
    SetControl(control, static_cast<float>(state));
    return true;
}

bool StompelInterface::OnContinuous(std::uint32_t index, float value) {
    const int control = table_.Continuous(index);
    if (control == kNoControl) return false;
    SetControl(control, value);
    return true;
}

void StompelInterface::OnHardwareActive(bool active) {
    // Stored before the wake, because WaitForNextStep reads it to decide whether to go on
    // sleeping.
    hardwareActive_.store(active, std::memory_order_release);
    Changed();
    // Not started, there is no update thread to wake (the controller's last report comes from its destructor).
    if (!IsStarted()) return;
    WakeUpdate();
    // Clears the manager's values and the lamps before the manager hears of the new state. The
    // update thread, already woken, then fills the lamps again from the manager.
    Reset();
    if (StompelManagerLink* manager = manager_.load(std::memory_order_acquire)) manager->SetHardwareActive(active);
}

void StompelInterface::OnDeviceConnected(bool connected) {
    // The update steps send only changes, so a device that has just connected needs the cached
    // values to catch up.
    if (IsStarted() && connected) SendCache();
}

void StompelInterface::CalibratePedal() {
    if (!controller_->deviceConnected()) return;
    // Calibration stays open for as long as the message box call takes. Its result is ignored, so
    // however the box is closed, the calibration is ended.
    controller_->BeginPedalCalibration(kMainPedal);
    (void)GP::WriteRegistryBool("SKCalibrated", true);
    (void)GP::ShowMessageBox(GP::GetApplicationTranslationTable().TranslateW(
                                 "Please press the Stompel pedal all the way up and down, then click \"OK\"."),
                             GP::MessageButtons::Ok);
    controller_->EndPedalCalibration(kMainPedal);
}

void StompelInterface::CalibratePedals() {
    if (!controller_->deviceConnected()) return;
    // Both external pedals, continuous indices 0 and 1, are opened before the box is shown, so one
    // prompt serves for both.
    controller_->BeginPedalCalibration(0);
    controller_->BeginPedalCalibration(1);
    (void)GP::ShowMessageBox(
        GP::GetApplicationTranslationTable().TranslateW(
            "Please press the Stompel external pedals all the way up and down, then click \"OK\"."),
        GP::MessageButtons::Ok);
    controller_->EndPedalCalibration(0);
    controller_->EndPedalCalibration(1);
}

// ---------------------------------------------------------------------------------------------------------------

Stompel3Interface::Stompel3Interface()
    : StompelInterface(std::make_unique<MHL2::TavControl3>(), kStompel3Table, []() -> ClaimCount& {
        // A static inside this lambda gives the third generation a count of its own, shared by its
        // instances and created on first use. The second generation has its own in the same way.
        static ClaimCount claims;
        return claims;
    }()) {
    std::uint32_t mode = 0;
    (void)GP::ReadRegistryUInt32("Stompel3ExtPedal1Mode", 0, mode);
    extPedalModes_[0].store(mode);
    (void)GP::ReadRegistryUInt32("Stompel3ExtPedal2Mode", 0, mode);
    extPedalModes_[1].store(mode);
    // Runs here because the base constructor cannot reach this class's Reset. The pedal modes are
    // loaded first, since Reset sends them when connected.
    Reset();
}

Stompel3Interface::~Stompel3Interface() {
    // The update thread calls this class's UpdateStep, so it must end before this part of the
    // object is destroyed. The Stop in the base destructor would come too late for that.
    Stop();
}

// Lamps are either full or dark: 0.5 lights one and 0.49 does not. The display takes a whole
// number, so 12.9 shows as 12. Other indices are ignored.
void Stompel3Interface::SendIndicator(int index, float value) {
    if (!ShouldSend()) return;
    if (index == kManagerDisplay) {
        controller_->SetDisplayNumber(static_cast<long long>(value));
    } else if (index >= 0 && index < 9) {
        (void)controller_->SetIndicatorFraction(static_cast<std::size_t>(index), value >= 0.5f ? 1.0f : 0.0f);
        controller_->FlushIndicators();
    }
}

void Stompel3Interface::SendExtPedalMode(std::uint32_t pedal, std::uint32_t mode) {
    // (first, second) flags by mode; 0 and any unknown mode as 0.
    static constexpr bool kFlags[4][2] = {{true, false}, {false, false}, {true, true}, {false, true}};
    // Mode 3 picks (false, true), while an unknown mode such as 7 falls back to row 0, (true,
    // false).
    const auto& flags = kFlags[mode <= 3 ? mode : 0];
    controller_->SetPedalFlagPst(pedal, flags[0]);
    controller_->SetPedalFlagPsS(pedal, flags[1]);
}

// pedal must be 0 or 1, as it indexes the stored modes. Without active hardware the request is
// dropped entirely: nothing is stored, written or sent. An accepted mode is kept so that Reset can
// send it again.
void Stompel3Interface::SetExtPedalMode(int pedal, std::uint32_t mode) {
    if (!IsHardwareActive()) return;
    extPedalModes_[pedal].store(mode);
    (void)GP::WriteRegistryUInt32(pedal == 0 ? "Stompel3ExtPedal1Mode" : "Stompel3ExtPedal2Mode", mode);
    SendExtPedalMode(static_cast<std::uint32_t>(pedal), mode);
}

void Stompel3Interface::SetExtPedal1Mode(std::uint32_t mode) {
    SetExtPedalMode(0, mode);
}
void Stompel3Interface::SetExtPedal2Mode(std::uint32_t mode) {
    SetExtPedalMode(1, mode);
}

float Stompel3Interface::GetCodeValue(int code) const {
    const StompelManagerLink* manager = manager_.load(std::memory_order_acquire);
    if (manager == nullptr) return 0.0f;
    // Code 4 reads manager control 0, the control that the table gives hardware switch 4.
    if (code == 4) return manager->GetControlValue(0);
    if (code == kManagerPedal) return manager->GetControlValue(kManagerPedal);
    return 0.0f;
}

float Stompel3Interface::GetIndicatorCache(int index) const {
    if (index < 0 || index >= kManagerControlCount) return 0.0f;
    return cache_[static_cast<std::size_t>(index)].load(std::memory_order_relaxed);
}

bool Stompel3Interface::OnContinuous(std::uint32_t index, float value) {
    return StompelInterface::OnContinuous(index, value);
}

// Clears the manager's values, the cache and the device, in that order. The cache lock is released
// before anything is sent, and the zeros are sent even where the cache was already zero, because
// the device may show something else. The pedal modes follow if there is a connection.
void Stompel3Interface::Reset() {
    if (StompelManagerLink* manager = manager_.load(std::memory_order_acquire)) manager->ClearValues();
    {
        GP::MutexLock hold(cacheLock_);
        for (auto& lamp : cache_)
            lamp.store(0.0f, std::memory_order_relaxed);
    }
    Changed();
    for (int i = 0; i < kManagerControlCount; ++i)
        SendIndicator(i, 0.0f);
    if (controller_->connected()) {
        SendExtPedalMode(0, extPedalModes_[0].load());
        SendExtPedalMode(1, extPedalModes_[1].load());
    }
}

void Stompel3Interface::SendCache() {
    // Works from a copy, so the cache lock is not held during the calls to the controller.
    std::array<float, kManagerControlCount> cache;
    {
        GP::MutexLock hold(cacheLock_);
        for (std::size_t i = 0; i < cache.size(); ++i)
            cache[i] = cache_[i].load(std::memory_order_relaxed);
    }
    for (int i = 0; i < kManagerControlCount; ++i)
        SendIndicator(i, cache[static_cast<std::size_t>(i)]);
}

// Compares the manager's values with the cache under the lock and notes the differences, then
// reports and sends them after releasing it. The cache is updated even while the hardware is
// inactive, so SendCache has current values when a device connects.
void Stompel3Interface::UpdateStep() {
    if (const StompelManagerLink* manager = manager_.load(std::memory_order_acquire)) {
        std::array<int, kManagerControlCount> changed{};
        std::array<float, kManagerControlCount> values{};
        {
            GP::MutexLock hold(cacheLock_);
            for (int i = 0; i < 9; ++i) {
                const int control = table_.Switch(static_cast<std::uint32_t>(i));
                const float v = control == kNoControl ? 0.0f : manager->GetLEDValue(control);
                // The comparison is with the last accepted value, not the last one seen, so slow
                // drift adds up: from 0.500, a move to 0.503 is ignored, but one on to 0.506 is
                // taken.
                if (std::fabs(v - cache_[static_cast<std::size_t>(i)]) > kLampChange) {
                    cache_[static_cast<std::size_t>(i)] = v;
                    changed[static_cast<std::size_t>(i)] = 1;
                    values[static_cast<std::size_t>(i)] = v;
                }
            }
            const float display = manager->GetLEDValue(kManagerDisplay);
            if (std::fabs(display - cache_[kManagerDisplay]) > kLampChange) {
                cache_[kManagerDisplay] = display;
                changed[kManagerDisplay] = 1;
                values[kManagerDisplay] = display;
            }
        }
        if (std::find(changed.begin(), changed.end(), 1) != changed.end()) Changed();
        for (int i = 0; i < kManagerControlCount; ++i) {
            if (changed[static_cast<std::size_t>(i)] != 0) SendIndicator(i, values[static_cast<std::size_t>(i)]);
        }
    }
    // This pause comes on top of the one in WaitForNextStep, so with active hardware the steps
    // begin at least two periods apart. A stop ends it early, and the thread loop then sees
    // stopping_ itself.
    if (IsHardwareActive()) (void)Sleep(kUpdatePeriodMs);
}

// ---------------------------------------------------------------------------------------------------------------

Stompel2Interface::Stompel2Interface()
    : StompelInterface(std::make_unique<MHL2::TavControl2>(), kStompel2Table, []() -> ClaimCount& {
        static ClaimCount claims;
        return claims;
    }()) {
    Reset();
}

Stompel2Interface::~Stompel2Interface() {
    // Ends the update thread while this class's UpdateStep and caches still exist.
    Stop();
}

// Stretches 0.03..0.97 to 0..1 and snaps values within 0.005 of either limit, so that both ends
// can be reached. 0.034 gives 0, 0.966 gives 1, and 0.2 gives 0.17 / 0.94, about 0.18.
float Stompel2Interface::MapPedal(float input) noexcept {
    constexpr float kLow = 0.03f;
    constexpr float kHigh = 0.97f;
    if (input < kLow + 0.005f) input = kLow;
    if (input > kHigh - 0.005f) input = kHigh;
    return (input - kLow) / (kHigh - kLow);
}

float Stompel2Interface::GetCodeValue(int code) const {
    // Translates a code to a lamp index, with -1 for no lamp. Lamp 3 has no control on this
    // generation and is passed over, so code 3 reads lamp 4; code 9 reads the kick-down, lamp 8.
    static constexpr int kLamp[10] = {0, 1, 2, 4, 5, 6, -1, -1, -1, 8};
    if (code < 0 || code > 9 || kLamp[code] < 0) return 0.0f;
    return cache_[static_cast<std::size_t>(kLamp[code])].load(std::memory_order_relaxed);
}

bool Stompel2Interface::OnContinuous(std::uint32_t index, float value) {
    if (index == kMainPedal) {
        // The pedal goes through the smoothing of the audio thread.
        mappedPedal_.store(MapPedal(value), std::memory_order_release);
        // Set after the value, so when ProcessPedal sees the flag, the first pedal position is
        // already there.
        pedalReceived_.store(true, std::memory_order_release);
        return true;
    }
    return StompelInterface::OnContinuous(index, value);
}

// Smooths the pedal by an amount that depends on its speed: quick moves raise peak_, which lowers
// the coefficient and lets the output follow at once. At 375 blocks per second, a resting pedal
// has peak_ 0.25, v about 0.9987 and a coefficient near 0.9973. A jump of 1 gives peak_ 356.25, v
// at its floor of 0.01 and a coefficient of 0.0001. It must run once per 128-sample block for
// these times to hold.
void Stompel2Interface::ProcessPedal() {
    if (!pedalReceived_.load(std::memory_order_acquire)) return;
    const float blocks = blocksPerSecond_.load(std::memory_order_relaxed);
    const float mapped = mappedPedal_.load(std::memory_order_acquire);
    // Distance is taken from the last value sent, not from the smoothed one, so peak_ stays high
    // until the output has been sent close to the pedal's position.
    const float d = std::fabs(mapped - lastSent_);
    peak_ = std::max(std::max(d * d * blocks * 0.95f, peak_ * decay_.load(std::memory_order_relaxed)), 0.25f);
    const float v = std::max(1.0f - 2.0f * peak_ / blocks, 0.01f);
    // The cap keeps the coefficient below 1, at which new input would have no weight at all.
    const double coefficient = std::min(static_cast<double>(v) * v, 0.999999);
    smoothed_ = mapped * (1.0 - coefficient) + smoothed_ * coefficient;
    float m = static_cast<float>(smoothed_);
    // Smoothing only creeps towards the ends, so values within 0.005 of them are snapped to
    // exactly 0 or 1.
    if (m <= 0.005f) m = 0.0f;
    if (m >= 0.995f) m = 1.0f;
    lowestSeen_ = std::min(lowestSeen_, m);
    highestSeen_ = std::max(highestSeen_, m);
    // The smoothing and the range above are kept up without active hardware, so they are current
    // when it returns.
    if (!IsHardwareActive()) return;
    // In mode 0 nothing is sent until the pedal has covered more than 0.05 of its range, so the
    // jitter of a resting pedal does not move the control. Nothing in this method narrows the
    // range again.
    if (pedalParameterMode.load(std::memory_order_relaxed) == 0 && highestSeen_ - lowestSeen_ <= 0.05f) return;
    if (!(std::fabs(m - lastSent_) > 0.005f || sendPedalOnce.load(std::memory_order_relaxed))) return;
    SetControl(table_.Continuous(kMainPedal), m);
    // Cleared only after a send, so a request made while one of the returns above applies waits
    // for a later block.
    sendPedalOnce.store(false, std::memory_order_relaxed);
    lastSent_ = m;
}

// Caches the value before asking whether it may be sent, so a value held back now still goes out
// with SendCache. A value equal to the cached one ends here without a send.
void Stompel2Interface::SendIndicator(int index, float value) {
    {
        GP::MutexLock hold(cacheLock_);
        if (index < 0 || index >= 9 || value == cache_[static_cast<std::size_t>(index)]) return;
        cache_[static_cast<std::size_t>(index)] = value;
    }
    Changed();
    if (!ShouldSend()) return;
    (void)controller_->SetIndicatorFraction(static_cast<std::size_t>(index), value >= 0.5f ? 1.0f : 0.0f);
    controller_->FlushIndicators();
}

void Stompel2Interface::Reset() {
    if (StompelManagerLink* manager = manager_.load(std::memory_order_acquire)) manager->ClearValues();
    {
        GP::MutexLock hold(cacheLock_);
        displayCache_ = 0.0f;
        for (auto& lamp : cache_)
            lamp.store(0.0f, std::memory_order_relaxed);
    }
    Changed();
    // The zeros go straight to the controller, because SendIndicator would skip each lamp now that
    // its cached value is already zero.
    for (std::size_t i = 0; i < 9; ++i) {
        if (!ShouldSend()) break;
        (void)controller_->SetIndicatorFraction(i, 0.0f);
        controller_->FlushIndicators();
    }
}

void Stompel2Interface::SendCache() {
    std::array<float, 9> cache;
    float display;
    {
        GP::MutexLock hold(cacheLock_);
        for (std::size_t i = 0; i < cache.size(); ++i)
            cache[i] = cache_[i].load(std::memory_order_relaxed);
        display = displayCache_;
    }
    // Indices 0 to 6 span the six switches, with index 3 unused. If sending is refused on the way,
    // the display is left out as well.
    for (std::size_t i = 0; i < 7; ++i) {
        if (!ShouldSend()) return;
        (void)controller_->SetIndicatorFraction(i, cache[i] >= 0.5f ? 1.0f : 0.0f);
        controller_->FlushIndicators();
    }
    controller_->SetDisplayNumber(static_cast<long long>(display));
}

void Stompel2Interface::UpdateStep() {
    const StompelManagerLink* manager = manager_.load(std::memory_order_acquire);
    // Without active hardware the cached lamps stay as they are; the thread sleeps until the hardware comes.
    if (manager == nullptr || !IsHardwareActive()) return;
    // Index 3 is left out because the table has no control for it. SendIndicator drops unchanged
    // values, so a quiet step sends no lamp.
    for (const int lamp : {0, 1, 2, 4, 5, 6}) {
        SendIndicator(lamp, manager->GetLEDValue(table_.Switch(static_cast<std::uint32_t>(lamp))));
    }
    const float display = manager->GetLEDValue(kManagerDisplay);
    bool changed = false;
    {
        GP::MutexLock hold(cacheLock_);
        if (display != displayCache_) {
            displayCache_ = display;
            changed = true;
        }
    }
    // Sent after the lock is released, and only for a new value. The cache keeps the fraction that
    // the display drops, so a change from 12.2 to 12.7 sends 12 again.
    if (changed) controller_->SetDisplayNumber(static_cast<long long>(display));
}

} // namespace MV::TAV::COMP
