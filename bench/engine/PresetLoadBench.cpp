// A preset loaded into a running rack: the full rack of a guitarist (the FullRack rows' components) saved as a
// preset, then loaded again and again into an instance whose audio runs on a thread of its own, in blocks of 64 at
// 48 kHz. A row is one load, from the preset's bytes to the new chain playing; the audio thread never waits for it.
// The counter "late blocks" counts renders that took longer than their block lasts.

#include "dsp/synthesis/GuitarPhrase.h"
#include "engine/audio/TolvarAudioClassTV.h"
#include "engine/components/DatabaseRackModel.h"
#include "gp/storage/Stream.h"
#include "host/catalogue/Catalogue.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int kBlock = 64;
constexpr double kRate = 48000.0;
constexpr const char16_t* kTypes[] = {u"Noise Gate", u"Cry Wah",    u"Zaduzuzi",     u"Lead 800",
                                      u"Ensemble",   u"Twin Delay", u"Studio Reverb"};

void PresetLoad(benchmark::State& state) {
    using namespace MV::TAV;
    if (!MV::HOST::StartLibraries()) {
        state.SkipWithError("the libraries did not start");
        return;
    }
    {
        AUDIO::TolvarAudioClassTV source;
        auto owned = std::make_unique<AUDIO::DatabaseRackModel>(MV::HOST::MakeCatalogue());
        AUDIO::DatabaseRackModel& model = *owned;
        source.SetRackModel(std::move(owned));
        if (!source.Initialize(nullptr, {1, 2})) {
            state.SkipWithError("the instance did not start");
            return;
        }
        source.SetSampleRate(kRate);
        for (const char16_t* name : kTypes)
            (void)model.InsertComponent(model.GetRegistry().FindTypeByName(name));
        (void)source.WaitUntilSettled(60000);
        MV::PM::MGR::Preset preset;
        preset.SetName(u"Full Rack");
        MV::GP::MemoryStream bytes;
        if (!bytes.GetMemoryStorage().OpenGrowable(MV::GP::StorageMode::ReadWrite, 65536, 65536) ||
            !source.WriteState(bytes, preset)) {
            state.SkipWithError("the rack was not saved");
            return;
        }

        AUDIO::TolvarAudioClassTV instrument;
        instrument.SetRackModel(std::make_unique<AUDIO::DatabaseRackModel>(MV::HOST::MakeCatalogue()));
        if (!instrument.Initialize(nullptr, {1, 2})) {
            state.SkipWithError("the instance did not start");
            return;
        }
        instrument.SetSampleRate(kRate);
        instrument.Activate();
        const std::vector<float> phrase = MV::DSP::MakeGuitarPhrase({.sampleRate = static_cast<float>(kRate)});
        std::atomic<bool> done{false};
        std::atomic<int> late{0};
        std::thread audio([&] {
            std::vector<float> left(kBlock), right(kBlock);
            float* outputs[2] = {left.data(), right.data()};
            MV::DSP::TransportInfo transport;
            const auto blockTime = std::chrono::microseconds(kBlock * 1000000 / static_cast<int>(kRate));
            std::size_t at = 0;
            while (!done.load()) {
                const float* inputs[1] = {phrase.data() + at};
                const auto start = std::chrono::steady_clock::now();
                instrument.Render(inputs, outputs, kBlock, {}, transport);
                const auto took = std::chrono::steady_clock::now() - start;
                if (took > blockTime) late.fetch_add(1);
                at = at + 2 * kBlock < phrase.size() ? at + kBlock : 0;
                std::this_thread::sleep_for(blockTime - std::min(took, decltype(took)(blockTime)));
            }
        });
        for (auto _ : state) {
            (void)bytes.GetMemoryStorage().Seek(0, MV::GP::SeekOrigin::Begin);
            if (!instrument.ReadState(bytes)) state.SkipWithError("the preset was not loaded");
            (void)instrument.WaitUntilSettled(60000);
        }
        done.store(true);
        audio.join();
        instrument.Deactivate();
        state.counters["late blocks"] = late.load();
    }
    MV::HOST::StopLibraries();
}

} // namespace

BENCHMARK(PresetLoad)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();
