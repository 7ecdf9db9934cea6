#pragma once
// The hidden tools every rack creates for itself (the tuner, the metronome, the preset volume and the amp analyser),
// for a test's registry. The catalogue registers the same types among its other hidden ones, in its own order.

#include "components/modulators/tools/AmpAnalyser.h"
#include "components/modulators/tools/Metronom.h"
#include "components/modulators/tools/PresetVolume.h"
#include "components/modulators/tools/Tuner.h"
#include "rack/registry/ComponentsDatabase.h"

namespace MV::TAV::COMP {

inline void RegisterHiddenTools(DB::ComponentsDatabase& registry) {
    registry.RegisterDescriptor(MakeDescriptor<TunerComponent>());
    registry.RegisterDescriptor(MakeDescriptor<Metronom>());
    registry.RegisterDescriptor(MakeDescriptor<PresetVolumeComponent>());
    registry.RegisterDescriptor(MakeDescriptor<AmpAnalyser>());
}

} // namespace MV::TAV::COMP
