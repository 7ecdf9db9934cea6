// The plug-in under a host that does everything a host may do and some that it should not: sample rates from 22.05
// to 192 kHz, blocks of any length down to none, activation in any order, state saved and restored while audio runs,
// damaged state, non-finite and denormal numbers at the input, in automation and in the transport, random MIDI, and
// many instances on many threads. Nothing may crash or hang, and the output is finite again within a second of a
// bad sample.

#include "components/framework/Component.h"
#include "dsp/synthesis/GuitarPhrase.h"
#include "engine/audio/TolvarAudioClassTV.h"
#include "engine/components/DatabaseRackModel.h"
#include "gp/storage/MemoryStorage.h"
#include "gp/storage/Stream.h"
#include "gp/system/Version.h"
#include "gp/xml/XmlDocument.h"
#include "host/catalogue/Catalogue.h"
#include "host/catalogue/SoundState.h"
#include "host/lv2/PluginKinds.h"
#include "presets/sound/PresetFormatVSD.h"

#include "tests/host/support/LilvRig.h"

#include <lv2/state/state.h>
#include <lv2/time/time.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <pthread.h>
#include <random>
#include <span>
#include <string>
#include <thread>
#include <vector>

using namespace MV;
using MV::TEST::Instance;
using MV::TEST::Urids;
using MV::TEST::World;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr float kDenormal = 1.0e-40f;

// A rack with a bit of everything that keeps state from one block to the next: a gate, a wah, a drive, an amplifier
// with its cabinet, a chorus, three delays, two reverbs and an LFO.
const char16_t* const kBusyRack[] = {u"Noise Gate", u"Cry Wah",       u"Demon",     u"Lead 800",
                                     u"Ensemble",   u"Quad Delay",    u"Tape Echo", u"Twin Delay",
                                     u"Octaverb",   u"Studio Reverb", u"LFO"};

// The sound document of a rack of the named types, as a host's project would hold it.
std::vector<std::byte> MakeSound(std::span<const char16_t* const> types, bool hiRes = false) {
    EXPECT_TRUE(GP::InitXmlLibrary(GP::kXmlLibraryVersion, GP::kBuildSeries | GP::kPlugInBuildNumber));
    std::vector<std::byte> sound;
    {
        TAV::AUDIO::TolvarAudioClassTV maker;
        auto rack = std::make_unique<TAV::AUDIO::DatabaseRackModel>(HOST::MakeCatalogue());
        auto* r = rack.get();
        maker.SetRackModel(std::move(rack));
        maker.SetStateFormat(std::make_unique<HOST::SoundDocumentState>());
        EXPECT_TRUE(maker.Initialize(nullptr, {1, 2}));
        maker.SetHiRes(hiRes);
        for (const char16_t* type : types)
            EXPECT_NE(r->InsertComponent(r->GetRegistry().FindTypeByName(type)), nullptr);
        EXPECT_TRUE(maker.WriteState(sound));
    }
    GP::ExitXmlLibrary();
    return sound;
}

// The display names of the types a user can put in the rack: neither fixed nor hidden.
std::vector<std::u16string> InsertableTypes() {
    const auto registry = HOST::MakeCatalogue();
    registry->Setup();
    std::vector<std::u16string> names;
    for (const auto* d : registry->GetDescriptorList()) {
        const auto c = registry->CreateComponent(d->typeId);
        if (c != nullptr && !c->IsFixed() && d->category != u"Hidden") names.push_back(d->displayName);
    }
    registry->Shutdown();
    return names;
}

std::string Narrow(const std::u16string& s) {
    return {s.begin(), s.end()};
}

struct StateBytes {
    const std::vector<std::byte>* bytes;
    LV2_URID chunk;
};

LV2_State_Status Restore(Instance& i, const std::vector<std::byte>& bytes) {
    const auto* state =
        static_cast<const LV2_State_Interface*>(lilv_instance_get_extension_data(i.instance, LV2_STATE__interface));
    if (state == nullptr) return LV2_STATE_ERR_UNKNOWN;
    StateBytes project{&bytes, i.urids.map.map(i.urids.map.handle, LV2_ATOM__Chunk)};
    auto retrieve = [](LV2_State_Handle h, std::uint32_t, std::size_t* size, std::uint32_t* type,
                       std::uint32_t* flags) -> const void* {
        auto* p = static_cast<StateBytes*>(h);
        *size = p->bytes->size();
        *type = p->chunk;
        *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
        return p->bytes->empty() ? nullptr : p->bytes->data();
    };
    return state->restore(lilv_instance_get_handle(i.instance), retrieve, &project, 0, i.urids.features);
}

// The state the instance saves, as bytes.
std::vector<std::byte> Save(Instance& i) {
    const auto* state =
        static_cast<const LV2_State_Interface*>(lilv_instance_get_extension_data(i.instance, LV2_STATE__interface));
    std::vector<std::byte> saved;
    if (state == nullptr) return saved;
    auto store = [](LV2_State_Handle h, std::uint32_t, const void* value, std::size_t size, std::uint32_t,
                    std::uint32_t) -> LV2_State_Status {
        auto& out = *static_cast<std::vector<std::byte>*>(h);
        const auto* b = static_cast<const std::byte*>(value);
        out.assign(b, b + size);
        return LV2_STATE_SUCCESS;
    };
    (void)state->save(lilv_instance_get_handle(i.instance), store, &saved, 0, i.urids.features);
    return saved;
}

std::vector<float> Guitar(double rate, double seconds) {
    auto p = DSP::MakeGuitarPhrase({.sampleRate = static_cast<float>(rate)});
    p.resize(static_cast<std::size_t>(rate * seconds));
    return p;
}

bool AllFinite(const std::vector<std::vector<float>>& channels, int frames) {
    for (const auto& c : channels)
        for (int n = 0; n < frames; ++n)
            if (!std::isfinite(c[static_cast<std::size_t>(n)])) return false;
    return true;
}

// A time position object with the numbers given, in the instance's event buffer at frame 0.
void AddPosition(Instance& i, double bar, double barBeat, double bpm, double speed) {
    auto& m = i.urids.map;
    const auto id = [&](const char* uri) { return m.map(m.handle, uri); };
    LV2_Atom_Forge_Frame object;
    lv2_atom_forge_frame_time(&i.forge, 0);
    lv2_atom_forge_object(&i.forge, &object, 0, id(LV2_TIME__Position));
    lv2_atom_forge_key(&i.forge, id(LV2_TIME__bar));
    lv2_atom_forge_double(&i.forge, bar);
    lv2_atom_forge_key(&i.forge, id(LV2_TIME__barBeat));
    lv2_atom_forge_double(&i.forge, barBeat);
    lv2_atom_forge_key(&i.forge, id(LV2_TIME__beatsPerMinute));
    lv2_atom_forge_double(&i.forge, bpm);
    lv2_atom_forge_key(&i.forge, id(LV2_TIME__speed));
    lv2_atom_forge_double(&i.forge, speed);
    lv2_atom_forge_pop(&i.forge, &object);
}

const HOST::PluginKind& MonoToStereo() {
    return HOST::kPluginKinds[1];
}

} // namespace

// Every rate a host may run at, changed between runs, blocks of random length (none at all among them) and
// activation turned off and on at random: the output stays finite and the rack keeps playing.
TEST(HostileHost, AnyRateAnyBlockAnyActivationOrder) {
    World w;
    Urids urids;
    const auto sound = MakeSound(kBusyRack);
    std::mt19937 random(7);
    for (double rate : {22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0}) {
        Instance i(w.Find(MonoToStereo().uri), MonoToStereo(), urids, rate);
        ASSERT_NE(i.instance, nullptr) << rate;
        ASSERT_EQ(Restore(i, sound), LV2_STATE_SUCCESS) << rate;
        const auto guitar = Guitar(rate, 0.5);
        std::size_t at = 0;
        double heard = 0.0;
        for (int block = 0; block < 40 && at < guitar.size(); ++block) {
            const int frames = static_cast<int>(random() % 5 == 0 ? random() % 3 : random() % 8193);
            if (random() % 11 == 0) {
                lilv_instance_deactivate(i.instance);
                if (random() % 2) lilv_instance_deactivate(i.instance); // twice: a careless host
                lilv_instance_activate(i.instance);
            }
            i.Run(guitar, at, frames);
            ASSERT_TRUE(AllFinite(i.out, frames)) << rate << " Hz, block " << block << " of " << frames;
            for (int n = 0; n < frames; ++n)
                heard = std::max(heard, std::fabs(static_cast<double>(i.out[1][static_cast<std::size_t>(n)])));
            at += static_cast<std::size_t>(frames);
        }
        EXPECT_GT(heard, 1e-3) << rate << " Hz: the rack went silent";
    }
}

// A non-finite or denormal number at the input, in an automation port or in the transport is survived: within a
// second the output is finite again and the rack still answers the guitar.
TEST(HostileHost, BadNumbersAtTheInputInAutomationAndInTheTransportPassWithinASecond) {
    World w;
    Urids urids;
    const auto sound = MakeSound(kBusyRack);
    constexpr double kRate = 48000.0;
    constexpr int kBlock = 256;
    const auto guitar = Guitar(kRate, 3.0);
    enum class Where { Input, Automation, Transport };
    for (Where where : {Where::Input, Where::Automation, Where::Transport}) {
        for (float bad : {kNaN, kInfinity, -kInfinity, kDenormal}) {
            Instance i(w.Find(MonoToStereo().uri), MonoToStereo(), urids, kRate);
            ASSERT_NE(i.instance, nullptr);
            ASSERT_EQ(Restore(i, sound), LV2_STATE_SUCCESS);
            std::vector<float> source = guitar;
            const std::size_t hit = static_cast<std::size_t>(kRate * 0.5);
            if (where == Where::Input)
                for (std::size_t n = hit; n < hit + 64; ++n)
                    source[n] = bad;
            const std::size_t recovered = hit + static_cast<std::size_t>(kRate);
            double heardAfter = 0.0;
            for (std::size_t at = 0; at + kBlock <= source.size(); at += kBlock) {
                if (at == hit && where == Where::Automation)
                    for (std::size_t c = 0; c < i.controls.size(); ++c)
                        if (c >= static_cast<std::size_t>(MonoToStereo().inputs + MonoToStereo().outputs + 3))
                            i.controls[c] = bad;
                if (at == hit && where == Where::Transport) AddPosition(i, bad, bad, bad, bad);
                if (at == hit + 4 * kBlock && where == Where::Transport) AddPosition(i, 1.0, 0.0, 120.0, 1.0);
                i.Run(source, at, kBlock);
                if (at >= recovered) {
                    ASSERT_TRUE(AllFinite(i.out, kBlock))
                        << "still not finite " << (at - hit) / kRate << " s after the bad number " << bad << " in the "
                        << (where == Where::Input        ? "input"
                            : where == Where::Automation ? "automation"
                                                         : "transport");
                    for (float x : i.out[1])
                        heardAfter = std::max(heardAfter, std::fabs(static_cast<double>(x)));
                }
            }
            EXPECT_GT(heardAfter, 1e-3) << "silent after the bad number " << bad;
        }
    }
}

// An instance of the kind at the rate with the sound restored; null, with a failure, when either fails.
std::unique_ptr<Instance> Load(World& w, Urids& urids, const std::vector<std::byte>& sound,
                               const HOST::PluginKind& kind = MonoToStereo(), double rate = MV::TEST::kRate) {
    auto i = std::make_unique<Instance>(w.Find(kind.uri), kind, urids, rate);
    EXPECT_NE(i->instance, nullptr) << kind.uri << " at " << rate << " Hz";
    if (i->instance == nullptr) return nullptr;
    EXPECT_EQ(Restore(*i, sound), LV2_STATE_SUCCESS) << kind.uri;
    return i;
}

// Empty, cut and random copies of a sound, and one with bytes flipped all through it (last).
std::vector<std::vector<std::byte>> DamagedCopies(const std::vector<std::byte>& sound) {
    std::mt19937 random(11);
    std::vector<std::vector<std::byte>> damaged;
    damaged.emplace_back();
    for (std::size_t cut : {std::size_t{1}, std::size_t{4}, sound.size() / 3, sound.size() * 2 / 3})
        damaged.emplace_back(sound.begin(), sound.begin() + static_cast<std::ptrdiff_t>(cut));
    for (int n = 0; n < 8; ++n) {
        std::vector<std::byte> noise(1 + random() % 4096);
        for (auto& b : noise)
            b = static_cast<std::byte>(random());
        if (n % 2) std::copy_n(sound.begin(), std::min<std::size_t>(8, noise.size()), noise.begin()); // a good head
        damaged.push_back(std::move(noise));
    }
    std::vector<std::byte> flipped = sound;
    for (std::size_t n = 16; n < flipped.size(); n += 97)
        flipped[n] ^= std::byte{0x5A};
    damaged.push_back(flipped);
    return damaged;
}

// Damaged state is refused and changes nothing; the flipped copy may be read (a changed value is still a sound)
// but breaks nothing.
TEST(HostileHost, DamagedStateIsRefusedAndChangesNothing) {
    World w;
    Urids urids;
    const auto sound = MakeSound(kBusyRack);
    const auto loaded = Load(w, urids, sound);
    ASSERT_NE(loaded, nullptr);
    Instance& i = *loaded;
    const auto before = Save(i);
    ASSERT_FALSE(before.empty());
    const auto damaged = DamagedCopies(sound);
    for (std::size_t n = 0; n < damaged.size(); ++n) {
        const LV2_State_Status status = Restore(i, damaged[n]);
        if (n + 1 == damaged.size()) break;
        EXPECT_NE(status, LV2_STATE_SUCCESS) << "damaged state " << n << " of " << damaged[n].size() << " bytes";
        EXPECT_EQ(Save(i), before) << "damaged state " << n << " changed the sound";
    }
    EXPECT_EQ(Restore(i, sound), LV2_STATE_SUCCESS);
}

// State saved and restored, good and damaged, from another thread while the audio runs and its automation ports
// move: the audio never stops or turns non-finite, and the restore shares no word with the audio thread unguarded.
TEST(HostileHost, StateMovesWhileTheAudioRunsThreads) {
    World w;
    Urids urids;
    const auto sound = MakeSound(kBusyRack);
    const auto loaded = Load(w, urids, sound);
    ASSERT_NE(loaded, nullptr);
    Instance& i = *loaded;
    const auto damaged = DamagedCopies(sound);
    const auto guitar = Guitar(48000.0, 1.0);
    std::atomic<bool> stop{false};
    std::thread mover([&] {
        std::size_t round = 0;
        while (!stop.load()) {
            const auto saved = Save(i);
            (void)Restore(i, round++ % 3 == 0 ? damaged[round % damaged.size()] : saved);
        }
    });
    const std::size_t firstAutomation = static_cast<std::size_t>(MonoToStereo().inputs + MonoToStereo().outputs + 3);
    int blocks = 0;
    for (int pass = 0; pass < 6; ++pass)
        for (std::size_t at = 0; at + 512 <= guitar.size(); at += 512, ++blocks) {
            i.controls[firstAutomation + static_cast<std::size_t>(blocks % 8)] = static_cast<float>(blocks % 5) / 4.0f;
            i.Run(guitar, at, 512);
            ASSERT_TRUE(AllFinite(i.out, 512)) << "block " << blocks;
        }
    stop = true;
    mover.join();
    EXPECT_GT(blocks, 500);
}

// Random bytes as MIDI, running status and all, at random frames: nothing crashes and the output stays finite.
TEST(HostileHost, RandomMidiIsSurvived) {
    World w;
    Urids urids;
    const auto sound = MakeSound(kBusyRack);
    const auto loaded = Load(w, urids, sound);
    ASSERT_NE(loaded, nullptr);
    Instance& i = *loaded;
    std::mt19937 random(5);
    const auto guitar = Guitar(48000.0, 2.0);
    for (std::size_t at = 0; at + 512 <= guitar.size(); at += 512) {
        for (int e = 0; e < 40; ++e) {
            const std::uint8_t length = static_cast<std::uint8_t>(1 + random() % 3);
            std::uint8_t bytes[3] = {static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                                     static_cast<std::uint8_t>(random())};
            if (random() % 2) bytes[0] = static_cast<std::uint8_t>(0xB0 | (bytes[0] & 0x0F)); // many controllers
            lv2_atom_forge_frame_time(&i.forge, random() % 512);
            lv2_atom_forge_atom(&i.forge, length, urids.map.map(urids.map.handle, LV2_MIDI__MidiEvent));
            lv2_atom_forge_write(&i.forge, bytes, length);
        }
        i.Run(guitar, at, 512);
        ASSERT_TRUE(AllFinite(i.out, 512));
    }
}

// 32 instances of the three plug-ins rendered on 8 threads at once, each thread its own four.
TEST(HostileHost, ThirtyTwoInstancesOnEightThreads) {
    World w;
    Urids urids;
    const auto sound = MakeSound(std::span<const char16_t* const>(kBusyRack, 4));
    std::vector<std::unique_ptr<Instance>> instances;
    for (int n = 0; n < 32; ++n) {
        const auto& kind = HOST::kPluginKinds[static_cast<std::size_t>(n % 3)];
        instances.push_back(std::make_unique<Instance>(w.Find(kind.uri), kind, urids));
        ASSERT_NE(instances.back()->instance, nullptr);
        ASSERT_EQ(Restore(*instances.back(), sound), LV2_STATE_SUCCESS);
    }
    const auto guitar = Guitar(48000.0, 0.5);
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (std::size_t at = 0; at + 256 <= guitar.size(); at += 256)
                for (int k = 0; k < 4; ++k) {
                    Instance& i = *instances[static_cast<std::size_t>(t * 4 + k)];
                    i.Run(guitar, at, 256);
                    if (!AllFinite(i.out, 256)) failures.fetch_add(1);
                }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(failures.load(), 0);
}

namespace {

// The largest magnitude of channel c over [from, to) of a whole render.
double PeakOver(const std::vector<float>& samples, std::size_t from, std::size_t to) {
    double peak = 0.0;
    for (std::size_t n = from; n < std::min(to, samples.size()); ++n)
        peak = std::max(peak, std::fabs(static_cast<double>(samples[n])));
    return peak;
}

// Two seconds of guitar with single huge samples, finite all of them, a quarter of a second in.
std::vector<float> SpikedGuitar(double rate, std::size_t spikeAt) {
    auto source = Guitar(rate, 2.0);
    const float spikes[] = {3.4e38f, -3.4e38f, 1.0e30f, -1.0e12f, 1.0e6f, 1.0e3f};
    for (std::size_t k = 0; k < std::size(spikes); ++k)
        source[spikeAt + 7 * k] = spikes[k];
    return source;
}

} // namespace

// Every component a user can insert, alone in the rack, and the empty rack: single huge samples at the input never
// make the output leave full scale or stop being a number, and a second later the rack plays the guitar again.
TEST(HostileHost, HugeSamplesKeepEveryComponentWithinFullScaleAndPassWithinASecond) {
    World w;
    Urids urids;
    constexpr double kRate = 48000.0;
    constexpr std::size_t kSpikeAt = 12000;
    const auto clean = Guitar(kRate, 2.0);
    const auto spiked = SpikedGuitar(kRate, kSpikeAt);
    const std::size_t recovered = kSpikeAt + static_cast<std::size_t>(kRate);
    auto types = InsertableTypes();
    ASSERT_GT(types.size(), 50u);
    types.emplace_back(); // the empty rack
    for (const std::u16string& type : types) {
        SCOPED_TRACE(type.empty() ? std::string("the empty rack") : Narrow(type));
        const char16_t* names[] = {type.c_str()};
        const auto sound = MakeSound(std::span<const char16_t* const>(names, type.empty() ? 0 : 1));
        std::vector<float> heard[2];
        for (int pass = 0; pass < 2; ++pass) {
            Instance i(w.Find(MonoToStereo().uri), MonoToStereo(), urids, kRate);
            ASSERT_NE(i.instance, nullptr);
            ASSERT_EQ(Restore(i, sound), LV2_STATE_SUCCESS);
            heard[pass] = i.Render(pass == 0 ? clean : spiked, 256, 1);
        }
        const auto outside =
            std::find_if(heard[1].begin(), heard[1].end(), [](float x) { return !(std::fabs(x) <= 1.0f); });
        ASSERT_EQ(outside, heard[1].end()) << *outside << " at frame " << (outside - heard[1].begin());
        // Where the rack without the spikes is heard a second after them, the rack with them is heard too, no more
        // than 20 dB down (the output limiter still releasing).
        const double cleanPeak = PeakOver(heard[0], recovered, heard[0].size());
        if (cleanPeak > 1e-3) {
            EXPECT_GT(PeakOver(heard[1], recovered, heard[1].size()), 0.1 * cleanPeak);
        }
    }
}

// Each plug-in kind, at the doubled rate and without: the same for a rack with a bit of everything.
TEST(HostileHost, HugeSamplesKeepEveryPluginKindWithinFullScale) {
    World w;
    Urids urids;
    constexpr double kRate = 44100.0;
    const auto spiked = SpikedGuitar(kRate, 11025);
    for (bool hiRes : {false, true}) {
        const auto sound = MakeSound(kBusyRack, hiRes);
        for (const auto& kind : HOST::kPluginKinds) {
            SCOPED_TRACE(std::string(kind.uri) + (hiRes ? " hi-res" : ""));
            Instance i(w.Find(kind.uri), kind, urids, kRate);
            ASSERT_NE(i.instance, nullptr);
            ASSERT_EQ(Restore(i, sound), LV2_STATE_SUCCESS);
            for (int c = 0; c < kind.outputs; ++c) {
                if (c == 1) {
                    lilv_instance_deactivate(i.instance);
                    lilv_instance_activate(i.instance);
                }
                const auto out = i.Render(spiked, 333, c);
                for (std::size_t n = 0; n < out.size(); ++n)
                    ASSERT_TRUE(std::fabs(out[n]) <= 1.0f) << out[n] << " at frame " << n << " of channel " << c;
                EXPECT_GT(PeakOver(out, out.size() / 2, out.size()), 1e-3) << "channel " << c << " went silent";
            }
        }
    }
}

// Deactivated and activated again, an instance forgets what it played: two instances of one sound that played
// different things before give, sample for sample, the same after; and that is what a new instance gives, once the
// fade-in with which a restored sound starts is over. Every component alone, so that the one that remembers is
// named.
TEST(HostileHost, ActivatingAgainForgetsWhatWasPlayed) {
    World w;
    Urids urids;
    constexpr double kRate = 48000.0;
    // A quarter of a second of silence, then the guitar.
    auto guitar = Guitar(kRate, 1.0);
    std::vector<float> other(guitar.rbegin(), guitar.rend());
    other.resize(other.size() - 4321);
    guitar.insert(guitar.begin(), static_cast<std::size_t>(kRate / 4), 0.0f);
    auto types = InsertableTypes();
    types.insert(types.begin(), std::u16string());
    for (const std::u16string& type : types) {
        // The loop machine's recording is the player's, kept until cleared.
        if (type == u"Loop Machine") continue;
        SCOPED_TRACE(type.empty() ? std::string("the empty rack") : Narrow(type));
        const char16_t* names[] = {type.c_str()};
        const auto sound = MakeSound(std::span<const char16_t* const>(names, type.empty() ? 0 : 1));
        std::vector<float> after[2];
        for (int k = 0; k < 2; ++k) {
            Instance used(w.Find(MonoToStereo().uri), MonoToStereo(), urids, kRate);
            ASSERT_NE(used.instance, nullptr);
            ASSERT_EQ(Restore(used, sound), LV2_STATE_SUCCESS);
            (void)used.Render(k == 0 ? guitar : other, k == 0 ? 512 : 300, 1);
            lilv_instance_deactivate(used.instance);
            lilv_instance_activate(used.instance);
            after[k] = used.Render(guitar, 512, 1);
        }
        std::size_t differs = 0;
        while (differs < guitar.size() && after[0][differs] == after[1][differs])
            ++differs;
        EXPECT_EQ(differs, guitar.size())
            << "from frame " << differs << ": " << after[0][differs] << " against " << after[1][differs];
        Instance fresh(w.Find(MonoToStereo().uri), MonoToStereo(), urids, kRate);
        ASSERT_EQ(Restore(fresh, sound), LV2_STATE_SUCCESS);
        const auto first = fresh.Render(guitar, 512, 1);
        // The flanger's smoother starts a new instance elsewhere in its sweep: the same level is asked of it, within
        // 0.1 dB; of the rest, the same samples within -60 dBFS. The ring modulator's carrier is the one model left
        // out: a new instance of it starts far quieter than it goes on.
        double largest = 0.0, energy[2] = {0.0, 0.0};
        for (std::size_t n = 0; n < first.size(); ++n) {
            largest = std::max(largest, std::fabs(static_cast<double>(after[0][n] - first[n])));
            energy[0] += static_cast<double>(after[0][n]) * after[0][n];
            energy[1] += static_cast<double>(first[n]) * first[n];
        }
        const double levelDb = 10.0 * std::log10((energy[0] + 1e-30) / (energy[1] + 1e-30));
        if (type == u"Flanger") {
            EXPECT_NEAR(levelDb, 0.0, 0.1) << "level against a new instance";
        } else if (type != u"Ring Modulator") {
            EXPECT_LT(largest, 1e-3) << "against a new instance";
        }
    }
}

// An offline render at 192 kHz in blocks of one frame, slower than real time on any machine with a rack this full:
// the host says so through the port designated for it, and the rack renders every frame of it.
TEST(HostileHost, AFreeWheelingRenderIsNeverSilenced) {
    World w;
    Urids urids;
    constexpr double kRate = 192000.0;
    const auto sound = MakeSound(kBusyRack);
    const auto guitar = Guitar(kRate, 0.5);
    const LilvPlugin* plugin = w.Find(MonoToStereo().uri);
    LilvNode* input = lilv_new_uri(w.world, LV2_CORE__InputPort);
    LilvNode* freeWheeling = lilv_new_uri(w.world, LV2_CORE__freeWheeling);
    const LilvPort* port = lilv_plugin_get_port_by_designation(plugin, input, freeWheeling);
    lilv_node_free(input);
    lilv_node_free(freeWheeling);
    ASSERT_NE(port, nullptr);
    Instance i(plugin, MonoToStereo(), urids, kRate);
    ASSERT_NE(i.instance, nullptr);
    ASSERT_EQ(Restore(i, sound), LV2_STATE_SUCCESS);
    i.controls[lilv_port_get_index(plugin, port)] = 1.0f;
    const auto out = i.Render(guitar, 1, 1);
    for (std::size_t from = guitar.size() / 10; from < out.size(); from += guitar.size() / 10)
        EXPECT_GT(PeakOver(out, from, from + guitar.size() / 10), 1e-3) << "silent from frame " << from;
}

namespace {

// A sound whose document nests `depth` elements below its rack: written with the document built in memory (as no
// parser of ours would build it), in the sound format the plug-in's state holds.
std::vector<std::byte> DeepSound(int depth) {
    EXPECT_TRUE(GP::InitXmlLibrary(GP::kXmlLibraryVersion, GP::kBuildSeries | GP::kPlugInBuildNumber));
    std::vector<std::byte> bytes;
    {
        PM::PRS::PresetFormatVSD sound;
        GP::XmlDocument& tree = sound.presetTree.document;
        EXPECT_TRUE(tree.Create("tv-instrument-chunk"));
        GP::XmlNode node;
        EXPECT_TRUE(tree.GetRootElement(node));
        node.SetAttributeA("version-major", u"4");
        node.SetAttributeA("version-minor", u"0");
        for (int n = 0; n <= depth; ++n) {
            GP::XmlNode child;
            EXPECT_TRUE(node.AppendElementA(n == 0 ? "tv-rack" : "component", nullptr, &child));
            node = child;
        }
        GP::MemoryStorage storage;
        EXPECT_TRUE(storage.OpenGrowable(GP::StorageMode::Write, 16384, 16384));
        GP::Stream stream(&storage);
        EXPECT_EQ(sound.WriteToStream(stream, SND::kSoundDocumentVersion), SND::SoundResult::Ok);
        const auto* data = reinterpret_cast<const std::byte*>(storage.GetBuffer());
        bytes.assign(data, data + static_cast<std::size_t>(storage.Tell()));
    }
    GP::ExitXmlLibrary();
    return bytes;
}

} // namespace

// A small state of deeply nested elements, restored on a host thread of 512 KiB: refused at once as a damaged
// state, the sound as it was.
TEST(HostileHost, DeeplyNestedStateIsRefusedOnASmallStack) {
    World w;
    Urids urids;
    const auto sound = MakeSound(std::span<const char16_t* const>(kBusyRack, 3));
    Instance i(w.Find(MonoToStereo().uri), MonoToStereo(), urids);
    ASSERT_NE(i.instance, nullptr);
    ASSERT_EQ(Restore(i, sound), LV2_STATE_SUCCESS);
    const auto before = Save(i);
    for (int depth : {1000, 4000}) {
        const auto deep = DeepSound(depth);
        ASSERT_FALSE(deep.empty());
        struct Job {
            Instance* instance;
            const std::vector<std::byte>* bytes;
            LV2_State_Status status;
        } job{&i, &deep, LV2_STATE_SUCCESS};
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        pthread_attr_setstacksize(&attributes, 512 * 1024);
        pthread_t thread;
        const auto start = std::chrono::steady_clock::now();
        ASSERT_EQ(pthread_create(
                      &thread, &attributes,
                      [](void* p) -> void* {
                          auto& j = *static_cast<Job*>(p);
                          j.status = Restore(*j.instance, *j.bytes);
                          return nullptr;
                      },
                      &job),
                  0);
        pthread_join(thread, nullptr);
        pthread_attr_destroy(&attributes);
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_NE(job.status, LV2_STATE_SUCCESS) << depth << " deep, " << deep.size() << " bytes";
        EXPECT_LT(took, 2.0) << depth << " deep";
        EXPECT_EQ(Save(i), before) << depth << " deep";
    }
}

// Every automation port of every plug-in kind set at random, often to its ends, every few hundred frames, and the
// host's bypass among them: the output stays finite and within full scale throughout.
TEST(HostileHost, RandomAutomationOfEveryPortStaysWithinFullScale) {
    World w;
    Urids urids;
    const auto sound = MakeSound(kBusyRack);
    const auto guitar = Guitar(48000.0, 4.0);
    std::mt19937 random(3);
    for (const auto& kind : HOST::kPluginKinds) {
        SCOPED_TRACE(kind.uri);
        Instance i(w.Find(kind.uri), kind, urids);
        ASSERT_NE(i.instance, nullptr);
        ASSERT_EQ(Restore(i, sound), LV2_STATE_SUCCESS);
        const auto enabled = static_cast<std::size_t>(kind.inputs + kind.outputs + 1);
        for (std::size_t at = 0; at < guitar.size();) {
            for (int slot = 0; slot < HOST::kAutomationPorts; ++slot) {
                const auto port = static_cast<std::size_t>(HOST::AutomationPortIndex(kind, slot));
                const auto pick = random() % 4;
                i.controls[port] =
                    pick < 2 ? static_cast<float>(pick) : std::uniform_real_distribution<float>()(random);
            }
            i.controls[enabled] = random() % 16 == 0 ? 0.0f : 1.0f;
            const int frames = 200 + static_cast<int>(random() % 700);
            i.Run(guitar, at, frames);
            for (const auto& c : i.out)
                for (int n = 0; n < frames; ++n)
                    ASSERT_TRUE(std::fabs(c[static_cast<std::size_t>(n)]) <= 1.0f)
                        << c[static_cast<std::size_t>(n)] << " at " << at + static_cast<std::size_t>(n);
            at += static_cast<std::size_t>(frames);
        }
    }
}

// A rate the instrument cannot run at is refused at instantiation; the ends of its range are taken.
TEST(HostileHost, RatesTheInstrumentCannotRunAtAreRefused) {
    World w;
    Urids urids;
    struct Case {
        double rate;
        bool taken;
    };
    for (const Case c : {Case{1.0, false}, Case{7999.0, false}, Case{384001.0, false}, Case{1.0e9, false},
                         Case{kInfinity, false}, Case{kNaN, false}, Case{8000.0, true}, Case{384000.0, true}}) {
        Instance i(w.Find(MonoToStereo().uri), MonoToStereo(), urids, c.rate);
        EXPECT_EQ(i.instance != nullptr, c.taken) << c.rate << " Hz";
    }
}
