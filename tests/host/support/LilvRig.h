/*
 * Gives tests a way to find a plug-in by URI, create it and push sound and MIDI through it. World
 * owns the lilv data and hands out plug-in descriptions, Urids supplies the URI mapping that
 * plug-ins ask their host for, and Instance ties the two to audio, control and event buffers.
 * Notes queued with AddMidi wait in the event buffer until the next Run, which plays and then
 * clears them, and Render calls Run repeatedly over a whole source. An Instance keeps a pointer
 * into the World and a reference to the Urids, so both must outlive it.
 */
#pragma once
// A small LV2 host over lilv for the tests: the built bundle loaded by path, as a workstation loads it, and one
// instance with its ports connected, fed from a buffer block by block.

#include "host/lv2/PluginKinds.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/midi/midi.h>
#include <lv2/urid/urid.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <dlfcn.h>
#include <map>
#include <string>
#include <vector>

namespace MV::TEST {

constexpr double kRate = 48000.0;

// The map, unmap and feature members hold pointers into this same object, so it has to stay where
// it was built: a copy would still point at the original.
struct Urids {
    std::map<std::string, LV2_URID> ids;
    std::vector<std::string> names;
    // Ids count up from 1 in the order URIs are first seen, because LV2 reserves 0 for no id. A
    // known URI keeps its id, since emplace leaves an existing entry alone, and names grows only
    // with a new one, so id n is found at names[n - 1].
    LV2_URID_Map map{this, [](LV2_URID_Map_Handle h, const char* uri) -> LV2_URID {
                         auto& self = *static_cast<Urids*>(h);
                         auto [it, added] = self.ids.emplace(uri, static_cast<LV2_URID>(self.ids.size() + 1));
                         if (added) self.names.push_back(uri);
                         return it->second;
                     }};
    LV2_URID_Unmap unmap{this, [](LV2_URID_Unmap_Handle h, LV2_URID id) -> const char* {
                             auto& self = *static_cast<Urids*>(h);
                             return id >= 1 && id <= self.names.size() ? self.names[id - 1].c_str() : nullptr;
                         }};
    LV2_Feature mapFeature{LV2_URID__map, &map};
    LV2_Feature unmapFeature{LV2_URID__unmap, &unmap};
    // LV2 expects the feature list to end with a null pointer.
    const LV2_Feature* features[3] = {&mapFeature, &unmapFeature, nullptr};
};

class World {
public:
    World() {
        // Kept loaded for the whole run, as a host that never unloads a module does: the foundation's pools live
        // for the life of the module and are not taken back when it is unloaded.
        static void* const pinned =
            dlopen((std::string(TOLVAR_BUNDLE_DIR) + "/tolvar.so").c_str(), RTLD_NOW | RTLD_NODELETE);
        EXPECT_NE(pinned, nullptr);
        world = lilv_world_new();
        // The trailing slash is required: lilv takes a bundle's URI as a folder, against which the
        // file names in its manifest are resolved.
        const std::string path = std::string(TOLVAR_BUNDLE_DIR) + "/";
        LilvNode* bundle = lilv_new_file_uri(world, nullptr, path.c_str());
        lilv_world_load_bundle(world, bundle);
        lilv_node_free(bundle);
    }
    ~World() { lilv_world_free(world); }
    // The description belongs to the world and must not be freed by the caller. It is null when
    // the loaded bundle has no plug-in of that URI.
    const LilvPlugin* Find(const char* uri) const {
        LilvNode* node = lilv_new_uri(world, uri);
        const LilvPlugin* p = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), node);
        lilv_node_free(node);
        return p;
    }
    LilvWorld* world;
};

// One instance with its ports connected; Run renders a block of the input given.
struct Instance {
    const LilvPlugin* plugin;
    const HOST::PluginKind& kind;
    Urids& urids;
    LilvInstance* instance = nullptr;
    std::vector<float> controls;
    std::vector<std::vector<float>> in, out;
    // Atoms are aligned to 64 bits, and the plug-in reads this buffer in place as an atom
    // sequence.
    alignas(8) std::uint8_t events[8192];
    LV2_Atom_Forge forge;
    LV2_Atom_Forge_Frame frame;

    // When instantiation fails the instance stays null and nothing else is set up, so a test must
    // check it before calling Run.
    Instance(const LilvPlugin* p, const HOST::PluginKind& k, Urids& u, double rate = kRate)
        : plugin(p)
        , kind(k)
        , urids(u) {
        instance = lilv_plugin_instantiate(plugin, rate, urids.features);
        if (instance == nullptr) return;
        const auto ports = lilv_plugin_get_num_ports(plugin);
        // Sized by the number of all ports, so that a port's index is also its index here; the
        // slots of audio and event ports go unused.
        controls.assign(ports, 0.0f);
        std::vector<float> defaults(ports, 0.0f);
        lilv_plugin_get_port_ranges_float(plugin, nullptr, nullptr, defaults.data());
        // lilv reports NaN for a port that declares no default, and such a port starts at 0.
        for (std::uint32_t i = 0; i < ports; ++i)
            controls[i] = std::isnan(defaults[i]) ? 0.0f : defaults[i];
        in.resize(static_cast<std::size_t>(kind.inputs));
        out.resize(static_cast<std::size_t>(kind.outputs));
        lv2_atom_forge_init(&forge, &urids.map);
        BeginEvents();
        lilv_instance_activate(instance);
    }
    ~Instance() {
        if (instance == nullptr) return;
        lilv_instance_deactivate(instance);
        lilv_instance_free(instance);
    }
    // Leaves an empty sequence whose frame stays open, so each event added later also enlarges the
    // size stored in the sequence header. The forge must be initialised first.
    void BeginEvents() {
        lv2_atom_forge_set_buffer(&forge, events, sizeof events);
        lv2_atom_forge_sequence_head(&forge, &frame, 0);
    }
    // The time is a frame offset within the next block, and events should be added in rising order
    // of time. The atom's size is 3, while the write pads the data to 8 bytes so that the next
    // event starts aligned.
    void AddMidi(std::int64_t at, std::uint8_t status, std::uint8_t a, std::uint8_t b) {
        const std::uint8_t msg[3] = {status, a, b};
        lv2_atom_forge_frame_time(&forge, at);
        lv2_atom_forge_atom(&forge, 3, urids.map.map(urids.map.handle, LV2_MIDI__MidiEvent));
        lv2_atom_forge_write(&forge, msg, 3);
    }
    // Ports are told apart by symbol alone: one that begins with "in" or "out" takes the next
    // audio channel in port order. Each input channel receives the same source, with silence past
    // its end. Buffers are connected again for each block because resizing them may move them.
    void Run(const std::vector<float>& source, std::size_t from, int frames) {
        int audioIn = 0, audioOut = 0;
        for (std::uint32_t i = 0; i < controls.size(); ++i) {
            const LilvPort* port = lilv_plugin_get_port_by_index(plugin, i);
            const std::string symbol = lilv_node_as_string(lilv_port_get_symbol(plugin, port));
            if (symbol.rfind("in", 0) == 0) {
                auto& b = in[static_cast<std::size_t>(audioIn++)];
                b.assign(static_cast<std::size_t>(frames), 0.0f);
                for (int n = 0; n < frames; ++n)
                    b[static_cast<std::size_t>(n)] = from + n < source.size() ? source[from + n] : 0.0f;
                lilv_instance_connect_port(instance, i, b.data());
            } else if (symbol.rfind("out", 0) == 0) {
                auto& b = out[static_cast<std::size_t>(audioOut++)];
                b.assign(static_cast<std::size_t>(frames), 0.0f);
                lilv_instance_connect_port(instance, i, b.data());
            } else if (symbol == "events") {
                lilv_instance_connect_port(instance, i, events);
            } else {
                lilv_instance_connect_port(instance, i, &controls[i]);
            }
        }
        lilv_instance_run(instance, static_cast<std::uint32_t>(frames));
        // Cleared after the block so that a note is played once and not again in the next block.
        BeginEvents();
    }
    // The whole source in blocks of `block`; output channel c.
    std::vector<float> Render(const std::vector<float>& source, int block, int c) {
        std::vector<float> all;
        // The last block may be shorter: 1000 samples in blocks of 256 run as 256, 256, 256 and
        // 232, so the result is as long as the source.
        for (std::size_t at = 0; at < source.size(); at += static_cast<std::size_t>(block)) {
            const int n = static_cast<int>(std::min<std::size_t>(block, source.size() - at));
            Run(source, at, n);
            all.insert(all.end(), out[static_cast<std::size_t>(c)].begin(),
                       out[static_cast<std::size_t>(c)].begin() + n);
        }
        return all;
    }
};

} // namespace MV::TEST
