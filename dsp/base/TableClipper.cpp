#include "dsp/base/TableClipper.h"

#include "dsp/base/CatmullRom.h"

namespace MV::DSP {

TableClipper4x::TableClipper4x() {
    for (int i = 0; i < 4; ++i) {
        for (int p = 0; p < 4; ++p)
            interpolation[i].Set(p, CatmullRomWeight(i - 2, 1.0f - static_cast<float>(p) / 4.0f));
    }
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 4; ++i) {
            const int k = i + 1 + 4 * j;
            decimation[j].Set(i, 0.25f * CatmullRomWeight(k / 4 - 2, static_cast<float>(k % 4) / 4.0f));
        }
    }
}

void TableClipper4x::Bind(const WaveShapingTables::TableBase& t) {
    table = t.WorkingTable();
    const float low = -static_cast<float>(t.CentreIndex());
    lo = Float4(low);
    hi = Float4(low + static_cast<float>(t.Size() - 1));
    centreFraction = Float4(t.CentreFraction());
}

void TableClipper4x::Reset() {
    history = Float4(0.0f);
    for (Float4& row : previous)
        row = Float4(0.0f);
}

} // namespace MV::DSP
