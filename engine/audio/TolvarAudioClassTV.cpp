#include "engine/audio/TolvarAudioClassTV.h"

#include "components/framework/ComponentAudioBase.h"
#include "engine/rack/SignalBounds.h"
#include "gp/storage/MemoryStorage.h"
#include "gp/storage/Stream.h"
#include "gp/text/Convert.h"
#include "gp/text/Numbers.h"
#include "presets/browser/TV4BrowserManager.h"
#include "presets/store/AttributeStore.h"
#include "rack/databases/SoundDatabase.h"
#include "rack/undo/UndoBuffer.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace MV::TAV::AUDIO {

namespace {

constexpr const char* kRootName = "tv-instrument-chunk";
constexpr std::u16string_view kSettingsName = u"instrument";
constexpr int kSettleMilliseconds = 10000;
constexpr std::uint8_t kProgramChange = 0xC0;
// The doubled rate: the longest block at the rack's rate (the up-sampler may give one frame more at its start),
// and the frames the output queue holds back so that a block one frame short never runs it dry.
constexpr int kRackFrames = 2 * AB::IInstrument::kMaxBlockFrames + 8;
constexpr int kQueueHeadroom = 4;
constexpr int kQueueFrames = 2 * AB::IInstrument::kMaxBlockFrames + 64;
constexpr std::size_t kDocumentIncrement = 16384;

// The document framed for a binary stream, as the host's project keeps it without a state format.
bool FrameDocument(const GP::XmlDocument& document, std::string& framed) {
    GP::MemoryStorage storage;
    if (!storage.OpenGrowable(GP::StorageMode::Write, kDocumentIncrement, kDocumentIncrement)) return false;
    GP::Stream stream(&storage);
    if (!document.Write(stream, true)) return false;
    framed.assign(reinterpret_cast<const char*>(storage.GetBuffer()), static_cast<std::size_t>(storage.Tell()));
    return true;
}

bool ParseFramedDocument(std::span<const std::byte> bytes, GP::XmlDocument& document) {
    GP::MemoryStorage storage;
    storage.OpenReadOnly(bytes.data(), bytes.size());
    GP::Stream stream(&storage);
    return !bytes.empty() && document.Parse(stream, 0);
}

// Holds the rack's output silent for the scope's life.
class QuietScope {
public:
    explicit QuietScope(Rack& r)
        : rack(r) {
        rack.BeginQuiet();
    }
    ~QuietScope() { rack.EndQuiet(); }
    QuietScope(const QuietScope&) = delete;
    QuietScope& operator=(const QuietScope&) = delete;

private:
    Rack& rack;
};

// A whole decimal number and nothing else.
bool ParseStrictInt(std::u16string_view text, int& out) {
    std::string narrow;
    for (char16_t c : text) {
        if (c > 0x7F) return false;
        narrow.push_back(static_cast<char>(c));
    }
    const char* end = narrow.data() + narrow.size();
    const auto [ptr, ec] = std::from_chars(narrow.data(), end, out);
    return !narrow.empty() && ec == std::errc{} && ptr == end;
}

bool ReadIntAttribute(const GP::XmlNode& node, std::string_view name, int minimum, int maximum, int& out) {
    std::u16string text;
    if (!node.GetAttributeA(name, text)) return true; // absent: the default stays
    int value = 0;
    if (!ParseStrictInt(text, value) || value < minimum || value > maximum) return false;
    out = value;
    return true;
}

void ClearOutputs(float* const* outputs, int channels, int frames) {
    for (int c = 0; c < channels; ++c)
        if (outputs[c] != nullptr) std::memset(outputs[c], 0, static_cast<std::size_t>(frames) * sizeof(float));
}

// A preset load as one step of the history: the sound before it and the sound it loaded, as framed state documents
// (no pointers into components, which a load replaces). It was carried out before it was recorded.
class SoundLoadCommand final : public PM::UndoCommand {
public:
    SoundLoadCommand(TolvarAudioClassTV& instrument, std::string before, std::string after)
        : instrument_(instrument)
        , before_(std::move(before))
        , after_(std::move(after)) {
        SetName(u"Load Preset");
    }

    bool Apply(bool forward, PM::UndoPhase phase) override {
        if (phase == PM::UndoPhase::Execute) return true;
        const std::string& framed = forward ? after_ : before_;
        GP::XmlDocument document;
        if (!ParseFramedDocument(std::as_bytes(std::span(framed.data(), framed.size())), document)) return false;
        std::u16string error;
        return instrument_.ReadStateChunk(document, error);
    }
    bool ReplacesWholeSound() const override { return true; }
    int GetSize() const override { return kBaseSize + static_cast<int>(before_.size() + after_.size()); }

private:
    TolvarAudioClassTV& instrument_;
    std::string before_;
    std::string after_;
};

} // namespace

TolvarAudioClassTV::TolvarAudioClassTV() {
    if (!renderLock.Create() || !libraryLock.Create()) throw std::runtime_error("no lock for the audio class");
}

TolvarAudioClassTV::~TolvarAudioClassTV() {
    // The browser manager and its controller reach the model's hub: they go first.
    SetBrowserManager(nullptr);
    acceptingEvents.store(false);
    if (rack) rack->SetRendering(false);
    // The rack lets go of the units before the model that owns them goes.
    if (model) model->AttachEngine(nullptr, nullptr);
    rack.reset();
    events.Dispatch([](EventVariant&) {}, true);
    model.reset();
}

void TolvarAudioClassTV::SetRackModel(std::unique_ptr<RackModel> m) {
    model = std::move(m);
}

bool TolvarAudioClassTV::Initialize(AB::InterfaceBase* h, const AB::InstrumentLayout& l) {
    if (rack) return false;
    if (l.inputChannels < 1 || l.inputChannels > Rack::kChannels || l.outputChannels < 1 ||
        l.outputChannels > Rack::kChannels)
        return false;
    host = h;
    layout = l;
    events.Reserve(kEventStackNodes);
    events.SetGrowth(GP::StackGrowth::None);
    hostIn.Allocate(layout.inputChannels, kMaxBlockFrames);
    rackIn.Allocate(layout.inputChannels, kRackFrames);
    rackOut.Allocate(layout.outputChannels, kRackFrames);
    hostOut.Allocate(layout.outputChannels, kMaxBlockFrames + 8);
    for (auto& q : queue)
        q.assign(kQueueFrames, 0.0f);
    rack = std::make_unique<Rack>(kRackFrames);
    if (model) model->AttachEngine(rack.get(), this);
    Reconfigure(hostRate, IsHiRes());
    acceptingEvents.store(true);
    int expected = static_cast<int>(PlayMode::NotReady);
    playMode.compare_exchange_strong(expected, static_cast<int>(PlayMode::Process));
    // The sound library is the module's; an instance without it (the command's renders) has no browser.
    if (MV::DB::AttributeStore::Instance().IsOpen()) {
        CreateBrowserManager();
        if (PM::MGR::TV4BrowserManager* manager = GetBrowserManager()) {
            // The library follows what happened on disk since the last start: deleted sounds go, expansion presets
            // come in; the counts are the browser's to tell.
            PM::MGR::TV4BrowserLog removed;
            PM::MGR::TV4BrowserLog added;
            manager->SynchroniseWithDisk(removed, added);
            (void)manager->RegisterSoundsFolder();
        }
    }
    return true;
}

void TolvarAudioClassTV::CreateBrowserManager() {
    if (GetBrowserManager()) return;
    Synth::CreateBrowserManager();
    PM::MGR::TV4BrowserManager* manager = GetBrowserManager();
    if (!manager) return;
    manager->CreateController(*this);
    if (model)
        if (DB::Database* database = model->GetInstanceDatabase()) manager->SetDatabase(database);
}

int TolvarAudioClassTV::IsRackModified() const {
    DB::Database* database = model ? model->GetInstanceDatabase() : nullptr;
    if (database == nullptr || database->GetSoundDatabase() == nullptr) return -1;
    return database->GetSoundDatabase()->IsModified() ? 1 : 0;
}

void TolvarAudioClassTV::MarkRackSaved() {
    DB::Database* database = model ? model->GetInstanceDatabase() : nullptr;
    if (database != nullptr && database->GetSoundDatabase() != nullptr) database->GetSoundDatabase()->ClearModified();
}

PM::PRS::TVSoundInfo TolvarAudioClassTV::GetSoundInfo() const {
    const PM::MGR::CurrentPreset current = GetCurrentPreset();
    PM::PRS::TVSoundInfo info;
    info.name = current.name;
    info.author = current.author;
    info.comment = current.comment;
    info.vendor = current.vendor;
    return info;
}

void TolvarAudioClassTV::SetSoundInfo(const PM::PRS::TVSoundInfo& info) {
    GP::MutexLock hold(libraryLock);
    currentPreset.name = info.name;
    currentPreset.author = info.author;
    currentPreset.comment = info.comment;
    currentPreset.vendor = info.vendor;
}

void RackModel::InstallInto(Rack& rack) {
    rack.InstallChain(BuildChain());
}

void TolvarAudioClassTV::RebuildChain() {
    if (!rack) return;
    if (model)
        model->InstallInto(*rack);
    else
        rack->InstallChain(nullptr);
}

void TolvarAudioClassTV::SetSampleRate(double rate) {
    if (!RunsAt(rate)) return;
    Reconfigure(rate, IsHiRes());
}

void TolvarAudioClassTV::SetHiRes(bool on) {
    if (on != IsHiRes()) Reconfigure(hostRate, on);
}

void TolvarAudioClassTV::Reconfigure(double rate, bool doubled) {
    if (!rack) {
        hostRate = rate;
        hiRes.store(doubled);
        return;
    }
    // Units take a new rate only while no chain holds them.
    if (model) {
        rack->InstallChain(nullptr);
        (void)rack->WaitUntilSettled(kSettleMilliseconds);
    }
    {
        GP::RealtimeLockHold hold(renderLock);
        hostRate = rate;
        hiRes.store(doubled);
        const float rackRate = GetRackRate();
        rack->SetSampleRate(rackRate);
        int frames = 0;
        if (doubled) {
            const auto r = static_cast<float>(rate);
            up.SetRates(r, 2.0f * r, static_cast<unsigned>(layout.inputChannels));
            down.SetRates(2.0f * r, r, static_cast<unsigned>(layout.outputChannels));
            ResetDoubledRate();
            frames = static_cast<int>(up.Latency() + down.Latency() / 2) + kQueueHeadroom;
        }
        latency.store(frames);
    }
    if (model) model->SetSampleRate(GetRackRate());
    RebuildChain();
    // Before the host renders, the chain is in place and starts without a fade.
    (void)rack->WaitUntilSettled(kSettleMilliseconds);
    if (host != nullptr) host->LatencyChanged(GetLatency());
}

void TolvarAudioClassTV::ResetDoubledRate() {
    up.Reset();
    down.Reset();
    for (auto& q : queue)
        std::fill(q.begin(), q.end(), 0.0f);
    queueRead = 0;
    queueFill = kQueueHeadroom;
}

void TolvarAudioClassTV::Activate() {
    // Whatever played before the host deactivated is forgotten, as in a new instance: the host calls this while
    // no Render runs, so the audio thread's own members may be set here.
    position = 0;
    overloadRun = 0;
    countdown = 0;
    retryAfterSilence = false;
    overloadRetries.store(kOverloadRetries);
    int mode = playMode.load();
    while ((mode == static_cast<int>(PlayMode::Silent) || mode == static_cast<int>(PlayMode::Recovering)) &&
           !playMode.compare_exchange_weak(mode, static_cast<int>(PlayMode::Process))) {
    }
    ResetDoubledRate();
    if (rack) {
        rack->ResetHistory();
        rack->SetRendering(true);
    }
}

void TolvarAudioClassTV::Deactivate() {
    if (rack) rack->SetRendering(false);
}

void TolvarAudioClassTV::SetPlayMode(PlayMode mode) {
    playMode.store(static_cast<int>(mode));
}

void TolvarAudioClassTV::SetMidiChannel(int channel) {
    midiChannel.store(std::clamp(channel, 0, 16));
}

int TolvarAudioClassTV::GetAutomationSlotCount() const {
    return model ? model->GetAutomationSlotCount() : 0;
}

std::u16string TolvarAudioClassTV::GetAutomationSlotName(int slot) const {
    return model ? model->GetAutomationSlotName(slot) : std::u16string{};
}

bool TolvarAudioClassTV::QueueEvent(const EventVariant& event) {
    return acceptingEvents.load(std::memory_order_acquire) && events.Push(event);
}

void TolvarAudioClassTV::Dispatch(const EventVariant& event, bool mayWait) {
    if (model) model->HandleEvent(event);
    if (!std::holds_alternative<AutomationEvent>(event) && rack) rack->HandleControllerEvent(event, mayWait);
}

void TolvarAudioClassTV::DispatchHostEvent(const AB::InstrumentEvent& e) {
    switch (e.type) {
    case AB::InstrumentEventType::Midi: {
        const MidiEvent midi{e.midi[0], e.midi[1], e.midi[2]};
        if (midi.status < 0x80 || midi.status >= 0xF0) return;
        const int channel = midiChannel.load(std::memory_order_relaxed);
        if (channel != 0 && midi.Channel() != channel) return;
        // A program change selects the preset of that number in the browser's list.
        if ((midi.status & 0xF0) == kProgramChange) {
            if (PresetSelectionSink* sink = programChanges.load(std::memory_order_acquire)) {
                sink->PostProgramChange(midi.data1);
                return;
            }
        }
        Dispatch(midi, false);
        break;
    }
    case AB::InstrumentEventType::Automation:
        Dispatch(AutomationEvent{e.parameter, std::clamp(e.value, 0.0f, 1.0f)}, false);
        break;
    }
}

void TolvarAudioClassTV::DispatchQueued() {
    events.Dispatch([this](EventVariant& e) { Dispatch(e, false); }, true);
}

PlayMode TolvarAudioClassTV::UpdatePlayMode(int frames) {
    const int before = playMode.load(std::memory_order_relaxed);
    int mode = before;
    if (mode == static_cast<int>(PlayMode::Route)) return PlayMode::Route;
    const int second = static_cast<int>(hostRate);
    if (freeWheeling.load(std::memory_order_relaxed)) {
        // A render that need not keep up is never silenced, and one silenced before plays again.
        overloadRun = 0;
        if (mode == static_cast<int>(PlayMode::Silent) || mode == static_cast<int>(PlayMode::Recovering))
            mode = static_cast<int>(PlayMode::Process);
    } else if (overloadProtection.load(std::memory_order_relaxed) &&
               load.load(std::memory_order_relaxed) > kOverloadLoad) {
        overloadRun += frames;
        if (mode != static_cast<int>(PlayMode::Silent)) {
            countdown = second;
            if (overloadRun > static_cast<int>(kOverloadSeconds * hostRate)) {
                mode = static_cast<int>(PlayMode::Silent);
                const int retries = overloadRetries.load(std::memory_order_relaxed);
                retryAfterSilence = retries > 0;
                if (retryAfterSilence) overloadRetries.store(retries - 1, std::memory_order_relaxed);
            } else {
                mode = static_cast<int>(PlayMode::Recovering);
            }
        }
    } else {
        overloadRun = 0;
    }
    if (mode == static_cast<int>(PlayMode::Recovering) || mode == static_cast<int>(PlayMode::Silent)) {
        countdown -= frames;
        if (countdown <= 0) {
            countdown = second;
            if (mode == static_cast<int>(PlayMode::Recovering)) {
                mode = static_cast<int>(PlayMode::Process);
            } else if (retryAfterSilence) {
                mode = static_cast<int>(PlayMode::Recovering);
                overloadRun = 0;
            } else if (const int retries = overloadRetries.load(std::memory_order_relaxed); retries > 0) {
                // The allowance was given back: this second of silence counts as the retry.
                overloadRetries.store(retries - 1, std::memory_order_relaxed);
                mode = static_cast<int>(PlayMode::Recovering);
                overloadRun = 0;
            }
        }
    }
    // A mode set by the main thread meanwhile wins.
    int expected = before;
    if (mode != before && !playMode.compare_exchange_strong(expected, mode, std::memory_order_relaxed))
        return static_cast<PlayMode>(expected);
    return static_cast<PlayMode>(mode);
}

void TolvarAudioClassTV::Route(const float* const* inputs, float* const* outputs, int frames) const {
    const auto routing = static_cast<BypassRouting>(bypassRouting.load(std::memory_order_relaxed));
    const std::size_t bytes = static_cast<std::size_t>(frames) * sizeof(float);
    // Outputs from the last down, so that an output written in place is read before it is overwritten.
    for (int c = layout.outputChannels - 1; c >= 0; --c) {
        const float* source = nullptr;
        switch (routing) {
        case BypassRouting::Silence:
            break;
        case BypassRouting::FirstInput:
            source = inputs[0];
            break;
        case BypassRouting::SecondInput:
            source = inputs[std::min(1, layout.inputChannels - 1)];
            break;
        case BypassRouting::ChannelByChannel:
            source = inputs[c % layout.inputChannels];
            break;
        }
        if (source == nullptr)
            std::memset(outputs[c], 0, bytes);
        else if (source != outputs[c])
            std::memmove(outputs[c], source, bytes);
    }
}

void TolvarAudioClassTV::RunSubBlocks(const float* const* inputs, float* const* outputs, int frames, int scale,
                                      std::span<const AB::InstrumentEvent> hostEvents, float outputCeiling) {
    auto at = [&](const AB::InstrumentEvent& e) { return std::clamp(e.offset * scale, 0, frames - 1); };
    std::size_t next = 0;
    int done = 0;
    while (done < frames) {
        while (next < hostEvents.size() && at(hostEvents[next]) <= done)
            DispatchHostEvent(hostEvents[next++]);
        const int end = next < hostEvents.size() ? at(hostEvents[next]) : frames;
        rack->Process(inputs, layout.inputChannels, outputs, layout.outputChannels, done, end - done,
                      position * scale + done, outputCeiling);
        done = end;
    }
    while (next < hostEvents.size())
        DispatchHostEvent(hostEvents[next++]);
}

void TolvarAudioClassTV::RenderHiRes(const float* const* inputs, float* const* outputs, int frames,
                                     std::span<const AB::InstrumentEvent> hostEvents) {
    // Bounded before the up-sampler, whose history a huge sample would otherwise fill for good.
    for (int c = 0; c < layout.inputChannels; ++c)
        TakeInput(hostIn.Channel(c), inputs[c], frames);
    hostIn.SetLength(frames);
    hostIn.SetEmpty(false);
    if (!up.Process(hostIn, rackIn)) {
        ClearOutputs(outputs, layout.outputChannels, frames);
        return;
    }
    const int rackFrames = rackIn.Length();
    const float* rackInputs[Rack::kChannels] = {};
    float* rackOutputs[Rack::kChannels] = {};
    for (int c = 0; c < layout.inputChannels; ++c)
        rackInputs[c] = rackIn.Channel(c);
    for (int c = 0; c < layout.outputChannels; ++c)
        rackOutputs[c] = rackOut.Channel(c);
    if (rackFrames > 0) RunSubBlocks(rackInputs, rackOutputs, rackFrames, 2, hostEvents);
    rackOut.SetLength(rackFrames);
    rackOut.SetEmpty(false);
    if (rackFrames == 0 || !down.Process(rackOut, hostOut)) hostOut.SetLength(0);

    // Into the queue, then exactly `frames` out of it.
    const int produced = std::min(hostOut.Length(), kQueueFrames - queueFill);
    for (int c = 0; c < layout.outputChannels; ++c) {
        float* q = queue[c].data();
        const float* src = hostOut.Channel(c);
        for (int n = 0; n < produced; ++n)
            q[(queueRead + queueFill + n) % kQueueFrames] = src[n];
    }
    queueFill += produced;
    const int available = std::min(queueFill, frames);
    for (int c = 0; c < layout.outputChannels; ++c) {
        const float* q = queue[c].data();
        for (int n = 0; n < available; ++n)
            outputs[c][n] = q[(queueRead + n) % kQueueFrames];
        std::fill(outputs[c] + available, outputs[c] + frames, 0.0f);
    }
    queueRead = (queueRead + available) % kQueueFrames;
    queueFill -= available;
}

void TolvarAudioClassTV::Render(const float* const* inputs, float* const* outputs, int frames,
                                std::span<const AB::InstrumentEvent> hostEvents, const DSP::TransportInfo& transport) {
    if (frames <= 0 || !rack) return;
    frames = std::min(frames, kMaxBlockFrames);
    GP::RealtimeTryLock hold(renderLock);
    if (!hold.owns()) {
        ClearOutputs(outputs, layout.outputChannels, frames);
        return;
    }
    // Parameter writes made from here on (automation, modulation) reach the units' objects at once.
    const COMP::AudioThread::Scope audioThread;
    rack->BeginHostBlock(transport);
    bool bounded = false;
    switch (UpdatePlayMode(frames)) {
    case PlayMode::Route:
        Route(inputs, outputs, frames);
        for (const auto& e : hostEvents)
            DispatchHostEvent(e);
        break;
    case PlayMode::Silent:
        ClearOutputs(outputs, layout.outputChannels, frames);
        for (const auto& e : hostEvents)
            DispatchHostEvent(e);
        break;
    default:
        if (!hiRes.load(std::memory_order_relaxed)) {
            // The rack bounds what it hands the host as it writes it; a block without events (most) is one
            // sub-block.
            if (hostEvents.empty())
                rack->Process(inputs, layout.inputChannels, outputs, layout.outputChannels, 0, frames, position,
                              kOutputCeiling);
            else
                RunSubBlocks(inputs, outputs, frames, 1, hostEvents, kOutputCeiling);
            bounded = true;
        } else {
            RenderHiRes(inputs, outputs, frames, hostEvents);
        }
        break;
    }
    if (!bounded)
        for (int c = 0; c < layout.outputChannels; ++c)
            BoundOutput(outputs[c], frames);
    position += frames;
    DispatchQueued();
}

void TolvarAudioClassTV::EnterBypass() {
    const COMP::AudioThread::Scope audioThread;
    if (rack) rack->SetBypassed(true);
}

void TolvarAudioClassTV::LeaveBypass() {
    const COMP::AudioThread::Scope audioThread;
    if (rack) rack->SetBypassed(false);
}

bool TolvarAudioClassTV::WriteStateChunk(GP::XmlDocument& document) const {
    if (!document.Create(kRootName)) return false;
    GP::XmlNode root;
    if (!document.GetRootElement(root)) return false;
    root.SetAttributeA("version-major", GP::IntToWString(kStateVersionMajor));
    root.SetAttributeA("version-minor", GP::IntToWString(kStateVersionMinor));
    GP::XmlNode settings;
    if (!root.AppendElement(kSettingsName, nullptr, &settings)) return false;
    settings.SetAttributeA("midi-channel", GP::IntToWString(GetMidiChannel()));
    settings.SetAttributeA("hi-res", GP::IntToWString(IsHiRes() ? 1 : 0));
    settings.SetAttributeA("bypass-routing", GP::IntToWString(static_cast<int>(GetBypassRouting())));
    if (model) model->WriteContent(root);
    GetCurrentPreset().Write(root);
    return true;
}

bool TolvarAudioClassTV::ReadStateChunk(const GP::XmlDocument& document, std::u16string& error, bool asUndoStep) {
    if (!asUndoStep) return LoadState(document, error);
    // A sound loaded from the library leaves the browser where it is.
    const std::optional<MV::DB::TagPath> selected = GetCurrentPreset().activeTagPath;
    const auto keepSelection = [&] {
        GP::MutexLock hold(libraryLock);
        currentPreset.activeTagPath = selected;
    };
    PM::UndoBuffer* history = model ? model->GetUndoBuffer() : nullptr;
    if (history == nullptr) {
        const bool loaded = LoadState(document, error);
        if (loaded) keepSelection();
        return loaded;
    }
    // The output fades out while the sound before the load is taken for the history.
    struct FadeWhilePreparing {
        Rack* rack;
        explicit FadeWhilePreparing(Rack* r)
            : rack(r) {
            if (rack) rack->RequestQuiet();
        }
        ~FadeWhilePreparing() {
            if (rack) rack->EndQuiet();
        }
        FadeWhilePreparing(const FadeWhilePreparing&) = delete;
        FadeWhilePreparing& operator=(const FadeWhilePreparing&) = delete;
    } fading(rack.get());
    // The history's lock is held across the load and its record: no other edit comes between them. It is
    // re-entrant, so the load may come from any thread but the audio thread.
    history->Lock();
    std::string before;
    std::string after;
    GP::XmlDocument current;
    const bool undoable = WriteStateChunk(current) && FrameDocument(current, before) && FrameDocument(document, after);
    const bool loaded = LoadState(document, error);
    if (loaded) keepSelection();
    if (loaded && undoable) {
        try {
            history->AddCommand(nullptr,
                                std::make_unique<SoundLoadCommand>(*this, std::move(before), std::move(after)));
        } catch (const PM::UndoSyncError&) {
            // Asked from inside another step: the sound is loaded, the history was started anew by the load.
        }
    }
    history->Unlock();
    return loaded;
}

bool TolvarAudioClassTV::LoadState(const GP::XmlDocument& document, std::u16string& error) {
    GP::XmlNode root;
    if (!document.GetRootElement(root) || !root.HasName(kRootName)) {
        error = u"The saved state is not a Tolvar sound.";
        return false;
    }
    int major = 0;
    std::u16string text;
    if (!root.GetAttributeA("version-major", text) || !ParseStrictInt(text, major) || major < 1) {
        error = u"The saved sound has no valid version.";
        return false;
    }
    if (major > kStateVersionMajor) {
        error = u"The saved sound comes from a newer version of Tolvar.";
        return false;
    }
    Settings settings;
    GP::XmlNode node;
    if (FindKeyedChild(root, kSettingsName, node)) {
        int hi = 0, routing = static_cast<int>(settings.routing);
        if (!ReadIntAttribute(node, "midi-channel", 0, 16, settings.midiChannel) ||
            !ReadIntAttribute(node, "hi-res", 0, 1, hi) || !ReadIntAttribute(node, "bypass-routing", 0, 3, routing)) {
            error = u"The saved sound's instrument settings are damaged.";
            return false;
        }
        settings.hiRes = hi != 0;
        settings.routing = static_cast<BypassRouting>(routing);
    }
    // Damaged content is refused before the running chain is touched.
    if (model && !model->CheckContent(root, error)) {
        if (error.empty()) error = u"The saved rack could not be read.";
        return false;
    }
    // The old sound fades out before the render pauses for the new one to be read, and the new one fades in once
    // its chain runs; the render lock's silence between them is not heard.
    const QuietScope quietLoad(*rack);
    if (model) {
        // The replaced components are disposed of, not deleted, and go only once no chain holds them.
        bool read = false;
        {
            // Automation arriving meanwhile must not reach the components being replaced.
            GP::RealtimeLockHold hold(renderLock);
            read = model->ReadContent(root, error);
        }
        if (!read) {
            if (error.empty()) error = u"The saved rack could not be read.";
            RebuildChain();
            return false;
        }
    }
    ApplySettings(settings);
    // A new sound is a new start: an overload's silence ends with it.
    ResetOverloadRetries();
    int mode = static_cast<int>(PlayMode::Silent);
    playMode.compare_exchange_strong(mode, static_cast<int>(PlayMode::Recovering));
    {
        GP::MutexLock hold(libraryLock);
        currentPreset.Read(root);
    }
    CountSoundReplaced();
    // The sound is in place when the host hears of it.
    (void)rack->WaitUntilSettled(kSettleMilliseconds);
    return true;
}

void TolvarAudioClassTV::ApplySettings(const Settings& settings) {
    SetMidiChannel(settings.midiChannel);
    SetBypassRouting(settings.routing);
    if (settings.hiRes != IsHiRes())
        Reconfigure(hostRate, settings.hiRes);
    else if (model)
        RebuildChain();
}

bool TolvarAudioClassTV::WriteState(std::vector<std::byte>& bytes) {
    GP::XmlDocument document;
    if (!WriteStateChunk(document)) return false;
    if (stateFormat) return stateFormat->Encode(document, bytes);
    std::string framed;
    if (!FrameDocument(document, framed)) return false;
    const auto* data = reinterpret_cast<const std::byte*>(framed.data());
    bytes.assign(data, data + framed.size());
    return true;
}

bool TolvarAudioClassTV::ReadState(std::span<const std::byte> bytes, std::u16string& error) {
    GP::XmlDocument document;
    const bool decoded =
        stateFormat ? !bytes.empty() && stateFormat->Decode(bytes, document) : ParseFramedDocument(bytes, document);
    if (!decoded) {
        error = u"The saved sound is damaged and was not loaded.";
        return false;
    }
    if (!ReadStateChunk(document, error)) return false;
    // The host's restore, not a step of the history: the browser shows the tag path the state kept.
    if (PresetSelectionSink* sink = programChanges.load(std::memory_order_acquire)) sink->OnStateRestored();
    return true;
}

bool TolvarAudioClassTV::HasPendingWork() const {
    return loadPending.load(std::memory_order_acquire) || (model && model->HasPendingWork());
}

void TolvarAudioClassTV::RunPendingWork() {
    std::unique_ptr<PM::MGR::Preset> load;
    {
        GP::MutexLock hold(libraryLock);
        load = std::move(pendingLoad);
        loadPending.store(false, std::memory_order_release);
    }
    if (load) (void)LoadPreset(*load);
    if (model) model->RunPendingWork();
}

void TolvarAudioClassTV::RequestPresetLoad(std::unique_ptr<PM::MGR::Preset> preset) {
    GP::MutexLock hold(libraryLock);
    pendingLoad = std::move(preset);
    loadPending.store(pendingLoad != nullptr, std::memory_order_release);
}

PM::MGR::CurrentPreset TolvarAudioClassTV::GetCurrentPreset() const {
    GP::MutexLock hold(libraryLock);
    return currentPreset;
}

void TolvarAudioClassTV::SetCurrentPreset(PM::MGR::CurrentPreset current) {
    GP::MutexLock hold(libraryLock);
    currentPreset = std::move(current);
}

std::u16string TolvarAudioClassTV::GetLastLoadError() const {
    GP::MutexLock hold(libraryLock);
    return lastLoadError;
}

bool TolvarAudioClassTV::WriteState(GP::Stream& stream, PM::MGR::Preset& preset) {
    // The rack saved as a preset is the current preset from now on; the document names it.
    {
        GP::MutexLock hold(libraryLock);
        currentPreset.TakeFrom(preset);
    }
    GP::XmlDocument document;
    PM::MGR::PresetRackContent content;
    content.rackName = preset.GetName();
    if (model) content.components = model->ListUserComponents();
    if (!WriteStateChunk(document) || !FrameDocument(document, content.document)) return false;
    std::string state = PM::MGR::WritePresetRackState(content);
    if (state.empty()) return false;
    preset.SetState(std::move(state));
    return preset.WriteContent(stream);
}

bool TolvarAudioClassTV::ReadState(GP::Stream& stream) {
    PM::MGR::Preset preset;
    if (!preset.ReadContent(stream)) {
        GP::MutexLock hold(libraryLock);
        lastLoadError = u"The preset is damaged and was not loaded.";
        return false;
    }
    return LoadPreset(preset) != nullptr;
}

bool TolvarAudioClassTV::ReadPresetState(const PM::MGR::Preset& preset, std::u16string& error) {
    std::string framed;
    if (!PM::MGR::ReadPresetRackDocument(preset.GetStateChunk(), framed)) {
        error = u"The preset holds no rack this version can load.";
        return false;
    }
    GP::XmlDocument document;
    if (!ParseFramedDocument(std::as_bytes(std::span(framed.data(), framed.size())), document)) {
        error = u"The preset's rack is damaged and was not loaded.";
        return false;
    }
    return ReadStateChunk(document, error, true);
}

PM::MGR::Preset* TolvarAudioClassTV::LoadPreset(PM::MGR::Preset& preset) {
    const std::optional<MV::DB::TagPath> selected = GetCurrentPreset().activeTagPath;
    std::u16string error;
    const bool loaded = ReadPresetState(preset, error);
    {
        GP::MutexLock hold(libraryLock);
        lastLoadError = loaded ? std::u16string() : error;
        if (!loaded) return nullptr;
        // The preset's own texts name it, whatever its document said when it was saved; the browser keeps its path.
        currentPreset.TakeFrom(preset);
        currentPreset.activeTagPath = selected;
    }
    if (PresetSelectionSink* sink = GetPresetSelection()) sink->OnPresetReplaced();
    return &preset;
}

void TolvarAudioClassTV::OnPlayingPresetChanged(const PM::MGR::Preset& preset) {
    {
        GP::MutexLock hold(libraryLock);
        currentPreset.TakeFrom(preset);
    }
    if (PresetSelectionSink* sink = GetPresetSelection()) sink->OnPresetReplaced();
}

void TolvarAudioClassTV::DescribeCurrentSound(PM::MGR::Preset& preset) const {
    const PM::MGR::CurrentPreset current = GetCurrentPreset();
    preset.SetName(current.name);
    preset.SetAttribute(PM::MGR::Preset::kAuthorAttribute, current.author);
    preset.SetComment(current.comment);
}

bool TolvarAudioClassTV::AcceptsBankProduct(const std::u16string& product, int version) const {
    return product == GetProductText() && version >= 1 && version <= kProductVersion;
}

} // namespace MV::TAV::AUDIO
