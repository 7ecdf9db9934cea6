#pragma once
// Each family of benchmarks adds itself here; main registers them all before running.

namespace MV::Bench {

void RegisterEffectBenchmarks();

inline void RegisterAll() {
    RegisterEffectBenchmarks();
}

} // namespace MV::Bench
