// The benchmark table: one row per effect and model, in ns per frame at 48 kHz in blocks of 128 on one core.

#include "bench/BenchRegistry.h"
#include "dsp/base/RenderControlWord.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
    // Every row runs on this thread, under the control word the host renders with.
    const MV::DSP::RenderControlWordScope controlWord;
    MV::Bench::RegisterAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
