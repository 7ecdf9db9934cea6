// The built bundle loaded by path into a real LV2 host library, as a workstation loads it: the three plug-ins, audio,
// MIDI and automation, state carried into a new instance and into a project that moves, and instances made and
// destroyed in turn.

#include "components/framework/Component.h"
#include "components/framework/ComponentAudioBase.h"
#include "components/framework/Parameter.h"
#include "components/modulators/tools/ClaveSounds.h"
#include "components/modulators/tools/Metronom.h"
#include "components/recorders/tapedeck/TapeDeck1.h"
#include "dsp/synthesis/GuitarPhrase.h"
#include "engine/audio/TolvarAudioClassTV.h"
#include "engine/components/DatabaseRackModel.h"
#include "gp/system/Version.h"
#include "gp/text/Convert.h"
#include "gp/xml/XmlDocument.h"
#include "host/catalogue/Catalogue.h"
#include "host/catalogue/SoundState.h"
#include "host/lv2/PluginKinds.h"
#include "media/tapedeck/TapeDeckBase.h"
#include "rack/databases/RealTimeControlDB.h"

#include "tests/host/support/LilvRig.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/midi/midi.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

using namespace MV;
using MV::TEST::Instance;
using MV::TEST::kRate;
using MV::TEST::Urids;
using MV::TEST::World;

namespace {

// The input gate starts closed and opens within 10 ms of the first note; the signal is compared once it is open.
constexpr std::size_t kGateOpen = 960; // 20 ms

double DifferenceDecibels(const std::vector<float>& a, const std::vector<float>& b, std::size_t from = 0) {
    double peak = 0.0;
    for (std::size_t i = from; i < std::min(a.size(), b.size()); ++i)
        peak = std::max(peak, std::fabs(static_cast<double>(a[i]) - b[i]));
    return peak == 0.0 ? -400.0 : 20.0 * std::log10(peak);
}

std::vector<float> Phrase() {
    auto phrase = DSP::MakeGuitarPhrase({.sampleRate = static_cast<float>(kRate)});
    phrase.resize(static_cast<std::size_t>(kRate * 2)); // two seconds are enough
    return phrase;
}

// An instance made in the program itself, as the editor's process has it: the catalogue's rack, the sound document
// as its state.
struct ProgramInstance {
    TAV::AUDIO::TolvarAudioClassTV audio;
    TAV::AUDIO::DatabaseRackModel* rack = nullptr;
    bool ready = false;
    ProgramInstance() {
        auto model = std::make_unique<TAV::AUDIO::DatabaseRackModel>(HOST::MakeCatalogue());
        rack = model.get();
        audio.SetRackModel(std::move(model));
        audio.SetStateFormat(std::make_unique<HOST::SoundDocumentState>());
        ready = audio.Initialize(nullptr, {1, 2});
    }
};

// The host's copy of a project's state: one chunk, handed back on restore.
struct ProjectState {
    std::vector<std::byte>* bytes;
    LV2_URID chunk;
    static const void* Retrieve(LV2_State_Handle h, std::uint32_t, std::size_t* size, std::uint32_t* type,
                                std::uint32_t* flags) {
        auto* p = static_cast<ProjectState*>(h);
        *size = p->bytes->size();
        *type = p->chunk;
        *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
        return p->bytes->data();
    }
    static LV2_State_Status Store(LV2_State_Handle h, std::uint32_t, const void* value, std::size_t size, std::uint32_t,
                                  std::uint32_t) {
        auto* p = static_cast<ProjectState*>(h);
        p->bytes->assign(static_cast<const std::byte*>(value), static_cast<const std::byte*>(value) + size);
        return LV2_STATE_SUCCESS;
    }
};

} // namespace

TEST(LilvHost, FindsTheThreePluginsWithTheirPorts) {
    World w;
    for (const auto& kind : HOST::kPluginKinds) {
        const LilvPlugin* p = w.Find(kind.uri);
        ASSERT_NE(p, nullptr) << kind.uri;
        EXPECT_EQ(lilv_plugin_get_num_ports(p), static_cast<std::uint32_t>(HOST::PortCount(kind)));
        LilvNode* name = lilv_plugin_get_name(p);
        EXPECT_STREQ(lilv_node_as_string(name), kind.name);
        lilv_node_free(name);
        LilvNode* audio = lilv_new_uri(w.world, LV2_CORE__AudioPort);
        LilvNode* input = lilv_new_uri(w.world, LV2_CORE__InputPort);
        EXPECT_EQ(lilv_plugin_get_num_ports_of_class(p, audio, input, nullptr),
                  static_cast<std::uint32_t>(kind.inputs));
        lilv_node_free(audio);
        lilv_node_free(input);
        // The host finds the latency by the port's designation.
        ASSERT_TRUE(lilv_plugin_has_latency(p));
        EXPECT_EQ(lilv_plugin_get_latency_port_index(p), static_cast<std::uint32_t>(kind.inputs + kind.outputs + 2));
    }
}

TEST(LilvHost, AnEmptyRackPassesAGuitarAtUnityWhateverTheBlockSize) {
    World w;
    Urids urids;
    const auto phrase = Phrase();
    for (const auto& kind : HOST::kPluginKinds) {
        std::vector<float> reference;
        for (int block : {128, 64, 1000, 4097}) {
            Instance i(w.Find(kind.uri), kind, urids);
            ASSERT_NE(i.instance, nullptr);
            const auto out = i.Render(phrase, block, kind.outputs - 1);
            if (reference.empty()) {
                reference = out;
                EXPECT_LT(DifferenceDecibels(out, phrase, kGateOpen), -100.0) << kind.uri;
            } else {
                EXPECT_LT(DifferenceDecibels(out, reference), -100.0) << kind.uri << " block " << block;
            }
        }
    }
}

TEST(LilvHost, MidiAndAutomationRunAndStateCarriesIntoANewInstance) {
    World w;
    Urids urids;
    const auto& kind = HOST::kPluginKinds[1];
    const LilvPlugin* plugin = w.Find(kind.uri);
    const auto phrase = Phrase();
    Instance first(plugin, kind, urids);
    ASSERT_NE(first.instance, nullptr);
    first.AddMidi(3, 0x90, 64, 100);
    first.AddMidi(100, 0xB0, 1, 64);
    first.Run(phrase, 0, 1024);
    first.controls[static_cast<std::size_t>(kind.inputs + kind.outputs + 3 + 2)] = 0.75f; // an automation port
    first.Run(phrase, 1024, 256);
    EXPECT_LT(DifferenceDecibels(first.out[0], std::vector<float>(phrase.begin() + 1024, phrase.begin() + 1280)),
              -100.0);

    LilvState* state = lilv_state_new_from_instance(
        plugin, first.instance, &urids.map, nullptr, nullptr, nullptr, nullptr,
        [](const char*, void*, std::uint32_t*, std::uint32_t*) -> const void* { return nullptr; }, nullptr,
        LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, urids.features);
    ASSERT_NE(state, nullptr);
    EXPECT_GE(lilv_state_get_num_properties(state), 1u);

    Instance second(plugin, kind, urids);
    ASSERT_NE(second.instance, nullptr);
    lilv_state_restore(state, second.instance, nullptr, nullptr, 0, urids.features);
    lilv_state_free(state);
    const auto a = first.Render(phrase, 512, 1);
    const auto b = second.Render(phrase, 512, 1);
    EXPECT_LT(DifferenceDecibels(a, b, kGateOpen), -100.0);
}

TEST(LilvHost, InstancesComeAndGoInTurnAndSideBySide) {
    World w;
    Urids urids;
    const auto phrase = Phrase();
    for (int round = 0; round < 4; ++round) {
        const auto& kind = HOST::kPluginKinds[static_cast<std::size_t>(round % 3)];
        Instance i(w.Find(kind.uri), kind, urids);
        ASSERT_NE(i.instance, nullptr);
        i.Run(phrase, 1000, 2048);
        EXPECT_EQ(i.out[0][1100], phrase[2100]);
    }
    std::vector<std::unique_ptr<Instance>> together;
    for (const auto& kind : HOST::kPluginKinds)
        together.push_back(std::make_unique<Instance>(w.Find(kind.uri), kind, urids));
    for (auto& i : together) {
        ASSERT_NE(i->instance, nullptr);
        i->Run(phrase, 2000, 1024);
        EXPECT_EQ(i->out.back()[1010], phrase[3010]);
    }
    together.erase(together.begin() + 1);
    together.front()->Run(phrase, 0, 64);
}

// The sound library lives in the user's data folder while any instance does: its lock is held, and the last instance's
// end closes it and writes the user's tags.
TEST(LilvHost, TheSoundLibraryOpensWithTheFirstInstanceAndClosesWithTheLast) {
    const char* data = std::getenv("XDG_DATA_HOME");
    ASSERT_NE(data, nullptr);
    const std::string folder = std::string(data) + "/Morvane/Tolvar/Db/";
    auto lockHeld = [&] {
        const int fd = ::open((folder + "tv4dbLock").c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) return false;
        const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
        ::close(fd);
        return held;
    };
    World w;
    Urids urids;
    {
        const auto& kind = HOST::kPluginKinds[0];
        Instance first(w.Find(kind.uri), kind, urids);
        ASSERT_NE(first.instance, nullptr);
        EXPECT_TRUE(std::filesystem::exists(folder + "tv4db"));
        EXPECT_TRUE(lockHeld());
    }
    EXPECT_FALSE(lockHeld());
    EXPECT_TRUE(std::filesystem::exists(folder + "User.vad"));
}

TEST(LilvHost, TheModuleExportsOnlyItsEntryPointsAndOpensOnlyForItsCode) {
    void* module = dlopen((std::string(TOLVAR_BUNDLE_DIR) + "/tolvar.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr);
    using Open = int (*)(int);
    using Close = int (*)();
    const auto open = reinterpret_cast<Open>(dlsym(module, "WinPlugInOpen"));
    const auto close = reinterpret_cast<Close>(dlsym(module, "WinPlugInClose"));
    ASSERT_NE(open, nullptr);
    ASSERT_NE(close, nullptr);
    EXPECT_NE(dlsym(module, "lv2_descriptor"), nullptr);
    EXPECT_EQ(dlsym(module, "_ZN2MV2GP13InitGPLibraryEjSt17basic_string_viewIDsSt11char_traitsIDsEEjj"), nullptr);
    for (int code : {0, 72, 74, -73})
        EXPECT_EQ(open(code), 0) << code;

    // While the module is open a crash is reported: its handler stands in front of the host's, whose handler
    // comes back with the last close. The report's folder is made only with a report, never by opening.
    const std::filesystem::path documents =
        std::filesystem::temp_directory_path() / ("tolvar-module-documents-" + std::to_string(::getpid()));
    std::filesystem::remove_all(documents);
    std::filesystem::create_directories(documents);
    const char* previous = std::getenv("XDG_DOCUMENTS_DIR");
    const std::string previousDocuments = previous != nullptr ? previous : "";
    ::setenv("XDG_DOCUMENTS_DIR", documents.c_str(), 1);
    const auto segvHandler = [] {
        struct sigaction current {};
        ::sigaction(SIGSEGV, nullptr, &current);
        return reinterpret_cast<void*>(current.sa_sigaction);
    };
    void* const hostHandler = segvHandler();

    EXPECT_EQ(open(73), 1);
    EXPECT_NE(segvHandler(), hostHandler);
    EXPECT_TRUE(std::filesystem::is_empty(documents));
    EXPECT_EQ(open(73), 1);
    EXPECT_EQ(close(), 1);
    EXPECT_NE(segvHandler(), hostHandler);
    EXPECT_EQ(close(), 1);
    EXPECT_EQ(segvHandler(), hostHandler);
    EXPECT_EQ(close(), 0); // nothing left to close
    if (previous != nullptr)
        ::setenv("XDG_DOCUMENTS_DIR", previousDocuments.c_str(), 1);
    else
        ::unsetenv("XDG_DOCUMENTS_DIR");
    std::filesystem::remove_all(documents);
    // The module stays loaded, as with the other tests: its foundation pools outlive a close by design.
}

TEST(LilvHost, ASoundWithADrivePedalComesBackFromTheProjectIntoNewInstances) {
    // The host's project holds a sound made elsewhere: a drive pedal with its gain up.
    ASSERT_TRUE(GP::InitXmlLibrary(GP::kXmlLibraryVersion, GP::kBuildSeries | GP::kPlugInBuildNumber));
    std::vector<std::byte> sound;
    {
        ProgramInstance maker;
        ASSERT_TRUE(maker.ready);
        auto* r = maker.rack;
        ASSERT_NE(r->InsertComponent(r->GetRegistry().FindTypeByName(u"Demon")), nullptr);
        r->GetUserComponent(0)->GetAudio()->FindParameterByName(u"Gain")->SetNormalized(0.8f);
        ASSERT_TRUE(maker.audio.WriteState(sound));
        // The project holds a sound document, as a sound file does.
        ASSERT_GE(sound.size(), 4u);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(sound.data()), 4), "-vm-");
    }
    GP::ExitXmlLibrary();

    World w;
    Urids urids;
    const auto& kind = HOST::kPluginKinds[1];
    const auto phrase = Phrase();
    ProjectState project{&sound, urids.map.map(urids.map.handle, LV2_ATOM__Chunk)};
    const auto retrieve = &ProjectState::Retrieve;
    std::vector<std::vector<float>> outputs;
    for (int block : {256, 1000}) {
        Instance i(w.Find(kind.uri), kind, urids);
        ASSERT_NE(i.instance, nullptr);
        const auto* state =
            static_cast<const LV2_State_Interface*>(lilv_instance_get_extension_data(i.instance, LV2_STATE__interface));
        ASSERT_NE(state, nullptr);
        ASSERT_EQ(state->restore(lilv_instance_get_handle(i.instance), retrieve, &project, 0, urids.features),
                  LV2_STATE_SUCCESS);
        // A damaged copy of the project's state is refused and the sound stays.
        std::vector<std::byte> damaged(sound.begin(), sound.begin() + static_cast<std::ptrdiff_t>(sound.size() / 2));
        ProjectState broken{&damaged, project.chunk};
        EXPECT_NE(state->restore(lilv_instance_get_handle(i.instance), retrieve, &broken, 0, urids.features),
                  LV2_STATE_SUCCESS);
        outputs.push_back(i.Render(phrase, block, 1));
    }
    EXPECT_GT(DifferenceDecibels(outputs[0], phrase), -20.0); // the pedal is heard
    EXPECT_LT(DifferenceDecibels(outputs[0], outputs[1]), -100.0);
}

TEST(LilvHost, AControllerLearnedAndLimitedInTheProgramMovesItsKnobInANewInstanceWithoutAnEditor) {
    // In the program: a drive pedal's gain learns MIDI controller 7 from the MIDI input, and its range is limited
    // to 20 .. 60 % as the assignment editor's range slider leaves it; the sound goes into the project.
    constexpr float kMinimum = 0.2f, kMaximum = 0.6f;
    ASSERT_TRUE(GP::InitXmlLibrary(GP::kXmlLibraryVersion, GP::kBuildSeries | GP::kPlugInBuildNumber));
    std::vector<std::byte> project;
    {
        ProgramInstance program;
        ASSERT_TRUE(program.ready);
        auto& maker = program.audio;
        auto* r = program.rack;
        maker.SetSampleRate(kRate);
        TAV::COMP::Component* demon = r->InsertComponent(r->GetRegistry().FindTypeByName(u"Demon"));
        ASSERT_NE(demon, nullptr);
        maker.RebuildChain();
        ASSERT_TRUE(maker.WaitUntilSettled(5000));
        maker.Activate();
        TAV::COMP::ParameterBase& gain = *demon->GetAudio()->FindParameterByName(u"Gain");
        TAV::DB::AELayer& layer = r->GetDatabase().GetRealTimeControlDB()->GetLayer();
        layer.SetLearnTarget(&gain); // "Learn" of the knob's menu

        std::vector<float> silence(256, 0.0f), left(256), right(256);
        const float* in[1] = {silence.data()};
        float* out[2] = {left.data(), right.data()};
        AB::InstrumentEvent moved;
        moved.offset = 10;
        moved.midi[0] = 0xB0;
        moved.midi[1] = 7;
        moved.midi[2] = 90;
        maker.Render(in, out, 256, {&moved, 1}, DSP::TransportInfo{});
        // The audio thread only notes what it learned; the host's idle or worker call makes the assignment.
        ASSERT_TRUE(maker.HasPendingWork());
        maker.RunPendingWork();
        ASSERT_EQ(layer.GetAssignmentCount(), 1u);
        EXPECT_EQ(layer.GetAssignment(0).controller, 7);
        EXPECT_EQ(layer.GetAssignment(0).target, &gain);
        layer.SetAssignmentRange(0, kMinimum, kMaximum);
        ASSERT_TRUE(maker.WriteState(project));
    }
    GP::ExitXmlLibrary();

    // In the host: a new instance of the plug-in, no editor, restored from the project; the controller arrives on
    // its MIDI input, and after each move the instance's own state says where the gain went.
    std::vector<std::vector<std::byte>> saved;
    const std::vector<std::pair<std::uint8_t, std::uint8_t>> moves = {{7, 0}, {7, 127}, {7, 64}, {8, 127}};
    {
        World w;
        Urids urids;
        const auto& kind = HOST::kPluginKinds[1];
        ProjectState source{&project, urids.map.map(urids.map.handle, LV2_ATOM__Chunk)};
        Instance fresh(w.Find(kind.uri), kind, urids);
        ASSERT_NE(fresh.instance, nullptr);
        const auto* state = static_cast<const LV2_State_Interface*>(
            lilv_instance_get_extension_data(fresh.instance, LV2_STATE__interface));
        ASSERT_NE(state, nullptr);
        LV2_Handle handle = lilv_instance_get_handle(fresh.instance);
        ASSERT_EQ(state->restore(handle, &ProjectState::Retrieve, &source, 0, urids.features), LV2_STATE_SUCCESS);
        const std::vector<float> silence(256, 0.0f);
        for (const auto& [controller, value] : moves) {
            fresh.AddMidi(5, 0xB0, controller, value);
            fresh.Run(silence, 0, 256);
            saved.emplace_back();
            ProjectState into{&saved.back(), source.chunk};
            ASSERT_EQ(state->save(handle, &ProjectState::Store, &into, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE,
                                  urids.features),
                      LV2_STATE_SUCCESS);
        }
    }

    ASSERT_TRUE(GP::InitXmlLibrary(GP::kXmlLibraryVersion, GP::kBuildSeries | GP::kPlugInBuildNumber));
    const float expected[] = {kMinimum, kMaximum, kMinimum + (kMaximum - kMinimum) * 64.0f / 127.0f,
                              kMinimum + (kMaximum - kMinimum) * 64.0f / 127.0f}; // controller 8 moves nothing
    for (std::size_t i = 0; i < saved.size(); ++i) {
        ProgramInstance reader;
        ASSERT_TRUE(reader.ready);
        auto* r = reader.rack;
        std::u16string error;
        ASSERT_TRUE(reader.audio.ReadState(saved[i], error)) << i;
        ASSERT_NE(r->GetUserComponent(0), nullptr);
        const auto* gain = r->GetUserComponent(0)->GetAudio()->FindParameterByName(u"Gain");
        EXPECT_NEAR(gain->GetNormalized(), expected[i], 1e-5f) << "move " << i;
        EXPECT_EQ(r->GetDatabase().GetRealTimeControlDB()->GetLayer().GetAssignmentCount(), 1u);
    }
    GP::ExitXmlLibrary();
}

namespace {

TAV::COMP::MetronomAU& MetronomeOf(ProgramInstance& program) {
    return dynamic_cast<TAV::COMP::MetronomAU&>(*program.rack->GetRack().GetMetronome()->GetAudio());
}

MEDIA::TapeDeckBase& FirstDeckOf(ProgramInstance& program) {
    return dynamic_cast<MEDIA::TapeDeckBase&>(
        program.rack->GetRack().GetComponentOfType(TAV::COMP::kTapeDeck1Type.typeId)->GetAudio()->GetEmbeddedData());
}

// The files a sound names, as the program reads them back: the metronome's click and the first tape deck's.
std::pair<std::string, std::string> FilesOf(const std::vector<std::byte>& sound) {
    ProgramInstance reader;
    std::u16string error;
    if (!reader.ready || !reader.audio.ReadState(sound, error)) return {"(not read)", "(not read)"};
    return {GP::WStringToUtf8(MetronomeOf(reader).GetClickFile()),
            GP::WStringToUtf8(FirstDeckOf(reader).GetFilePath().GetFullPath())};
}

} // namespace

// A sound naming files of the user's: a host that maps paths keeps them with its project, so the project can move; a
// host that maps none gets the paths themselves, as before.
TEST(LilvHost, TheFilesASoundNamesTravelWithAProjectTheHostMovesAndStayPutWithoutAMapping) {
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("tolvar-paths-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "sounds");
    const std::filesystem::path click = root / "sounds" / "wood block.wav";
    const std::vector<std::uint8_t> wave = TAV::COMP::ClaveWaveImage(TAV::COMP::ClaveSound::Low, 48000);
    std::ofstream(click, std::ios::binary)
        .write(reinterpret_cast<const char*>(wave.data()), static_cast<std::streamsize>(wave.size()));

    ASSERT_TRUE(GP::InitXmlLibrary(GP::kXmlLibraryVersion, GP::kBuildSeries | GP::kPlugInBuildNumber));
    std::vector<std::byte> sound;
    {
        ProgramInstance maker;
        ASSERT_TRUE(maker.ready);
        ASSERT_TRUE(MetronomeOf(maker).SetClickFile(GP::Utf8ToWString(click.string())));
        ASSERT_TRUE(FirstDeckOf(maker).LoadFile(GP::FilePath(GP::Utf8ToWString(click.string())), false));
        ASSERT_TRUE(maker.audio.WriteState(sound));
    }
    GP::ExitXmlLibrary();

    World w;
    Urids urids;
    const auto& kind = HOST::kPluginKinds[0];
    const LilvPlugin* plugin = w.Find(kind.uri);
    const LV2_URID chunk = urids.map.map(urids.map.handle, LV2_ATOM__Chunk);
    // Saved and restored through the state interface alone, with no path features: the path as it stands.
    auto saveWithoutMapping = [&](Instance& i) {
        std::vector<std::byte> bytes;
        ProjectState into{&bytes, chunk};
        const auto* state =
            static_cast<const LV2_State_Interface*>(lilv_instance_get_extension_data(i.instance, LV2_STATE__interface));
        EXPECT_EQ(state->save(lilv_instance_get_handle(i.instance), &ProjectState::Store, &into,
                              LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, urids.features),
                  LV2_STATE_SUCCESS);
        return bytes;
    };
    const std::filesystem::path project = root / "project", moved = root / "moved";
    {
        Instance first(plugin, kind, urids);
        ASSERT_NE(first.instance, nullptr);
        ProjectState from{&sound, chunk};
        const auto* state = static_cast<const LV2_State_Interface*>(
            lilv_instance_get_extension_data(first.instance, LV2_STATE__interface));
        ASSERT_EQ(
            state->restore(lilv_instance_get_handle(first.instance), &ProjectState::Retrieve, &from, 0, urids.features),
            LV2_STATE_SUCCESS);
        const std::vector<std::byte> unmapped = saveWithoutMapping(first);
        ASSERT_TRUE(GP::InitXmlLibrary(GP::kXmlLibraryVersion, GP::kBuildSeries | GP::kPlugInBuildNumber));
        EXPECT_EQ(FilesOf(unmapped), std::make_pair(click.string(), click.string()));
        GP::ExitXmlLibrary();

        // The host saves its project with links to the files outside it, as lilv's own sessions do.
        LilvState* saved = lilv_state_new_from_instance(
            plugin, first.instance, &urids.map, nullptr, nullptr, project.c_str(), project.c_str(),
            [](const char*, void*, std::uint32_t*, std::uint32_t*) -> const void* { return nullptr; }, nullptr,
            LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, urids.features);
        ASSERT_NE(saved, nullptr);
        ASSERT_EQ(lilv_state_save(w.world, &urids.map, &urids.unmap, saved, nullptr, project.c_str(), "state.ttl"), 0);
        lilv_state_free(saved);
    }
    std::filesystem::rename(project, moved);

    LilvState* loaded = lilv_state_new_from_file(w.world, &urids.map, nullptr, (moved / "state.ttl").c_str());
    ASSERT_NE(loaded, nullptr);
    Instance second(plugin, kind, urids);
    ASSERT_NE(second.instance, nullptr);
    lilv_state_restore(loaded, second.instance, nullptr, nullptr, 0, urids.features);
    lilv_state_free(loaded);
    const std::vector<std::byte> reopened = saveWithoutMapping(second);
    ASSERT_TRUE(GP::InitXmlLibrary(GP::kXmlLibraryVersion, GP::kBuildSeries | GP::kPlugInBuildNumber));
    // The file is found in the project where it went, and it decodes.
    const std::string there = (moved / "wood block.wav").string();
    EXPECT_EQ(FilesOf(reopened), std::make_pair(there, there));
    GP::ExitXmlLibrary();
    std::filesystem::remove_all(root);
}
