#pragma once
// The curve rows of each family, defined beside their data.

#include "dsp/curves/Curves.h"

namespace MV::DSP::WaveShapingTables {

extern const CurveRow kTS9Curve;
extern const CurveRow kRatCurve;
extern const CurveRow kMT2Curve;
extern const CurveRow kBigFuzzCurve;
extern const CurveRow kFuzzFaceCurve;
extern const CurveRow kJackhammerDistortionCurve;
extern const CurveRow kJackhammerOverdriveCurve;
extern const CurveRow kRE201Curve;
extern const CurveRow kMemoryManDistCurve;

// The valve curves of the amplifier models, one row per id from UeberschallInput on.
const CurveRow& ValveCurveDefinition(CurveId id);

} // namespace MV::DSP::WaveShapingTables
