// The saturation characteristics of the echo units, as anchor points on 256-entry tables. Between the points the
// generator draws the smoothest monotone curve.

#include "dsp/curves/CurveRows.h"

namespace MV::DSP::WaveShapingTables {
namespace {

// Tape saturation. The record head works about entry 148.7 (the bias), where the curve rises by 1/46.6 per entry
// (1 / (256 * 0.182)): unity gain for the record level the echo scales its input to. It bends over softly, a little
// earlier on the positive side than on the negative one, which gives tape its even harmonics.
constexpr CurvePoint kRE201Points[] = {
    {0, -1.2811},   {24, -1.2586},  {48, -1.2102},  {72, -1.1094},  {96, -0.9128}, {112, -0.7046},
    {124, -0.5034}, {136, -0.2691}, {144, -0.1008}, {148, -0.0150}, {152, 0.0709}, {160, 0.2391},
    {172, 0.4690},  {188, 0.7104},  {208, 0.9028},  {232, 1.0184},  {255, 1.0660},
};

// The bucket-brigade stage: it inverts. About its working point, entry 123.9, it falls by 1/(1.7 * 63.28) per entry
// (the input scale and output gain of the delay's distortion), so that the stage is unity-gain for small signals;
// it flattens towards the rails, harder on the positive input side.
constexpr CurvePoint kMemoryManDistPoints[] = {
    {0, 0.7027},    {24, 0.6481},   {48, 0.5606},   {64, 0.4784},   {80, 0.3747},   {96, 0.2503},
    {108, 0.1461},  {116, 0.0733},  {124, -0.0009}, {132, -0.0750}, {140, -0.1472}, {152, -0.2485},
    {168, -0.3644}, {184, -0.4550}, {208, -0.5472}, {232, -0.6001}, {255, -0.6280},
};

constexpr double kSixteenBit = 1.0 / 65536.0;

} // namespace

const CurveRow kRE201Curve{CurveId::RE201, "RE201", 256, CurveShape::Monotone, kSixteenBit, kRE201Points};
const CurveRow kMemoryManDistCurve{CurveId::MemoryManDist, "MemoryManDist", 256,
                                   CurveShape::Monotone,   kSixteenBit,     kMemoryManDistPoints};

} // namespace MV::DSP::WaveShapingTables
