#pragma once
// The foot-controller manager: a hidden fixed component that stands for whichever foot controller drives the
// instance. It owns the instance's two hardware interfaces and its update thread, keeps every control's value and
// turns each change into a controller event, which the assignment layer maps onto parameters. With no hardware
// service running, connecting fails at once and the on-screen controller alone feeds it.

#include "components/framework/ComponentAudio.h"
#include "components/framework/ComponentType.h"
#include "components/modulators/footcontrollers/FootControllerLinks.h"
#include "components/modulators/footcontrollers/StompelManagerDSP.h"
#include "hardware/manager/StompelManagerUpdater.h"

#include <memory>
#include <mutex>
#include <optional>

namespace MV::TAV::COMP {

inline constexpr ComponentTypeRow kStompelManagerType{.typeId = 89000,
                                                      .displayName = u"SK",
                                                      .category = u"Hidden",
                                                      .pictureId = 489,
                                                      .largePictureId = 509,
                                                      .smallForm = 508,
                                                      .midForm = 508,
                                                      .bigForm = 508,
                                                      .powerSwitch = false};

inline constexpr int kStompel2ComponentType = 63000;
inline constexpr int kStompel3ComponentType = 83000;

using SMD = StompelManagerDSP;
inline constexpr std::uint32_t kNotStored = ParameterFlag::kStored;
inline constexpr std::uint32_t kViewOnly = ParameterFlag::kStored | ParameterFlag::kAutomatable;

inline constexpr ParameterRow<SMD> kStompelManagerParameters[] = {
    toggle(u"InstanceActive", u"iA", &SMD::setInstanceActive).Default(1.0f).Flags(0, ParameterFlag::kAutomatable),
    toggle(u"Switch 1", u"1", &SMD::setSwitch<0>).Flags(0, kNotStored),
    toggle(u"Switch 2", u"2", &SMD::setSwitch<1>).Flags(0, kNotStored),
    toggle(u"Switch 3", u"3", &SMD::setSwitch<2>).Flags(0, kNotStored),
    toggle(u"Switch 4", u"4", &SMD::setSwitch<3>).Flags(0, kNotStored),
    toggle(u"Switch 5", u"5", &SMD::setSwitch<4>).Flags(0, kNotStored),
    toggle(u"Switch 6", u"6", &SMD::setSwitch<5>).Flags(0, kNotStored),
    toggle(u"Switch 7", u"7", &SMD::setSwitch<6>).Flags(0, kNotStored),
    toggle(u"Switch 8", u"8", &SMD::setSwitch<7>).Flags(0, kNotStored),
    toggle(u"Kick Down", u"K", &SMD::setSwitch<8>).Flags(0, kNotStored),
    knob(u"Pedal", u"P", &SMD::setPedal, TenScaleText)
        .ReadBack(&SMD::getPedal)
        .Flags(ParameterFlag::kNoPollWrite, kNotStored),
    toggle(u"Switch 1 Img", u"i1", &SMD::setSwitchImg<0>).Flags(0, kViewOnly),
    toggle(u"Switch 2 Img", u"i2", &SMD::setSwitchImg<1>).Flags(0, kViewOnly),
    toggle(u"Switch 3 Img", u"i3", &SMD::setSwitchImg<2>).Flags(0, kViewOnly),
    toggle(u"Switch 4 Img", u"i4", &SMD::setSwitchImg<3>).Flags(0, kViewOnly),
    toggle(u"Switch 5 Img", u"i5", &SMD::setSwitchImg<4>).Flags(0, kViewOnly),
    toggle(u"Switch 6 Img", u"i6", &SMD::setSwitchImg<5>).Flags(0, kViewOnly),
    toggle(u"Switch 7 Img", u"i7", &SMD::setSwitchImg<6>).Flags(0, kViewOnly),
    toggle(u"Switch 8 Img", u"i8", &SMD::setSwitchImg<7>).Flags(0, kViewOnly),
    toggle(u"Kick Down Img", u"iK", &SMD::setSwitchImg<8>).Flags(0, kViewOnly),
    knob(u"Pedal Img", u"iP", &SMD::setPedalImg, TenScaleText)
        .ReadBack(&SMD::getPedal)
        .Flags(ParameterFlag::kNoPollWrite, kViewOnly),
    lamp(u"LED 1", u"l1", &SMD::getLED<0>).TwoState(),
    lamp(u"LED 2", u"l2", &SMD::getLED<1>).TwoState(),
    lamp(u"LED 3", u"l3", &SMD::getLED<2>).TwoState(),
    lamp(u"LED 4", u"l4", &SMD::getLED<3>).TwoState(),
    lamp(u"LED 5", u"l5", &SMD::getLED<4>).TwoState(),
    lamp(u"LED 6", u"l6", &SMD::getLED<5>).TwoState(),
    lamp(u"LED 7", u"l7", &SMD::getLED<6>).TwoState(),
    lamp(u"LED 8", u"l8", &SMD::getLED<7>).TwoState(),
    lamp(u"LED KickDown", u"lK", &SMD::getLED<8>).TwoState(),
};

class StompelManagerAU final : public ComponentAudio<StompelManagerDSP>,
                               private ControlEventTarget,
                               private DB::RememberedStateSink {
public:
    StompelManagerAU();
    ~StompelManagerAU() override;

    // Connects both interfaces and starts the update thread, which the assignment layer's remembered states wake.
    bool Activate() override;
    // Stops the update thread and both interfaces; their threads wake at once.
    void Deactivate() override;
    void OnDatabaseSet() override;
    void CreateParameters() override;
    void SetDefaults() override { rows.SetDefaults(*this); }
    void SetupData(float sampleRate, int blockSize) override;
    // Nothing to do on the audio: the unit runs at control steps only.
    [[nodiscard]] ProcessFunction GetProcessFunction() const override { return nullptr; }
    [[nodiscard]] ControlFunction GetControlFunction() const override { return &ControlPedal; }

    [[nodiscard]] StompelManagerAudioData& GetControls() { return data.controls; }
    [[nodiscard]] Stompel2Interface& GetStompel2() { return *stompel2; }
    [[nodiscard]] Stompel3Interface& GetStompel3() { return *stompel3; }
    [[nodiscard]] const Stompel2Interface& GetStompel2() const { return *stompel2; }
    [[nodiscard]] const Stompel3Interface& GetStompel3() const { return *stompel3; }
    // Whether the catalogue offers a second- or third-generation controller component (the rack then holds it).
    [[nodiscard]] bool RackHasControllerComponent() const { return rackHasControllers; }
    // Any thread: grows with every change of the control and lamp values, of either interface's lamp caches and
    // hardware state, which is all that the manager's and the controllers' lamps and pedals show.
    [[nodiscard]] std::uint32_t CountDisplayChanges() const {
        return data.controls.ChangeCount() + stompel2->ChangeCount() + stompel3->ChangeCount();
    }

    // Mode 1 sends the pedal's position again after a preset load, and at once. Stored in "PedalParameterMode".
    void SetPedalParameterMode(int mode);
    [[nodiscard]] int GetPedalParameterMode() const { return pedalParameterMode; }
    // After a preset load: in mode 1 the pedal's current position reaches its assignments again, so that the
    // loaded preset follows where the pedal stands.
    void SyncPedalParameter();
    // The rack's teardown stops it before the components go; deactivation stops it too.
    void StopUpdateThread() {
        ReleaseRememberedStates();
        updater.Stop();
    }
    [[nodiscard]] bool IsUpdating() const { return updater.IsRunning(); }

    // The preset browser, which tells the display its number; null until there is one. Once the call returns, the
    // source it replaced is not called any more, so that its owner may go.
    void SetPresetNumberSource(PresetNumberSource* source) {
        const std::lock_guard hold(presetNumbersLock);
        presetNumbers.store(source, std::memory_order_release);
    }
    [[nodiscard]] PresetNumberSource* GetPresetNumberSource() const {
        return presetNumbers.load(std::memory_order_acquire);
    }
    // The source's number, nothing without a source (GUI thread and the update thread).
    [[nodiscard]] std::optional<int> ReadPresetNumber() const {
        const std::lock_guard hold(presetNumbersLock);
        const PresetNumberSource* source = presetNumbers.load(std::memory_order_acquire);
        return source != nullptr ? source->CurrentPresetNumber() : std::nullopt;
    }

private:
    static void ControlPedal(ComponentAudioBase& unit) { static_cast<StompelManagerAU&>(unit).data.ProcessControl(); }
    bool DisplaysMayHaveChanged() override;

    // ControlEventTarget: the events go to the engine that runs the instance, dropped while none does.
    bool QueueEvent(const AUDIO::EventVariant& event) override;
    void HandleEvent(const AUDIO::EventVariant& event) override;
    // RememberedStateSink: a toggling assignment's state is what a switch's lamp shows.
    void OnRememberedStateChanged() noexcept override { data.controls.WakeUpdate(); }
    void ReleaseRememberedStates();

    // What the interfaces see of the manager. Either generation's report of its hardware state passes on whether
    // any hardware is active, so that the generation without a device cannot release the other one's claim.
    class HardwareLink final : public StompelManagerLink {
    public:
        explicit HardwareLink(StompelManagerAU& unit)
            : unit(unit) {}
        void SetControlFromHardware(int index, float value, bool force) override {
            unit.data.controls.SetControlFromHardware(index, value, force);
        }
        float GetControlValue(int index) const override { return unit.data.controls.GetControlValue(index); }
        float GetLEDValue(int index) const override { return unit.data.controls.GetLEDValue(index); }
        void ClearValues() override { unit.data.controls.ClearValues(); }
        void SetHardwareActive(bool active) override;

    private:
        StompelManagerAU& unit;
    };

    // What the update thread asks of the rest of the instance: the state a toggling assignment left a switch's
    // target in, for its lamp, and the number for the display.
    class UpdateHooks final : public StompelManagerHooks {
    public:
        explicit UpdateHooks(StompelManagerAU& unit)
            : unit(unit) {}
        [[nodiscard]] std::optional<bool> RememberedState(int index) override;
        [[nodiscard]] std::optional<float> DisplayNumber() override;
        void LampsChanged() override;

    private:
        StompelManagerAU& unit;
    };

    void WriteModeToInterfaces();
    void StopHardware();

    ParameterTableAdaptors<MonoTarget<SMD>, SMD, std::size(kStompelManagerParameters)> rows{kStompelManagerParameters};
    std::unique_ptr<Stompel2Interface> stompel2;
    std::unique_ptr<Stompel3Interface> stompel3;
    HardwareLink link{*this};
    UpdateHooks hooks{*this};
    StompelManagerUpdater updater;
    // The assignment layer this unit hears the remembered states from, while the update thread runs.
    DB::AELayer* rememberedLayer = nullptr;
    std::atomic<PresetNumberSource*> presetNumbers{nullptr};
    mutable std::mutex presetNumbersLock;
    int pedalParameterMode = 0;
    bool rackHasControllers = false;
    // Audio thread: the count of data changes at the last publish, none before the first.
    std::optional<std::uint32_t> shownChanges;
};

// The manager unit of the instance's rack, or null.
[[nodiscard]] StompelManagerAU* FindStompelManager(const DB::Database* db);

class StompelView;
class StompelMidView;

// The manager's views are the on-screen controllers of both generations: the mid views for the right frame's panel
// and the live views for the live page, made on first use and kept. The style says which generation is current.
class StompelManagerComponent final : public TypedComponent<kStompelManagerType, StompelManagerAU> {
public:
    StompelManagerComponent();
    ~StompelManagerComponent() override;

    bool IsFixed() const override { return true; }
    bool AcceptsPredecessor(const Component*) const override { return false; }
    bool IsStereoCapable() const override { return false; }
    // The sound replaced the values of the pedal's targets: in pedal mode 1 they follow the pedal again.
    void OnSoundLoaded() override {
        if (auto* unit = dynamic_cast<StompelManagerAU*>(GetAudio())) unit->SyncPedalParameter();
    }
    // The update thread walks the assignments' targets, which the teardown is about to take away.
    void OnRackTeardown() override {
        if (auto* unit = dynamic_cast<StompelManagerAU*>(GetAudio())) unit->StopUpdateThread();
    }

    // The editor's panel style ("VirtualSKStyle" 1): the second generation's views and forms; else the third's.
    void SetSecondGenerationStyle(bool on) { secondGeneration = on; }
    [[nodiscard]] bool IsSecondGenerationStyle() const { return secondGeneration; }
    [[nodiscard]] StompelMidView* GetStompel2MidView();
    [[nodiscard]] StompelMidView* GetStompel3MidView();
    [[nodiscard]] StompelView* GetStompel2LiveForm();
    [[nodiscard]] StompelView* GetStompel3LiveForm();
    // The level the current generation's pedal meter shows (the other generation's without that view); -1 when
    // neither mid view exists.
    [[nodiscard]] float GetPedalLevel();

    ComponentUI* GetCurrentView() override;
    bool HasCurrentView() const override;
    void SetViewMode(ViewMode) override { Component::SetViewMode(ViewMode::Mid); }
    void OnViewDestroyed(ComponentUI* view) override;
    bool OnControlEvent(int controlId, int eventCode, void* data) override;
    int GetSmallFormNumber() const override { return CurrentMidForm(); }
    int GetMidFormNumber() const override { return CurrentMidForm(); }
    int GetBigFormNumber() const override { return CurrentMidForm(); }
    int GetLiveFormNumber() const override;
    std::unique_ptr<ComponentUI> NewSmallView() override { return NewMidView(); }
    std::unique_ptr<ComponentUI> NewMidView() override;
    std::unique_ptr<ComponentUI> NewBigView() override { return NewMidView(); }
    std::unique_ptr<ComponentUI> NewLiveView() override;

private:
    [[nodiscard]] int CurrentMidForm() const;
    template <class View, class Slot>
    View* Made(Slot& slot);

    std::unique_ptr<StompelMidView> stompel2Mid;
    std::unique_ptr<StompelMidView> stompel3Mid;
    std::unique_ptr<StompelView> stompel2Live;
    std::unique_ptr<StompelView> stompel3Live;
    bool secondGeneration = false;
};

// The manager of the instance's rack, or null.
[[nodiscard]] StompelManagerComponent* FindStompelManagerComponent(const DB::Database* db);

} // namespace MV::TAV::COMP
