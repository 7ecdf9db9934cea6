// A whole plug-in instance as a host makes one: the time from nothing to ready (the audio class, the hub with the
// catalogue, the fixed stages, the rate set and the first chain in place), the heap it keeps, and the empty rack it
// renders, input and output stage included, in ns per frame at 48 kHz in blocks of 128.

#include "engine/audio/TolvarAudioClassTV.h"
#include "engine/components/DatabaseRackModel.h"
#include "host/catalogue/Catalogue.h"
#include "host/catalogue/SoundState.h"
#include "tests/support/RunningLibraries.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// MakeInstance builds an instance and lets it settle, for both rows. InstanceReady times and
// weighs those calls one at a time, dropping each instance before the next; EmptyProgramRack makes
// a single one ahead of its loop and times only the rendering.
constexpr int kBlock = 128;
constexpr double kRate = 48000.0;
constexpr double kMiB = 1024.0 * 1024.0;

// Null means that Initialize failed or the wait ran out. The rack model and the state format go in
// ahead of Initialize, and the wait follows the rate, so a returned instance has settled at kRate.
// Activate is left to the caller.
std::unique_ptr<MV::TAV::AUDIO::TolvarAudioClassTV> MakeInstance() {
    auto instrument = std::make_unique<MV::TAV::AUDIO::TolvarAudioClassTV>();
    instrument->SetRackModel(std::make_unique<MV::TAV::AUDIO::DatabaseRackModel>(MV::HOST::MakeCatalogue()));
    instrument->SetStateFormat(std::make_unique<MV::HOST::SoundDocumentState>());
    if (!instrument->Initialize(nullptr, {1, 2})) return nullptr;
    instrument->SetSampleRate(kRate);
    if (!instrument->WaitUntilSettled(5000)) return nullptr;
    return instrument;
}

void InstanceReady(benchmark::State& state) {
    // Declared ahead of the instances, so it is destroyed after them on every return.
    const MV::TEST::RunningLibraries libraries;
    if (!libraries.started) {
        state.SkipWithError("the libraries did not start");
        return;
    }
    double totalMs = 0.0, totalHeap = 0.0;
    for (auto _ : state) {
        const std::size_t before = mallinfo2().uordblks;
        const auto start = std::chrono::steady_clock::now();
        auto instrument = MakeInstance();
        const auto ready = std::chrono::steady_clock::now();
        if (!instrument) {
            state.SkipWithError("the instance did not get ready");
            return;
        }
        totalMs += std::chrono::duration<double, std::milli>(ready - start).count();
        // Read while the instance lives: memory its making took and freed again is not counted. It
        // also comes after the ready stamp, outside totalMs.
        totalHeap += static_cast<double>(mallinfo2().uordblks - before);
        // Without the explicit reset here, the destructor would run at the end of the pass, inside
        // the benchmark's time.
        state.PauseTiming();
        instrument.reset();
        state.ResumeTiming();
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["ms to ready"] = totalMs / n;
    state.counters["heap MiB"] = totalHeap / n / kMiB;
}

void EmptyProgramRack(benchmark::State& state) {
    const MV::TEST::RunningLibraries libraries;
    auto instrument = libraries.started ? MakeInstance() : nullptr;
    if (!instrument) {
        state.SkipWithError("the instance did not get ready");
        return;
    }
    instrument->Activate();
    std::vector<float> in(kBlock), left(kBlock), right(kBlock);
    // A sine of about 110 Hz (0.0144 * 48000 / 2π); the 128 frames hold under a third of its
    // cycle, and each pass renders them again.
    for (int n = 0; n < kBlock; ++n)
        in[static_cast<std::size_t>(n)] = 0.3f * std::sin(0.0144f * static_cast<float>(n));
    const float* inputs[1] = {in.data()};
    float* outputs[2] = {left.data(), right.data()};
    const MV::DSP::TransportInfo transport;
    for (auto _ : state) {
        instrument->Render(inputs, outputs, kBlock, {}, transport);
        benchmark::DoNotOptimize(left[0]);
    }
    instrument->Deactivate();
    // The inverted rate is seconds per frame: 1000 blocks in 1.28 ms are 128000 frames, so 10 ns
    // each.
    state.counters["ns/frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * kBlock,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(InstanceReady)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(EmptyProgramRack);

} // namespace
