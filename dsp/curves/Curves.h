#pragma once
// The transfer curves of the clipping stages: each is one row of anchor points in a readable table, from which one
// deterministic generator makes the sampled curve. The working tables of the pedal and amplifier models are built
// from these samples (TableBase).

#include "dsp/curves/TableBase.h"

#include <span>

namespace MV::DSP::WaveShapingTables {

enum class CurveId : int {
    TS9,
    Rat,
    MT2,
    BigFuzz,
    FuzzFace,
    JackhammerDistortion,
    JackhammerOverdrive,
    RE201,
    MemoryManDist,
    UeberschallInput,
    UeberschallDrive1,
    UeberschallDrive2,
    UeberschallDrive3,
    UeberschallClean,
    UeberschallCommon,
    UeberschallSplitterP,
    UeberschallSplitterN,
    RectifierA2btoA3a,
    RectifierR_G2atoA2a,
    RectifierG2btoA2b,
    RectifierG5batoA5a,
    RectifierG5batoA5b,
    RectifierR_G7toI67,
    ModPlexiStage1,
    ModPlexiStage2,
    ModPlexiStage3,
    ModPlexiSplitterP,
    ModPlexiSplitterN,
    ModPlexiPowerTube,
    PlexiInItoA1B,
    PlexiA1BtoK2B,
    PlexiG3AtoA3A,
    PlexiG3AtoA3B,
    PlexiG4toIA4,
    JCM800Stage1,
    JCM800Stage2,
    JCM800BoostStage,
    JCM800SplitterP,
    JCM800SplitterN,
    JCM800PowerTube,
    OrangeStage1,
    OrangeStage2,
    OrangeStage3,
    OrangeSplitterP,
    OrangeSplitterN,
    AC30IntoA1a,
    AC30A1atoK2a,
    AC30MixtoA5A,
    AC30MixtoA5B,
    AC30G89toI89,
    BassmanBright1toV11,
    BassmanV11toV28,
    TweedLuxStage1,
    TweedLuxStage2,
    TweedLuxSplitterP,
    TweedLuxSplitterN,
    TweedLuxPowerTube,
    TwinA1atoA1b,
    TwinG7atoA7a,
    TwinG7atoA7b,
    HiWattStage1Norm,
    HiWattStage1Bril,
    HiWattStage2,
    HiWattStage3,
    HiWattSplitterP,
    HiWattSplitterN,
    HiWattPowerTube,
    SVTIntoV16,
    SVTV16toV11,
    SVTR35toV33,
    RectifierGrWkStage1,
    RectifierGrWkStage2,
    RectifierGrWkStage3,
    RectifierGrWkStage4,
    RectifierGrWkSplitterP,
    RectifierGrWkSplitterN,
    RectifierGrWkPowerTube,
    Count, // not a curve: the number of ids
};

struct CurvePoint {
    int index;
    double value;
};

enum class CurveShape : int {
    // Shape-preserving cubic through the points: monotone where the points are, flat beyond the last turn.
    Monotone,
    // The same cubic drawn through asinh(value / kSinhScale): linear within a few kSinhScale of zero, exponential
    // beyond, for curves whose value grows by a constant factor per entry towards the ends.
    Sinh,
    // a + b / (1 + exp(-k (i - c))) through the first, middle and last point, k the row's steepness: the S-curve of a
    // triode or splitter stage swept from cut-off to grid current.
    Logistic,
    // a + b log(1 + exp(k (i - c))) / k through the first, middle and last point: a power valve, convex from cut-off
    // and then straight.
    Softplus,
};

inline constexpr double kSinhScale = 2e-4;

// Ends whose last step is held flat (the first two or the last two samples equal).
enum class FlatEnds : int { None = 0, Low = 1, High = 2, Both = 3 };

struct CurveRow {
    CurveId id;
    const char* name;
    int size; // samples; the generator writes size + 1, the last one repeating the end
    CurveShape shape;
    double quantum; // values are rounded to multiples of this; 0 keeps them exact
    std::span<const CurvePoint> points;
    double steepness = 0.0; // per sample, for the Logistic and Softplus shapes
    FlatEnds flat = FlatEnds::None;
};

const CurveRow& CurveDefinition(CurveId id);

// The sampled curve, built on first use (thread-safe) and kept for the life of the module.
const double* CurveSamples(CurveId id);

// Evaluates a row at a fractional index: the generator itself, for tests and plots.
double EvaluateCurve(const CurveRow& row, double index);

// A waveshaping table over one of the curves.
template <CurveId Id>
class CurveTable final : public TableBase {
public:
    CurveTable()
        : TableBase(CurveDefinition(Id).size) {}
    const double* GetCurve() const override { return CurveSamples(Id); }
};

using TS9 = CurveTable<CurveId::TS9>;
using Rat = CurveTable<CurveId::Rat>;
using MT2 = CurveTable<CurveId::MT2>;
using BigFuzz = CurveTable<CurveId::BigFuzz>;
using FuzzFace = CurveTable<CurveId::FuzzFace>;
using JackhammerDistortion = CurveTable<CurveId::JackhammerDistortion>;
using JackhammerOverdrive = CurveTable<CurveId::JackhammerOverdrive>;
using RE201 = CurveTable<CurveId::RE201>;
using MemoryManDist = CurveTable<CurveId::MemoryManDist>;
using UeberschallInput = CurveTable<CurveId::UeberschallInput>;
using UeberschallDrive1 = CurveTable<CurveId::UeberschallDrive1>;
using UeberschallDrive2 = CurveTable<CurveId::UeberschallDrive2>;
using UeberschallDrive3 = CurveTable<CurveId::UeberschallDrive3>;
using UeberschallClean = CurveTable<CurveId::UeberschallClean>;
using UeberschallCommon = CurveTable<CurveId::UeberschallCommon>;
using UeberschallSplitterP = CurveTable<CurveId::UeberschallSplitterP>;
using UeberschallSplitterN = CurveTable<CurveId::UeberschallSplitterN>;
using RectifierA2btoA3a = CurveTable<CurveId::RectifierA2btoA3a>;
using RectifierR_G2atoA2a = CurveTable<CurveId::RectifierR_G2atoA2a>;
using RectifierG2btoA2b = CurveTable<CurveId::RectifierG2btoA2b>;
using RectifierG5batoA5a = CurveTable<CurveId::RectifierG5batoA5a>;
using RectifierG5batoA5b = CurveTable<CurveId::RectifierG5batoA5b>;
using RectifierR_G7toI67 = CurveTable<CurveId::RectifierR_G7toI67>;
using ModPlexiStage1 = CurveTable<CurveId::ModPlexiStage1>;
using ModPlexiStage2 = CurveTable<CurveId::ModPlexiStage2>;
using ModPlexiStage3 = CurveTable<CurveId::ModPlexiStage3>;
using ModPlexiSplitterP = CurveTable<CurveId::ModPlexiSplitterP>;
using ModPlexiSplitterN = CurveTable<CurveId::ModPlexiSplitterN>;
using ModPlexiPowerTube = CurveTable<CurveId::ModPlexiPowerTube>;
using PlexiInItoA1B = CurveTable<CurveId::PlexiInItoA1B>;
using PlexiA1BtoK2B = CurveTable<CurveId::PlexiA1BtoK2B>;
using PlexiG3AtoA3A = CurveTable<CurveId::PlexiG3AtoA3A>;
using PlexiG3AtoA3B = CurveTable<CurveId::PlexiG3AtoA3B>;
using PlexiG4toIA4 = CurveTable<CurveId::PlexiG4toIA4>;
using JCM800Stage1 = CurveTable<CurveId::JCM800Stage1>;
using JCM800Stage2 = CurveTable<CurveId::JCM800Stage2>;
using JCM800BoostStage = CurveTable<CurveId::JCM800BoostStage>;
using JCM800SplitterP = CurveTable<CurveId::JCM800SplitterP>;
using JCM800SplitterN = CurveTable<CurveId::JCM800SplitterN>;
using JCM800PowerTube = CurveTable<CurveId::JCM800PowerTube>;
using OrangeStage1 = CurveTable<CurveId::OrangeStage1>;
using OrangeStage2 = CurveTable<CurveId::OrangeStage2>;
using OrangeStage3 = CurveTable<CurveId::OrangeStage3>;
using OrangeSplitterP = CurveTable<CurveId::OrangeSplitterP>;
using OrangeSplitterN = CurveTable<CurveId::OrangeSplitterN>;
using AC30IntoA1a = CurveTable<CurveId::AC30IntoA1a>;
using AC30A1atoK2a = CurveTable<CurveId::AC30A1atoK2a>;
using AC30MixtoA5A = CurveTable<CurveId::AC30MixtoA5A>;
using AC30MixtoA5B = CurveTable<CurveId::AC30MixtoA5B>;
using AC30G89toI89 = CurveTable<CurveId::AC30G89toI89>;
using BassmanBright1toV11 = CurveTable<CurveId::BassmanBright1toV11>;
using BassmanV11toV28 = CurveTable<CurveId::BassmanV11toV28>;
using TweedLuxStage1 = CurveTable<CurveId::TweedLuxStage1>;
using TweedLuxStage2 = CurveTable<CurveId::TweedLuxStage2>;
using TweedLuxSplitterP = CurveTable<CurveId::TweedLuxSplitterP>;
using TweedLuxSplitterN = CurveTable<CurveId::TweedLuxSplitterN>;
using TweedLuxPowerTube = CurveTable<CurveId::TweedLuxPowerTube>;
using TwinA1atoA1b = CurveTable<CurveId::TwinA1atoA1b>;
using TwinG7atoA7a = CurveTable<CurveId::TwinG7atoA7a>;
using TwinG7atoA7b = CurveTable<CurveId::TwinG7atoA7b>;
using HiWattStage1Norm = CurveTable<CurveId::HiWattStage1Norm>;
using HiWattStage1Bril = CurveTable<CurveId::HiWattStage1Bril>;
using HiWattStage2 = CurveTable<CurveId::HiWattStage2>;
using HiWattStage3 = CurveTable<CurveId::HiWattStage3>;
using HiWattSplitterP = CurveTable<CurveId::HiWattSplitterP>;
using HiWattSplitterN = CurveTable<CurveId::HiWattSplitterN>;
using HiWattPowerTube = CurveTable<CurveId::HiWattPowerTube>;
using SVTIntoV16 = CurveTable<CurveId::SVTIntoV16>;
using SVTV16toV11 = CurveTable<CurveId::SVTV16toV11>;
using SVTR35toV33 = CurveTable<CurveId::SVTR35toV33>;
using RectifierGrWkStage1 = CurveTable<CurveId::RectifierGrWkStage1>;
using RectifierGrWkStage2 = CurveTable<CurveId::RectifierGrWkStage2>;
using RectifierGrWkStage3 = CurveTable<CurveId::RectifierGrWkStage3>;
using RectifierGrWkStage4 = CurveTable<CurveId::RectifierGrWkStage4>;
using RectifierGrWkSplitterP = CurveTable<CurveId::RectifierGrWkSplitterP>;
using RectifierGrWkSplitterN = CurveTable<CurveId::RectifierGrWkSplitterN>;
using RectifierGrWkPowerTube = CurveTable<CurveId::RectifierGrWkPowerTube>;

} // namespace MV::DSP::WaveShapingTables
