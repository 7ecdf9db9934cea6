#pragma once
// The oversampled table clipper of the drive pedals, and its two halves for the pedals that run a whole circuit at
// the higher rate. Each input sample is interpolated to Factor sub-samples (Catmull-Rom over the last four inputs),
// and the sub-samples are decimated by a Catmull-Rom kernel of 4 * Factor - 1 taps with unity gain at DC. At four
// times the rate the clipper delays by 2.75 samples.

#include "dsp/base/Float4.h"

#include "dsp/curves/TableBase.h"

#include <algorithm>
#include <array>

namespace MV::DSP {

// Sub-samples travel in groups of four lanes, the latest in lane 0 of group 0: sub-sample age a (0 the latest of
// this input sample) sits in group a / 4, lane a % 4, at the fraction 1 - a / Factor between u[n-2] and u[n-1].
template <int Factor>
class CatmullRomOversampler {
public:
    static_assert(Factor % 4 == 0, "sub-samples come in four-lane groups");
    static constexpr int kGroups = Factor / 4;
    static constexpr int kRows = Factor; // decimation rows of four: four input samples' worth

    CatmullRomOversampler();

    // Multiplies every interpolation weight of history tap `tap` (0 the newest).
    void ScaleTap(int tap, float factor);
    void Reset();

    // Takes the next input sample and returns its sub-samples.
    std::array<Float4, kGroups> Interpolate(float u) {
        history = ShiftIn(history, u);
        std::array<Float4, kGroups> y;
        const Float4 h0 = history.Broadcast<0>(), h1 = history.Broadcast<1>(), h2 = history.Broadcast<2>(),
                     h3 = history.Broadcast<3>();
        for (int g = 0; g < kGroups; ++g)
            y[g] = interpolation[0][g] * h0 + interpolation[1][g] * h1 + interpolation[2][g] * h2 +
                   interpolation[3][g] * h3;
        return y;
    }

    // Takes the processed sub-samples of this input sample and returns one output sample.
    float Decimate(const std::array<Float4, kGroups>& y) {
        Float4 sum = decimation[0] * y[0];
        for (int g = 1; g < kGroups; ++g)
            sum += decimation[g] * y[g];
        for (int r = kGroups; r < kRows; ++r)
            sum += decimation[r] * rows[r - kGroups];
        for (int r = kRows - kGroups - 1; r >= kGroups; --r)
            rows[r] = rows[r - kGroups];
        for (int g = 0; g < kGroups; ++g)
            rows[g] = y[g];
        return HorizontalSum(sum);
    }

    // Four input samples at once, the oldest in lane 0: the same arithmetic as four rounds of Interpolate, `shape`
    // and Decimate, the history read as broadcasts held from sample to sample and the four decimation sums added
    // across in one transposition. Returns the four output samples, the oldest in lane 0. Four times the rate only.
    template <class Shape>
    Float4 RunFour(Float4 u, Shape&& shape) {
        static_assert(kGroups == 1 && kRows == 4, "one group of sub-samples, three rows of history");
        Float4 h1 = history.Broadcast<0>(), h2 = history.Broadcast<1>(), h3 = history.Broadcast<2>();
        Float4 r0 = rows[0], r1 = rows[1], r2 = rows[2];
        const Float4 newest[4] = {u.Broadcast<0>(), u.Broadcast<1>(), u.Broadcast<2>(), u.Broadcast<3>()};
        Float4 sums[4];
#pragma GCC unroll 4
        for (int k = 0; k < 4; ++k) {
            const Float4 h0 = newest[k];
            const Float4 y = interpolation[0][0] * h0 + interpolation[1][0] * h1 + interpolation[2][0] * h2 +
                             interpolation[3][0] * h3;
            const Float4 shaped = shape(y);
            Float4 sum = decimation[0] * shaped;
            sum += decimation[1] * r0;
            sum += decimation[2] * r1;
            sum += decimation[3] * r2;
            sums[k] = sum;
            r2 = r1, r1 = r0, r0 = shaped;
            h3 = h2, h2 = h1, h1 = h0;
        }
        history = u.Shuffle<3, 2, 1, 0>();
        rows[0] = r0, rows[1] = r1, rows[2] = r2;
        // Lane by lane this is HorizontalSum's (x0 + x1) + (x2 + x3) of each sum.
        Transpose(sums[0], sums[1], sums[2], sums[3]);
        return (sums[0] + sums[1]) + (sums[2] + sums[3]);
    }

private:
    Float4 interpolation[4][kGroups]; // [tap][group]: the weights of history tap i for each sub-sample
    Float4 decimation[kRows];         // row r: weights of the sub-samples 4r .. 4r+3 steps old
    Float4 history;                   // inputs, newest first
    Float4 rows[kRows - kGroups];     // the sub-samples of the previous three input samples
};

// The lookup through a working table: the index is clamped to the table, the fraction taken from the unclamped
// value, so beyond the ends the end segments are extended. NaN reads the first entry.
struct TableShaper {
    Float4 lo, hi;
    const WaveShapingTables::TableEntry* table = nullptr;

    // Bounds from the table's centre index: lo = -centre, hi = lo + size - 1.
    void Bind(const WaveShapingTables::TableBase& t);

    Float4 Shape(Float4 y) const { return Shape(y, lo, hi); }
    // With bounds of one's own, in table steps about the centre.
    Float4 Shape(Float4 y, Float4 low, Float4 high) const {
        const Float4 c = Clamp(y, low, high);
        const Int4 index = Truncate(c - lo);
        Float4 value, slope;
        GatherPairs(&table->value, index, value, slope);
        return value + (y - (ToFloat(index) + lo)) * slope;
    }
    // One value, for circuits that read two tables side by side or run their stages lane by lane.
    float Shape(float y) const { return Shape(y, lo.First(), hi.First()); }
    float Shape(float y, float low, float high) const {
        const float offset = lo.First();
        const float c = std::min(std::max(low, y), high); // NaN takes the low end
        const int index = static_cast<int>(c - offset);
        const WaveShapingTables::TableEntry& e = table[index];
        return e.value + (y - (static_cast<float>(index) + offset)) * e.slope;
    }
};

class TableClipper4x {
public:
    // Takes the table's working entries and centre; call again whenever the table is rebuilt.
    void Bind(const WaveShapingTables::TableBase& table);
    void Reset() { oversampler.Reset(); }

    float Run(float u) {
        const auto y = oversampler.Interpolate(u);
        return oversampler.Decimate({shaper.Shape(y[0] + centreFraction)});
    }
    // Four consecutive samples, the oldest in lane 0: the same results as four calls of Run.
    Float4 RunFour(Float4 u) {
        return oversampler.RunFour(u, [this](Float4 y) { return shaper.Shape(y + centreFraction); });
    }

    // Shapes four table-unit values about the operating point.
    Float4 Shape(Float4 y) const { return shaper.Shape(y); }
    float Lo() const { return shaper.lo.First(); }

private:
    CatmullRomOversampler<4> oversampler;
    TableShaper shaper;
    Float4 centreFraction;
};

} // namespace MV::DSP
