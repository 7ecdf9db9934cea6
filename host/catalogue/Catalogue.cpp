#include "host/catalogue/Catalogue.h"

#include "components/amps/Amps.h"
#include "components/effects/distortion/Distortions.h"
#include "components/effects/dynamics/Dynamics.h"
#include "components/effects/eq/Equalizers.h"
#include "components/effects/modulation/Modulation.h"
#include "components/effects/reverbs/ReverbsAndDelays.h"
#include "components/modulators/footcontrollers/FootControllers.h"
#include "components/modulators/modifiers/Modifiers.h"
#include "components/modulators/stages/Stages.h"
#include "components/modulators/tools/AmpAnalyser.h"
#include "components/modulators/tools/Metronom.h"
#include "components/modulators/tools/PresetVolume.h"
#include "components/modulators/tools/Tools.h"
#include "components/modulators/tools/Tuner.h"
#include "components/recorders/Recorders.h"
#include "components/recorders/loopstation/LoopStation.h"
#include "dsp/base/DspLibrary.h"
#include "gp/files/FileOperations.h"
#include "gp/settings/Registry.h"
#include "gp/system/LibraryStartup.h"
#include "gp/system/Version.h"
#include "gp/text/Convert.h"
#include "gp/xml/XmlDocument.h"
#include "media/stream/AudioFormatRegistry.h"

#include <mutex>

namespace MV::HOST {

namespace {
constexpr std::uint32_t kBuild = GP::kBuildSeries | GP::kPlugInBuildNumber;
// The folder of the loop machine's page files and of takes that find no recordings folder.
constexpr std::u16string_view kTemporaryFolderName = u"Morvane-Tolvar";
// Hosts may make and end instances on several threads.
std::mutex gStartsLock;
int gLibraryStarts = 0;
} // namespace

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
// families register their own hidden types; the step's order runs across the families, so the tools that fall
// between them are registered here.
void TolvarCatalogue::RegisterHidden() {
    using namespace TAV::COMP;
    RegisterSubCabinets(*this);
    RegisterStages(*this);
    RegisterDescriptor(MakeDescriptor<TunerComponent>());
    RegisterFootControllers(*this);
    RegisterSplitParts(*this);
    RegisterDescriptor(MakeDescriptor<Metronom>());
    RegisterCrossOverParts(*this);
    RegisterDescriptor(MakeDescriptor<PresetVolumeComponent>());
    RegisterDescriptor(MakeDescriptor<AmpAnalyser>());
    RegisterRecorders(*this);
    RegisterGlobalFx(*this);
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
    // Without it the loop machine pages in the shared /tmp and a take without a recordings folder is not made.
    const std::lock_guard hold(gStartsLock);
    if (gLibraryStarts++ == 0) (void)GP::SetUpTemporaryFolder(kTemporaryFolderName);
    return true;
}

bool OpenApplicationSettings() {
    return GP::InitRegistry(GP::WStringToUtf8(kApplicationName));
}

void StopLibraries() {
    // The folder stays: a take recorded into it is the user's until saved elsewhere, and the page files are gone
    // with their descriptors.
    {
        const std::lock_guard hold(gStartsLock);
        if (gLibraryStarts > 0 && --gLibraryStarts == 0) GP::SetTemporaryFolder({});
    }
    DSP::ExitDSPLibrary();
    GP::ExitXmlLibrary();
    GP::ExitGPLibrary();
}

} // namespace MV::HOST
