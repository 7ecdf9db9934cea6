/*
 * Computes the oversampler's weights once at construction and binds shapers to their tables; Reset
 * clears only samples, so weights changed by ScaleTap outlast it.
 */
#include "dsp/base/TableClipper.h"

#include "dsp/base/CatmullRom.h"

namespace MV::DSP {

template <int Factor>
CatmullRomOversampler<Factor>::CatmullRomOversampler() {
    const float f = static_cast<float>(Factor);
    for (int i = 0; i < 4; ++i) {
        for (int a = 0; a < Factor; ++a)
            interpolation[i][a / 4].Set(a % 4, CatmullRomWeight(i - 2, 1.0f - static_cast<float>(a) / f));
    }
    for (int r = 0; r < kRows; ++r) {
        for (int i = 0; i < 4; ++i) {
            // k is the sub-sample's age plus one: at Factor 4, k = 7 gives index -1 and fraction
            // 0.75, and the last, 16, gives index 2 and fraction 0.
            const int k = i + 1 + 4 * r;
            decimation[r].Set(i, CatmullRomWeight(k / Factor - 2, static_cast<float>(k % Factor) / f) / f);
        }
    }
    Reset();
}

template <int Factor>
void CatmullRomOversampler<Factor>::ScaleTap(int tap, float factor) {
    for (Float4& w : interpolation[tap])
        w *= Float4(factor);
}

template <int Factor>
void CatmullRomOversampler<Factor>::Reset() {
    history = Float4(0.0f);
    for (Float4& row : rows)
        row = Float4(0.0f);
}

// The constructor and Reset are defined here, so another Factor links only with its own line.
template class CatmullRomOversampler<4>;
template class CatmullRomOversampler<8>;

void TableShaper::Bind(const WaveShapingTables::TableBase& t) {
    table = t.WorkingTable();
    const float low = -static_cast<float>(t.CentreIndex());
    lo = Float4(low);
    hi = Float4(low + static_cast<float>(t.Size() - 1));
}

void TableClipper4x::Bind(const WaveShapingTables::TableBase& t) {
    shaper.Bind(t);
    centreFraction = Float4(t.CentreFraction());
}

} // namespace MV::DSP
