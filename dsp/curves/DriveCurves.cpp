// The clipping characteristics of the drive pedals, as anchor points on 256-entry tables. Between the points the
// generator draws the smoothest monotone curve; the points themselves are the measured values. The clipping curves
// end in a flat segment at both ends (an end point given twice): the clippers extend the end segments, and at full
// drive a signal runs thousands of steps beyond the table.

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

// The op-amp distortion's silicon pair behind a gain stage: nearly straight (0.0213 per entry) across the middle,
// a firm knee about a third of the way out, then a slow approach to its two limits.
constexpr CurvePoint kRatPoints[] = {
    {0, -0.6007},   {1, -0.6007},   {32, -0.5868},  {64, -0.5575}, {88, -0.5170}, {96, -0.4926}, {104, -0.4180},
    {112, -0.3096}, {120, -0.1523}, {127, -0.0105}, {128, 0.0109}, {136, 0.1756}, {144, 0.3308}, {152, 0.4390},
    {160, 0.5133},  {168, 0.5400},  {192, 0.5779},  {224, 0.6045}, {254, 0.6205}, {255, 0.6205},
};

// The metal distortion's diodes: a straight middle (0.0187 per entry) slightly off centre, and a rounder knee than
// the op-amp distortion's, reaching further out.
constexpr CurvePoint kMT2Points[] = {
    {0, -0.7842},   {1, -0.7842},   {32, -0.7598}, {64, -0.7074}, {96, -0.5404}, {104, -0.4308},
    {112, -0.2812}, {120, -0.1311}, {127, 0.0014}, {128, 0.0201}, {136, 0.1721}, {144, 0.3213},
    {152, 0.4573},  {160, 0.5670},  {192, 0.7133}, {224, 0.7640}, {254, 0.7838}, {255, 0.7838},
};

// The two-stage fuzz's transistor feedback: odd about the middle of the table, growing by about 6 % per entry
// towards both ends, so that small signals pass almost nothing and large ones are pushed hard.
constexpr CurvePoint kBigFuzzPoints[] = {
    {0, -0.2352},   {31, -0.03652},  {32, -0.03438}, {63, -0.00525}, {64, -0.00494}, {95, -0.00068},
    {96, -0.00064}, {127, -6.5e-06}, {128, 6.5e-06}, {159, 0.00064}, {160, 0.00068}, {191, 0.00494},
    {192, 0.00525}, {223, 0.03438},  {224, 0.03652}, {255, 0.2352},
};

// The single-transistor fuzz's collector voltage: all negative, straight (0.0416 per entry) over most of the
// range, cut off softly at the bottom and saturating at the top.
constexpr CurvePoint kFuzzFacePoints[] = {
    {0, -8.6859},   {1, -8.6859},   {32, -8.5851},  {40, -8.5000},  {48, -8.3000},  {56, -8.0400},  {64, -7.7479},
    {96, -6.4901},  {112, -5.8426}, {125, -5.3109}, {128, -5.1862}, {144, -4.5211}, {160, -3.8531}, {192, -2.5035},
    {208, -1.8240}, {224, -1.1451}, {240, -0.7020}, {254, -0.5195}, {255, -0.5195},
};

// The dual-mode pedal's overdrive clipping: straight (0.0105 per entry) over most of the table, rounding into
// both limits.
constexpr CurvePoint kJackhammerOverdrivePoints[] = {
    {0, -1.0},      {1, -1.0},      {32, -0.9280}, {64, -0.7060}, {96, -0.3620},
    {128, -0.0234}, {130, -0.0025}, {131, 0.0080}, {160, 0.3150}, {192, 0.6529},
    {208, 0.8100},  {224, 0.9482},  {240, 0.9915}, {254, 1.0},    {255, 1.0},
};

// Its distortion clipping: steep about the centre (0.0373 per entry) and squarer, saturating close to the limits.
constexpr CurvePoint kJackhammerDistortionPoints[] = {
    {0, -1.0},      {1, -1.0},      {48, -0.9770}, {96, -0.8335}, {104, -0.7700}, {112, -0.6300},
    {120, -0.4480}, {128, -0.1367}, {132, 0.0137}, {136, 0.1601}, {144, 0.4400},  {152, 0.6480},
    {160, 0.7603},  {192, 0.9335},  {224, 0.9862}, {254, 1.0},    {255, 1.0},
};

constexpr double kSixteenBit = 1.0 / 65536.0;

} // namespace

const CurveRow kTS9Curve{CurveId::TS9, "TS9", 256, CurveShape::Monotone, kSixteenBit, kTS9Points};
const CurveRow kRatCurve{CurveId::Rat, "Rat", 256, CurveShape::Monotone, 0.0, kRatPoints};
const CurveRow kMT2Curve{CurveId::MT2, "MT2", 256, CurveShape::Monotone, 0.0, kMT2Points};
const CurveRow kBigFuzzCurve{CurveId::BigFuzz, "BigFuzz", 256, CurveShape::Sinh, 0.0, kBigFuzzPoints};
const CurveRow kFuzzFaceCurve{CurveId::FuzzFace, "FuzzFace", 256, CurveShape::Monotone, 0.0, kFuzzFacePoints};
const CurveRow kJackhammerDistortionCurve{
    CurveId::JackhammerDistortion, "JackhammerDistortion", 256, CurveShape::Monotone, 0.0, kJackhammerDistortionPoints};
const CurveRow kJackhammerOverdriveCurve{
    CurveId::JackhammerOverdrive, "JackhammerOverdrive", 256, CurveShape::Monotone, 0.0, kJackhammerOverdrivePoints};

} // namespace MV::DSP::WaveShapingTables
