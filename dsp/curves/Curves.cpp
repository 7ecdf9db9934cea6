#include "dsp/curves/Curves.h"

#include "dsp/curves/CurveRows.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <vector>

namespace MV::DSP::WaveShapingTables {
namespace {

constexpr int kCurveCount = static_cast<int>(CurveId::Count);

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

// The anchor points in the domain the shape draws its cubic in, and the way back.
std::vector<CurvePoint> ShapedPoints(const CurveRow& row) {
    std::vector<CurvePoint> p(row.points.begin(), row.points.end());
    if (row.shape == CurveShape::Sinh) {
        for (CurvePoint& q : p)
            q.value = std::asinh(q.value / kSinhScale);
    }
    return p;
}

double Unshape(CurveShape shape, double w) {
    return shape == CurveShape::Sinh ? kSinhScale * std::sinh(w) : w;
}

// The S-curve and the softened knee, each scaled so that the three anchors fix offset, height and centre.
double Sigmoid(double z) {
    return 1.0 / (1.0 + std::exp(-z));
}
double Softplus(double z) {
    return z > 30.0 ? z : std::log1p(std::exp(z));
}

struct FittedShape {
    double a = 0.0, b = 0.0, c = 0.0, k = 1.0;
    double (*unit)(double) = Sigmoid;
    double operator()(double x) const { return a + b * unit(k * (x - c)); }
};

// Fits a + b u(k (x - c)) through the first, middle and last anchor for the row's k. The share of the rise that lies
// before the middle anchor falls monotonically as the centre moves up, so bisection on c finds it; a share outside
// what k allows ends at the nearer limit, which still passes the outer two anchors.
FittedShape FitShape(const CurveRow& row) {
    FittedShape f;
    f.unit = row.shape == CurveShape::Softplus ? Softplus : Sigmoid;
    f.k = row.steepness > 0.0 ? row.steepness : 0.03;
    const CurvePoint& first = row.points.front();
    const CurvePoint& middle = row.points[row.points.size() / 2];
    const CurvePoint& last = row.points.back();
    const double wanted = (middle.value - first.value) / (last.value - first.value);
    auto share = [&](double c) {
        const double u0 = f.unit(f.k * (first.index - c));
        return (f.unit(f.k * (middle.index - c)) - u0) / (f.unit(f.k * (last.index - c)) - u0);
    };
    const double reach = 25.0 / f.k;
    double lo = first.index - reach, hi = last.index + reach;
    for (int i = 0; i < 200; ++i) {
        const double c = 0.5 * (lo + hi);
        (share(c) > wanted ? lo : hi) = c;
    }
    f.c = 0.5 * (lo + hi);
    const double u0 = f.unit(f.k * (first.index - f.c)), u1 = f.unit(f.k * (last.index - f.c));
    f.b = (last.value - first.value) / (u1 - u0);
    f.a = first.value - f.b * u0;
    return f;
}

// A flat end step: the end sample repeats, and a cubic from there (slope 0) joins the fitted curve with its own slope
// some points in, so that the curve keeps its end value and bends without a kink. `side` +1 is the low end, -1 the
// high end.
void FlattenEnd(double* q, int n, const FittedShape& f, int side) {
    constexpr int kJoin = 32;
    const int start = side > 0 ? 0 : n - 1;
    const int from = start + side;       // repeats the end value
    const int to = start + side * kJoin; // where the fitted curve takes over
    const double h = kJoin - 1;
    const double p0 = q[start], p1 = f(to);
    double m1 = side * (f(to + 0.5) - f(to - 0.5)) * h;
    if ((p1 - p0) * m1 < 0.0) m1 = 0.0;
    if (std::fabs(m1) > 3.0 * std::fabs(p1 - p0)) m1 = 3.0 * (p1 - p0);
    for (int k = 0; k < kJoin; ++k) {
        const double t = k / h;
        const double t2 = t * t, t3 = t2 * t;
        q[from + side * k] = (2 * t3 - 3 * t2 + 1) * p0 + (-2 * t3 + 3 * t2) * p1 + (t3 - t2) * m1;
    }
    q[start] = p0;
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
    case CurveId::Rat:
        return kRatCurve;
    case CurveId::MT2:
        return kMT2Curve;
    case CurveId::BigFuzz:
        return kBigFuzzCurve;
    case CurveId::FuzzFace:
        return kFuzzFaceCurve;
    case CurveId::JackhammerDistortion:
        return kJackhammerDistortionCurve;
    case CurveId::JackhammerOverdrive:
        return kJackhammerOverdriveCurve;
    case CurveId::RE201:
        return kRE201Curve;
    case CurveId::MemoryManDist:
        return kMemoryManDistCurve;
    default:
        return ValveCurveDefinition(id);
    }
}

double EvaluateCurve(const CurveRow& row, double index) {
    switch (row.shape) {
    case CurveShape::Monotone:
    case CurveShape::Sinh: {
        const std::vector<CurvePoint> p = ShapedPoints(row);
        return Unshape(row.shape, EvaluateMonotone(p, AnchorSlopes(p), index));
    }
    case CurveShape::Logistic:
    case CurveShape::Softplus:
        return FitShape(row)(std::clamp(index, 0.0, row.size - 1.0));
    }
    return 0.0;
}

const double* CurveSamples(CurveId id) {
    SampledCurve& curve = SampledCurves()[static_cast<std::size_t>(id)];
    std::call_once(curve.built, [&] {
        const CurveRow& row = CurveDefinition(id);
        const bool cubic = row.shape == CurveShape::Monotone || row.shape == CurveShape::Sinh;
        const std::vector<CurvePoint> p = ShapedPoints(row);
        const std::vector<double> slope = AnchorSlopes(p);
        const FittedShape fitted = cubic ? FittedShape{} : FitShape(row);
        std::vector<double>& q = curve.samples;
        q.resize(static_cast<std::size_t>(row.size) + 1);
        for (int i = 0; i < row.size; ++i) {
            const double v = cubic ? Unshape(row.shape, EvaluateMonotone(p, slope, i)) : fitted(i);
            q[i] = cubic ? Quantise(v, row.quantum) : v;
        }
        if (!cubic) {
            if (static_cast<int>(row.flat) & static_cast<int>(FlatEnds::Low))
                FlattenEnd(q.data(), row.size, fitted, +1);
            if (static_cast<int>(row.flat) & static_cast<int>(FlatEnds::High))
                FlattenEnd(q.data(), row.size, fitted, -1);
            for (int i = 0; i < row.size; ++i)
                q[i] = Quantise(q[i], row.quantum);
        }
        q[row.size] = q[row.size - 1];
    });
    return curve.samples.data();
}

} // namespace MV::DSP::WaveShapingTables
