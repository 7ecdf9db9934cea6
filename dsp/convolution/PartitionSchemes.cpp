/*
 * Expands a compact table of families into 185 partition schemes in ascending order of capacity,
 * once during static initialisation. A search by length yields a row number, which the accessor
 * turns into a scheme.
 */
#include "dsp/convolution/PartitionSchemes.h"

#include <vector>

namespace MV::DSP {
namespace {

// Ten families: the fixed leading stages, then a last stage whose count runs over a range.
struct Family {
    std::vector<PartitionStage> leading;
    int lastSize;
    int firstCount;
    int lastCount;
};

// Leading counts put each later stage at three of its own partitions: 128 + 64 * 10 = 768 = 3 *
// 256.
const Family kFamilies[] = {
    {{}, 64, 2, 28},
    {{{64, 10}}, 256, 5, 24},
    {{{64, 22}}, 512, 11, 21},
    {{{64, 10}, {256, 9}}, 1024, 10, 24},
    {{{64, 10}, {256, 21}}, 2048, 11, 27},
    {{{64, 22}, {512, 21}}, 4096, 13, 24},
    {{{64, 10}, {256, 9}, {1024, 21}}, 8192, 11, 27},
    {{{64, 10}, {256, 21}, {2048, 21}}, 16384, 13, 39},
    {{{64, 10}, {256, 9}, {1024, 21}, {8192, 21}}, 65536, 8, 30},
    {{{64, 10}, {256, 21}, {2048, 21}, {16384, 21}}, 131072, 14, 29},
};

std::array<PartitionScheme, kConvolverSchemeCount> BuildSchemes() {
    std::array<PartitionScheme, kConvolverSchemeCount> rows{};
    int row = 0;
    for (const Family& f : kFamilies) {
        // The ranges add up to exactly kConvolverSchemeCount rows, the last holding
        // kConvolverMaxTaps.
        for (int m = f.firstCount; m <= f.lastCount && row < kConvolverSchemeCount; ++m, ++row) {
            PartitionScheme& s = rows[static_cast<std::size_t>(row)];
            s.capacity = kConvolverHeadTaps;
            s.stageCount = 0;
            for (const PartitionStage& st : f.leading) {
                s.stages[static_cast<std::size_t>(s.stageCount++)] = st;
                s.capacity += st.size * st.count;
            }
            s.stages[static_cast<std::size_t>(s.stageCount++)] = {f.lastSize, m};
            s.capacity += f.lastSize * m;
        }
    }
    return rows;
}

// Must stay below kFamilies, which has to be initialised first.
const std::array<PartitionScheme, kConvolverSchemeCount> kSchemes = BuildSchemes();

} // namespace

// The index is unchecked, so -1 from the search must not reach it.
const PartitionScheme& ConvolverPartitionScheme(int row) {
    return kSchemes[static_cast<std::size_t>(row)];
}

// Ascending capacities make the first match the smallest: 1921 taps pass the 1920 row and take
// 2048.
int FindConvolverPartitionScheme(int length) {
    for (int row = 0; row < kConvolverSchemeCount; ++row) {
        if (kSchemes[static_cast<std::size_t>(row)].capacity >= length) return row;
    }
    return -1;
}

} // namespace MV::DSP
