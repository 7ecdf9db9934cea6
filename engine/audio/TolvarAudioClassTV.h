#pragma once
// The audio class of one plug-in instance: it renders each host block through the audio rack, dispatching the
// host's MIDI and automation at their frames and the events other threads queued after the block; it keeps the
// play mode and its overload protection, the bypass routing, the MIDI channel and the doubled rate, and writes and
// reads the instrument's state document. It is the preset library's Synth: it saves the rack as a preset, loads one
// (at once, or through the pending work so that any thread may ask) and keeps the current preset.
//
// Threads: Render, SetLoad and the bypass calls come on the host's audio thread and never allocate or wait; the
// rest on the main thread. QueueEvent may come from any thread.

#include "dsp/resample/BlockResampler.h"
#include "engine/audio/PresetSelectionSink.h"
#include "engine/audio/RackModel.h"
#include "engine/instrument/Instrument.h"
#include "engine/rack/AudioRack.h"
#include "gp/containers/PreAllocatedAtomicStack.h"
#include "gp/threads/Mutex.h"
#include "gp/threads/RealtimeLock.h"
#include "presets/library/CurrentPreset.h"
#include "presets/library/Synth.h"

#include <atomic>
#include <memory>
#include <vector>

namespace MV::TAV::AUDIO {

enum class PlayMode : int {
    Route = 0, // the inputs go to the outputs by the bypass routing, unprocessed
    Process = 1,
    Recovering = 2, // processes while a one-second countdown runs, then Process
    Silent = 3,     // overloaded: silence for a second, then Recovering while retries are left
    NotReady = 42,  // processes normally
};

// Bypass routing while the play mode routes: silence, the first input, the second input, each its own.
enum class BypassRouting : int { Silence = 0, FirstInput = 1, SecondInput = 2, ChannelByChannel = 3 };

class TolvarAudioClassTV final : public AB::IInstrument, public PM::MGR::Synth {
public:
    static constexpr int kEventStackNodes = 256;
    static constexpr float kOverloadLoad = 95.0f;   // percent
    static constexpr double kOverloadSeconds = 0.1; // an overload that lasts longer silences the rack
    static constexpr int kOverloadRetries = 2;
    static constexpr int kStateVersionMajor = 4;
    static constexpr int kStateVersionMinor = 0;
    static constexpr int kProductVersion = 2;

    TolvarAudioClassTV();
    ~TolvarAudioClassTV() override;

    // Before Initialize: the model whose components the rack runs. Without one the rack is empty.
    void SetRackModel(std::unique_ptr<RackModel> model);
    [[nodiscard]] RackModel* GetRackModel() const { return model.get(); }
    // Main thread: compiles the model's rack and hands the chain to the audio rack.
    void RebuildChain();
    // Main thread: waits for the chain, and the background work of its units (cabinets loading), to be in place.
    [[nodiscard]] bool WaitUntilSettled(int milliseconds) { return rack && rack->WaitUntilSettled(milliseconds); }
    // Before Initialize: the form of the state in the host's project.
    void SetStateFormat(std::unique_ptr<StateFormat> format) { stateFormat = std::move(format); }
    // The instance's preset browser, which takes the host's program changes; null lets go of it. It unregisters
    // itself before it goes.
    void SetPresetSelection(PresetSelectionSink* sink) { programChanges.store(sink, std::memory_order_release); }
    [[nodiscard]] PresetSelectionSink* GetPresetSelection() const {
        return programChanges.load(std::memory_order_acquire);
    }

    // IInstrument.
    bool Initialize(AB::InterfaceBase* host, const AB::InstrumentLayout& layout) override;
    // The host interface given to Initialize (null before); main thread.
    [[nodiscard]] AB::InterfaceBase* GetHost() const { return host; }
    void SetSampleRate(double rate) override;
    void Activate() override;
    void Deactivate() override;
    void Render(const float* const* inputs, float* const* outputs, int frames,
                std::span<const AB::InstrumentEvent> events, const DSP::TransportInfo& transport) override;
    void EnterBypass() override;
    void LeaveBypass() override;
    void SetLoad(float percent) override { load.store(percent, std::memory_order_relaxed); }
    // While the host free-wheels, the load is not looked at and an overload's silence ends.
    void SetFreeWheeling(bool on) override { freeWheeling.store(on, std::memory_order_relaxed); }
    [[nodiscard]] float GetLoad() const { return load.load(std::memory_order_relaxed); }
    int GetLatency() const override { return latency.load(std::memory_order_relaxed); }
    int GetAutomationSlotCount() const override;
    std::u16string GetAutomationSlotName(int slot) const override;
    bool WriteState(std::vector<std::byte>& bytes) override;
    // The host's restore; once it is read the preset browser hears of it (PresetSelectionSink::OnStateRestored).
    bool ReadState(std::span<const std::byte> bytes, std::u16string& error) override;
    // Includes a preset load asked for with RequestPresetLoad.
    bool HasPendingWork() const override;
    void RunPendingWork() override;

    // Synth: the preset library's view of the instrument. Not on the audio thread; a load is applied between
    // blocks, the audio fading out and in around it.
    bool ReadState(GP::Stream& stream) override;
    bool WriteState(GP::Stream& stream, PM::MGR::Preset& preset) override;
    PM::MGR::Preset* LoadPreset(PM::MGR::Preset& preset) override;
    void OnPlayingPresetChanged(const PM::MGR::Preset& preset) override;
    void DescribeCurrentSound(PM::MGR::Preset& preset) const override;
    bool AcceptsBankProduct(const std::u16string& product, int version) const override;
    // The browser manager over the user's content folders, its controller made for this instance and attached to
    // the instance's hub. Initialize calls it while the sound library is open.
    void CreateBrowserManager() override;
    [[nodiscard]] PM::PRS::TVSoundInfo GetSoundInfo() const override;
    // The instance's sound database keeps whether the rack changed since it was loaded or saved.
    [[nodiscard]] int IsRackModified() const override;
    void MarkRackSaved() override;
    void SetSoundInfo(const PM::PRS::TVSoundInfo& info) override;
    std::u16string GetProductText() const override { return u"Morvane Tolvar"; }
    int GetProductVersion() const override { return kProductVersion; }
    // The message of the last load that failed; empty after one that succeeded.
    [[nodiscard]] std::u16string GetLastLoadError() const;

    // Any thread but the audio thread: the preset is loaded by the next RunPendingWork (the host's worker or idle
    // call), replacing a load still waiting. The caller never waits for the rack.
    void RequestPresetLoad(std::unique_ptr<PM::MGR::Preset> preset);
    // The current preset's metadata, order numbers and the browser's tag path, as the state document keeps them.
    [[nodiscard]] PM::MGR::CurrentPreset GetCurrentPreset() const;
    void SetCurrentPreset(PM::MGR::CurrentPreset current);

    // The state as a document: root "tv-instrument-chunk" with the version, then the instrument's settings, the
    // model's content and the metadata.
    [[nodiscard]] bool WriteStateChunk(GP::XmlDocument& document) const override;
    // A restore (the host's project): the history starts anew.
    [[nodiscard]] bool ReadStateChunk(const GP::XmlDocument& document, std::u16string& error) {
        return ReadStateChunk(document, error, false);
    }
    // With asUndoStep the load is one step of the history, "Load Preset", that brings the sound before it back.
    [[nodiscard]] bool ReadStateChunk(const GP::XmlDocument& document, std::u16string& error, bool asUndoStep) override;

    // Any thread, between Initialize and the destructor: the event is dispatched on the audio thread after the
    // current block, in arrival order. False when the stack is full or the instrument is not running.
    [[nodiscard]] bool QueueEvent(const EventVariant& event);
    // A thread other than the audio thread: one controller event to the model and the units, at once (learning a
    // controller, the assignment layer). It waits for the rack's lock when a block is being rendered.
    void HandleEvent(const EventVariant& event) { Dispatch(event, true); }

    void SetPlayMode(PlayMode mode);
    [[nodiscard]] PlayMode GetPlayMode() const { return static_cast<PlayMode>(playMode.load()); }
    // The metronome follows the host's transport while synced, else its own.
    void setSync(bool on) { metronomeSync.store(on); }
    [[nodiscard]] bool IsSync() const { return metronomeSync.load(); }
    void SetBypassRouting(BypassRouting routing) { bypassRouting.store(static_cast<int>(routing)); }
    [[nodiscard]] BypassRouting GetBypassRouting() const { return static_cast<BypassRouting>(bypassRouting.load()); }
    // 0 takes every channel, else 1 .. 16.
    void SetMidiChannel(int channel);
    [[nodiscard]] int GetMidiChannel() const { return midiChannel.load(); }
    // Main thread: the rack at twice the host's rate, through the block resampler.
    void SetHiRes(bool on);
    [[nodiscard]] bool IsHiRes() const { return hiRes.load(); }
    [[nodiscard]] float GetRackRate() const { return static_cast<float>(hostRate) * (IsHiRes() ? 2.0f : 1.0f); }
    // Off for rendering files: the load says nothing about a render that need not keep up.
    void SetOverloadProtection(bool on) { overloadProtection.store(on); }
    // Retries left before an overload keeps the rack silent; the editor sets it back to 2, and so do activating
    // the instrument again and reading a state, which also end the silence.
    [[nodiscard]] int GetOverloadRetries() const { return overloadRetries.load(); }
    void ResetOverloadRetries() { overloadRetries.store(kOverloadRetries); }

    [[nodiscard]] Rack& GetRack() { return *rack; }

private:
    struct Settings {
        int midiChannel = 0;
        bool hiRes = false;
        BypassRouting routing = BypassRouting::ChannelByChannel;
    };

    // Audio thread.
    PlayMode UpdatePlayMode(int frames);
    void Route(const float* const* inputs, float* const* outputs, int frames) const;
    // outputCeiling: see Rack::Process.
    void RunSubBlocks(const float* const* inputs, float* const* outputs, int frames, int scale,
                      std::span<const AB::InstrumentEvent> events, float outputCeiling = 0.0f);
    void RenderHiRes(const float* const* inputs, float* const* outputs, int frames,
                     std::span<const AB::InstrumentEvent> events);
    void Dispatch(const EventVariant& event, bool mayWait);
    void DispatchHostEvent(const AB::InstrumentEvent& event);
    void DispatchQueued();

    // Main thread.
    void Reconfigure(double rate, bool doubled);
    // The resamplers' histories and the output queue as at the start; while no Render runs.
    void ResetDoubledRate();
    void ApplySettings(const Settings& settings);

    bool ReadPresetState(const PM::MGR::Preset& preset, std::u16string& error);
    bool LoadState(const GP::XmlDocument& document, std::u16string& error);

    AB::InterfaceBase* host = nullptr;
    // The library's parts of the state document, and a load waiting for the worker; under libraryLock.
    mutable GP::Mutex libraryLock;
    PM::MGR::CurrentPreset currentPreset;
    std::unique_ptr<PM::MGR::Preset> pendingLoad;
    std::u16string lastLoadError;
    std::atomic<bool> loadPending{false};
    AB::InstrumentLayout layout;
    std::unique_ptr<RackModel> model;
    std::unique_ptr<StateFormat> stateFormat;
    // The browser that takes program changes; null while there is none.
    std::atomic<PresetSelectionSink*> programChanges{nullptr};
    std::unique_ptr<Rack> rack;
    GP::PreAllocatedAtomicStack<EventVariant> events;
    std::atomic<bool> acceptingEvents{false};
    // Taken by try-lock around a render; the main thread holds it while it changes what a render reads.
    GP::RealtimeLock renderLock;

    double hostRate = 44100.0;
    std::atomic<bool> hiRes{false};
    std::atomic<int> latency{0};
    std::atomic<int> playMode{static_cast<int>(PlayMode::NotReady)};
    std::atomic<int> bypassRouting{static_cast<int>(BypassRouting::ChannelByChannel)};
    std::atomic<int> midiChannel{0};
    std::atomic<bool> metronomeSync{true};
    std::atomic<float> load{0.0f};
    std::atomic<bool> overloadProtection{true};
    std::atomic<bool> freeWheeling{false};
    std::atomic<int> overloadRetries{kOverloadRetries};

    // Audio thread only.
    int overloadRun = 0; // frames of host time in overload, in a row
    int countdown = 0;   // frames left in Recovering or Silent
    bool retryAfterSilence = false;
    std::int64_t position = 0;

    // The doubled rate: the host block up, the rack, the block down, and a short queue that evens out the one frame
    // by which a block's count may differ.
    DSP::BlockResampler up, down;
    DSP::AudioBlock hostIn, rackIn, rackOut, hostOut;
    std::vector<float> queue[Rack::kChannels];
    int queueRead = 0, queueFill = 0;
};

} // namespace MV::TAV::AUDIO
