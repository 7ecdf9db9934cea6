#pragma once
// The second- and third-generation foot controllers as hidden fixed components: the per-instance "InstanceActive"
// switch that claims the hardware for this instance, and the lamps and pedal that their views show, read from the
// instance's manager and its interfaces. They process no audio.

#include "components/framework/ComponentAudio.h"
#include "components/framework/ComponentType.h"
#include "components/modulators/footcontrollers/StompelManager.h"
#include "components/modulators/footcontrollers/StompelMidView.h"

#include <atomic>

namespace MV::TAV::COMP {

enum class StompelGeneration : int { Second = 2, Third = 3 };

// One lamp of the on-screen controller: lit when any of its sources is, a source being a lamp of the third
// generation's hardware (by index) or a cached lamp code of the second generation's; -1 for none.
struct StompelLampSources {
    int third = -1;
    int second = -1;
};

inline constexpr StompelLampSources kStompel3Lamps[9] = {{4, 3}, {5, 4}, {6, 5},  {7, -1}, {0, 0},
                                                         {1, 1}, {2, 2}, {3, -1}, {8, -1}};
inline constexpr StompelLampSources kStompel2Lamps[7] = {{4, 3}, {5, 4}, {6, 5}, {0, 0}, {1, 1}, {2, 2}, {8, 6}};

template <StompelGeneration G>
class StompelControllerDSP final : public DSP::PlainEffect {
public:
    void setInstanceActive(bool active) {
        StompelManagerAU* m = manager.load(std::memory_order_acquire);
        if (m == nullptr || !m->RackHasControllerComponent()) return;
        if (G == StompelGeneration::Third && m->GetStompel3().IsHardwareActive())
            m->GetStompel3().SetActive(active);
        else if (m->GetStompel2().IsHardwareActive())
            m->GetStompel2().SetActive(active);
    }
    template <int Lamp>
    [[nodiscard]] float getLED() const {
        const StompelLampSources& s = G == StompelGeneration::Third ? kStompel3Lamps[Lamp] : kStompel2Lamps[Lamp];
        const StompelManagerAU* m = manager.load(std::memory_order_acquire);
        if (m == nullptr) return 0.0f;
        const bool lit = (s.third >= 0 && m->GetStompel3().GetIndicatorCache(s.third) > 0.5f) ||
                         (s.second >= 0 && m->GetStompel2().GetCodeValue(s.second) > 0.5f);
        return lit ? 1.0f : 0.0f;
    }
    // The manager's pedal, unless the second generation drives the instance (its pedal is not mirrored here).
    [[nodiscard]] float getPedal() const {
        const StompelManagerAU* m = manager.load(std::memory_order_acquire);
        if (m == nullptr || G == StompelGeneration::Second) return 0.0f;
        if (!m->GetStompel3().IsHardwareActive() && m->GetStompel2().IsHardwareActive()) return 0.0f;
        return m->GetStompel3().GetCodeValue(kManagerPedal);
    }

    void Process(float* const*, float* const*, int) {}
    void ProcessControl() {}
    static constexpr bool kControlsNothing = true;

    // The instance's manager, found when the unit is activated; null without one.
    std::atomic<StompelManagerAU*> manager{nullptr};
};

using Stompel2DSP = StompelControllerDSP<StompelGeneration::Second>;
using Stompel3DSP = StompelControllerDSP<StompelGeneration::Third>;

inline constexpr ParameterRow<Stompel2DSP> kStompel2Parameters[] = {
    toggle(u"InstanceActive", u"iA", &Stompel2DSP::setInstanceActive)
        .Default(1.0f)
        .Flags(0, ParameterFlag::kAutomatable),
    lamp(u"LED 1", u"l1", &Stompel2DSP::getLED<0>).TwoState(),
    lamp(u"LED 2", u"l2", &Stompel2DSP::getLED<1>).TwoState(),
    lamp(u"LED 3", u"l3", &Stompel2DSP::getLED<2>).TwoState(),
    lamp(u"LED 4", u"l4", &Stompel2DSP::getLED<3>).TwoState(),
    lamp(u"LED 5", u"l5", &Stompel2DSP::getLED<4>).TwoState(),
    lamp(u"LED 6", u"l6", &Stompel2DSP::getLED<5>).TwoState(),
    lamp(u"LED KickDown", u"lK", &Stompel2DSP::getLED<6>).TwoState(),
    lamp(u"Pedal", u"P", &Stompel2DSP::getPedal, TenScaleText),
};

inline constexpr ParameterRow<Stompel3DSP> kStompel3Parameters[] = {
    toggle(u"InstanceActive", u"iA", &Stompel3DSP::setInstanceActive)
        .Default(1.0f)
        .Flags(0, ParameterFlag::kAutomatable),
    lamp(u"LED 1", u"l1", &Stompel3DSP::getLED<0>).TwoState(),
    lamp(u"LED 2", u"l2", &Stompel3DSP::getLED<1>).TwoState(),
    lamp(u"LED 3", u"l3", &Stompel3DSP::getLED<2>).TwoState(),
    lamp(u"LED 4", u"l4", &Stompel3DSP::getLED<3>).TwoState(),
    lamp(u"LED 5", u"l5", &Stompel3DSP::getLED<4>).TwoState(),
    lamp(u"LED 6", u"l6", &Stompel3DSP::getLED<5>).TwoState(),
    lamp(u"LED 7", u"l7", &Stompel3DSP::getLED<6>).TwoState(),
    lamp(u"LED 8", u"l8", &Stompel3DSP::getLED<7>).TwoState(),
    lamp(u"LED KickDown", u"lK", &Stompel3DSP::getLED<8>).TwoState(),
    lamp(u"Pedal", u"P", &Stompel3DSP::getPedal, TenScaleText),
};

template <class D, const auto& Rows>
class StompelControllerAU final : public ComponentAudio<D> {
public:
    bool Activate() override {
        this->data.manager.store(FindStompelManager(this->GetDatabase()), std::memory_order_release);
        return ComponentAudio<D>::Activate();
    }
    void Deactivate() override {
        this->data.manager.store(nullptr, std::memory_order_release);
        ComponentAudio<D>::Deactivate();
    }
    void CreateParameters() override {
        ComponentAudioBase::CreateParameters();
        rows.CreateAll(*this);
    }
    void SetDefaults() override { rows.SetDefaults(*this); }
    // Nothing to do on the audio: the unit runs at control steps only.
    [[nodiscard]] ComponentAudioBase::ProcessFunction GetProcessFunction() const override { return nullptr; }

private:
    // The lamps and the pedal read nothing but the manager's data and its interfaces: while their change counts
    // stand, they show what they showed.
    bool DisplaysMayHaveChanged() override {
        const StompelManagerAU* m = this->data.manager.load(std::memory_order_acquire);
        const std::uint32_t changes = m != nullptr ? m->CountDisplayChanges() : 0;
        if (shown && m == shownManager && changes == shownChanges) return false;
        shown = true;
        shownManager = m;
        shownChanges = changes;
        return true;
    }

    ParameterTableAdaptors<MonoTarget<D>, D, std::size(Rows)> rows{Rows};
    // Audio thread: what the last publish read from.
    bool shown = false;
    const StompelManagerAU* shownManager = nullptr;
    std::uint32_t shownChanges = 0;
};

// Every size shows the whole board; the live page shows the live board.
inline constexpr ComponentViews kStompel2Views{.small = &MakeView<Stompel2MidUI>,
                                               .mid = &MakeView<Stompel2MidUI>,
                                               .big = &MakeView<Stompel2MidUI>,
                                               .live = &MakeView<Stompel2LiveUI>};
inline constexpr ComponentViews kStompel3Views{.small = &MakeView<Stompel3MidUI>,
                                               .mid = &MakeView<Stompel3MidUI>,
                                               .big = &MakeView<Stompel3MidUI>,
                                               .live = &MakeView<Stompel3LiveUI>};

inline constexpr ComponentTypeRow kStompel2Type{.typeId = kStompel2ComponentType,
                                                .displayName = u"Stompel 2",
                                                .category = u"Hidden",
                                                .pictureId = 489,
                                                .largePictureId = 509,
                                                .smallForm = kStompel2View.midForm,
                                                .midForm = kStompel2View.midForm,
                                                .bigForm = kStompel2View.midForm,
                                                .powerSwitch = false,
                                                .views = &kStompel2Views};
inline constexpr ComponentTypeRow kStompel3Type{.typeId = kStompel3ComponentType,
                                                .displayName = u"Stompel 3",
                                                .category = u"Hidden",
                                                .pictureId = 489,
                                                .largePictureId = 509,
                                                .smallForm = kStompel3View.midForm,
                                                .midForm = kStompel3View.midForm,
                                                .bigForm = kStompel3View.midForm,
                                                .powerSwitch = false,
                                                .views = &kStompel3Views};

// Hidden until the user shows them: their boards are the right frame's panel and the live page.
template <const ComponentTypeRow& Row, class AU, int LiveForm>
class StompelControllerComponent final : public TypedComponent<Row, AU> {
public:
    StompelControllerComponent() { this->SetVisible(false); }
    void SetViewMode(ViewMode) override { Component::SetViewMode(ViewMode::Mid); }
    bool IsFixed() const override { return true; }
    bool AcceptsPredecessor(const Component*) const override { return false; }
    bool IsStereoCapable() const override { return false; }
    int GetLiveFormNumber() const override { return LiveForm; }
};

using Stompel2Component =
    StompelControllerComponent<kStompel2Type, StompelControllerAU<Stompel2DSP, kStompel2Parameters>,
                               kStompel2View.liveForm>;
using Stompel3Component =
    StompelControllerComponent<kStompel3Type, StompelControllerAU<Stompel3DSP, kStompel3Parameters>,
                               kStompel3View.liveForm>;

} // namespace MV::TAV::COMP
