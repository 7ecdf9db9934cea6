#pragma once
// The curve rows of each family, defined beside their data.

#include "dsp/curves/Curves.h"

namespace MV::DSP::WaveShapingTables {

extern const CurveRow kTS9Curve;
extern const CurveRow kRE201Curve;
extern const CurveRow kMemoryManDistCurve;

} // namespace MV::DSP::WaveShapingTables
