/*
 * Rebuilds the links of a whole rack list in two passes instead of patching them. The first goes
 * forward through the list and, from each convolution cabinet, walks back to register amplifiers
 * as its listeners; the second returns amplifiers that were not registered to their own output. A
 * component's chain role decides whether it is tried as an amplifier or as a cabinet.
 */
#include "components/amps/cabinets/CabinetLinks.h"

#include "components/amps/amplifiers/AmpAudio.h"
#include "components/framework/Component.h"

#include <algorithm>
#include <vector>

namespace MV::TAV::COMP {

namespace {

int RoleOf(const Component& c) {
    const ComponentAudioBase* unit = c.GetAudio();
    return unit != nullptr ? unit->GetChainRole() : 0;
}

AmpAudioBase* AmpOf(Component& c) {
    return RoleOf(c) == kAmplifierRole ? dynamic_cast<AmpAudioBase*>(c.GetAudio()) : nullptr;
}

DSP::ConvolutionCabBase* ConvolutionOf(Component& c) {
    if (RoleOf(c) != kCabinetRole) return nullptr;
    // The role test also covers a missing audio unit, since RoleOf gives 0 for it.
    return dynamic_cast<DSP::ConvolutionCabBase*>(&c.GetAudio()->GetEmbeddedData());
}

// Switched off by its power switch, or frozen by the plug-in's bypass.
bool IsBypassed(const Component& c) {
    const ComponentAudioBase& unit = *c.GetAudio();
    const ParameterBase* power = unit.FindParameterById(u"Pwr");
    return unit.IsFrozen() || (power != nullptr && !power->GetValueBool());
}

} // namespace

void ForgetAmplifiers(Component& cabinet) {
    if (DSP::ConvolutionCabBase* c = ConvolutionOf(cabinet)) c->ClearAmpSettingsListeners();
}

void RelinkCabinets(Component& member) {
    Component* first = &member;
    while (first->previous != nullptr)
        first = first->previous;

    std::vector<AmpAudioBase*> heard;
    for (Component* c = first; c != nullptr; c = c->next) {
        DSP::ConvolutionCabBase* cabinet = ConvolutionOf(*c);
        if (cabinet == nullptr) continue;
        cabinet->ClearAmpSettingsListeners();
        // Any cabinet ends the walk, convolution or not: in amp 1, cab 1, amp 2, cab 2, the last
        // cabinet reaches only amp 2.
        for (Component* before = c->previous; before != nullptr && RoleOf(*before) != kCabinetRole;
             before = before->previous) {
            AmpAudioBase* amp = AmpOf(*before);
            // A refused amplifier stays out of heard, so the second pass treats it as unlinked.
            if (amp == nullptr || !cabinet->AddAmpSettingsListener(amp)) continue;
            heard.push_back(amp);
        }
        if (IsBypassed(*c))
            cabinet->ResetAmpSettings();
        else
            cabinet->NotifyAmpSettings();
    }
    for (Component* c = first; c != nullptr; c = c->next) {
        AmpAudioBase* amp = AmpOf(*c);
        if (amp == nullptr || std::find(heard.begin(), heard.end(), amp) != heard.end()) continue;
        if (amp->GetCabinetCode() != DSP::kNoCabinet) amp->ApplySettings(DSP::kNoCabinet, nullptr);
    }
}

} // namespace MV::TAV::COMP
