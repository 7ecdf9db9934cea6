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
constexpr int kBlocks = 375; // one second

// A parameter of a registry row (its index there) set away from mid.
using Setting = std::pair<int, float>;

// Delay Man as the rack component starts: its knobs at mid but for the intensity (off: no sweep, so that the clock
// stands still once it has settled), the bass and the acceleration (full), its switches off.
constexpr Setting kMemoryManDefaults[] = {{3, 0.0f},  {8, 1.0f},  {9, 1.0f}, {10, 0.0f},
                                          {11, 0.0f}, {12, 0.0f}, {13, 0.0f}};

void RunEffect(benchmark::State& state, const DSP::Test::EffectRow& row, std::span<const Setting> settings = {}) {
    auto h = row.make();
    h->Initialize();
    h->Effect().Prepare(kRate, kBlock);
    for (int p = 0; p < h->ParameterCount(); ++p)
        h->SetParameter(p, 0.5f);
    for (const auto& [index, value] : settings)
        h->SetParameter(index, value);
    h->Effect().SwitchOn(false);
    std::vector<float> in(static_cast<std::size_t>(kBlock * kBlocks)), out[4];
    for (std::size_t n = 0; n < in.size(); ++n)
        in[n] = 0.3f * std::sin(0.0144f * static_cast<float>(n)) * std::exp(-1e-4f * static_cast<float>(n % 24000));
    for (auto& o : out)
        o.resize(kBlock);
    float* op[4] = {out[0].data(), out[1].data(), out[2].data(), out[3].data()};
    int block = 0;
    for (auto _ : state) {
        const float* p = in.data() + block * kBlock;
        const float* ip[4] = {p, p, p, p};
        h->ProcessControl();
        h->Process(ip, op, kBlock);
        benchmark::DoNotOptimize(out[0][0]);
        block = (block + 1) % kBlocks;
    }
    state.counters["ns/frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * kBlock,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

void RegisterEffectBenchmarks() {
    for (const auto& row : DSP::Test::RegisteredEffects()) {
        benchmark::RegisterBenchmark(("effect/" + row.name).c_str(),
                                     [&row](benchmark::State& s) { RunEffect(s, row); });
        // At its defaults, as the host runs it: the still clock's path, which the swept row above never takes.
        if (row.name == "MemoryMan")
            benchmark::RegisterBenchmark("effect/MemoryMan/defaults",
                                         [&row](benchmark::State& s) { RunEffect(s, row, kMemoryManDefaults); });
    }
}

} // namespace MV::Bench
