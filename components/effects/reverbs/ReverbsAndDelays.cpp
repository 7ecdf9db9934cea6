/*
 * Names the FDN28 reverb's programs for its readout and hands the registry one descriptor for each
 * reverb and delay type listed. The two parts are independent: the first serves value texts, the
 * second fills the catalogue.
 */
#include "components/effects/reverbs/ReverbsAndDelays.h"

#include "components/effects/delays/DelayMan.h"
#include "components/effects/delays/DualDelay.h"
#include "components/effects/delays/GrainDelay.h"
#include "components/effects/delays/PsycheDelayic.h"
#include "components/effects/delays/SpaceTape.h"
#include "components/effects/delays/TQ6Delay.h"
#include "components/effects/reverbs/FDN28Reverb.h"
#include "components/effects/reverbs/IceVerb.h"
#include "components/effects/reverbs/SpringReverb.h"
#include "components/effects/reverbs/StudioReverb.h"
#include "rack/registry/ComponentsDatabase.h"

#include <algorithm>

namespace MV::TAV::COMP {

void FDN28ReverbProgramText(float normalised, std::u16string& out, const Component*) {
    constexpr int kLast = DSP::FDN28Reverb::kPresets - 1;
    const float eighths = normalised * static_cast<float>(DSP::FDN28Reverb::kPresets);
    // Truncation takes program 3, at 3 / 7, from 3.43 to 3; the top of the travel gives 8 and is
    // clamped to 7. NaN and infinity become program 0, since casting them to int is undefined.
    const int program = std::isfinite(eighths) ? std::clamp(static_cast<int>(eighths), 0, kLast) : 0;
    const char* name = DSP::FDN28Reverb::PresetName(program);
    // Widens the name char by char, which suits plain ASCII names.
    out.assign(name, name + std::char_traits<char>::length(name));
}

// A new type needs its include above and a line at its catalogue position here.
void RegisterReverbsAndDelays(DB::ComponentsDatabase& registry) {
    registry.RegisterDescriptor(MakeDescriptor<SpringReverb>());
    registry.RegisterDescriptor(MakeDescriptor<StudioReverb>());
    registry.RegisterDescriptor(MakeDescriptor<SpaceTape>());
    registry.RegisterDescriptor(MakeDescriptor<DelayMan>());
    registry.RegisterDescriptor(MakeDescriptor<PsycheDelayic>());
    registry.RegisterDescriptor(MakeDescriptor<TQ6Delay>());
    registry.RegisterDescriptor(MakeDescriptor<GrainDelay>());
    registry.RegisterDescriptor(MakeDescriptor<FDN28Reverb>());
    registry.RegisterDescriptor(MakeDescriptor<IceVerb>());
    registry.RegisterDescriptor(MakeDescriptor<DualDelay>());
}

} // namespace MV::TAV::COMP
