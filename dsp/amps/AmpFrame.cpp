/*
 * Prepares the coefficients that the inline sample loops in the header read: table lanes,
 * resampler weights, output sections, supply rates and grid sections. Sample rate is folded into
 * the output bank and the power section, so a new rate means computing both again, which
 * SetupFrame starts through SetRate and MapCabinet. For a grid section, BilinearPolynomial first
 * turns each polynomial of the node equation into delay coefficients, and SetGridLane then solves
 * them for the two sides of the threshold.
 */
#include "dsp/amps/AmpFrame.h"

#include "dsp/base/CatmullRom.h"
#include "dsp/base/GainTable.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace MV::DSP {

ValveLaneTables::ValveLaneTables()
    : storage(std::make_unique<WaveShapingTables::TableEntry[]>(4 * ValveLanes::kEntries)) {
    lanes.tables = storage.get();
}

// Limits are counted from the operating point: 256 entries with centre index 100 give lower = -100
// and upper = 155. A longer table is cut at kEntries; after a shorter one the rest of the lane's
// block keeps its old entries, which the clamp to upper - lower = n - 1 never reaches.
void ValveLaneTables::Bind(int lane, const WaveShapingTables::TableBase& t, float gain) {
    const int n = std::min(t.Size(), ValveLanes::kEntries);
    std::copy_n(t.WorkingTable(), n, storage.get() + lane * ValveLanes::kEntries);
    lanes.inputScale.Set(lane, t.InputScale() * gain);
    lanes.operatingFraction.Set(lane, t.CentreFraction());
    lanes.feedbackScale.Set(lane, t.Feedback());
    lanes.lower.Set(lane, static_cast<float>(-t.CentreIndex()));
    lanes.upper.Set(lane, static_cast<float>(n - 1 - t.CentreIndex()));
}

// Unlike the lane form this copies no entries, so the working table must outlive the stage's use
// of it, and its size is not cut.
void ValveStage::Bind(const WaveShapingTables::TableBase& t, float gain) {
    table = t.WorkingTable();
    inputScale = t.InputScale() * gain;
    operatingFraction = t.CentreFraction();
    feedbackScale = t.Feedback();
    lower = static_cast<float>(-t.CentreIndex());
    upper = static_cast<float>(t.Size() - 1 - t.CentreIndex());
}

float Oversampler4x::InterpolationWeight(int subSample, int tap) {
    return CatmullRomWeight(tap - 2, static_cast<float>(subSample + 1) * 0.25f);
}

// Lag 0 is the newest sub-sample. Lag 5 gives y = 1.5, hence tap -1 at fraction 0.5. The factor
// 0.25 makes up for summing four sub-samples per input.
float Oversampler4x::DecimationWeight(int lag) {
    const float y = static_cast<float>(lag + 1) * 0.25f;
    const float whole = std::floor(y);
    return 0.25f * CatmullRomWeight(static_cast<int>(whole) - 2, y - whole);
}

Oversampler4x::Oversampler4x() {
    for (int t = 0; t < 4; ++t)
        for (int k = 0; k < 4; ++k)
            up[t].Set(k, InterpolationWeight(k, t));
    // Lanes run oldest to newest while lags count back, hence 3 - k: down[0] lane 3 has lag 0 and
    // down[3] lane 0 has lag 15.
    for (int g = 0; g < 4; ++g)
        for (int k = 0; k < 4; ++k)
            down[g].Set(k, DecimationWeight(4 * g + 3 - k));
}

void Oversampler4x::Reset() {
    history = Float4(0.0f);
    for (Float4& g : group)
        g = Float4(0.0f);
}

void OutputBank::Apply(int type, const CabinetResponseRecord* record, float rate, float level, Factors factors,
                       bool withMultiplier) {
    // Lanes not filled below must be zero, because Process sums all four. The states s1 and s2 are
    // left alone, so a change of cabinet does not cut the sound off.
    b0 = b1 = b2 = a1 = a2 = Float4(0.0f);
    plain = record == nullptr || type == kNoCabinet;
    // States left by a cabinet decay through the general sections; the plain path takes over at the next reset.
    plainAtRest = plain && AllBitsZero(s1) && AllBitsZero(s2);
    firstOrderOnly = !plain && factors.first == 0.0f && factors.second == 0.0f;
    if (plain) {
        b0.Set(2, level);
        b0Sum = level;
        return;
    }
    using C = std::complex<double>;
    const double c = rate * 0.318309873;
    const double minimumIm = c * 0.000311665761;
    // Bilinear map from s to z: s = 0 lands on z = 1, and a negative real part lands inside the
    // unit circle.
    auto map = [c](C s) { return (C(c) + s) / (C(c) - s); };
    // The upper pole of a conjugate pair is kept at least a little off the real axis, the lower one likewise.
    auto pole = [&](ComplexRoot r, bool upperPole) {
        const double im = upperPole ? std::max<double>(r.im, minimumIm) : std::min<double>(r.im, -minimumIm);
        return map(C(r.re, im));
    };
    auto second = [&](int lane, ComplexRoot z1, ComplexRoot z2, ComplexRoot p1, ComplexRoot p2, double g) {
        const C zz1 = map(C(z1.re, z1.im)), zz2 = map(C(z2.re, z2.im));
        // The two tests are complementary, so exactly one pole counts as the upper one even on a
        // tie: two real poles, both with im = 0, are moved to +minimumIm and -minimumIm.
        const C pp1 = pole(p1, p1.im >= p2.im), pp2 = pole(p2, p2.im > p1.im);
        b0.Set(lane, static_cast<float>(g));
        b1.Set(lane, static_cast<float>(-(zz1 + zz2).real() * g));
        b2.Set(lane, static_cast<float>((zz1 * zz2).real() * g));
        a1.Set(lane, static_cast<float>(-(pp1 + pp2).real()));
        a2.Set(lane, static_cast<float>((pp1 * pp2).real()));
    };
    const CabinetResponseRecord& r = *record;
    second(0, r.zero1, r.zero2, r.pole1, r.pole2, r.gain1 * factors.first);
    second(1, r.zero3, r.zero4, r.pole3, r.pole4, r.gain2 * factors.second);
    const double g3 = r.gain3 * factors.firstOrder;
    const C z5 = map(C(r.zero5.re, 0.0)), p5 = map(C(r.pole5.re, 0.0));
    b0.Set(2, static_cast<float>(g3));
    b1.Set(2, static_cast<float>(-z5.real() * g3));
    a1.Set(2, static_cast<float>(-p5.real()));
    const Float4 scale(withMultiplier ? level * r.outputMultiplier : level);
    b0 *= scale;
    b1 *= scale;
    b2 *= scale;
    // Summed only after the scaling, since Process takes its feed-forward part from b0Sum and not
    // from the lanes.
    b0Sum = HorizontalSum(b0);
}

// Every setter ends here and all four results are formed anew, so the knobs may be set in any
// order. Until SetRate gives a period, the ripple, charge and load rates are zero.
void PowerSection::Update() {
    const float mains = mains60 ? 60.0f : 50.0f;
    // A full-wave rectifier charges the reservoir twice in each mains cycle: the phase sweeps its span of 2 at
    // twice the mains frequency.
    rippleIncrement = 4.0f * mains * period;
    gridBias = (biasFactor * variac * k.gridPerVolt - k.gridOffset) * powerInputScale;
    kCharge = period * 1000.0f * DbGain(response * 0.5f + sag - k.chargeDb);
    // Negative because Reservoir::Draw adds kLoad x current.
    kLoad = -period * k.loadScale * DbGain(response * 0.5f - k.loadDb);
}

// Example: p = {1, 2}, order 1, K = 3 gives 1 (1 + 1/z) + 6 (1 - 1/z), so v = {7, -5}. v is
// cleared first and must not overlap p.
void BilinearPolynomial(const double* p, int order, double K, double* v) {
    for (int k = 0; k <= order; ++k)
        v[k] = 0.0;
    double power = 1.0;
    for (int i = 0; i <= order; ++i, power *= K) {
        // (1 - z)^i (1 + z)^(order - i), by repeated multiplication.
        double term[4] = {1.0, 0.0, 0.0, 0.0};
        for (int f = 0; f < order; ++f) {
            const double sign = f < i ? -1.0 : 1.0;
            // Runs downwards so that term[k - 1] still holds its value from before this factor.
            for (int k = f + 1; k > 0; --k)
                term[k] += sign * term[k - 1];
        }
        for (int k = 0; k <= order; ++k)
            v[k] += p[i] * power * term[k];
    }
}

void SetGridLane(GridConductionSection& g, int lane, const double* n, const double* d, const double* m,
                 double conduction, double threshold) {
    const double a0 = d[0];
    const double conducting = conduction * a0 - m[0];
    g.b0.Set(lane, static_cast<float>(n[0]));
    g.b1.Set(lane, static_cast<float>(n[1]));
    g.b2.Set(lane, static_cast<float>(n[2]));
    // Not divided by a0: Process multiplies these by the signal passed on, whose slopes already
    // contain that division.
    g.a1.Set(lane, static_cast<float>(d[1]));
    g.a2.Set(lane, static_cast<float>(d[2]));
    g.c1.Set(lane, static_cast<float>(m[1]));
    g.c2.Set(lane, static_cast<float>(m[2]));
    g.threshold.Set(lane, static_cast<float>(a0 * threshold));
    g.linearSlope.Set(lane, static_cast<float>(1.0 / a0));
    g.conductingSlope.Set(lane, static_cast<float>(conduction / conducting));
    g.conductingOffset.Set(lane, static_cast<float>(-threshold * m[0] / conducting));
    g.loadSlope.Set(lane, static_cast<float>(1.0 / conducting));
    g.loadOffset.Set(lane, static_cast<float>(-threshold * a0 / conducting));
}

} // namespace MV::DSP
