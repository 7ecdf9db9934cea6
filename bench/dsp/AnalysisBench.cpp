// The block resampler (stereo, blocks of 128 input frames) and the tuner's pitch detector, in ns per input frame.

#include "dsp/analysis/TunerPitchDetector.h"
#include "dsp/resample/BlockResampler.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr int kBlock = 128;

void Resample(benchmark::State& state, float in, float out) {
    MV::DSP::BlockResampler r;
    r.SetRates(in, out, 2);
    // The largest ratio below is 2, or 256 output frames from a block of 128; the output has room
    // for 2048.
    MV::DSP::AudioBlock input(2, kBlock), output(2, 2 * kBlock * 8);
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < kBlock; ++n)
            input.Channel(c)[n] = 0.3f * std::sin(0.0144f * static_cast<float>(n));
    for (auto _ : state) {
        // Each pass offers the whole capacity again, whatever length the last one left.
        output.SetLength(output.Capacity());
        benchmark::DoNotOptimize(r.Process(input, output));
        benchmark::DoNotOptimize(output.Channel(0)[0]);
    }
    // An inverted rate is seconds per frame: a million iterations in one second are 128 million
    // frames, shown as about 7.8n.
    state.counters["ns/frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * kBlock,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Cost is per input frame, so rows differ in output too: 48k to 96k makes about 256 frames a
// block, 192k to 48k about 32.
BENCHMARK_CAPTURE(Resample, 44k1_to_48k, 44100.0f, 48000.0f);
BENCHMARK_CAPTURE(Resample, 48k_to_44k1, 48000.0f, 44100.0f);
BENCHMARK_CAPTURE(Resample, 48k_to_96k, 48000.0f, 96000.0f);
BENCHMARK_CAPTURE(Resample, 96k_to_48k, 96000.0f, 48000.0f);
BENCHMARK_CAPTURE(Resample, 192k_to_48k, 192000.0f, 48000.0f);

void Tuner(benchmark::State& state) {
    MV::DSP::TunerPitchDetector d;
    d.SetSampleRate(48000.0);
    int n = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBlock; ++i, ++n) {
            // A step of 0.0144 radians is about 110 Hz at 48 kHz. Wrapping each second keeps the
            // float argument below 692, with a phase jump of only about 0.05 radians.
            d.input = 0.3f * std::sin(0.0144f * static_cast<float>(n % 48000));
            d.ProcessSample();
        }
        benchmark::DoNotOptimize(d.frequency);
    }
    state.counters["ns/frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * kBlock,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(Tuner);

} // namespace
