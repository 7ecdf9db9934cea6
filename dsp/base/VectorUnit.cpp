#include "dsp/base/VectorUnit.h"

#include <cstdlib>
#include <cstring>

namespace MV::DSP {

VectorUnit DetectedVectorUnit() {
    static const VectorUnit detected = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") ? VectorUnit::Wide
                                                                               : VectorUnit::Baseline;
    }();
    return detected;
}

bool HasThirtyTwoVectorRegisters() {
    static const bool found = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
               __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512bw");
    }();
    return found;
}

std::atomic<VectorUnit>& Detail::ActiveVectorUnitCell() {
    // TOLVAR_VECTOR_UNIT=baseline keeps a machine with the wide unit on the baseline: renders that match any other
    // machine's sample for sample, and the two builds timed against each other. Any other value is ignored.
    static std::atomic<VectorUnit> active{[] {
        const char* pinned = std::getenv("TOLVAR_VECTOR_UNIT");
        return pinned != nullptr && std::strcmp(pinned, "baseline") == 0 ? VectorUnit::Baseline : DetectedVectorUnit();
    }()};
    return active;
}

namespace {
// Found while the module loads, so that the audio thread's first block does not read the environment.
[[maybe_unused]] const bool kFoundAtLoad = (Detail::ActiveVectorUnitCell(), true);
[[maybe_unused]] const bool kRegistersFoundAtLoad = HasThirtyTwoVectorRegisters();
} // namespace

VectorUnitScope::VectorUnitScope(VectorUnit unit)
    : saved(ActiveVectorUnit()) {
    Detail::ActiveVectorUnitCell().store(unit == VectorUnit::Wide ? DetectedVectorUnit() : VectorUnit::Baseline,
                                         std::memory_order_relaxed);
}

VectorUnitScope::~VectorUnitScope() {
    Detail::ActiveVectorUnitCell().store(saved, std::memory_order_relaxed);
}

} // namespace MV::DSP
