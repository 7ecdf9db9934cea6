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

constinit std::atomic<std::uint8_t> Detail::activeVectorUnit{Detail::kUnitNotFound};

VectorUnit Detail::FindActiveVectorUnit() {
    // TOLVAR_VECTOR_UNIT=baseline keeps a machine with the wide unit on the baseline: renders that match any other
    // machine's sample for sample, and the two builds timed against each other. Any other value is ignored. A scope
    // that set a unit before the first read keeps it.
    static const VectorUnit found = [] {
        const char* pinned = std::getenv("TOLVAR_VECTOR_UNIT");
        return pinned != nullptr && std::strcmp(pinned, "baseline") == 0 ? VectorUnit::Baseline : DetectedVectorUnit();
    }();
    std::uint8_t expected = kUnitNotFound;
    activeVectorUnit.compare_exchange_strong(expected, static_cast<std::uint8_t>(found), std::memory_order_relaxed);
    return static_cast<VectorUnit>(activeVectorUnit.load(std::memory_order_relaxed));
}

namespace {
// Found while the module loads, so that the audio thread's first block does not read the environment.
[[maybe_unused]] const bool kFoundAtLoad = (Detail::FindActiveVectorUnit(), true);
[[maybe_unused]] const bool kRegistersFoundAtLoad = HasThirtyTwoVectorRegisters();
} // namespace

VectorUnitScope::VectorUnitScope(VectorUnit unit)
    : saved(ActiveVectorUnit()) {
    Detail::activeVectorUnit.store(
        static_cast<std::uint8_t>(unit == VectorUnit::Wide ? DetectedVectorUnit() : VectorUnit::Baseline),
        std::memory_order_relaxed);
}

VectorUnitScope::~VectorUnitScope() {
    Detail::activeVectorUnit.store(static_cast<std::uint8_t>(saved), std::memory_order_relaxed);
}

} // namespace MV::DSP
