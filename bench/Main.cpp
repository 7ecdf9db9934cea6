// The benchmark table: one row per effect and model, in ns per frame at 48 kHz in blocks of 128 on one core.

#include "bench/BenchRegistry.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
    MV::Bench::RegisterAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
