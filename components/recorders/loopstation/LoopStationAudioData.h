#pragma once
// The loop station's state machine in front of the loop machine: stopped, playing, recording and overdubbing, the
// press logic of its buttons, bar-synchronised changes, auto start on input and the host-tempo position lock.
//
// Threads: the setters run where the framework applies parameter writes (the audio thread before its block, or at
// once while no chain runs); Process and ProcessControl run on the audio thread. A double press of Stop/New only
// marks the loop for clearing: the clear waits for the open take and so runs later as the rack's pending work
// (RunPendingClear), never on the audio thread. All lengths and positions here are host samples unless named
// internal.

#include "dsp/base/EffectBase.h"
#include "dsp/base/TransportInfo.h"
#include "dsp/dynamics/NoiseGate.h"
#include "gp/threads/Timing.h"
#include "media/loops/LoopMachine.h"
#include "rack/database/Database.h"

#include <atomic>
#include <memory>
#include <string>

namespace MV::TAV::COMP {

class LoopStationAudioData final : public DSP::EffectBase, public MEDIA::LoopMachineHost {
public:
    enum class State : int { Stopped = 0, Playing = 1, Recording = 2, Overdubbing = 3 };

    static constexpr int kEmptyFrames = 512;   // shorter loops count as empty
    static constexpr int kDoublePressMs = 499; // a second Stop/New within this clears the loop
    static constexpr int kDriftFrames = 500;   // position error to the host tolerated while synced
    static constexpr int kMinimumInternalRate = 11025;
    static constexpr int kDefaultInternalRate = 44100;
    static constexpr int kNotScheduled = -1;
    static constexpr int kWaitForInput = -2;
    static constexpr float kGateThreshold = 0.5f;
    static constexpr float kGateAttack = 0.3f;
    static constexpr float kGateHold = 0.0f;
    static constexpr float kGateRelease = 0.5f;

    LoopStationAudioData() = default;
    ~LoopStationAudioData() override;

    // The gain a volume knob gives the loop machine: 0 at 0, 1 (0 dB) at 0.5, 10 (+20 dB) at 1.
    [[nodiscard]] static float VolumeGain(float normalised);

    void setRecordPlayOverdub(bool on);
    void setStopNew(bool on);
    void doUndo(bool on);
    void doRedo(bool on);
    void setRecordVolume(float x);
    void setPlaybackVolume(float x);
    void setRecordPan(float x);
    void setReverse(bool on);
    void doPhraseSelect(bool loopB);
    void setSync(bool on) { sync = on; }
    void setBeatLamp(bool on) { beatLamp = on; }
    void setMultiplyOverdub(bool on);
    [[nodiscard]] float getMultiplyOverdub() const { return multiply ? 1.0f : 0.0f; }
    void setAutoStart(bool on);
    [[nodiscard]] float getAutoStart() const { return autoStart ? 1.0f : 0.0f; }

    [[nodiscard]] float getPlayLamp() const { return Lamp(State::Playing); }
    [[nodiscard]] float getRecordLamp() const { return Lamp(State::Recording); }
    [[nodiscard]] float getOverdubLamp() const { return Lamp(State::Overdubbing); }
    [[nodiscard]] float getIsEmpty() const { return IsEmpty() ? 1.0f : 0.0f; }
    [[nodiscard]] float getBeat() const;

    [[nodiscard]] State GetState() const { return state.load(); }
    // What the views show, as the audio thread left it after its last block (host samples): the loop's length and
    // position and its number of takes. Any thread; the loop machine itself is the audio thread's.
    struct Figures {
        int length = 0;
        int position = 0;
        int takes = 0;
    };
    [[nodiscard]] Figures GetFigures() const {
        return {shownLength.load(std::memory_order_relaxed), shownPosition.load(std::memory_order_relaxed),
                shownTakes.load(std::memory_order_relaxed)};
    }
    [[nodiscard]] int LoopLength() const;
    [[nodiscard]] int Position() const;
    [[nodiscard]] int CountTakes() const;
    [[nodiscard]] MEDIA::LoopMachine* GetMachine() const { return machine.get(); }

    // Control thread. True while a clear waits; RunPendingClear clears once no take is open in the loop (until
    // then the clear stays pending, so the caller never waits on the audio thread).
    [[nodiscard]] bool HasPendingClear() const { return clearPending.load(); }
    // Control thread, before the unit reaches a chain: the instance's hub, whose component-work request a double
    // press raises (null: none is raised). The hub outlives the station.
    void SetWorkHub(DB::Database* hub) { workHub = hub; }
    void RunPendingClear();

    // Audio thread. io: the chain's pair, processed in place; work: two buffers of `frames` for the input detector.
    void Process(float* const* io, float* const* work, int frames);
    void Process(const float* const*, float* const*, int) {}
    void ProcessControl();

    int GetTimeInfoFlags() override { return kWantsTransport; }
    void OnTimeInfo(const DSP::TransportInfo* transport) override;

    std::string GetTemporaryFolder() override;
    // The loop machine's message (a failed write) goes to the user through the editor's message queue.
    void ShowMessage(std::u16string_view text) override;

protected:
    bool DoInit() override;
    void DoRelease() override;
    void DoSetup() override;
    void DoReset() override { gate.Reset(); }
    void DoSwitchOn(bool smooth) override;
    void DoSwitchOff(bool smooth) override;

private:
    [[nodiscard]] float Lamp(State s) const;
    [[nodiscard]] bool IsEmpty() const { return LoopLength() < kEmptyFrames; }
    [[nodiscard]] int FramesToWrap() const;
    [[nodiscard]] int SyncCountDown() const;
    void Request(State s);
    void ApplyRequest();
    void StopAtOnce();
    void RunSegment(float* const* io, int offset, int frames);

    std::unique_ptr<MEDIA::LoopMachine> machine;
    GP::PerformanceTimer stopwatch;
    DSP::NoiseGate gate;
    DSP::AudioBlock inBlock;
    DSP::AudioBlock outBlock;

    std::atomic<State> state{State::Stopped};
    std::atomic<State> requested{State::Stopped};
    State previousRequested = State::Stopped;
    bool sync = false;
    bool autoStart = false;
    bool reverse = false;
    bool multiply = false;
    bool loopSelect = false;
    bool beatLamp = true;
    std::atomic<bool> clearPending{false};
    DB::Database* workHub = nullptr;
    int barLength = 1000;
    int countDown = kNotScheduled;
    double internalPerHost = 1.0;
    double hostPerInternal = 1.0;
    bool initialised = false;

    std::atomic<int> shownLength{0};
    std::atomic<int> shownPosition{0};
    std::atomic<int> shownTakes{0};
};

} // namespace MV::TAV::COMP
