// A full rack as a guitarist sets one up, rendered through the audio class at 48 kHz in blocks of 64 (the empty rack
// in blocks of 128 as well), mono in and stereo out (the empty rack stereo in as well), on a guitar phrase: noise
// gate, wah, overdrive, the Lead 800 with its matched cabinet, chorus, delay and reverb. Rows: the whole rack; the same
// rack with every component switched off (what a switched-off component costs); each component alone switched on, so
// that its own cost is its row less the all-off row; and the empty rack, the input and output stages alone. The tail
// rows run on the silence after the phrase, once its tails have decayed for a while into the range where, unflushed,
// they would be denormal: all_on_tail, the whole rack, should cost no more than the playing; empty_tail, the stages
// alone, is what the fixed components cost while idle.

#include "components/framework/Component.h"
#include "dsp/synthesis/GuitarPhrase.h"
#include "engine/audio/TolvarAudioClassTV.h"
#include "engine/components/DatabaseRackModel.h"
#include "gp/text/Convert.h"
#include "host/catalogue/Catalogue.h"
#include "tests/support/RunningLibraries.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kBlock = 64;
constexpr double kRate = 48000.0;
// In rack order; the amplifier brings its cabinet, which follows it.
constexpr const char16_t* kTypes[] = {u"Noise Gate", u"Cry Wah",    u"Zaduzuzi",     u"Lead 800",
                                      u"Ensemble",   u"Twin Delay", u"Studio Reverb"};
constexpr int kAllOn = -1;
constexpr int kAllOff = -2;
constexpr int kEmpty = -3; // the stages alone, for what the rack's components add

enum class Input { Guitar, Tail };

// One timed block, kept out of line under its own name so that an instruction count can be taken over the timed
// blocks alone: valgrind --tool=callgrind --toggle-collect='*RenderTimedBlock*'.
[[gnu::noinline]] void RenderTimedBlock(MV::TAV::AUDIO::TolvarAudioClassTV& instrument, const float* const* inputs,
                                        float* const* outputs, int frames, const MV::DSP::TransportInfo& transport) {
    instrument.Render(inputs, outputs, frames, {}, transport);
}
// A playing host's song position moves on by each block it renders, as the LV2 module moves its own on between the
// host's position records.
void MoveOn(MV::DSP::TransportInfo& transport, int frames) {
    transport.SetPosition(transport.position + frames / kRate * transport.tempo / 60.0);
}
// The reverb's and the delay's tails fall by 60 dB in a few seconds: after half a minute of silence every state left
// in the rack is far below the smallest normal float, where only the flush keeps the arithmetic at full speed.
constexpr double kTailPreRollSeconds = 30.0;

void FullRack(benchmark::State& state, int onlyOn, Input input = Input::Guitar, int block = kBlock, int inputs = 1) {
    const MV::TEST::RunningLibraries libraries;
    using namespace MV::TAV;
    AUDIO::TolvarAudioClassTV instrument;
    auto owned = std::make_unique<AUDIO::DatabaseRackModel>(MV::HOST::MakeCatalogue());
    AUDIO::DatabaseRackModel& model = *owned;
    instrument.SetRackModel(std::move(owned));
    if (!libraries.started || !instrument.Initialize(nullptr, {inputs, 2})) {
        state.SkipWithError("the instance did not start");
        return;
    }
    instrument.SetSampleRate(kRate);
    for (const char16_t* name : kTypes)
        if (onlyOn != kEmpty && model.InsertComponent(model.GetRegistry().FindTypeByName(name)) == nullptr) {
            state.SkipWithError("a component type is missing");
            return;
        }
    const int count = model.GetRack().CountUserComponents();
    for (int n = 0; n < count; ++n) {
        COMP::ComponentAudioBase* unit = model.GetUserComponent(n)->GetAudio();
        const bool on = onlyOn == kAllOn || onlyOn == n;
        if (COMP::ParameterBase* power = unit->FindParameterById(u"Pwr")) power->SetValueBool(on);
    }
    if (onlyOn >= count) {
        state.SkipWithError("no such component");
        return;
    }
    if (!instrument.WaitUntilSettled(60000)) {
        state.SkipWithError("the cabinet did not load");
        return;
    }
    if (onlyOn >= 0) state.SetLabel(MV::GP::WStringToUtf8(model.GetUserComponent(onlyOn)->GetName()));

    const std::vector<float> phrase = MV::DSP::MakeGuitarPhrase({.sampleRate = static_cast<float>(kRate)});
    const auto frames = static_cast<std::size_t>(block);
    const std::size_t blocks = phrase.size() / frames;
    std::vector<float> left(frames), right(frames);
    float* outputs[2] = {left.data(), right.data()};
    MV::DSP::TransportInfo transport;
    transport.flags = MV::DSP::TransportInfo::kPlaying | MV::DSP::TransportInfo::kTempoValid |
                      MV::DSP::TransportInfo::kPositionValid | MV::DSP::TransportInfo::kMeterValid;
    instrument.Activate();
    const std::vector<float> silence(frames, 0.0f);
    if (input == Input::Tail) {
        // The phrase once, then the silence after it until the tails are far down.
        for (std::size_t b = 0; b < blocks; ++b) {
            const float* source = phrase.data() + b * frames;
            const float* sources[2] = {source, source};
            instrument.Render(sources, outputs, block, {}, transport);
            MoveOn(transport, block);
        }
        for (int b = 0; b < static_cast<int>(kTailPreRollSeconds * kRate) / block; ++b) {
            const float* sources[2] = {silence.data(), silence.data()};
            instrument.Render(sources, outputs, block, {}, transport);
            MoveOn(transport, block);
        }
    }
    std::size_t at = 0;
    for (auto _ : state) {
        const float* source = input == Input::Tail ? silence.data() : phrase.data() + at * frames;
        const float* sources[2] = {source, source};
        RenderTimedBlock(instrument, sources, outputs, block, transport);
        MoveOn(transport, block);
        benchmark::DoNotOptimize(left[0]);
        at = at + 1 < blocks ? at + 1 : 0;
    }
    instrument.Deactivate();
    state.counters["ns/frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * block,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK_CAPTURE(FullRack, empty, kEmpty);
BENCHMARK_CAPTURE(FullRack, empty_tail, kEmpty, Input::Tail);
// The empty rack in the host's other usual block: with the 64-frame row it parts the cost a block from the cost a
// frame.
BENCHMARK_CAPTURE(FullRack, empty_block128, kEmpty, Input::Guitar, 128);
// The empty rack of the stereo plug-in, the guitar on both inputs, as a host feeds one source to a stereo track.
BENCHMARK_CAPTURE(FullRack, empty_stereo, kEmpty, Input::Guitar, kBlock, 2);
BENCHMARK_CAPTURE(FullRack, all_on, kAllOn);
BENCHMARK_CAPTURE(FullRack, all_on_tail, kAllOn, Input::Tail);
BENCHMARK_CAPTURE(FullRack, all_off, kAllOff);
BENCHMARK_CAPTURE(FullRack, only_noise_gate, 0);
BENCHMARK_CAPTURE(FullRack, only_wah, 1);
BENCHMARK_CAPTURE(FullRack, only_overdrive, 2);
BENCHMARK_CAPTURE(FullRack, only_amplifier, 3);
BENCHMARK_CAPTURE(FullRack, only_cabinet, 4);
BENCHMARK_CAPTURE(FullRack, only_chorus, 5);
BENCHMARK_CAPTURE(FullRack, only_delay, 6);
BENCHMARK_CAPTURE(FullRack, only_reverb, 7);

} // namespace
