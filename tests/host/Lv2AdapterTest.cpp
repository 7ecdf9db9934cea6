// The LV2 adapter driven as a host drives it, around an instrument that records what reaches it.

#include "host/lv2/Lv2Plugin.h"
#include "host/lv2/PluginKinds.h"
#include "host/lv2/Turtle.h"
#include "tests/support/AllocationGuard.h"

#include <lv2/atom/forge.h>
#include <lv2/midi/midi.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace MV;

namespace {

// The tests read here what reached the instrument, and steer it from here too. Render, the bypass
// calls and RunPendingWork write into it, while gain and pendingWork are set by a test and take
// effect at the instrument's next call.
struct Recorder {
    std::vector<AB::InstrumentEvent> events;
    std::vector<int> blocks;
    int bypassEnters = 0, bypassLeaves = 0;
    float gain = 0.5f;
    bool pendingWork = false;
    int workRuns = 0;
};
// The factory given to the adapter takes no arguments, so the instrument finds its recorder
// through this pointer. A Host points it at its own recorder when it is made, so one Host must be
// gone before the next is created: a second one alive at the same time would draw the first one's
// calls into its own record.
Recorder* gRecorder = nullptr;

// Halves its input; the sound is its gain, as text.
class HalfGain final : public AB::IInstrument {
public:
    // The comma expression stores the layout and then yields true. Render takes its channel counts
    // from it, so this has to come before the first block.
    bool Initialize(AB::InterfaceBase*, const AB::InstrumentLayout& l) override { return layout = l, true; }
    void SetSampleRate(double) override {}
    void Activate() override {}
    void Deactivate() override {}
    void Render(const float* const* in, float* const* out, int frames, std::span<const AB::InstrumentEvent> events,
                const DSP::TransportInfo&) override {
        gRecorder->blocks.push_back(frames);
        for (const auto& e : events)
            gRecorder->events.push_back(e);
        // Works channel by channel, not frame by frame. With one input and two outputs, c % 1 is 0
        // for both, so the input is read again after out[0] is complete. If those two were the
        // same memory, the second output would come out at 0.5 * 0.5 = 0.25 of the input.
        for (int c = 0; c < layout.outputChannels; ++c)
            for (int n = 0; n < frames; ++n)
                out[c][n] = gRecorder->gain * in[c % layout.inputChannels][n];
    }
    bool HasPendingWork() const override { return gRecorder->pendingWork; }
    void RunPendingWork() override {
        // Cleared here and not when the work is asked for, so HasPendingWork goes on answering
        // true in the blocks between the request and the run.
        gRecorder->pendingWork = false;
        ++gRecorder->workRuns;
    }
    void EnterBypass() override { ++gRecorder->bypassEnters; }
    void LeaveBypass() override { ++gRecorder->bypassLeaves; }
    void SetLoad(float) override {}
    int GetLatency() const override { return 0; }
    int GetAutomationSlotCount() const override { return HOST::kAutomationPorts; }
    std::u16string GetAutomationSlotName(int) const override { return u"slot"; }
    bool WriteState(std::vector<std::byte>& bytes) override {
        // std::to_string writes six decimals, so a gain of 0.25 is stored as gain=0.250000.
        const std::string text = "gain=" + std::to_string(gRecorder->gain);
        bytes.assign(reinterpret_cast<const std::byte*>(text.data()),
                     reinterpret_cast<const std::byte*>(text.data()) + text.size());
        return true;
    }
    bool ReadState(std::span<const std::byte> bytes, std::u16string& error) override {
        const std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        // rfind from position 0 matches at the start of the text and nowhere else. The check comes
        // before the gain is touched, so refused bytes leave the old sound in place.
        if (text.rfind("gain=", 0) != 0) {
            error = u"not a sound";
            return false;
        }
        gRecorder->gain = std::stof(text.substr(5));
        return true;
    }

private:
    AB::InstrumentLayout layout;
};

// The feature points at map, and map holds this object's address, so it has to stay where it was
// made: a copy would still hand out ids from the first object.
struct UridMap {
    std::map<std::string, LV2_URID> ids;
    LV2_URID_Map map{this, [](LV2_URID_Map_Handle h, const char* uri) {
                         auto& self = *static_cast<UridMap*>(h);
                         // The new id is worked out before the insertion, so the first URI gets 1
                         // and 0 stays free, which LV2 reserves for no URID. emplace leaves an
                         // existing entry alone, so a URI seen before keeps its number.
                         auto [it, added] = self.ids.emplace(uri, static_cast<LV2_URID>(self.ids.size() + 1));
                         return it->second;
                     }};
    LV2_Feature feature{LV2_URID__map, &map};
};

// One plug-in instance with the memory its ports point at. The constructor instantiates it,
// connects the ports that keep their place and activates it; Run connects the audio and renders.
// The plug-in is given raw pointers into this object, to port values, event buffer and features,
// so a Host must not be copied or moved.
struct Host {
    Recorder recorder;
    UridMap urids;
    const LV2_Descriptor* d;
    LV2_Handle h;
    const HOST::PluginKind& kind;
    std::vector<float> in[2], out[2];
    std::vector<float> automation = std::vector<float>(HOST::kAutomationPorts, 0.3f);
    // The latency starts at a value that no latency can have, so a test can tell that the plug-in
    // really wrote its 0.
    float enabled = 1.0f, latency = -1.0f;
    // Atoms are laid out in steps of 8 bytes, hence the alignment. One MIDI event takes 24 bytes:
    // 8 for the time, 8 for the atom header and 3 bytes padded to 8. The 2100 notes of the fullest
    // test need 50400 bytes after the 16 of the sequence's own header.
    alignas(8) std::uint8_t eventBuffer[65536]; // room for a block's every event
    LV2_Atom_Forge forge;
    LV2_Atom_Forge_Frame sequenceFrame; // the forge keeps pointing at it while events are added

    // The host's worker: it counts what the plug-in schedules.
    int scheduled = 0;
    // Reports success without calling the plug-in back, so the work stays undone until a test
    // calls the worker interface itself.
    LV2_Worker_Schedule schedule{this, [](LV2_Worker_Schedule_Handle self, std::uint32_t, const void*) {
                                     ++static_cast<Host*>(self)->scheduled;
                                     return LV2_WORKER_SUCCESS;
                                 }};
    LV2_Feature workerFeature{LV2_WORKER__schedule, &schedule};

    explicit Host(int index, bool withWorker = false)
        : d(HOST::GetLv2Descriptor(index))
        , kind(HOST::kPluginKinds[index]) {
        // The recorder and the factory are set before instantiate, so that an instrument made at
        // any point from there on finds them.
        gRecorder = &recorder;
        HOST::SetInstrumentFactory([]() -> std::unique_ptr<AB::IInstrument> { return std::make_unique<HalfGain>(); });
        // An LV2 feature list ends at its first null. Without a worker the second entry is that
        // null, and the plug-in sees the URID map alone.
        const LV2_Feature* features[] = {&urids.feature, withWorker ? &workerFeature : nullptr, nullptr};
        h = d->instantiate(d, 48000.0, "/", features);
        EXPECT_NE(h, nullptr);
        lv2_atom_forge_init(&forge, &urids.map);
        for (int p = 0; p < HOST::PortCount(kind); ++p) {
            const auto info = HOST::DescribePort(kind, p);
            switch (info.role) {
            case HOST::PortRole::Enabled:
                d->connect_port(h, p, &enabled);
                break;
            case HOST::PortRole::Latency:
                d->connect_port(h, p, &latency);
                break;
            case HOST::PortRole::Automation:
                d->connect_port(h, p, &automation[static_cast<std::size_t>(info.channel)]);
                break;
            case HOST::PortRole::Events:
                d->connect_port(h, p, eventBuffer);
                break;
            // The audio ports land here and stay unconnected until Run, whose resize can move the
            // vectors behind them.
            default:
                break;
            }
        }
        d->activate(h);
        BeginEvents();
    }
    // This body runs before the members are destroyed, so the recorder and the port memory are
    // still there for whatever the plug-in does while it is deactivated and cleaned up.
    ~Host() {
        d->deactivate(h);
        d->cleanup(h);
    }
    // Starts an empty sequence at the front of the buffer and so drops the old one. The
    // constructor calls it before the first AddMidi, and Run calls it after rendering, so events
    // added ahead of a Run reach that block and no later one.
    void BeginEvents() {
        lv2_atom_forge_set_buffer(&forge, eventBuffer, sizeof eventBuffer);
        lv2_atom_forge_sequence_head(&forge, &sequenceFrame, 0);
    }
    void AddMidi(std::int64_t frame, std::uint8_t status, std::uint8_t a, std::uint8_t b) {
        const std::uint8_t msg[3] = {status, a, b};
        // The atom format fixes this order: time stamp, header with size and type, then the bytes,
        // which lv2_atom_forge_write pads to 8. The forge adds what is written to the size of the
        // open sequence. Frames go in as given, without sorting, which lets a test build a
        // sequence out of time order.
        lv2_atom_forge_frame_time(&forge, frame);
        lv2_atom_forge_atom(&forge, 3, urids.map.map(urids.map.handle, LV2_MIDI__MidiEvent));
        lv2_atom_forge_write(&forge, msg, 3);
    }
    // Runs one host block; in-place when asked.
    void Run(int frames, bool inPlace = false) {
        // Filled afresh for each block, because an in-place run leaves the output in these
        // vectors. Channel 1 lies 0.1 above channel 0, and the ramp climbs by 0.001 a frame, so
        // swapped channels or a small shift show: frame 5 is 0.255 on channel 0 and 0.355 on
        // channel 1.
        for (int c = 0; c < 2; ++c) {
            in[c].resize(static_cast<std::size_t>(frames));
            out[c].resize(static_cast<std::size_t>(frames));
            for (int n = 0; n < frames; ++n)
                in[c][static_cast<std::size_t>(n)] = 0.25f + 0.001f * static_cast<float>(n % 100) + 0.1f * c;
        }
        // Inputs come first in the port order and the outputs follow them. Both are connected
        // again for each block, since the resize above may have moved their data.
        for (int c = 0; c < kind.inputs; ++c)
            d->connect_port(h, c, in[c].data());
        for (int c = 0; c < kind.outputs; ++c)
            d->connect_port(h, kind.inputs + c, inPlace ? in[c].data() : out[c].data());
        d->run(h, static_cast<std::uint32_t>(frames));
        // Puts the result where the tests look for it, so they read out whichever way the buffers
        // were laid.
        if (inPlace)
            for (int c = 0; c < kind.outputs; ++c)
                out[c] = in[c];
        BeginEvents();
    }
    // The dry input at a frame; a test halves it for the processed sound. The modulo follows
    // Render: with one input, output 1 carries channel 0, so Expected(1, 10) is 0.26 and not 0.36.
    float Expected(int c, int n) const {
        return 0.25f + 0.001f * static_cast<float>(n % 100) + 0.1f * (c % kind.inputs);
    }
};

} // namespace

TEST(Lv2Adapter, SplitsLongBlocksPassesMidiAtItsFrameAndWorksInPlace) {
    Host host(2);
    host.AddMidi(37, 0x90, 60, 100);
    host.AddMidi(9000, 0xB0, 7, 64);
    host.AddMidi(50, 0xF8, 0, 0); // clock: not a channel message
    host.Run(10000);
    // The 10000 frames arrive as 8192 and the remaining 1808. Offsets count from the start of the
    // slice, so the event at 9000 must arrive at 808.
    EXPECT_EQ(host.recorder.blocks, (std::vector<int>{8192, 1808}));
    ASSERT_EQ(host.recorder.events.size(), 2u);
    EXPECT_EQ(host.recorder.events[0].offset, 37);
    EXPECT_EQ(host.recorder.events[1].offset, 9000 - 8192);
    EXPECT_EQ(host.recorder.events[1].midi[0], 0xB0);
    // Frames 0 and 5000 lie in the first slice and 9999 ends the second, so a slice written to the
    // wrong place in the output would show.
    for (int n : {0, 5000, 9999})
        EXPECT_FLOAT_EQ(host.out[1][static_cast<std::size_t>(n)], 0.5f * host.Expected(1, n));
    for (int frames : {1, 7, 128, 8192}) {
        host.Run(frames, true);
        EXPECT_FLOAT_EQ(host.out[0][0], 0.5f * host.Expected(0, 0)) << frames;
    }
    EXPECT_EQ(host.latency, 0.0f);
}

TEST(Lv2Adapter, AutomationPortsActOnlyWhenTheyChange) {
    Host host(0);
    host.Run(64); // the ports' first values are taken as they are
    host.Run(64);
    EXPECT_TRUE(host.recorder.events.empty());
    host.automation[5] = 0.7f;
    // Out of range, so the instrument must get 1.0. The port then stays at 2.0, which differs from
    // the value delivered, and still must not act again in the next block.
    host.automation[6] = 2.0f;
    host.Run(64);
    ASSERT_EQ(host.recorder.events.size(), 2u);
    EXPECT_EQ(host.recorder.events[0].type, AB::InstrumentEventType::Automation);
    EXPECT_EQ(host.recorder.events[0].parameter, 5);
    EXPECT_FLOAT_EQ(host.recorder.events[0].value, 0.7f);
    EXPECT_FLOAT_EQ(host.recorder.events[1].value, 1.0f);
    host.Run(64);
    EXPECT_EQ(host.recorder.events.size(), 2u);

    // A port connected apart from the others, as a host with a record per port connects them: each still acts
    // when it moves, and only then.
    float apart = 2.0f;
    for (int p = 0; p < HOST::PortCount(host.kind); ++p)
        if (const auto info = HOST::DescribePort(host.kind, p);
            info.role == HOST::PortRole::Automation && info.channel == 6)
            host.d->connect_port(host.h, static_cast<std::uint32_t>(p), &apart);
    // The port has new memory but holds the same 2.0 as before, so nothing may happen: what counts
    // is a change of value, not of address.
    host.Run(64);
    EXPECT_EQ(host.recorder.events.size(), 2u);
    apart = 0.25f;
    host.Run(64);
    ASSERT_EQ(host.recorder.events.size(), 3u);
    EXPECT_EQ(host.recorder.events[2].parameter, 6);
    EXPECT_FLOAT_EQ(host.recorder.events[2].value, 0.25f);
    // A port still in the shared array must go on being watched after one of its neighbours was
    // connected elsewhere.
    host.automation[40] = 0.5f;
    host.Run(64);
    ASSERT_EQ(host.recorder.events.size(), 4u);
    EXPECT_EQ(host.recorder.events[3].parameter, 40);
}

TEST(Lv2Adapter, APortMovedAfterManyStillBlocksActsAtItsPlaceAmongTheNotesWithoutTouchingTheHeap) {
    Host host(0);
    for (int block = 0; block < 2000; ++block)
        host.Run(64);
    EXPECT_TRUE(host.recorder.events.empty());
    // A sequence out of time order is put in order; the port's change acts at the first frame, after the notes there.
    host.AddMidi(20, 0x90, 64, 100);
    host.AddMidi(0, 0x90, 60, 100);
    host.AddMidi(5, 0x80, 60, 0);
    host.automation[63] = 0.9f;
    host.automation[1] = 0.1f;
    // Without the room, the recorder's own vectors could grow inside Render and be counted against
    // the adapter.
    host.recorder.events.reserve(16);
    host.recorder.blocks.reserve(host.recorder.blocks.size() + 16);
    {
        const TEST::AllocationGuard guard;
        // Calls the plug-in directly, so the guard covers nothing of Host::Run. The audio ports
        // are still connected to the 64-frame vectors of the last Run, so this block must not be
        // longer than that.
        host.d->run(host.h, 64);
        EXPECT_EQ(guard.Count(), 0u);
    }
    const auto& events = host.recorder.events;
    ASSERT_EQ(events.size(), 5u);
    // At frame 0 the note precedes the ports, and the ports follow in slot order, 1 before 63,
    // although 63 was set first.
    const std::pair<int, int> expected[] = {{0, -1}, {0, 1}, {0, 63}, {5, -1}, {20, -1}}; // frame, slot or -1: a note
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].offset, expected[i].first) << i;
        EXPECT_EQ(events[i].type == AB::InstrumentEventType::Automation ? events[i].parameter : -1, expected[i].second)
            << i;
    }
    EXPECT_FLOAT_EQ(events[2].value, 0.9f);
}

TEST(Lv2Adapter, APortMovedInABlockFullOfNotesActsAtTheNext) {
    Host host(0);
    host.Run(64);
    // The frames wrap at 64, so the sequence is full and out of time order at once. Of the 2100
    // notes 2048 arrive; the other 52 are dropped and do not turn up in the next block either.
    for (int n = 0; n < 2100; ++n)
        host.AddMidi(n % 64, 0x90, 60, 100);
    host.automation[7] = 0.8f;
    host.Run(64);
    EXPECT_EQ(host.recorder.events.size(), 2048u); // the block's share of events: the notes took it all
    host.recorder.events.clear();
    // The change is still owed here, so the adapter may take a port's value as seen only once its
    // event has gone out.
    host.Run(64);
    ASSERT_EQ(host.recorder.events.size(), 1u);
    EXPECT_EQ(host.recorder.events[0].parameter, 7);
    EXPECT_FLOAT_EQ(host.recorder.events[0].value, 0.8f);
}

TEST(Lv2Adapter, BuffersSharedBetweenInputAndOutputSoundAsSeparateOnes) {
    // Mono in, stereo out: the instrument writes its first output before it reads the input for its second.
    for (int kind : {1, 2}) {
        // The bool serves as the index: heard[0] collects the run with separate buffers, heard[1]
        // the in-place one. Both start from a fresh Host, so they pass through the fades from the
        // same state.
        std::vector<float> heard[2];
        for (bool inPlace : {false, true}) {
            Host host(kind);
            const auto play = [&](int frames) {
                host.Run(frames, inPlace);
                for (int c = 0; c < host.kind.outputs; ++c)
                    heard[inPlace].insert(heard[inPlace].end(), host.out[c].begin(), host.out[c].end());
            };
            play(64);
            host.enabled = 0.0f; // through the fade to the dry signal, bypassed, and back
            play(300);
            play(700);
            play(64);
            host.enabled = 1.0f;
            play(300);
            // Longer than 8192, so the split into slices is covered with shared buffers too.
            play(9000);
        }
        ASSERT_EQ(heard[0].size(), heard[1].size());
        // Compared bit for bit, without a tolerance: the way the buffers are laid must not change
        // even the rounding.
        EXPECT_EQ(std::memcmp(heard[0].data(), heard[1].data(), heard[0].size() * sizeof(float)), 0) << kind;
    }
}

TEST(Lv2Adapter, BypassFadesToTheDrySignalAndBack) {
    Host host(1); // mono in, stereo out: both outputs carry the input when bypassed
    host.Run(256);
    host.enabled = 0.0f;
    host.Run(1024);
    EXPECT_EQ(host.recorder.bypassEnters, 1);
    // The last of the 1024 frames, so the fade has to be complete within one such block.
    EXPECT_FLOAT_EQ(host.out[0][1023], host.Expected(0, 1023));
    host.Run(256);
    EXPECT_FLOAT_EQ(host.out[1][10], host.Expected(1, 10));
    // Taken after a further block, so that rendering at the tail of the fade would not be counted
    // as rendering in bypass.
    const std::size_t blocksWhileBypassed = host.recorder.blocks.size();
    host.Run(256);
    EXPECT_EQ(host.recorder.blocks.size(), blocksWhileBypassed); // nothing rendered while bypassed
    host.enabled = 1.0f;
    host.Run(1024);
    EXPECT_EQ(host.recorder.bypassLeaves, 1);
    EXPECT_FLOAT_EQ(host.out[0][1023], 0.5f * host.Expected(0, 1023));
    // The fade is smooth: no step larger than the signal's own.
    EXPECT_LT(std::fabs(host.out[0][1] - host.out[0][0]), 0.01f);
}

TEST(Lv2Adapter, StateRoundTripsAndADamagedStateChangesNothing) {
    Host host(2);
    const auto* state = static_cast<const LV2_State_Interface*>(host.d->extension_data(LV2_STATE__interface));
    ASSERT_NE(state, nullptr);
    struct Store {
        std::string bytes;
        std::uint32_t type = 0;
    } store;
    // Copies the value, which LV2 promises only for the length of the call. The key is not looked
    // at, so this store holds a single property.
    auto save = [](LV2_State_Handle h, std::uint32_t, const void* value, std::size_t size, std::uint32_t type,
                   std::uint32_t) -> LV2_State_Status {
        auto* s = static_cast<Store*>(h);
        s->bytes.assign(static_cast<const char*>(value), size);
        s->type = type;
        return LV2_STATE_SUCCESS;
    };
    // Hands out a pointer into the store, which stays good until its bytes are assigned anew.
    auto load = [](LV2_State_Handle h, std::uint32_t, std::size_t* size, std::uint32_t* type,
                   std::uint32_t* flags) -> const void* {
        auto* s = static_cast<Store*>(h);
        *size = s->bytes.size();
        *type = s->type;
        *flags = LV2_STATE_IS_POD;
        return s->bytes.data();
    };
    host.recorder.gain = 0.25f;
    ASSERT_EQ(state->save(host.h, save, &store, 0, nullptr), LV2_STATE_SUCCESS);
    host.recorder.gain = 0.9f;
    ASSERT_EQ(state->restore(host.h, load, &store, 0, nullptr), LV2_STATE_SUCCESS);
    EXPECT_FLOAT_EQ(host.recorder.gain, 0.25f);

    // The type is still that of the good save, so the refusal has to come from the content of the
    // bytes.
    store.bytes = "garbage";
    EXPECT_EQ(state->restore(host.h, load, &store, 0, nullptr), LV2_STATE_ERR_UNKNOWN);
    EXPECT_FLOAT_EQ(host.recorder.gain, 0.25f);
}

TEST(Lv2Turtle, DescribesEveryPortOfTheThreePlugins) {
    const std::string manifest = HOST::ManifestTurtle();
    const std::string plugins = HOST::PluginTurtle();
    for (const auto& k : HOST::kPluginKinds) {
        EXPECT_NE(manifest.find(std::string("<") + k.uri + ">"), std::string::npos);
        const auto at = plugins.find(std::string("<") + k.uri + ">");
        ASSERT_NE(at, std::string::npos);
        // After the last plug-in there is no next subject and this is npos. The length npos - at
        // is then still more than what is left, and substr stops at the end of the text.
        const auto next = plugins.find("\n<", at + 1); // the next subject
        const std::string block = plugins.substr(at, next - at);
        std::size_t ports = 0;
        for (auto p = block.find("lv2:index"); p != std::string::npos; p = block.find("lv2:index", p + 1))
            ++ports;
        EXPECT_EQ(ports, static_cast<std::size_t>(HOST::PortCount(k)));
    }
}

TEST(Lv2Adapter, PendingWorkGoesToTheHostsWorkerOrWaitsForItsMainThreadCalls) {
    {
        // Lives in a scope of its own, because this host and the one below share gRecorder.
        Host host(1, true);
        host.recorder.pendingWork = true;
        host.Run(64);
        host.Run(64);
        EXPECT_EQ(host.scheduled, 1); // asked once until the worker has run
        const auto* work = static_cast<const LV2_Worker_Interface*>(host.d->extension_data(LV2_WORKER__interface));
        ASSERT_NE(work, nullptr);
        // The test plays the worker's thread here. RunPendingWork clears the flag, so the block
        // that follows has nothing to ask for and the count stays at 1.
        EXPECT_EQ(work->work(host.h, nullptr, nullptr, 0, nullptr), LV2_WORKER_SUCCESS);
        EXPECT_EQ(host.recorder.workRuns, 1);
        host.Run(64);
        EXPECT_EQ(host.scheduled, 1);
    }
    Host host(1);
    host.recorder.pendingWork = true;
    host.Run(64);
    // With no worker to hand it to, the work must not run inside the audio call.
    EXPECT_EQ(host.recorder.workRuns, 0);
    const auto* state = static_cast<const LV2_State_Interface*>(host.d->extension_data(LV2_STATE__interface));
    ASSERT_NE(state, nullptr);
    auto store = [](LV2_State_Handle, std::uint32_t, const void*, std::size_t, std::uint32_t, std::uint32_t) {
        return LV2_STATE_SUCCESS;
    };
    EXPECT_EQ(state->save(host.h, store, nullptr, 0, nullptr), LV2_STATE_SUCCESS);
    EXPECT_EQ(host.recorder.workRuns, 1); // run by the save, on the host's main thread
}
