#pragma once
// The four-times oversampled table clipper of the drive pedals. Each input sample is interpolated to four
// sub-samples (Catmull-Rom), each is shaped through the working table about its operating point, and the shaped
// sub-samples are decimated by a 15-tap Catmull-Rom kernel with unity gain at DC. Latency: 2.75 samples.

#include "dsp/base/Float4.h"

#include "dsp/curves/TableBase.h"
#include <cstdint>

namespace MV::DSP {

class TableClipper4x {
public:
    TableClipper4x();

    // Takes the table's working entries and centre; call again whenever the table is rebuilt.
    void Bind(const WaveShapingTables::TableBase& table);
    void Reset();

    float Run(float u) {
        history = ShiftIn(history, u);
        const Float4 y = interpolation[0] * history.Broadcast<0>() + interpolation[1] * history.Broadcast<1>() +
                         interpolation[2] * history.Broadcast<2>() + interpolation[3] * history.Broadcast<3>() +
                         centreFraction;
        const Float4 shaped = Shape(y);
        const float d = HorizontalSum(decimation[0] * shaped + decimation[1] * previous[0] +
                                      decimation[2] * previous[1] + decimation[3] * previous[2]);
        previous[2] = previous[1];
        previous[1] = previous[0];
        previous[0] = shaped;
        return d;
    }

    // Shapes four table-unit values; beyond the ends the last segment is extended, and NaN reads the first entry.
    Float4 Shape(Float4 y) const {
        const Float4 c = Clamp(y, lo, hi);
        const Int4 index = Truncate(c - lo);
        Float4 value, slope;
        GatherPairs(&table->value, index, value, slope);
        return value + (y - (ToFloat(index) + lo)) * slope;
    }

    float Lo() const { return lo.First(); }

private:
    Float4 interpolation[4]; // column i: the weights of history tap i for the four phases
    Float4 decimation[4];    // row j: the weights of the shaped sub-samples j samples ago
    Float4 history;          // drive-stage inputs, newest first
    Float4 previous[3];      // shaped sub-samples of the last three samples
    Float4 lo, hi, centreFraction;
    const WaveShapingTables::TableEntry* table = nullptr;
};

} // namespace MV::DSP
