#pragma once
// How an impulse response of a given length is split: a direct head of 128 taps, then up to five stages of uniform
// partitions whose size grows from stage to stage. Every later stage starts at three of its own partitions (the
// first at two), which leaves each stage a whole period to compute a block before its output is due.

#include <array>

namespace MV::DSP {

struct PartitionStage {
    int size;  // N: taps per partition, a power of two
    int count; // M: partitions
};

struct PartitionScheme {
    int capacity; // 128 + sum of N*M
    int stageCount;
    std::array<PartitionStage, 5> stages;
};

inline constexpr int kConvolverHeadTaps = 128;
inline constexpr int kConvolverSchemeCount = 185;
inline constexpr int kConvolverMaxTaps = 4194304;

const PartitionScheme& ConvolverPartitionScheme(int row);
// The first row whose capacity holds `length` taps; -1 when none does.
int FindConvolverPartitionScheme(int length);

} // namespace MV::DSP
