#pragma once
// What the processing chain needs of one audio unit: its control and process callbacks on the audio thread, and
// the hand-over between the thread that compiles the chain and the audio thread. A component's audio unit is one;
// the rack's own fixed stages and the tests' units are others.

#include "engine/events/EventVariant.h"
#include "engine/rack/TransportClock.h"

#include <atomic>

namespace MV::DSP {
class ImpulseWorker;
class TimeInfoListener;
struct TransportInfo;
} // namespace MV::DSP

namespace MV::TAV::AUDIO {

class ChainUnit {
public:
    virtual ~ChainUnit() = default;

    // Audio thread, every control step (128 frames at the rack's rate), before the step's audio.
    virtual void RunControl() = 0;
    // Audio thread: processes `frames` frames of the rack's channel pair in place. Pending writes are applied first.
    virtual void RunProcess(float* const* io, int channels, int frames) = 0;
    // Whether RunProcess does anything; a unit without a process step is left out of the segments and only runs its
    // control callbacks. Constant while a chain holds the unit.
    [[nodiscard]] virtual bool HasProcessStep() const { return true; }
    // Audio thread, before each segment: whether the unit rests, its process step left out of the segment. A unit
    // that can rest names the word it keeps for it (written by its control step on the audio thread) and the word a
    // write from another thread raises, which ends the rest before the next segment; both are read without a call.
    [[nodiscard]] bool Resting() const { return *restingWord && !pendingWord->load(std::memory_order_acquire); }
    // The two words Resting reads, for a chain that keeps them beside the unit. Fixed for the unit's life.
    [[nodiscard]] const bool* RestingWord() const { return restingWord; }
    [[nodiscard]] const std::atomic<bool>* PendingWord() const { return pendingWord; }

    // Background thread, before a chain that holds the unit is handed to the audio thread, when the running chain
    // does not hold it already: from now on writes to the unit are kept as pending for the audio thread.
    virtual void OnChainAttached() {}
    // Background thread, after the chain without the unit has replaced the one with it: the unit is the writer's
    // again.
    virtual void ReleaseFromChain() {}

    // The object that follows the host's tempo, position or transport, if any. The rack registers it with its
    // dispatcher while a chain that holds the unit runs or waits to run; the dispatcher calls it on the audio thread.
    [[nodiscard]] virtual DSP::TimeInfoListener* GetTimeInfoListener() const { return nullptr; }
    // The object that can stand in for the host's transport (see TransportClock), if any: the chain asks its clock
    // unit once, as it is built, and the rack calls the object on the audio thread.
    [[nodiscard]] virtual const TransportClock* GetTransportClock() const { return nullptr; }

    // Audio thread, at the first block after the host activated the plug-in again: the unit's history goes back to
    // that of a new instance (delay lines, phases, followers), its settings stay. Never allocates.
    virtual void Reset() {}

    // Audio thread, while the host bypasses the plug-in.
    virtual void EnterBypass() {}
    virtual void LeaveBypass() {}

    // Controller events (MIDI, remote and foot-controller values), audio thread, when the unit asks for them.
    [[nodiscard]] virtual bool WantsControllerEvents() const { return false; }
    virtual void OnControllerEvent(const EventVariant& /*event*/) {}

    // Background thread, outside the audio thread: slow preparation (a cabinet renders and loads its impulse). True
    // while there is more to do, so the thread calls again.
    [[nodiscard]] virtual bool RunBackgroundWork() { return false; }
    // Any thread: whether background work waits (a cabinet asked for a new impulse).
    [[nodiscard]] virtual bool HasBackgroundWork() const { return false; }
    // Background thread: the rack's wake, just before OnChainAttached, and null just before ReleaseFromChain. A unit
    // whose background work can arise on another thread (the audio thread applying a cabinet's setting) calls it
    // then, for the rack's thread sleeps while no work waits.
    virtual void SetBackgroundWake(DSP::ImpulseWorker* /*wake*/) {}

    // The unit whose lifecycle this one stands for: itself, or the unit a step of a routed chain runs. Two chains
    // hold the same unit when their entries stand for the same one.
    [[nodiscard]] virtual const ChainUnit* Member() const { return this; }

protected:
    // From the constructor only: the words stay the same while any chain holds the unit.
    void RestOn(const bool& resting, const std::atomic<bool>& pending) {
        restingWord = &resting;
        pendingWord = &pending;
    }

private:
    static constexpr bool kAwake = false;
    const bool* restingWord = &kAwake;
    const std::atomic<bool>* pendingWord = nullptr;
};

} // namespace MV::TAV::AUDIO
