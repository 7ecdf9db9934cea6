// Times the plug-in against the open LV2 effects a guitarist would otherwise play through, in one small host: each
// row loads our plug-in with a saved sound and the peer plug-in with its port values, then renders the same guitar
// phrase through each in turn, alternating, and prints the median cost per frame of each and their ratio.
//
//     tolvar_peer_bench [--block N]... [--rounds N] [--filter TEXT] [--bundle DIR]
//
// Cost is the process's CPU time over the render, so that a plug-in's own background threads are counted with its
// audio thread. The peers are found on the LV2 path; a row whose peer is not installed prints "missing", one where a
// side stays silent or our sound did not take is marked "not comparable". The bench/peers/run script installs them
// and runs this for blocks of 64 and 128 frames.

#include "components/framework/Component.h"
#include "components/framework/ComponentAudioBase.h"
#include "components/framework/Parameter.h"
#include "dsp/synthesis/GuitarPhrase.h"
#include "engine/audio/TolvarAudioClassTV.h"
#include "engine/components/DatabaseRackModel.h"
#include "gp/system/Version.h"
#include "gp/xml/XmlDocument.h"
#include "host/catalogue/Catalogue.h"
#include "host/catalogue/SoundState.h"
#include "host/lv2/PluginKinds.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/log/log.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace MV;

constexpr double kRate = 48000.0;
constexpr int kMaxBlock = 4096;
constexpr std::size_t kAtomCapacity = 65536;
constexpr int kCabinetTaps = 4096;
// How long both sides render unmeasured just before a row's timed rounds.
constexpr std::chrono::milliseconds kBusyBeforeTiming{200};

// ---- the host's side of the LV2 features ----------------------------------------------------------------------

struct Urids {
    std::map<std::string, LV2_URID> ids;
    std::vector<std::string> names;
    LV2_URID Map(const char* uri) {
        auto [it, added] = ids.emplace(uri, static_cast<LV2_URID>(ids.size() + 1));
        if (added) names.push_back(uri);
        return it->second;
    }
    LV2_URID_Map map{this, [](LV2_URID_Map_Handle h, const char* uri) { return static_cast<Urids*>(h)->Map(uri); }};
    LV2_URID_Unmap unmap{this, [](LV2_URID_Unmap_Handle h, LV2_URID id) -> const char* {
                             auto& self = *static_cast<Urids*>(h);
                             return id >= 1 && id <= self.names.size() ? self.names[id - 1].c_str() : nullptr;
                         }};
};

// What a plug-in logs goes to the standard error, its errors among them (a response it could not load).
int LogMessage(LV2_Log_Handle, LV2_URID, const char* format, va_list args) {
    return std::vfprintf(stderr, format, args);
}
int LogLine(LV2_Log_Handle h, LV2_URID type, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = LogMessage(h, type, format, args);
    va_end(args);
    return n;
}
LV2_Log_Log gLog{nullptr, &LogLine, &LogMessage};

// The worker runs between blocks on the host's thread: its time is counted with the plug-in's, as a real host's
// worker thread would be.
struct Worker {
    LV2_Handle handle = nullptr;
    const LV2_Worker_Interface* iface = nullptr;
    std::deque<std::vector<std::uint8_t>> requests, responses;
    LV2_Worker_Schedule schedule{this, [](LV2_Worker_Schedule_Handle h, std::uint32_t size, const void* data) {
                                     auto* self = static_cast<Worker*>(h);
                                     const auto* bytes = static_cast<const std::uint8_t*>(data);
                                     self->requests.emplace_back(bytes, bytes + size);
                                     return LV2_WORKER_SUCCESS;
                                 }};
    static LV2_Worker_Status Respond(LV2_Worker_Respond_Handle h, std::uint32_t size, const void* data) {
        auto* self = static_cast<Worker*>(h);
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        self->responses.emplace_back(bytes, bytes + size);
        return LV2_WORKER_SUCCESS;
    }
    void AfterRun() {
        if (iface == nullptr) return;
        while (!requests.empty()) {
            auto request = std::move(requests.front());
            requests.pop_front();
            iface->work(handle, &Respond, this, static_cast<std::uint32_t>(request.size()), request.data());
        }
        while (!responses.empty()) {
            auto response = std::move(responses.front());
            responses.pop_front();
            if (iface->work_response != nullptr)
                iface->work_response(handle, static_cast<std::uint32_t>(response.size()), response.data());
        }
        if (iface->end_run != nullptr) iface->end_run(handle);
    }
};

// ---- one plug-in instance ----------------------------------------------------------------------------------------

struct PortValue {
    const char* symbol;
    float value;
};

class Plugin {
public:
    Plugin(LilvWorld* world, const LilvPlugin* plugin, Urids& urids, int block)
        : world_(world)
        , plugin_(plugin)
        , urids_(urids)
        , chunkType_(urids.Map(LV2_ATOM__Chunk))
        , block_(block) {
        const LV2_URID intType = urids.Map(LV2_ATOM__Int), floatType = urids.Map(LV2_ATOM__Float);
        options_[0] = {LV2_OPTIONS_INSTANCE, 0, urids.Map(LV2_BUF_SIZE__minBlockLength), sizeof(int), intType, &one_};
        options_[1] = {LV2_OPTIONS_INSTANCE, 0,       urids.Map(LV2_BUF_SIZE__maxBlockLength),
                       sizeof(int),          intType, &maxBlock_};
        options_[2] = {LV2_OPTIONS_INSTANCE, 0,       urids.Map(LV2_BUF_SIZE__nominalBlockLength),
                       sizeof(int),          intType, &block_};
        options_[3] = {LV2_OPTIONS_INSTANCE, 0, urids.Map(LV2_CORE__sampleRate), sizeof(float), floatType, &rate_};
        options_[4] = {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr};
        features_ = {{LV2_URID__map, &urids.map},
                     {LV2_URID__unmap, &urids.unmap},
                     {LV2_OPTIONS__options, options_},
                     {LV2_BUF_SIZE__boundedBlockLength, nullptr},
                     {LV2_WORKER__schedule, &worker_.schedule},
                     {LV2_LOG__log, &gLog}};
        for (auto& f : features_)
            featureList_.push_back(&f);
        featureList_.push_back(nullptr);

        instance_ = lilv_plugin_instantiate(plugin, kRate, featureList_.data());
        if (instance_ == nullptr) return;
        worker_.handle = lilv_instance_get_handle(instance_);
        worker_.iface = static_cast<const LV2_Worker_Interface*>(
            lilv_instance_get_extension_data(instance_, LV2_WORKER__interface));

        const std::uint32_t ports = lilv_plugin_get_num_ports(plugin);
        controls_.assign(ports, 0.0f);
        std::vector<float> defaults(ports, NAN);
        lilv_plugin_get_port_ranges_float(plugin, nullptr, nullptr, defaults.data());
        LilvNode* audio = lilv_new_uri(world, LV2_CORE__AudioPort);
        LilvNode* atom = lilv_new_uri(world, LV2_ATOM__AtomPort);
        LilvNode* input = lilv_new_uri(world, LV2_CORE__InputPort);
        atomIn_.resize(kAtomCapacity / sizeof(std::uint64_t));
        atomOut_.resize(kAtomCapacity / sizeof(std::uint64_t));
        for (std::uint32_t i = 0; i < ports; ++i) {
            const LilvPort* port = lilv_plugin_get_port_by_index(plugin, i);
            const bool in = lilv_port_is_a(plugin, port, input);
            if (lilv_port_is_a(plugin, port, audio)) {
                auto& buffers = in ? inputs_ : outputs_;
                buffers.emplace_back(kMaxBlock, 0.0f);
                lilv_instance_connect_port(instance_, i, buffers.back().data());
            } else if (lilv_port_is_a(plugin, port, atom)) {
                lilv_instance_connect_port(instance_, i, in ? atomIn_.data() : atomOut_.data());
            } else {
                controls_[i] = std::isnan(defaults[i]) ? 0.0f : defaults[i];
                lilv_instance_connect_port(instance_, i, &controls_[i]);
            }
        }
        lilv_node_free(audio);
        lilv_node_free(atom);
        lilv_node_free(input);
        lv2_atom_forge_init(&forge_, &urids.map);
        ClearEvents();
        lilv_instance_activate(instance_);
    }
    ~Plugin() {
        if (instance_ == nullptr) return;
        lilv_instance_deactivate(instance_);
        lilv_instance_free(instance_);
    }
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    [[nodiscard]] bool ok() const { return instance_ != nullptr; }

    [[nodiscard]] bool Set(const char* symbol, float value) {
        LilvNode* node = lilv_new_string(world_, symbol);
        const LilvPort* port = lilv_plugin_get_port_by_symbol(plugin_, node);
        lilv_node_free(node);
        if (port == nullptr) return false;
        controls_[lilv_port_get_index(plugin_, port)] = value;
        return true;
    }

    // Our plug-in's sound, handed over as a host hands back a project's state.
    [[nodiscard]] bool Restore(const std::vector<std::byte>& sound) {
        return RestoreValue(urids_.Map(LV2_ATOM__Chunk), sound.data(), sound.size());
    }
    // A convolver's response, restored as a saved project names it.
    [[nodiscard]] bool RestorePath(const std::string& path) {
        return RestoreValue(urids_.Map(LV2_ATOM__Path), path.c_str(), path.size() + 1);
    }

    // Renders one block of `frames` from `source` (the same signal into every input).
    void Run(const float* source, int frames) {
        for (auto& in : inputs_)
            std::copy(source, source + frames, in.begin());
        ClearEvents();
        lv2_atom_forge_pop(&forge_, &sequence_);
        auto* out = reinterpret_cast<LV2_Atom*>(atomOut_.data());
        out->size = static_cast<std::uint32_t>(kAtomCapacity - sizeof(LV2_Atom));
        out->type = chunkType_; // mapped once: a lookup per block would be timed as the plug-in's own
        lilv_instance_run(instance_, static_cast<std::uint32_t>(frames));
        worker_.AfterRun();
    }

    // The last block's outputs, one channel after the other.
    void AppendOutputs(int frames, std::vector<float>& to) const {
        for (const auto& out : outputs_)
            to.insert(to.end(), out.begin(), out.begin() + frames);
    }

    // The loudest sample of the last block's outputs.
    [[nodiscard]] float Peak(int frames) const {
        float peak = 0.0f;
        for (const auto& out : outputs_)
            for (int n = 0; n < frames; ++n)
                peak = std::max(peak, std::fabs(out[static_cast<std::size_t>(n)]));
        return peak;
    }

private:
    // Every key the plug-in asks for gets the one value: the plug-ins here keep one value each that matters.
    bool RestoreValue(LV2_URID type, const void* data, std::size_t size) {
        const auto* state =
            static_cast<const LV2_State_Interface*>(lilv_instance_get_extension_data(instance_, LV2_STATE__interface));
        if (state == nullptr) return false;
        struct Value {
            LV2_URID type;
            const void* data;
            std::size_t size;
        } value{type, data, size};
        const auto retrieve = [](LV2_State_Handle h, std::uint32_t, std::size_t* size, std::uint32_t* type,
                                 std::uint32_t* flags) -> const void* {
            const auto* v = static_cast<const Value*>(h);
            *size = v->size;
            *type = v->type;
            *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
            return v->data;
        };
        // Paths are saved absolute here, so mapping one is a copy.
        LV2_State_Map_Path mapPath{nullptr, [](LV2_State_Map_Path_Handle, const char* path) { return strdup(path); },
                                   [](LV2_State_Map_Path_Handle, const char* path) { return strdup(path); }};
        LV2_State_Free_Path freePath{nullptr, [](LV2_State_Free_Path_Handle, char* path) { std::free(path); }};
        const LV2_Feature mapFeature{LV2_STATE__mapPath, &mapPath}, freeFeature{LV2_STATE__freePath, &freePath};
        std::vector<const LV2_Feature*> features(featureList_.begin(), featureList_.end() - 1);
        features.insert(features.end(), {&mapFeature, &freeFeature, nullptr});
        return state->restore(lilv_instance_get_handle(instance_), retrieve, &value, 0, features.data()) ==
               LV2_STATE_SUCCESS;
    }

    void ClearEvents() {
        lv2_atom_forge_set_buffer(&forge_, reinterpret_cast<std::uint8_t*>(atomIn_.data()), kAtomCapacity);
        lv2_atom_forge_sequence_head(&forge_, &sequence_, 0);
    }

    LilvWorld* world_;
    const LilvPlugin* plugin_;
    Urids& urids_;
    LV2_URID chunkType_;
    int block_, one_ = 1, maxBlock_ = kMaxBlock;
    float rate_ = static_cast<float>(kRate);
    LV2_Options_Option options_[5];
    std::vector<LV2_Feature> features_;
    std::vector<const LV2_Feature*> featureList_;
    Worker worker_;
    LilvInstance* instance_ = nullptr;
    std::vector<float> controls_;
    std::vector<std::vector<float>> inputs_, outputs_;
    std::vector<std::uint64_t> atomIn_, atomOut_; // 64-bit aligned, as atoms want
    LV2_Atom_Forge forge_;
    LV2_Atom_Forge_Frame sequence_;
};

// ---- the rows ----------------------------------------------------------------------------------------------------

struct PeerPlugin {
    const char* uri;
    std::vector<PortValue> ports;
    bool impulseResponse = false; // a convolver, given a cabinet-length response to load
};

struct Row {
    const char* ours;
    const char* peer;
    std::vector<const char16_t*> components; // in rack order; an amplifier brings its cabinet after it
    std::vector<int> switchedOff;            // user components switched off, by index
    int kind;                                // our plug-in: 0 mono, 1 mono to stereo, 2 stereo
    std::vector<PeerPlugin> peers;           // the peer's cost is the sum of these
};

const PeerPlugin kGxAmp{"http://guitarix.sourceforge.net/plugins/gx_amp#GUITARIX", {}};
const PeerPlugin kGxAmpNoCabinet{"http://guitarix.sourceforge.net/plugins/gx_amp#GUITARIX", {{"c_model", 18.0f}}};
const PeerPlugin kGxTs9{"http://guitarix.sourceforge.net/plugins/gxts9#ts9sim", {}};
const PeerPlugin kGxWah{"http://guitarix.sourceforge.net/plugins/gx_gcb_95_#_gcb_95_", {}};
const PeerPlugin kGxChorus{"http://guitarix.sourceforge.net/plugins/gx_chorus_stereo#_chorus_stereo", {}};
const PeerPlugin kGxDelay{"http://guitarix.sourceforge.net/plugins/gx_delay_stereo#_delay_stereo", {}};
const PeerPlugin kGxReverb{"http://guitarix.sourceforge.net/plugins/gx_zita_rev1_stereo#_zita_rev1_stereo", {}};
const PeerPlugin kConvolver{"http://gareus.org/oss/lv2/zeroconvolv#Mono", {}, true};

std::vector<Row> Rows() {
    return {
        {"Lead 800 with its cabinet", "gx_amp with its cabinet", {u"Lead 800"}, {}, 0, {kGxAmp}},
        {"Lead 800, cabinet off", "gx_amp, cabinet off", {u"Lead 800"}, {1}, 0, {kGxAmpNoCabinet}},
        {"Ultrasonic with its cabinet", "gx_amp with its cabinet", {u"Ultrasonic"}, {}, 0, {kGxAmp}},
        {"Tweedman with its cabinet", "gx_amp with its cabinet", {u"Tweedman"}, {}, 0, {kGxAmp}},
        {"Citrus with its cabinet", "gx_amp with its cabinet", {u"Citrus"}, {}, 0, {kGxAmp}},
        {"Hot Plex with its cabinet", "gx_amp with its cabinet", {u"Hot Plex"}, {}, 0, {kGxAmp}},
        {"Plex with its cabinet", "gx_amp with its cabinet", {u"Plex"}, {}, 0, {kGxAmp}},
        {"Zodivezar with its cabinet", "gx_amp with its cabinet", {u"Zodivezar"}, {}, 0, {kGxAmp}},
        {"Jump with its cabinet", "gx_amp with its cabinet", {u"Jump"}, {}, 0, {kGxAmp}},
        {"Brandwerk with its cabinet", "gx_amp with its cabinet", {u"Brandwerk"}, {}, 0, {kGxAmp}},
        {"High White with its cabinet", "gx_amp with its cabinet", {u"High White"}, {}, 0, {kGxAmp}},
        {"Tweed Delight with its cabinet", "gx_amp with its cabinet", {u"Tweed Delight"}, {}, 0, {kGxAmp}},
        {"AC Box with its cabinet", "gx_amp with its cabinet", {u"AC Box"}, {}, 0, {kGxAmp}},
        {"Twang Reverb with its cabinet", "gx_amp with its cabinet", {u"Twang Reverb"}, {}, 0, {kGxAmp}},
        {"Jazz Amp with its cabinet", "gx_amp with its cabinet", {u"Jazz Amp"}, {}, 0, {kGxAmp}},
        {"Bass Pro with its cabinet", "gx_amp with its cabinet", {u"Bass Pro"}, {}, 0, {kGxAmp}},
        {"Zaduzuzi", "gxts9", {u"Zaduzuzi"}, {}, 0, {kGxTs9}},
        {"Cry Wah", "gx_gcb_95", {u"Cry Wah"}, {}, 0, {kGxWah}},
        {"Ensemble", "gx_chorus", {u"Ensemble"}, {}, 2, {kGxChorus}},
        {"Delay Man", "gx_delay", {u"Delay Man"}, {}, 2, {kGxDelay}},
        {"Studio Reverb", "gx_zita_rev1", {u"Studio Reverb"}, {}, 2, {kGxReverb}},
        {"Matched Cabinet alone", "zeroconvolv, 4,096 taps", {u"Matched Cabinet"}, {}, 0, {kConvolver}},
        {"the full rack",
         "the six guitarix plug-ins",
         {u"Noise Gate", u"Cry Wah", u"Zaduzuzi", u"Lead 800", u"Ensemble", u"Twin Delay", u"Studio Reverb"},
         {},
         1,
         {kGxWah, kGxTs9, kGxAmp, kGxChorus, kGxDelay, kGxReverb}},
        // The fixed rack alone, as the mono rows and as the stereo rows (Ensemble, Delay Man, Studio Reverb) carry
        // it: a stereo source is bounded and gated on both sides.
        {"the empty rack", "", {}, {}, 0, {}},
        {"the empty rack, stereo", "", {}, {}, 2, {}},
    };
}

// A sound document holding the row's components, made in this process as the editor makes one.
bool MakeSound(const Row& row, std::vector<std::byte>& sound) {
    TAV::AUDIO::TolvarAudioClassTV audio;
    auto owned = std::make_unique<TAV::AUDIO::DatabaseRackModel>(HOST::MakeCatalogue());
    TAV::AUDIO::DatabaseRackModel& model = *owned;
    audio.SetRackModel(std::move(owned));
    audio.SetStateFormat(std::make_unique<HOST::SoundDocumentState>());
    if (!audio.Initialize(nullptr, {1, 2})) return false;
    for (const char16_t* type : row.components)
        if (model.InsertComponent(model.GetRegistry().FindTypeByName(type)) == nullptr) return false;
    for (int n : row.switchedOff) {
        if (n >= model.GetRack().CountUserComponents()) return false;
        TAV::COMP::ParameterBase* power = model.GetUserComponent(n)->GetAudio()->FindParameterById(u"Pwr");
        if (power == nullptr) return false;
        power->SetValueBool(false);
    }
    return audio.WriteState(sound);
}

// A cabinet-length response for the convolver: a decaying noise burst, written as a 32-bit float WAV file.
std::string WriteImpulseResponse() {
    const std::string path = (std::filesystem::temp_directory_path() / "tolvar-peer-bench-ir.wav").string();
    std::vector<float> taps(kCabinetTaps);
    std::mt19937 noise(7);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    for (int n = 0; n < kCabinetTaps; ++n)
        taps[static_cast<std::size_t>(n)] = uniform(noise) * std::exp(-6.0f * n / kCabinetTaps) * 0.1f;
    std::ofstream file(path, std::ios::binary);
    const auto put32 = [&](std::uint32_t v) { file.write(reinterpret_cast<const char*>(&v), 4); };
    const auto put16 = [&](std::uint16_t v) { file.write(reinterpret_cast<const char*>(&v), 2); };
    const std::uint32_t bytes = kCabinetTaps * 4;
    file.write("RIFF", 4);
    put32(36 + bytes);
    file.write("WAVEfmt ", 8);
    put32(16);
    put16(3); // IEEE float
    put16(1);
    put32(static_cast<std::uint32_t>(kRate));
    put32(static_cast<std::uint32_t>(kRate) * 4);
    put16(4);
    put16(32);
    file.write("data", 4);
    put32(bytes);
    file.write(reinterpret_cast<const char*>(taps.data()), bytes);
    return file ? path : std::string();
}

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Renders the whole programme through the plug-ins, one after the other on each block; returns ns per frame.
double Time(std::vector<std::unique_ptr<Plugin>>& plugins, const std::vector<float>& programme, int block) {
    const double start = CpuSeconds();
    for (std::size_t at = 0; at + static_cast<std::size_t>(block) <= programme.size();
         at += static_cast<std::size_t>(block))
        for (auto& p : plugins)
            p->Run(programme.data() + at, block);
    const double seconds = CpuSeconds() - start;
    return seconds * 1e9 / static_cast<double>(programme.size() / static_cast<std::size_t>(block) * block);
}

// Whether every plug-in gives sound on the programme: a plug-in that lost its state or its response would be cheap
// for the wrong reason.
bool AllSound(std::vector<std::unique_ptr<Plugin>>& plugins, const std::vector<float>& programme, int block) {
    std::vector<float> peaks(plugins.size(), 0.0f);
    for (std::size_t at = 0; at + static_cast<std::size_t>(block) <= programme.size();
         at += static_cast<std::size_t>(block))
        for (std::size_t p = 0; p < plugins.size(); ++p) {
            plugins[p]->Run(programme.data() + at, block);
            peaks[p] = std::max(peaks[p], plugins[p]->Peak(block));
        }
    return std::all_of(peaks.begin(), peaks.end(), [](float peak) { return peak > 1e-4f; });
}

// Our outputs over the programme, every block's channels in turn.
std::vector<float> Render(Plugin& plugin, const std::vector<float>& programme, int block) {
    std::vector<float> out;
    for (std::size_t at = 0; at + static_cast<std::size_t>(block) <= programme.size();
         at += static_cast<std::size_t>(block)) {
        plugin.Run(programme.data() + at, block);
        plugin.AppendOutputs(block, out);
    }
    return out;
}

// Whether a row's sound took: a restore that left the rack empty would time the fixed components alone, and the rack
// passes the guitar through, so it is not silent. The row's output must differ from that of an empty rack of its
// kind that has rendered the programme as often.
bool SoundDiffers(const std::vector<float>& row, const std::vector<float>& empty) {
    if (row.size() != empty.size()) return true;
    for (std::size_t n = 0; n < row.size(); ++n)
        if (std::fabs(row[n] - empty[n]) > 1e-5f) return true;
    return false;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? NAN : v[v.size() / 2];
}

struct Options {
    std::vector<int> blocks;
    int rounds = 5;
    std::string filter;
    std::string bundle = TOLVAR_BUNDLE_DIR;
};

} // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--block" && hasValue)
            options.blocks.push_back(std::atoi(argv[++i]));
        else if (a == "--rounds" && hasValue)
            options.rounds = std::max(1, std::atoi(argv[++i]));
        else if (a == "--filter" && hasValue)
            options.filter = argv[++i];
        else if (a == "--bundle" && hasValue)
            options.bundle = argv[++i];
        else {
            std::fprintf(stderr, "usage: %s [--block N]... [--rounds N] [--filter TEXT] [--bundle DIR]\n", argv[0]);
            return 2;
        }
    }
    if (options.blocks.empty()) options.blocks = {64, 128};
    for (int b : options.blocks)
        if (b < 1 || b > kMaxBlock) {
            std::fprintf(stderr, "tolvar_peer_bench: a block is 1 to %d frames\n", kMaxBlock);
            return 2;
        }

    // The table goes to the standard output; what the plug-ins print there goes to the standard error instead.
    FILE* table = fdopen(dup(STDOUT_FILENO), "w");
    if (table == nullptr || dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        std::fprintf(stderr, "tolvar_peer_bench: cannot set the output aside\n");
        return 1;
    }

    // Every row's sound is made first, in this process, then the module is loaded as a host loads it.
    std::vector<Row> rows;
    for (const Row& row : Rows())
        if (options.filter.empty() || std::string(row.ours).find(options.filter) != std::string::npos)
            rows.push_back(row);
    std::vector<std::vector<std::byte>> sounds(rows.size());
    std::vector<std::byte> emptySound;
    if (!GP::InitXmlLibrary(GP::kXmlLibraryVersion, GP::kBuildSeries | GP::kPlugInBuildNumber)) {
        std::fprintf(stderr, "tolvar_peer_bench: the XML library did not start\n");
        return 1;
    }
    for (std::size_t r = 0; r < rows.size(); ++r)
        if (!MakeSound(rows[r], sounds[r])) {
            std::fprintf(stderr, "tolvar_peer_bench: the sound for \"%s\" could not be made\n", rows[r].ours);
            return 1;
        }
    if (!MakeSound(Row{"the empty rack", "", {}, {}, 0, {}}, emptySound)) {
        std::fprintf(stderr, "tolvar_peer_bench: the empty sound could not be made\n");
        return 1;
    }
    GP::ExitXmlLibrary();

    // The module stays loaded for the run, as a host that never unloads one keeps it.
    const std::string module = options.bundle + "/" + HOST::kBundleBinary;
    if (dlopen(module.c_str(), RTLD_NOW | RTLD_NODELETE) == nullptr) {
        std::fprintf(stderr, "tolvar_peer_bench: cannot load %s\n", module.c_str());
        return 1;
    }
    LilvWorld* world = lilv_world_new();
    lilv_world_load_all(world);
    LilvNode* bundle = lilv_new_file_uri(world, nullptr, (options.bundle + "/").c_str());
    lilv_world_load_bundle(world, bundle);
    lilv_node_free(bundle);
    const auto find = [&](const char* uri) {
        LilvNode* node = lilv_new_uri(world, uri);
        const LilvPlugin* p = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), node);
        lilv_node_free(node);
        return p;
    };
    const std::string impulse = WriteImpulseResponse();

    auto phrase = DSP::MakeGuitarPhrase({.sampleRate = static_cast<float>(kRate)});
    phrase.resize(static_cast<std::size_t>(kRate * 4.0)); // four seconds of playing per round
    Urids urids;

    std::fprintf(table,
                 "| block | ours | ns/frame | peer | ns/frame | cost of the peer's |\n|---|---|---|---|---|---|\n");
    // The rows that set an amplifier with its cabinet against gx_amp with its cabinet: the goal is for their median
    // and their highest ratio, printed after each block's rows.
    const auto setAgainstTheAmplifier = [](const Row& row) {
        return row.peers.size() == 1 && std::strcmp(row.peers.front().uri, kGxAmp.uri) == 0 &&
               row.peers.front().ports.empty();
    };
    for (int block : options.blocks) {
        std::vector<double> amplifierRatios;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const Row& row = rows[r];
            std::vector<std::unique_ptr<Plugin>> ours, theirs;
            const LilvPlugin* tolvar = find(HOST::kPluginKinds[static_cast<std::size_t>(row.kind)].uri);
            if (tolvar == nullptr) {
                std::fprintf(stderr, "tolvar_peer_bench: the plug-in is not in %s\n", options.bundle.c_str());
                return 1;
            }
            ours.push_back(std::make_unique<Plugin>(world, tolvar, urids, block));
            if (!ours.back()->ok() || !ours.back()->Restore(sounds[r])) {
                std::fprintf(stderr, "tolvar_peer_bench: \"%s\" did not restore\n", row.ours);
                return 1;
            }
            bool missing = false;
            for (const PeerPlugin& peer : row.peers) {
                const LilvPlugin* p = find(peer.uri);
                if (p == nullptr) {
                    missing = true;
                    break;
                }
                theirs.push_back(std::make_unique<Plugin>(world, p, urids, block));
                if (!theirs.back()->ok()) {
                    missing = true;
                    break;
                }
                for (const PortValue& v : peer.ports)
                    if (!theirs.back()->Set(v.symbol, v.value))
                        std::fprintf(stderr, "tolvar_peer_bench: %s has no port %s\n", peer.uri, v.symbol);
                if (peer.impulseResponse && !theirs.back()->RestorePath(impulse)) {
                    missing = true;
                    break;
                }
            }
            if (missing) theirs.clear();
            // An empty rack of the row's kind, to tell that the row's sound took.
            std::unique_ptr<Plugin> empty;
            if (!row.components.empty()) {
                empty = std::make_unique<Plugin>(world, tolvar, urids, block);
                if (!empty->ok() || !empty->Restore(emptySound)) {
                    std::fprintf(stderr, "tolvar_peer_bench: the empty rack did not restore\n");
                    return 1;
                }
            }

            // One round unmeasured, then a pause for what loads in the background (a cabinet's response), and
            // another: both sides at their steady state before the clock starts.
            Time(ours, phrase, block);
            Time(theirs, phrase, block);
            if (empty) (void)Render(*empty, phrase, block);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            const bool sound = AllSound(ours, phrase, block) && AllSound(theirs, phrase, block);
            if (empty) (void)Render(*empty, phrase, block);
            const bool took =
                !empty || SoundDiffers(Render(*ours.front(), phrase, block), Render(*empty, phrase, block));
            empty.reset();
            // The pause left the processor idle, and a virtual machine's processor may then run well below its speed
            // for a while, in spells that come and go: rounds timed straight after it land on either of two levels.
            // Both sides render, alternately and unmeasured, until the processor has been busy for a while.
            const auto busyUntil = std::chrono::steady_clock::now() + kBusyBeforeTiming;
            while (std::chrono::steady_clock::now() < busyUntil) {
                Time(ours, phrase, block);
                Time(theirs, phrase, block);
            }
            std::vector<double> ourTimes, theirTimes;
            for (int round = 0; round < options.rounds; ++round) {
                ourTimes.push_back(Time(ours, phrase, block));
                if (!theirs.empty()) theirTimes.push_back(Time(theirs, phrase, block));
            }
            const double a = Median(ourTimes);
            const char* const silent = !sound  ? " (silent: not comparable)"
                                       : !took ? " (sound not applied: not comparable)"
                                               : "";
            if (row.peers.empty()) {
                std::fprintf(table, "| %d | %s%s | %.2f | | | |\n", block, row.ours, silent, a);
            } else if (theirs.empty()) {
                std::fprintf(table, "| %d | %s | %.1f | %s | missing | |\n", block, row.ours, a, row.peer);
            } else {
                const double b = Median(theirTimes);
                std::fprintf(table, "| %d | %s | %.1f | %s%s | %.1f | %.2f |\n", block, row.ours, a, row.peer, silent,
                             b, a / b);
                if (sound && took && setAgainstTheAmplifier(row)) amplifierRatios.push_back(a / b);
            }
            std::fflush(table);
        }
        if (amplifierRatios.size() > 1)
            std::fprintf(table,
                         "| %d | the %zu amplifiers with their cabinets: median / highest | | gx_amp with its "
                         "cabinet | | %.2f / %.2f |\n",
                         block, amplifierRatios.size(), Median(amplifierRatios),
                         *std::max_element(amplifierRatios.begin(), amplifierRatios.end()));
        std::fflush(table);
    }
    lilv_world_free(world);
    if (!impulse.empty()) std::filesystem::remove(impulse);
    return 0;
}
