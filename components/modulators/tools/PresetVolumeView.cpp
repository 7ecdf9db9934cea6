/*
 * Runs a strip whose knob and learn button act on another component's parameters. BindControls
 * looks up Audio Out in the rack and attaches the two controls to it; without one they stay
 * unbound. Each OnTimer tick then takes the peaks from the component's own audio unit, feeds the
 * meters and lets the clip marks follow them.
 */
#include "components/modulators/tools/PresetVolumeView.h"

#include "components/framework/Component.h"
#include "components/framework/Parameter.h"
#include "components/framework/ui/CapsulePoller.h"
#include "components/modulators/stages/AudioOut.h"
#include "components/modulators/stages/StageViews.h"
#include "components/modulators/tools/PresetVolume.h"
#include "gui/controls/meters/LevelMeter.h"
#include "rack/model/Rack.h"

namespace MV::TAV::COMP {

namespace {

// A control that is missing or of another type, or a parameter that was not found, leaves the view
// as it was.
void BindForeign(ComponentUI& view, std::int32_t id, ParameterBase* parameter) {
    auto* poller = dynamic_cast<GUI::CapsulePoller*>(view.GetControl(id));
    if (poller == nullptr || parameter == nullptr) return;
    poller->SetCapsule(parameter);
    view.AddBinding(*poller);
    view.SetControlAutomationIndex(id, *parameter);
}

} // namespace

void PresetVolumeSmallUI::BindControls() {
    const DB::Rack* rack = GetRack();
    const Component* out = rack != nullptr ? rack->GetComponentOfType(kAudioOutType.typeId) : nullptr;
    ComponentAudioBase* unit = out != nullptr ? out->GetAudio() : nullptr;
    if (unit != nullptr) {
        BindForeign(*this, PresetVolumeControl::kVolume, unit->FindParameterById(u"PV"));
        BindForeign(*this, PresetVolumeControl::kLearn, unit->FindParameterByName(u"Learn Volume"));
        RefreshControls();
    }
    for (std::int32_t id : {PresetVolumeControl::kLeftMeter, PresetVolumeControl::kRightMeter})
        if (auto* meter = dynamic_cast<GUI::LevelMeter*>(GetControl(id)))
            meter->SetClipLevel(PresetVolumeControl::kClipLevel);
    SetControlShown(PresetVolumeControl::kLeftClip, false);
    SetControlShown(PresetVolumeControl::kRightClip, false);
}

void PresetVolumeSmallUI::OnTimer(std::int32_t elapsed) {
    ComponentUI::OnTimer(elapsed);
    // The strip's own peaks, after the preset volume: what its learning aims at, before the master volume.
    auto* unit =
        dynamic_cast<PresetVolumeComponentAU*>(GetComponent() != nullptr ? GetComponent()->GetAudio() : nullptr);
    if (unit == nullptr) return;
    float left = 0.0f, right = 0.0f;
    // Taking the peaks also resets them, so each tick gets the loudest sample since the last one,
    // and a second reader would take peaks away from these meters.
    unit->GetData().TakePeaks(left, right);
    ShowPeak(*this, PresetVolumeControl::kLeftMeter, left);
    ShowPeak(*this, PresetVolumeControl::kRightMeter, right);
    const auto clipped = [this](std::int32_t meterId) {
        const auto* meter = dynamic_cast<const GUI::LevelMeter*>(GetControl(meterId));
        return meter != nullptr && meter->GetClipHold() > 0;
    };
    // Set after ShowPeak, so that the marks go by the meters as this tick left them. A mark stays
    // up while its meter's clip hold is above zero.
    SetControlShown(PresetVolumeControl::kLeftClip, clipped(PresetVolumeControl::kLeftMeter));
    SetControlShown(PresetVolumeControl::kRightClip, clipped(PresetVolumeControl::kRightMeter));
}

} // namespace MV::TAV::COMP
