#include "dsp/curves/Curves.h"

#include "dsp/curves/CurveRows.h"

#include <array>
#include <cmath>
#include <mutex>
#include <vector>

namespace MV::DSP::WaveShapingTables {
namespace {

constexpr int kCurveCount = static_cast<int>(CurveId::MemoryManDist) + 1;

// Slopes at the anchor points of a monotone piecewise cubic (Fritsch and Carlson): the harmonic mean of the
// neighbouring secants where they agree in sign, 0 at a turn, and a shape-preserving one-sided estimate at the ends.
std::vector<double> AnchorSlopes(std::span<const CurvePoint> p) {
    const std::size_t n = p.size();
    std::vector<double> secant(n - 1), width(n - 1), slope(n, 0.0);
    for (std::size_t k = 0; k + 1 < n; ++k) {
        width[k] = p[k + 1].index - p[k].index;
        secant[k] = (p[k + 1].value - p[k].value) / width[k];
    }
    if (n == 2) {
        slope[0] = slope[1] = secant[0];
        return slope;
    }
    for (std::size_t k = 1; k + 1 < n; ++k) {
        if (secant[k - 1] * secant[k] <= 0.0) continue;
        const double w1 = 2.0 * width[k] + width[k - 1];
        const double w2 = width[k] + 2.0 * width[k - 1];
        slope[k] = (w1 + w2) / (w1 / secant[k - 1] + w2 / secant[k]);
    }
    auto endSlope = [](double h0, double h1, double d0, double d1) {
        double s = ((2.0 * h0 + h1) * d0 - h0 * d1) / (h0 + h1);
        if (s * d0 <= 0.0)
            s = 0.0;
        else if (d0 * d1 <= 0.0 && std::fabs(s) > std::fabs(3.0 * d0))
            s = 3.0 * d0;
        return s;
    };
    slope[0] = endSlope(width[0], width[1], secant[0], secant[1]);
    slope[n - 1] = endSlope(width[n - 2], width[n - 3], secant[n - 2], secant[n - 3]);
    return slope;
}

double EvaluateMonotone(std::span<const CurvePoint> p, const std::vector<double>& slope, double x) {
    if (x <= p.front().index) return p.front().value;
    if (x >= p.back().index) return p.back().value;
    std::size_t k = 0;
    while (k + 2 < p.size() && x > p[k + 1].index)
        ++k;
    const double h = p[k + 1].index - p[k].index;
    const double t = (x - p[k].index) / h;
    const double t2 = t * t, t3 = t2 * t;
    return (2 * t3 - 3 * t2 + 1) * p[k].value + (t3 - 2 * t2 + t) * h * slope[k] + (-2 * t3 + 3 * t2) * p[k + 1].value +
           (t3 - t2) * h * slope[k + 1];
}

double Quantise(double v, double quantum) {
    return quantum > 0.0 ? std::round(v / quantum) * quantum : v;
}

struct SampledCurve {
    std::once_flag built;
    std::vector<double> samples;
};

std::array<SampledCurve, kCurveCount>& SampledCurves() {
    static std::array<SampledCurve, kCurveCount> curves;
    return curves;
}

} // namespace

const CurveRow& CurveDefinition(CurveId id) {
    switch (id) {
    case CurveId::TS9:
        return kTS9Curve;
    case CurveId::RE201:
        return kRE201Curve;
    case CurveId::MemoryManDist:
        return kMemoryManDistCurve;
    }
    return kTS9Curve;
}

double EvaluateCurve(const CurveRow& row, double index) {
    switch (row.shape) {
    case CurveShape::Monotone:
        return EvaluateMonotone(row.points, AnchorSlopes(row.points), index);
    }
    return 0.0;
}

const double* CurveSamples(CurveId id) {
    SampledCurve& curve = SampledCurves()[static_cast<std::size_t>(id)];
    std::call_once(curve.built, [&] {
        const CurveRow& row = CurveDefinition(id);
        const std::vector<double> slope = AnchorSlopes(row.points);
        curve.samples.resize(static_cast<std::size_t>(row.size) + 1);
        for (int i = 0; i < row.size; ++i)
            curve.samples[i] = Quantise(EvaluateMonotone(row.points, slope, i), row.quantum);
        curve.samples[row.size] = curve.samples[row.size - 1];
    });
    return curve.samples.data();
}

} // namespace MV::DSP::WaveShapingTables
