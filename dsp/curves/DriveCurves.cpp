// The clipping characteristics of the drive pedals, as anchor points on 256-entry tables. Between the points the
// generator draws the smoothest monotone curve; the points themselves are the measured values.

#include "dsp/curves/CurveRows.h"

namespace MV::DSP::WaveShapingTables {
namespace {

// The overdrive's diode pair: steep about the centre (0.0485 per entry), flat towards both ends, the negative side
// reaching a little further.
constexpr CurvePoint kTS9Points[] = {
    {0, -0.66619873},   {64, -0.617950439}, {112, -0.487762451}, {120, -0.3401}, {124, -0.1883},     {126, -0.0965},
    {127, -0.0485},     {128, 0.0},         {129, 0.0483},       {130, 0.0958},  {132, 0.1855},      {136, 0.3309},
    {144, 0.468933105}, {160, 0.5434},      {192, 0.59979248},   {224, 0.6296},  {255, 0.649353027},
};

constexpr double kSixteenBit = 1.0 / 65536.0;

} // namespace

const CurveRow kTS9Curve{CurveId::TS9, "TS9", 256, CurveShape::Monotone, kSixteenBit, kTS9Points};

} // namespace MV::DSP::WaveShapingTables
