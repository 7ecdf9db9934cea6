/*
 * Prepares what the header's span loop reads: fixed weights, table bounds and cleared history.
 * Bind must come before the first run, as the table pointer starts null.
 */
#include "dsp/base/SpanClipper.h"

#include "dsp/base/CatmullRom.h"

#include <algorithm>
#include <cstring>

namespace MV::DSP {

SpanClipper4x::SpanClipper4x() {
    for (int tap = 0; tap < 4; ++tap)
        for (int p = 0; p < 4; ++p)
            std::fill_n(interpolation[tap][p], kWeightLanes,
                        static_cast<float>(CatmullRomWeight(tap - 2, 1.0f - static_cast<float>(p) / 4.0f)));
    for (int r = 0; r < 4; ++r) {
        for (int p = 0; p < 4; ++p) {
            // k runs from 1 to 16 quarter-samples across the kernel; r = 1, p = 3 gives 8, its
            // centre.
            const int k = p + 1 + 4 * r;
            std::fill_n(decimation[r][p], kWeightLanes,
                        static_cast<float>(CatmullRomWeight(k / 4 - 2, static_cast<float>(k % 4) / 4.0f) / 4.0f));
        }
    }
}

void SpanClipper4x::Bind(const WaveShapingTables::TableBase& t) {
    table = t.WorkingTable();
    lo = -static_cast<float>(t.CentreIndex());
    hi = lo + static_cast<float>(t.Size() - 1);
    centreFraction = t.CentreFraction();
}

void SpanClipper4x::Reset() {
    // Both histories feed the next three outputs, so they are cleared together.
    std::fill_n(history, 3, 0.0f);
    std::fill_n(&shaped[0][0], 12, 0.0f);
}

} // namespace MV::DSP
