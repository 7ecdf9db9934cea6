#include "host/lv2/Lv2Plugin.h"

#include "dsp/base/RenderControlWord.h"
#include "engine/instrument/LoadMeter.h"

#include "gp/text/Convert.h"
#include "host/lv2/HostPaths.h"
#include "host/lv2/PluginKinds.h"

#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/log/log.h>
#include <lv2/midi/midi.h>
#include <lv2/state/state.h>
#include <lv2/time/time.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <set>
#include <vector>

namespace MV::HOST {
namespace {

InstrumentFactory gFactory = nullptr;

constexpr float kBypassFadeSeconds = 0.01f;
constexpr int kMaxEvents = 2048;
// A host tempo at or above this many beats per minute is taken for a broken position record and ignored.
constexpr double kFastestHostTempo = 1000.0;

struct Uris {
    LV2_URID atomBlank, atomObject, atomFloat, atomDouble, atomInt, atomLong, atomChunk;
    LV2_URID midiEvent, timePosition, timeBar, timeBarBeat, timeBeatsPerBar, timeBeatUnit, timeBeatsPerMinute,
        timeSpeed;
    LV2_URID stateKey, logError;

    explicit Uris(const LV2_URID_Map* map) {
        auto m = [map](const char* uri) { return map->map(map->handle, uri); };
        atomBlank = m(LV2_ATOM__Blank);
        atomObject = m(LV2_ATOM__Object);
        atomFloat = m(LV2_ATOM__Float);
        atomDouble = m(LV2_ATOM__Double);
        atomInt = m(LV2_ATOM__Int);
        atomLong = m(LV2_ATOM__Long);
        atomChunk = m(LV2_ATOM__Chunk);
        midiEvent = m(LV2_MIDI__MidiEvent);
        timePosition = m(LV2_TIME__Position);
        timeBar = m(LV2_TIME__bar);
        timeBarBeat = m(LV2_TIME__barBeat);
        timeBeatsPerBar = m(LV2_TIME__beatsPerBar);
        timeBeatUnit = m(LV2_TIME__beatUnit);
        timeBeatsPerMinute = m(LV2_TIME__beatsPerMinute);
        timeSpeed = m(LV2_TIME__speed);
        stateKey = m(kStateKey);
        logError = m(LV2_LOG__Error);
    }

    // A number atom of any width as a double; false for anything else.
    bool Number(const LV2_Atom* atom, double& out) const {
        if (atom == nullptr) return false;
        if (atom->type == atomFloat)
            out = reinterpret_cast<const LV2_Atom_Float*>(atom)->body;
        else if (atom->type == atomDouble)
            out = reinterpret_cast<const LV2_Atom_Double*>(atom)->body;
        else if (atom->type == atomInt)
            out = reinterpret_cast<const LV2_Atom_Int*>(atom)->body;
        else if (atom->type == atomLong)
            out = static_cast<double>(reinterpret_cast<const LV2_Atom_Long*>(atom)->body);
        else
            return false;
        return std::isfinite(out);
    }
};

class Plugin final : public AB::InterfaceBase {
public:
    Plugin(const PluginKind& k, double rate, const LV2_URID_Map* map, const LV2_Log_Log* logger,
           const LV2_Worker_Schedule* scheduler, const PathFeatures& paths)
        : kind(k)
        , sampleRate(rate)
        , uris(map)
        , log(logger)
        , worker(scheduler)
        , instancePaths(paths) {
        for (std::size_t slot = 0; slot < kAutomationPorts; ++slot)
            automationPorts[slot] = &automationSeen[slot];
        for (auto& b : inputCopies)
            b.assign(AB::IInstrument::kMaxBlockFrames, 0.0f);
        events.reserve(kMaxEvents);
        blockEvents.reserve(kMaxEvents);
        bypassStep = 1.0f / std::max(1.0f, static_cast<float>(rate) * kBypassFadeSeconds);
    }

    ~Plugin() {
        if (editListener != nullptr) editListener->InstanceGone();
    }

    bool Start() {
        instrument = gFactory != nullptr ? gFactory() : nullptr;
        if (!instrument || !instrument->Initialize(this, {kind.inputs, kind.outputs})) return false;
        instrument->SetSampleRate(sampleRate);
        return true;
    }

    // The host's thread for the audio class: no allocation, nothing but the port's one pointer.
    void Connect(std::uint32_t port, void* data) {
        const auto inputs = static_cast<std::uint32_t>(kind.inputs);
        const auto audio = inputs + static_cast<std::uint32_t>(kind.outputs);
        const std::uint32_t firstAutomation = audio + 3;
        // A host may connect its audio buffers anew before every run, most often to where they were.
        if (port < inputs) {
            if (byRole.audioIn[port] != data) apartFrames = 0;
            byRole.audioIn[port] = static_cast<const float*>(data);
        } else if (port < audio) {
            if (byRole.audioOut[port - inputs] != data) apartFrames = 0;
            byRole.audioOut[port - inputs] = static_cast<float*>(data);
        } else if (port == audio) {
            byRole.events = static_cast<const LV2_Atom_Sequence*>(data);
        } else if (port == audio + 1) {
            byRole.enabled = static_cast<const float*>(data);
        } else if (port == audio + 2) {
            byRole.latency = static_cast<float*>(data);
        } else if (port < firstAutomation + kAutomationPorts) {
            // An unconnected port reads its own last value: it never moves, and the scan needs no test for it.
            const std::size_t slot = port - firstAutomation;
            automationPorts[slot] = data != nullptr ? static_cast<const float*>(data) : &automationSeen[slot];
            automationLayoutKnown = false;
        } else if (port == firstAutomation + kAutomationPorts) {
            byRole.freeWheeling = static_cast<const float*>(data);
        }
    }

    void Activate() {
        rebaseAutomation.store(true, std::memory_order_release);
        loadMeter = {};
        instrument->Activate();
    }
    void Deactivate() { instrument->Deactivate(); }

    void Run(std::uint32_t frames);

    // The host's worker thread, or one of its main-thread calls: the work the audio thread must not do.
    void RunPendingWork() {
        workScheduled.store(false, std::memory_order_release);
        if (instrument->HasPendingWork()) instrument->RunPendingWork();
    }

    // The files the sound names are stored as the host names them, where it maps paths.
    LV2_State_Status Save(LV2_State_Store_Function store, LV2_State_Handle handle, const LV2_Feature* const* features) {
        RunPendingWork();
        std::vector<std::byte> bytes;
        const HostPaths paths(PathFeatures::Find(features), instancePaths);
        const GP::StatePathScope mapped(paths.Map());
        if (!instrument->WriteState(bytes)) return LV2_STATE_ERR_UNKNOWN;
        return store(handle, uris.stateKey, bytes.data(), bytes.size(), uris.atomChunk,
                     LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
    }

    LV2_State_Status Restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle,
                             const LV2_Feature* const* features) {
        std::size_t size = 0;
        std::uint32_t type = 0, flags = 0;
        const void* data = retrieve(handle, uris.stateKey, &size, &type, &flags);
        if (data == nullptr) return LV2_STATE_ERR_NO_PROPERTY;
        if (type != uris.atomChunk) return LV2_STATE_ERR_BAD_TYPE;
        RunPendingWork();
        std::u16string error;
        const HostPaths paths(PathFeatures::Find(features), instancePaths);
        const GP::StatePathScope mapped(paths.Map());
        if (!instrument->ReadState({static_cast<const std::byte*>(data), size}, error)) {
            ReportMessage(error.empty() ? u"The saved sound could not be read." : error);
            return LV2_STATE_ERR_UNKNOWN;
        }
        // The ports still hold the values of before: they must not overwrite the sound. A host may restore while
        // run() goes on (the state interface allows it for a thread-safe restore), so this is the one word the
        // restore hands to the audio thread.
        rebaseAutomation.store(true, std::memory_order_release);
        return LV2_STATE_SUCCESS;
    }

    // InterfaceBase: an LV2 plug-in cannot move its own input ports; the editor reports edits through its UI.
    void ParameterInfoChanged(long, AB::ParameterInfoChange) override {}
    void BeginEdit(int slot) override {
        if (editListener != nullptr) editListener->BeginEdit(slot);
    }
    void SetEditValue(int slot, float value) override {
        if (editListener != nullptr) editListener->SetEditValue(slot, value);
    }
    void EndEdit(int slot) override {
        if (editListener != nullptr) editListener->EndEdit(slot);
    }
    void LatencyChanged(int) override {}
    void ReportMessage(const std::u16string& text) override {
        const std::string utf8 = GP::WStringToUtf8(text);
        if (log != nullptr)
            log->printf(log->handle, uris.logError, "Tolvar: %s\n", utf8.c_str());
        else
            std::fprintf(stderr, "Tolvar: %s\n", utf8.c_str());
    }

    [[nodiscard]] AB::IInstrument* GetInstrument() const { return instrument.get(); }
    [[nodiscard]] const PluginKind& GetKind() const { return kind; }
    void SetEditListener(EditListener* listener) { editListener = listener; }

private:
    void CollectEvents(std::uint32_t frames);
    void CollectAutomation();
    void FindApartInputs(std::uint32_t frames);
    void ReadPosition(const LV2_Atom_Object* object);
    void RenderSpan(int offset, int frames, bool processing);

    const PluginKind& kind;
    double sampleRate;
    Uris uris;
    const LV2_Log_Log* log;
    const LV2_Worker_Schedule* worker; // null without the host's worker
    PathFeatures instancePaths;        // path features given at instantiation, for hosts that give them there
    std::atomic<bool> workScheduled{false};
    std::unique_ptr<AB::IInstrument> instrument;
    // The ports other than the automation pool, by role, as the host connected them (null where it did not), in the
    // order of the kind's port table.
    struct {
        const float* audioIn[2] = {nullptr, nullptr};
        float* audioOut[2] = {nullptr, nullptr};
        const LV2_Atom_Sequence* events = nullptr;
        const float* enabled = nullptr;
        float* latency = nullptr;
        const float* freeWheeling = nullptr;
    } byRole;
    // The value each automation port was last seen at, and the ports by slot: a block in which no port moved costs
    // two loads and a compare per port.
    std::array<float, kAutomationPorts> automationSeen{};
    std::array<const float*, kAutomationPorts> automationPorts{};
    // Whether the ports lie one after the other in one array, as most hosts connect them: then the scan is one
    // compare of the two arrays' bytes. Found again at the first run after a connection changed.
    bool automationContiguous = false;
    bool automationLayoutKnown = false;
    std::atomic<bool> rebaseAutomation{true};     // set by Activate and Restore, taken by the audio thread
    std::vector<AB::InstrumentEvent> events;      // this host block, ordered by frame
    std::vector<AB::InstrumentEvent> blockEvents; // one span of it, offsets relative
    std::vector<float> inputCopies[2]; // an input the host shares with an output, or silence for an unconnected one
    // Whether each input is connected and lies apart from every output over the buffers' first `apartFrames` frames;
    // then it does over any span within them, and is read in place. Found again for a longer block, and after a
    // connection changed (0: not known).
    bool inputApart[2] = {false, false};
    std::uint32_t apartFrames = 0;
    DSP::TransportInfo transport;
    float bypassGain = 1.0f; // 1 processing, 0 bypassed
    float bypassStep;
    bool inBypass = false;
    AB::LoadMeter loadMeter;
    bool freeWheeling = false; // the host's flag, read at each run
    // What the instrument was last told of the load and of free-wheeling: either goes to it only when it changed, and
    // at the first run.
    float toldLoad = 0.0f;
    bool loadTold = false;
    bool toldFreeWheeling = false;
    bool freeWheelingTold = false;
    EditListener* editListener = nullptr;
};

// The instances alive in this module, so that a handle from outside is checked before it is used.
std::mutex gInstancesLock;
std::set<const void*> gInstances;

Plugin* FindInstance(LV2_Handle handle) {
    const std::lock_guard hold(gInstancesLock);
    return gInstances.count(handle) != 0 ? static_cast<Plugin*>(handle) : nullptr;
}

// Whether the `frames` samples from `in` overlap those of any of the outputs.
bool SharesAnOutput(const float* in, float* const* outputs, int outputCount, int frames) {
    const auto from = reinterpret_cast<std::uintptr_t>(in);
    const auto to = reinterpret_cast<std::uintptr_t>(in + frames);
    for (int c = 0; c < outputCount; ++c) {
        const auto outFrom = reinterpret_cast<std::uintptr_t>(outputs[c]);
        const auto outTo = reinterpret_cast<std::uintptr_t>(outputs[c] + frames);
        if (from < outTo && outFrom < to) return true;
    }
    return false;
}

void Plugin::ReadPosition(const LV2_Atom_Object* object) {
    const LV2_Atom *bar = nullptr, *barBeat = nullptr, *beatsPerBar = nullptr, *beatUnit = nullptr, *bpm = nullptr,
                   *speed = nullptr;
    lv2_atom_object_get(object, uris.timeBar, &bar, uris.timeBarBeat, &barBeat, uris.timeBeatsPerBar, &beatsPerBar,
                        uris.timeBeatUnit, &beatUnit, uris.timeBeatsPerMinute, &bpm, uris.timeSpeed, &speed, 0);
    double v = 0;
    if (uris.Number(bpm, v) && v > 0.0 && v < kFastestHostTempo) {
        transport.tempo = static_cast<float>(v);
        transport.flags |= DSP::TransportInfo::kTempoValid;
    }
    if (uris.Number(speed, v)) {
        if (v > 0.0)
            transport.flags |= DSP::TransportInfo::kPlaying;
        else
            transport.flags &= ~static_cast<std::uint32_t>(DSP::TransportInfo::kPlaying);
    }
    double perBar = transport.numerator, unit = transport.denominator;
    if (uris.Number(beatsPerBar, v) && v >= 1.0 && v <= 64.0) perBar = v;
    if (uris.Number(beatUnit, v) && v >= 1.0 && v <= 64.0) unit = v;
    transport.numerator = static_cast<std::int32_t>(perBar);
    transport.denominator = static_cast<std::int32_t>(unit);
    transport.flags |= DSP::TransportInfo::kMeterValid;
    double barNumber = 0, beatInBar = 0;
    // A position the rack could not count from (not a number, or further than any song goes) is left out.
    constexpr double kFurthestBar = 1.0e7;
    if (uris.Number(bar, barNumber) && uris.Number(barBeat, beatInBar) && std::fabs(barNumber) < kFurthestBar &&
        std::fabs(beatInBar) <= 64.0) {
        // Positions are kept in quarter notes.
        const double quarter = 4.0 / unit;
        transport.SetBarStart(barNumber * perBar * quarter);
        transport.SetPosition((barNumber * perBar + beatInBar) * quarter);
        transport.flags |= DSP::TransportInfo::kPositionValid;
    }
}

void Plugin::CollectEvents(std::uint32_t frames) {
    events.clear();
    bool ordered = true;
    const LV2_Atom_Sequence* sequence = byRole.events;
    if (sequence != nullptr) {
        LV2_ATOM_SEQUENCE_FOREACH(sequence, ev) {
            const auto offset = static_cast<std::int32_t>(
                std::clamp<std::int64_t>(ev->time.frames, 0, static_cast<std::int64_t>(frames) - 1));
            if (ev->body.type == uris.midiEvent && ev->body.size >= 1 && events.size() < kMaxEvents) {
                const auto* bytes = reinterpret_cast<const std::uint8_t*>(ev + 1);
                if (bytes[0] < 0x80 || bytes[0] >= 0xF0) continue;
                AB::InstrumentEvent e;
                e.type = AB::InstrumentEventType::Midi;
                e.offset = offset;
                for (std::uint32_t i = 0; i < 3 && i < ev->body.size; ++i)
                    e.midi[i] = bytes[i];
                ordered = ordered && (events.empty() || events.back().offset <= offset);
                events.push_back(e);
            } else if (ev->body.type == uris.atomObject || ev->body.type == uris.atomBlank) {
                const auto* object = reinterpret_cast<const LV2_Atom_Object*>(&ev->body);
                if (object->body.otype == uris.timePosition) ReadPosition(object);
            }
        }
    }
    // A host's sequence comes in time order; one that does not is put in order, keeping the order of events at one
    // frame, in place (a sorting buffer would be taken from the heap on the audio thread).
    if (!ordered) {
        for (auto it = events.begin() + 1; it != events.end(); ++it) {
            const auto at = std::upper_bound(
                events.begin(), it, *it,
                [](const AB::InstrumentEvent& a, const AB::InstrumentEvent& b) { return a.offset < b.offset; });
            std::rotate(at, it, it + 1);
        }
    }
    const auto midiEvents = static_cast<std::ptrdiff_t>(events.size());
    CollectAutomation();
    // The ports' changes act at the block's first frame, after the notes and controllers the host put there.
    if (midiEvents == 0 || events.size() == static_cast<std::size_t>(midiEvents)) return;
    const auto firstFrameEnd = std::find_if(events.begin(), events.begin() + midiEvents,
                                            [](const AB::InstrumentEvent& e) { return e.offset > 0; });
    std::rotate(firstFrameEnd, events.begin() + midiEvents, events.end());
}

// A port acts only when it changes, so values of before a restore or a load never overwrite the sound.
void Plugin::CollectAutomation() {
    // Read before it is taken: a block after no restore pays no locked exchange.
    const bool rebase =
        rebaseAutomation.load(std::memory_order_acquire) && rebaseAutomation.exchange(false, std::memory_order_acq_rel);
    if (!automationLayoutKnown) {
        automationLayoutKnown = true;
        automationContiguous = true;
        for (std::size_t slot = 1; slot < kAutomationPorts; ++slot)
            automationContiguous = automationContiguous && automationPorts[slot] == automationPorts[0] + slot;
    }
    // Any bit that differs from what was seen; without a branch per port, so the scan stays short when none moved.
    // The bytes of the same bits compare equal, so the ports of one array are one compare with what was seen.
    if (automationContiguous) {
        if (std::memcmp(automationPorts[0], automationSeen.data(), sizeof automationSeen) == 0) return;
    } else {
        // Eight ports a step, so that the loop's count and branch are paid once for the eight.
        std::uint32_t moved = 0;
#pragma GCC unroll 8
        for (std::size_t slot = 0; slot < kAutomationPorts; ++slot)
            moved |= std::bit_cast<std::uint32_t>(*automationPorts[slot]) ^
                     std::bit_cast<std::uint32_t>(automationSeen[slot]);
        if (moved == 0) return;
    }
    for (int slot = 0; slot < kAutomationPorts; ++slot) {
        const float value = *automationPorts[static_cast<std::size_t>(slot)];
        float& seen = automationSeen[static_cast<std::size_t>(slot)];
        // The same bits are the same value: the one test a port that did not move takes.
        if (std::bit_cast<std::uint32_t>(value) == std::bit_cast<std::uint32_t>(seen) || !std::isfinite(value))
            continue;
        if (rebase || value == seen) { // taken as it stands, or 0 for -0
            seen = value;
            continue;
        }
        if (events.size() >= kMaxEvents) break; // this port and those after it act at the next block
        seen = value;
        AB::InstrumentEvent e;
        e.type = AB::InstrumentEventType::Automation;
        e.offset = 0;
        e.parameter = slot;
        e.value = std::clamp(value, 0.0f, 1.0f);
        events.push_back(e);
    }
}

void Plugin::Run(std::uint32_t frames) {
    if (frames == 0 || !instrument) return;
    const DSP::RenderControlWordScope controlWord;
    CollectEvents(frames);
    const float* wheeling = byRole.freeWheeling;
    freeWheeling = wheeling != nullptr && *wheeling >= 0.5f;
    if (!freeWheelingTold || freeWheeling != toldFreeWheeling) {
        instrument->SetFreeWheeling(freeWheeling);
        toldFreeWheeling = freeWheeling;
        freeWheelingTold = true;
    }
    const float* enabled = byRole.enabled;
    const bool processing = enabled == nullptr || !(*enabled < 0.5f);
    if (processing && inBypass) {
        instrument->LeaveBypass();
        inBypass = false;
    }
    if (frames > apartFrames) FindApartInputs(frames);

    for (std::uint32_t done = 0; done < frames;) {
        const int n = static_cast<int>(std::min<std::uint32_t>(frames - done, AB::IInstrument::kMaxBlockFrames));
        RenderSpan(static_cast<int>(done), n, processing);
        done += static_cast<std::uint32_t>(n);
    }
    if (!processing && !inBypass && bypassGain <= 0.0f) {
        instrument->EnterBypass();
        inBypass = true;
    }
    if (float* latency = byRole.latency) *latency = static_cast<float>(instrument->GetLatency());
    // Pending work goes to the host's worker thread; without one it waits for the next main-thread call.
    if (worker != nullptr && !workScheduled.load(std::memory_order_acquire) && instrument->HasPendingWork()) {
        workScheduled.store(true, std::memory_order_release);
        if (worker->schedule_work(worker->handle, 0, nullptr) != LV2_WORKER_SUCCESS)
            workScheduled.store(false, std::memory_order_release);
    }
    if (transport.Playing()) transport.SetPosition(transport.position + frames / sampleRate * transport.tempo / 60.0);
}

void Plugin::FindApartInputs(std::uint32_t frames) {
    float* outputs[2] = {byRole.audioOut[0], byRole.audioOut[1]};
    const int length = static_cast<int>(std::min<std::uint32_t>(frames, std::numeric_limits<int>::max()));
    for (int c = 0; c < kind.inputs; ++c) {
        const float* in = byRole.audioIn[c];
        inputApart[c] = in != nullptr && !SharesAnOutput(in, outputs, kind.outputs, length);
    }
    apartFrames = frames;
}

void Plugin::RenderSpan(int offset, int frames, bool processing) {
    // A channel past the kind's own is never connected, and stays null.
    float* outputs[2] = {byRole.audioOut[0], byRole.audioOut[1]};
    if (outputs[0] == nullptr || (kind.outputs > 1 && outputs[1] == nullptr)) return;
    for (int c = 0; c < kind.outputs; ++c)
        outputs[c] += offset;
    // The instrument reads the host's input where it may: a host may hand one buffer to an input and an output, and
    // the instrument writes its outputs while it still reads its inputs, so a shared one is copied first. What
    // the instrument reads stays untouched through the render: it is the dry signal of a bypass fade.
    const float* inputs[2] = {nullptr, nullptr};
    for (int c = 0; c < kind.inputs; ++c) {
        const float* in = byRole.audioIn[c];
        if (inputApart[c]) {
            inputs[c] = in + offset;
            continue;
        }
        float* copy = inputCopies[c].data();
        if (in != nullptr)
            std::copy_n(in + offset, frames, copy);
        else
            std::fill_n(copy, frames, 0.0f);
        inputs[c] = copy;
    }

    const bool fading = processing ? bypassGain < 1.0f : bypassGain > 0.0f;
    if (processing || fading) {
        blockEvents.clear();
        for (const auto& e : events) {
            if (e.offset >= offset && e.offset < offset + frames) {
                blockEvents.push_back(e);
                blockEvents.back().offset -= offset;
            }
        }
        // A free-wheeling render is not measured: it keeps no time with anyone.
        if (freeWheeling) loadMeter = {};
        loadMeter.BlockStarts();
        const float load = loadMeter.Percent();
        if (!loadTold || std::bit_cast<std::uint32_t>(load) != std::bit_cast<std::uint32_t>(toldLoad)) {
            instrument->SetLoad(load);
            toldLoad = load;
            loadTold = true;
        }
        instrument->Render(inputs, outputs, frames, blockEvents, transport);
        if (!freeWheeling) loadMeter.BlockEnded(frames, sampleRate);
    }
    if (!fading && processing) return;
    for (int n = 0; n < frames; ++n) {
        if (fading) bypassGain = std::clamp(bypassGain + (processing ? bypassStep : -bypassStep), 0.0f, 1.0f);
        for (int c = 0; c < kind.outputs; ++c) {
            // The dry signal of output c is input (c mod inputs), as a bypassed rack passes it.
            const float dry = inputs[c % kind.inputs][n];
            outputs[c][n] = bypassGain > 0.0f ? dry + bypassGain * (outputs[c][n] - dry) : dry;
        }
    }
}

// The C entry points of one descriptor.
template <int Kind>
struct Entry {
    static LV2_Handle Instantiate(const LV2_Descriptor*, double rate, const char*, const LV2_Feature* const* features) {
        const LV2_URID_Map* map = nullptr;
        const LV2_Log_Log* log = nullptr;
        const LV2_Worker_Schedule* worker = nullptr;
        for (int i = 0; features != nullptr && features[i] != nullptr; ++i) {
            if (std::strcmp(features[i]->URI, LV2_URID__map) == 0)
                map = static_cast<const LV2_URID_Map*>(features[i]->data);
            else if (std::strcmp(features[i]->URI, LV2_LOG__log) == 0)
                log = static_cast<const LV2_Log_Log*>(features[i]->data);
            else if (std::strcmp(features[i]->URI, LV2_WORKER__schedule) == 0)
                worker = static_cast<const LV2_Worker_Schedule*>(features[i]->data);
        }
        if (map == nullptr) return nullptr;
        if (!AB::IInstrument::RunsAt(rate)) {
            char text[160];
            std::snprintf(text, sizeof text,
                          "Tolvar: a sample rate of %.0f Hz is refused; it runs at %.0f to %.0f Hz.\n", rate,
                          AB::IInstrument::kLowestSampleRate, AB::IInstrument::kHighestSampleRate);
            if (log != nullptr)
                log->printf(log->handle, map->map(map->handle, LV2_LOG__Error), "%s", text);
            else
                std::fputs(text, stderr);
            return nullptr;
        }
        try {
            auto plugin =
                std::make_unique<Plugin>(kPluginKinds[Kind], rate, map, log, worker, PathFeatures::Find(features));
            if (!plugin->Start()) return nullptr;
            const std::lock_guard hold(gInstancesLock);
            gInstances.insert(plugin.get());
            return plugin.release();
        } catch (...) {
            return nullptr;
        }
    }
    static Plugin* Self(LV2_Handle h) { return static_cast<Plugin*>(h); }
    static void Connect(LV2_Handle h, std::uint32_t port, void* data) { Self(h)->Connect(port, data); }
    static void Activate(LV2_Handle h) { Self(h)->Activate(); }
    static void Run(LV2_Handle h, std::uint32_t frames) { Self(h)->Run(frames); }
    static void Deactivate(LV2_Handle h) { Self(h)->Deactivate(); }
    static void Cleanup(LV2_Handle h) {
        {
            const std::lock_guard hold(gInstancesLock);
            gInstances.erase(h);
        }
        delete Self(h);
    }

    static LV2_State_Status Save(LV2_Handle h, LV2_State_Store_Function store, LV2_State_Handle handle, std::uint32_t,
                                 const LV2_Feature* const* features) {
        try {
            return Self(h)->Save(store, handle, features);
        } catch (...) {
            return LV2_STATE_ERR_UNKNOWN;
        }
    }
    static LV2_State_Status Restore(LV2_Handle h, LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle,
                                    std::uint32_t, const LV2_Feature* const* features) {
        try {
            return Self(h)->Restore(retrieve, handle, features);
        } catch (...) {
            return LV2_STATE_ERR_UNKNOWN;
        }
    }
    static LV2_Worker_Status Work(LV2_Handle h, LV2_Worker_Respond_Function, LV2_Worker_Respond_Handle, std::uint32_t,
                                  const void*) {
        try {
            Self(h)->RunPendingWork();
        } catch (...) {
            return LV2_WORKER_ERR_UNKNOWN;
        }
        return LV2_WORKER_SUCCESS;
    }
    static LV2_Worker_Status WorkResponse(LV2_Handle, std::uint32_t, const void*) { return LV2_WORKER_SUCCESS; }
    static const void* ExtensionData(const char* uri) {
        static const LV2_State_Interface state{Save, Restore};
        static const LV2_Worker_Interface work{Work, WorkResponse, nullptr};
        if (std::strcmp(uri, LV2_STATE__interface) == 0) return &state;
        if (std::strcmp(uri, LV2_WORKER__interface) == 0) return &work;
        return nullptr;
    }

    static constexpr LV2_Descriptor descriptor{
        kPluginKinds[Kind].uri, Instantiate, Connect, Activate, Run, Deactivate, Cleanup, ExtensionData};
};

} // namespace

AB::IInstrument* FindInstanceInstrument(LV2_Handle handle) {
    Plugin* plugin = FindInstance(handle);
    return plugin != nullptr ? plugin->GetInstrument() : nullptr;
}

const PluginKind* FindInstanceKind(LV2_Handle handle) {
    Plugin* plugin = FindInstance(handle);
    return plugin != nullptr ? &plugin->GetKind() : nullptr;
}

void SetInstanceEditListener(LV2_Handle handle, EditListener* listener) {
    if (Plugin* plugin = FindInstance(handle)) plugin->SetEditListener(listener);
}

void SetInstrumentFactory(InstrumentFactory factory) {
    gFactory = factory;
}

const LV2_Descriptor* GetLv2Descriptor(std::uint32_t index) {
    switch (index) {
    case 0:
        return &Entry<0>::descriptor;
    case 1:
        return &Entry<1>::descriptor;
    case 2:
        return &Entry<2>::descriptor;
    default:
        return nullptr;
    }
}

} // namespace MV::HOST
