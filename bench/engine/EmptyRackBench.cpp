// The cost of the engine around the components: an empty rack rendered through the audio class, mono in and
// stereo out, in ns per frame at 48 kHz in blocks of 128; and the same at the doubled rate.

#include "engine/audio/TolvarAudioClassTV.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kBlock = 128;

void EmptyRack(benchmark::State& state, bool hiRes) {
    MV::TAV::AUDIO::TolvarAudioClassTV instrument;
    if (!instrument.Initialize(nullptr, {1, 2})) {
        state.SkipWithError("the audio class did not start");
        return;
    }
    instrument.SetSampleRate(48000.0);
    instrument.SetHiRes(hiRes);
    (void)instrument.WaitUntilSettled(5000);
    instrument.Activate();
    std::vector<float> in(kBlock), left(kBlock), right(kBlock);
    for (int n = 0; n < kBlock; ++n)
        in[static_cast<std::size_t>(n)] = 0.3f * std::sin(0.0144f * static_cast<float>(n));
    const float* inputs[1] = {in.data()};
    float* outputs[2] = {left.data(), right.data()};
    const MV::DSP::TransportInfo transport;
    for (auto _ : state) {
        instrument.Render(inputs, outputs, kBlock, {}, transport);
        benchmark::DoNotOptimize(left[0]);
    }
    instrument.Deactivate();
    state.counters["ns/frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * kBlock,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK_CAPTURE(EmptyRack, mono_to_stereo, false);
BENCHMARK_CAPTURE(EmptyRack, mono_to_stereo_doubled_rate, true);

} // namespace
