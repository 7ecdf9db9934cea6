// The cost of an amplifier with the cabinet it brings, as the chain runs them: the Lead 800, the dearest model
// (Ultrasonic) and a cheap valve one (Tweedman) with their matched cabinets, and the Lead 800 and the Ultrasonic
// without theirs, dropped into a rack, in ns per frame at 48 kHz in blocks of 128, stereo in and out: the rows that
// bench/peers/run sets against the peers' amplifier. Every other model has its row with its cabinet too, so that the
// median of the fifteen is timed as they are played. The Hot Plex has a second row, played hard: work whose cost
// follows the signal (grids that conduct, lookups that move across their tables) shows there and not under the quiet
// sine.

#include "components/amps/Amps.h"
#include "components/amps/amplifiers/AC30.h"
#include "components/amps/amplifiers/Bassman.h"
#include "components/amps/amplifiers/CitrusDrive.h"
#include "components/amps/amplifiers/Fender.h"
#include "components/amps/amplifiers/HotPlexi.h"
#include "components/amps/amplifiers/JazzAmp.h"
#include "components/amps/amplifiers/KiloWatt.h"
#include "components/amps/amplifiers/Lead800.h"
#include "components/amps/amplifiers/Lead800MK2.h"
#include "components/amps/amplifiers/Plexi.h"
#include "components/amps/amplifiers/Rectifier.h"
#include "components/amps/amplifiers/RectifierGrollwerk.h"
#include "components/amps/amplifiers/SVT.h"
#include "components/amps/amplifiers/TweedLux.h"
#include "components/amps/amplifiers/Ultraschall.h"
#include "components/framework/Component.h"
#include "dsp/cabinets/ConvolutionCabBase.h"
#include "dsp/synthesis/GuitarPhrase.h"
#include "rack/model/Rack.h"
#include "rack/registry/ComponentsDatabase.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

namespace {

constexpr int kBlock = 128;

class AmpCatalogue final : public MV::TAV::DB::ComponentsDatabase {
public:
    void RegisterComponentTypes() override { MV::TAV::COMP::RegisterAmps(*this); }
};

// An amplifier played hard: the named knobs turned fully up and the guitar phrase's riff and chords, peaking at
// `peakDecibels`, in place of the quiet sine.
struct Driven {
    std::u16string_view knobs[2];
    float peakDecibels;
};

void AmpWithItsCabinet(benchmark::State& state, int typeId, bool withCabinet = true, const Driven* driven = nullptr) {
    using namespace MV::TAV;
    DB::Database database;
    database.Setup(std::make_unique<AmpCatalogue>());
    database.SetSampleRate(48000.0f);
    COMP::Component* amp = database.GetRack()->InsertNewComponent(typeId, {}, false);
    if (amp == nullptr || amp->next == nullptr) {
        state.SkipWithError("the amplifier or its cabinet is missing");
        database.Teardown();
        return;
    }
    std::vector<COMP::ComponentAudioBase*> units;
    for (COMP::Component* c = amp; c != nullptr; c = c->next) {
        c->SwitchOnAudio(false);
        if (auto* cabinet = dynamic_cast<MV::DSP::ConvolutionCabBase*>(&c->GetAudio()->GetEmbeddedData()))
            while (cabinet->RenderPending())
                (void)cabinet->RenderAndLoadImpulse();
        units.push_back(c->GetAudio());
        if (!withCabinet) break;
    }
    std::vector<float> scratchStore(4 * kBlock), in(kBlock), left(kBlock), right(kBlock);
    COMP::AudioBufferSet scratch;
    for (int i = 0; i < 4; ++i)
        scratch.buffers.push_back(scratchStore.data() + i * kBlock);
    for (int n = 0; n < kBlock; ++n)
        in[static_cast<std::size_t>(n)] = 0.3f * std::sin(0.0144f * static_cast<float>(n));
    std::vector<float> phrase;
    if (driven != nullptr) {
        for (std::u16string_view knob : driven->knobs) {
            COMP::ParameterBase* p = units.front()->FindParameterById(knob);
            if (p == nullptr) {
                state.SkipWithError("the amplifier has no such knob");
                database.Teardown();
                return;
            }
            p->SetNormalized(1.0f);
        }
        phrase = MV::DSP::MakeGuitarPhrase({.sampleRate = 48000.0f, .peakDecibels = driven->peakDecibels});
        phrase.resize(5 * 48000 / kBlock * kBlock); // the riff and the chords, without the last chord's ring-out
    }
    std::size_t at = 0;
    for (auto _ : state) {
        if (driven != nullptr) {
            std::copy_n(phrase.begin() + static_cast<std::ptrdiff_t>(at), kBlock, left.begin());
            std::copy_n(phrase.begin() + static_cast<std::ptrdiff_t>(at), kBlock, right.begin());
            at = at + kBlock < phrase.size() ? at + kBlock : 0;
        } else {
            left = in;
            right = in;
        }
        float* io[2] = {left.data(), right.data()};
        for (COMP::ComponentAudioBase* unit : units) {
            unit->RunControl();
            unit->RunProcess(io, 2, kBlock, scratch);
        }
        benchmark::DoNotOptimize(left[0]);
    }
    state.counters["ns/frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * kBlock,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    database.Teardown();
}

BENCHMARK_CAPTURE(AmpWithItsCabinet, lead_800, MV::TAV::COMP::kLead800Type.typeId);
BENCHMARK_CAPTURE(AmpWithItsCabinet, lead_800_cabinet_off, MV::TAV::COMP::kLead800Type.typeId, false);
BENCHMARK_CAPTURE(AmpWithItsCabinet, ultrasonic, MV::TAV::COMP::kUltraschallType.typeId);
BENCHMARK_CAPTURE(AmpWithItsCabinet, ultrasonic_cabinet_off, MV::TAV::COMP::kUltraschallType.typeId, false);
BENCHMARK_CAPTURE(AmpWithItsCabinet, tweedman, MV::TAV::COMP::kBassmanType.typeId);
BENCHMARK_CAPTURE(AmpWithItsCabinet, hot_plex, MV::TAV::COMP::kHotPlexiType.typeId);
BENCHMARK_CAPTURE(AmpWithItsCabinet, citrus, MV::TAV::COMP::kCitrusDriveType.typeId);
BENCHMARK_CAPTURE(AmpWithItsCabinet, high_white, MV::TAV::COMP::kKiloWattType.typeId);
BENCHMARK_CAPTURE(AmpWithItsCabinet, jump, MV::TAV::COMP::kLead800MK2Type.typeId);
BENCHMARK_CAPTURE(AmpWithItsCabinet, brandwerk, MV::TAV::COMP::kRectifierGrollwerkType.typeId);
BENCHMARK_CAPTURE(AmpWithItsCabinet, tweed_delight, MV::TAV::COMP::kTweedLuxType.typeId);
BENCHMARK_CAPTURE(AmpWithItsCabinet, zodivezar, MV::TAV::COMP::kRectifierType.typeId);
BENCHMARK_CAPTURE(AmpWithItsCabinet, plex, MV::TAV::COMP::kPlexiType.typeId);
BENCHMARK_CAPTURE(AmpWithItsCabinet, ac_box, MV::TAV::COMP::kAC30Type.typeId);
BENCHMARK_CAPTURE(AmpWithItsCabinet, twang_reverb, MV::TAV::COMP::kFenderType.typeId);
BENCHMARK_CAPTURE(AmpWithItsCabinet, jazz_amp, MV::TAV::COMP::kJazzAmpType.typeId);
BENCHMARK_CAPTURE(AmpWithItsCabinet, bass_pro, MV::TAV::COMP::kSVTType.typeId);
// Both volumes fully up and the phrase at full scale.
constexpr Driven kHotPlexDriven{{u"V1", u"V2"}, 0.0f};
BENCHMARK_CAPTURE(AmpWithItsCabinet, hot_plex_driven, MV::TAV::COMP::kHotPlexiType.typeId, true, &kHotPlexDriven);

} // namespace
