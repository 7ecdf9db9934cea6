#pragma once
// What the views of the dynamics effects add to a plain table view: a gain meter that follows the effect on every
// GUI tick, and the learn button of the gates with its hint.
//
// Threads: GUI thread. The meters read values that the audio thread publishes after each block.

#include "components/framework/Component.h"
#include "components/framework/ui/ViewTable.h"
#include "gui/controls/meters/LevelMeter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace MV::TAV::COMP {

// True while the component's audio runs: its unit sits in the running chain and is switched on. Otherwise nothing
// is processed, and a meter shows no reduction rather than the last value it had.
[[nodiscard]] inline bool IsAudioRunning(const Component& component) {
    const ComponentAudioBase* unit = component.GetAudio();
    return unit != nullptr && unit->IsInChain() && !component.IsAudioOff();
}

// The compressors' meters: m is the gain the effect applies now (1: none); the bar shows the square root of 2 m, so
// that it stands full down to half gain and then falls, at most 1.0.
[[nodiscard]] inline float CompressorMeterLevel(float gain) {
    return std::min(1.0f, std::sqrt(2.0f * std::max(gain, 0.0f)));
}

// The value of a display parameter of the unit, or `otherwise` when it has none of that name.
[[nodiscard]] inline float DisplayValue(const ComponentAudioBase& unit, std::u16string_view longName, float otherwise) {
    const ParameterBase* p = unit.FindParameterByName(longName);
    return p != nullptr ? p->GetNormalized() : otherwise;
}

// A table view whose control MeterId is a level meter showing Level(unit) on every tick while the audio runs, and
// the full bar while it does not. The meter is looked up on each tick, so a reloaded form needs nothing more.
template <const ViewRow& Row, std::int32_t MeterId, float (*Level)(const ComponentAudioBase&)>
class GainMeterView : public TableView<Row> {
public:
    static constexpr std::int32_t kMeterControl = MeterId;

    // A view just opened shows the meter at rest (nothing taken away) until its first tick.
    void BindControls() override {
        TableView<Row>::BindControls();
        if (GUI::LevelMeter* meter = GetMeter()) meter->SetLevel(1.0f);
    }
    void OnTimer(std::int32_t elapsed) override {
        TableView<Row>::OnTimer(elapsed);
        GUI::LevelMeter* meter = GetMeter();
        const Component* component = this->GetComponent();
        if (meter == nullptr || component == nullptr) return;
        meter->SetLevel(IsAudioRunning(*component) ? Level(*component->GetAudio()) : 1.0f);
    }

protected:
    [[nodiscard]] GUI::LevelMeter* GetMeter() { return dynamic_cast<GUI::LevelMeter*>(this->GetControl(MeterId)); }
};

// The learn button of the gates: a switch bound to "Learn", which reads on while the effect listens and falls back
// by itself when it is done. Pressing it while the guitar sounds would learn the notes as noise, hence the hint.
inline constexpr std::int32_t kLearnButtonControl = 107;
inline constexpr char16_t kLearnButtonHint[] = u"Press while not playing to set threshold";

template <class View>
class LearnButtonView : public View {
public:
    void BindControls() override {
        View::BindControls();
        if (MGL::Control* learn = this->GetControl(kLearnButtonControl)) learn->SetHintText(kLearnButtonHint);
    }
};

} // namespace MV::TAV::COMP
