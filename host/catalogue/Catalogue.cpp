#include "host/catalogue/Catalogue.h"

#include "components/amps/Amps.h"
#include "components/effects/distortion/Distortions.h"
#include "components/effects/dynamics/Dynamics.h"
#include "components/effects/eq/Equalizers.h"
#include "components/effects/modulation/Modulation.h"
#include "components/effects/reverbs/ReverbsAndDelays.h"
#include "components/modulators/modifiers/Modifiers.h"
#include "components/modulators/stages/Stages.h"
#include "components/recorders/loopstation/LoopStation.h"
#include "dsp/base/DspLibrary.h"
#include "gp/system/LibraryStartup.h"
#include "gp/system/Version.h"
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
    TAV::COMP::RegisterModifiers(*this);
    TAV::COMP::RegisterSubCabinets(*this);
    TAV::COMP::RegisterStages(*this);
    TAV::COMP::RegisterLoopStation(*this);
    TAV::COMP::RegisterHiddenTools(*this);
}

bool StartLibraries() {
    if (!GP::InitGPLibrary(GP::MakeApplicationCode("MvT4"), u"Tolvar 4", GP::kGPLibraryVersion, kBuild)) return false;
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

void StopLibraries() {
    DSP::ExitDSPLibrary();
    GP::ExitXmlLibrary();
    GP::ExitGPLibrary();
}

} // namespace MV::HOST
