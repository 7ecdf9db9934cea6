#include "host/catalogue/Catalogue.h"

#include "components/amps/Amps.h"
#include "components/amps/cabinets/CabinetHead.h"
#include "components/effects/distortion/Distortions.h"
#include "components/effects/dynamics/Dynamics.h"
#include "components/effects/eq/Equalizers.h"
#include "components/effects/modulation/Modulation.h"
#include "components/effects/reverbs/ReverbsAndDelays.h"
#include "components/modulators/footcontrollers/FootControllers.h"
#include "components/modulators/footcontrollers/MVRemotePanel.h"
#include "components/modulators/footcontrollers/StompelController.h"
#include "components/modulators/footcontrollers/StompelManager.h"
#include "components/modulators/modifiers/Modifiers.h"
#include "components/modulators/stages/AudioIn.h"
#include "components/modulators/stages/AudioOut.h"
#include "components/modulators/stages/Stages.h"
#include "components/modulators/tools/AmpAnalyser.h"
#include "components/modulators/tools/Container.h"
#include "components/modulators/tools/Metronom.h"
#include "components/modulators/tools/PresetVolume.h"
#include "components/modulators/tools/SplitParts.h"
#include "components/modulators/tools/Tools.h"
#include "components/modulators/tools/Tuner.h"
#include "components/recorders/Recorders.h"
#include "components/recorders/loopstation/LoopStation.h"
#include "components/recorders/tapedeck/TapeDeck1.h"
#include "components/recorders/tapedeck/TapeDeck2.h"
#include "dsp/base/DspLibrary.h"
#include "gp/settings/Registry.h"
#include "gp/system/LibraryStartup.h"
#include "gp/system/Version.h"
#include "gp/text/Convert.h"
#include "gp/xml/XmlDocument.h"
#include "media/stream/AudioFormatRegistry.h"

namespace MV::HOST {

namespace {
constexpr std::uint32_t kBuild = GP::kBuildSeries | GP::kPlugInBuildNumber;
}

void TolvarCatalogue::RegisterComponentTypes() {
    TAV::COMP::RegisterAmps(*this);
    TAV::COMP::RegisterDistortions(*this);
    TAV::COMP::RegisterModulationEffects(*this);
    TAV::COMP::RegisterEqualizers(*this);
    TAV::COMP::RegisterDynamics(*this);
    TAV::COMP::RegisterReverbsAndDelays(*this);
    TAV::COMP::RegisterLoopStation(*this); // the first of the tools
    TAV::COMP::RegisterTools(*this);
    TAV::COMP::RegisterModifiers(*this);
    RegisterHidden();
}

// The types the component box never offers, which the rack, the cabinet head and the splits create themselves. The
// families' register functions group them by kind; the catalogue's order runs across the families.
void TolvarCatalogue::RegisterHidden() {
    using namespace TAV::COMP;
    RegisterDescriptor(MakeDescriptor<Cabinet>());
    RegisterDescriptor(MakeDescriptor<AudioInComponent>());
    RegisterDescriptor(MakeDescriptor<AudioOutComponent>());
    RegisterDescriptor(MakeDescriptor<TunerComponent>());
    RegisterDescriptor(MakeDescriptor<MVRemotePanel>());
    RegisterDescriptor(MakeDescriptor<Stompel2Component>());
    RegisterDescriptor(MakeDescriptor<Stompel3Component>());
    RegisterDescriptor(MakeDescriptor<StompelManagerComponent>());
    RegisterDescriptor(MakeDescriptor<SplitB>());
    RegisterDescriptor(MakeDescriptor<SplitMix>());
    RegisterDescriptor(MakeDescriptor<Metronom>());
    RegisterDescriptor(MakeDescriptor<CrossOverB>());
    RegisterDescriptor(MakeDescriptor<CrossOverMix>());
    RegisterDescriptor(MakeDescriptor<PresetVolumeComponent>());
    RegisterDescriptor(MakeDescriptor<AmpAnalyser>());
    RegisterDescriptor(MakeDescriptor<TapeDeck1>());
    RegisterDescriptor(MakeDescriptor<TapeDeck2>());
    RegisterDescriptor(MakeDescriptor<GlobalFx>());
}

bool StartLibraries() {
    if (!GP::InitGPLibrary(GP::MakeApplicationCode("MvT4"), kApplicationName, GP::kGPLibraryVersion, kBuild))
        return false;
    if (!GP::InitXmlLibrary(GP::kXmlLibraryVersion, kBuild)) {
        GP::ExitGPLibrary();
        return false;
    }
    if (!DSP::InitDSPLibrary(DSP::kDSPLibraryVersion, kBuild)) {
        GP::ExitXmlLibrary();
        GP::ExitGPLibrary();
        return false;
    }
    // The audio file formats, once for the process.
    MEDIA::RegisterAudioFormats();
    return true;
}

bool OpenApplicationSettings() {
    return GP::InitRegistry(GP::WStringToUtf8(kApplicationName));
}

void StopLibraries() {
    DSP::ExitDSPLibrary();
    GP::ExitXmlLibrary();
    GP::ExitGPLibrary();
}

} // namespace MV::HOST
