/*
 * Fills drop-down menus from a parameter's value texts, disables a cabinet's volume while it
 * learns, and feeds its meters. ChoiceTableView drives the helpers: menus are filled before the
 * table binds its controls, and learn state and meters are looked at again on each tick.
 */
#include "components/amps/ChoiceViews.h"

#include "components/framework/Component.h"
#include "components/framework/ComponentAudioBase.h"
#include "components/framework/Parameter.h"
#include "gui/controls/meters/LevelMeter.h"
#include "mgl/src/Menus/ButtonMenuControl.h"

#include <algorithm>
#include <cmath>

namespace MV::TAV::COMP {

void FillChoiceMenu(ComponentUI& view, std::int32_t controlId, std::u16string_view longName, int last) {
    auto* menu = dynamic_cast<MGL::ButtonMenuControl*>(view.GetControl(controlId));
    Component* component = view.GetComponent();
    // A last value below 1 is refused because the loop divides by it.
    if (menu == nullptr || component == nullptr || component->GetAudio() == nullptr || last < 1) return;
    const ParameterBase* parameter = component->GetAudio()->FindParameterByName(longName);
    if (parameter == nullptr || parameter->GetTextFunction() == nullptr) return;
    MGL::PopupMenu& entries = menu->GetMenu();
    entries.RemoveAllItems();
    std::u16string text;
    for (int n = 0; n <= last; ++n) {
        text.clear();
        // With last = 2 the normalised values are 0, 0.5 and 1, which JazzEffectText names
        // Vibrato, Off and Chorus.
        parameter->GetTextFunction()(static_cast<float>(n) / static_cast<float>(last), text, component);
        entries.AppendItem(text, nullptr, n);
    }
}

bool IsLearnVolume(const ParameterBase& parameter) {
    return parameter.GetLongName() == kLearnVolumeName;
}

void ShowLearning(ComponentUI& view, std::int32_t volumeControl) {
    const Component* component = view.GetComponent();
    if (component == nullptr || component->GetAudio() == nullptr) return;
    const ParameterBase* learn = component->GetAudio()->FindParameterByName(kLearnVolumeName);
    if (learn == nullptr) return;
    const bool learning = learn->GetValueFloat() >= 0.5f;
    const MGL::Control* volume = view.GetControl(volumeControl);
    // Acts only when the control's state disagrees with the button, so repeated ticks change
    // nothing.
    if (volume != nullptr && volume->IsEnabled() == learning) view.SetControlDisabled(volumeControl, learning);
}

void ShowCabinetMeters(ComponentUI& view) {
    Component* component = view.GetComponent();
    auto* source = dynamic_cast<CabinetMeterSource*>(component != nullptr ? component->GetAudio() : nullptr);
    if (source == nullptr) return;
    const std::int32_t meters[2] = {kCabinetLeftMeter, kCabinetRightMeter};
    // TakePeak resets the peak, so it is called only for a meter that exists. The square root
    // lifts low levels: 0.25 shows as 0.5.
    for (int c = 0; c < 2; ++c)
        if (auto* meter = dynamic_cast<GUI::LevelMeter*>(view.GetControl(meters[c])))
            meter->SetLevel(std::min(1.0f, std::sqrt(std::max(0.0f, source->TakePeak(c)))));
}

} // namespace MV::TAV::COMP
