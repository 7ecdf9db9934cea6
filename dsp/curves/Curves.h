#pragma once
// The transfer curves of the clipping stages: each is one row of anchor points in a readable table, from which one
// deterministic generator makes the sampled curve. The working tables of the pedal and amplifier models are built
// from these samples (TableBase).

#include "dsp/curves/TableBase.h"

#include <span>

namespace MV::DSP::WaveShapingTables {

enum class CurveId : int {
    TS9,
    RE201,
    MemoryManDist,
};

struct CurvePoint {
    int index;
    double value;
};

enum class CurveShape : int {
    // Shape-preserving cubic through the points: monotone where the points are, flat beyond the last turn.
    Monotone,
};

struct CurveRow {
    CurveId id;
    const char* name;
    int size; // samples; the generator writes size + 1, the last one repeating the end
    CurveShape shape;
    double quantum; // values are rounded to multiples of this; 0 keeps them exact
    std::span<const CurvePoint> points;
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
using RE201 = CurveTable<CurveId::RE201>;
using MemoryManDist = CurveTable<CurveId::MemoryManDist>;

} // namespace MV::DSP::WaveShapingTables
