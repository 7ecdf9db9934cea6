// One row per registered effect: switched on at mid settings, a guitar-like signal, ns per frame.

#include "bench/BenchRegistry.h"
#include "tests/dsp/support/EffectRegistry.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <span>
#include <utility>
#include <vector>

namespace MV::Bench {
namespace {

constexpr float kRate = 48000.0f;
constexpr int kBlock = 128;
constexpr int kFrames = kBlock * 375; // one second

// A parameter of a registry row (its index there) set away from mid.
using Setting = std::pair<int, float>;

// Delay Man as the rack component starts: its knobs at mid but for the intensity (off: no sweep, so that the clock
// stands still once it has settled), the bass and the acceleration (full), its switches off.
constexpr Setting kMemoryManDefaults[] = {{3, 0.0f},  {8, 1.0f},  {9, 1.0f}, {10, 0.0f},
                                          {11, 0.0f}, {12, 0.0f}, {13, 0.0f}};

void RunEffect(benchmark::State& state, const DSP::Test::EffectRow& row, std::span<const Setting> settings = {},
               int blockFrames = kBlock) {
    auto h = row.make();
    h->Initialize();
    h->Effect().Prepare(kRate, blockFrames);
    for (int p = 0; p < h->ParameterCount(); ++p)
        h->SetParameter(p, 0.5f);
    for (const auto& [index, value] : settings)
        h->SetParameter(index, value);
    h->Effect().SwitchOn(false);
    std::vector<float> in(static_cast<std::size_t>(kFrames)), out[4];
    for (std::size_t n = 0; n < in.size(); ++n)
        in[n] = 0.3f * std::sin(0.0144f * static_cast<float>(n)) * std::exp(-1e-4f * static_cast<float>(n % 24000));
    for (auto& o : out)
        o.resize(static_cast<std::size_t>(blockFrames));
    float* op[4] = {out[0].data(), out[1].data(), out[2].data(), out[3].data()};
    // The effect's control step comes every kBlock frames, as the rack's does, whatever the block.
    int start = 0;
    for (auto _ : state) {
        const float* p = in.data() + start;
        const float* ip[4] = {p, p, p, p};
        if (start % kBlock == 0) h->ProcessControl();
        h->Process(ip, op, blockFrames);
        benchmark::DoNotOptimize(out[0][0]);
        start = (start + blockFrames) % kFrames;
    }
    state.counters["ns/frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * blockFrames,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

void RegisterEffectBenchmarks() {
    for (const auto& row : DSP::Test::RegisteredEffects()) {
        benchmark::RegisterBenchmark(("effect/" + row.name).c_str(),
                                     [&row](benchmark::State& s) { RunEffect(s, row); });
        // In the hosts' usual blocks of 64, which show what a block costs beside its frames.
        if (row.name == "Zaduzuzi")
            benchmark::RegisterBenchmark("effect/Zaduzuzi/64",
                                         [&row](benchmark::State& s) { RunEffect(s, row, {}, 64); });
        // At its defaults, as the host runs it: the still clock's path, which the swept row above never takes.
        if (row.name == "MemoryMan") {
            benchmark::RegisterBenchmark("effect/MemoryMan/defaults",
                                         [&row](benchmark::State& s) { RunEffect(s, row, kMemoryManDefaults); });
            benchmark::RegisterBenchmark("effect/MemoryMan/defaults/64",
                                         [&row](benchmark::State& s) { RunEffect(s, row, kMemoryManDefaults, 64); });
        }
    }
}

} // namespace MV::Bench
