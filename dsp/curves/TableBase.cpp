#include "dsp/curves/TableBase.h"

#include <algorithm>
#include <cmath>

namespace MV::DSP::WaveShapingTables {

TableBase::TableBase(int n)
    : size(n)
    , table(std::make_unique<TableEntry[]>(static_cast<std::size_t>(n))) {}

void TableBase::BuildWorkingTable(bool solve, float bias, float scale, float feedbackFactor, bool feedbackInSolve) {
    const double* q = GetCurve();
    const int n = size;
    const float nf = static_cast<float>(n);
    inputScale = nf * scale;
    const float f = nf * scale * feedbackFactor;
    const float h = feedbackInSolve ? f : 0.0f;
    const float m = nf * bias - h;

    double o = 0.0;
    if (solve) {
        // Walk the piecewise-linear curve to the segment that holds the intersection. A curve that rises faster than
        // the load line can send the walk back and forth between two segments; the walk is bounded and then keeps
        // the point it reached, which lies on one of them.
        auto slopeAt = [&](int i) { return i < n - 1 ? q[i + 1] - q[i] : q[n - 1] - q[n - 2]; };
        for (int guard = 0; guard < 4 * n; ++guard) {
            const double position = m + h * o;
            const int index = std::isfinite(position) ? static_cast<int>(std::clamp(position, 0.0, n - 1.0)) : 0;
            o = q[index];
            const double v = slopeAt(index);
            const double denominator = 1.0 - h * v;
            const double t = denominator != 0.0 ? (m + h * o - index) / denominator : 0.0;
            o += v * t;
            if (!((t < 0.0 && index > 0) || (t >= 1.0 && index < n - 1))) break;
        }
    }
    operatingOutput = static_cast<float>(o);
    feedback = f;
    const double x0 = m + h * o;
    centreIndex = std::isfinite(x0) ? static_cast<int>(std::clamp(static_cast<float>(x0) + 0.5f, -1e6f, 1e6f)) : 0;
    centreFraction = static_cast<float>(x0 - centreIndex);

    for (int i = 0; i < n; ++i) {
        const double slope = i < n - 1 ? q[i + 1] - q[i] : q[n - 1] - q[n - 2];
        table[i] = {static_cast<float>(q[i] - o), static_cast<float>(slope)};
    }
}

} // namespace MV::DSP::WaveShapingTables
