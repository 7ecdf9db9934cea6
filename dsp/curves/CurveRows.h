#pragma once
// The curve rows of each family, defined beside their data.

#include "dsp/curves/Curves.h"

namespace MV::DSP::WaveShapingTables {

extern const CurveRow kTS9Curve;

// The valve curves of the amplifier models, one row per id from UeberschallInput on.
const CurveRow& ValveCurveDefinition(CurveId id);

} // namespace MV::DSP::WaveShapingTables
