#pragma once
// Forwards the host's tempo, song position and transport record to the effects that asked for them, once per
// audio block. One per plug-in instance; the rack adds a unit's object when a chain that holds it is handed to the
// audio thread and removes it when the unit leaves the running chain. Dispatch runs on the audio thread and never
// waits or allocates; the lists are changed on another thread, which waits in 5 ms sleeps for a running dispatch and
// marks the lists as changing meanwhile. A tempo or position change whose dispatch met changing lists is kept and
// goes out with the next block.

#include "dsp/base/EffectBase.h"

#include <atomic>
#include <vector>

namespace MV::DSP {

class TimeInfoDispatcher {
public:
    TimeInfoDispatcher();

    // Registers the listener in the lists its flags ask for and informs it at once of the stored values.
    void AddListener(TimeInfoListener* listener);
    // Registers the listener, which hears the stored values from the audio thread's next dispatch: for a listener
    // that another thread may still be setting up (a unit handed to the audio thread), so that only the audio thread
    // touches it from now on.
    void AddListenerForNextDispatch(TimeInfoListener* listener);
    // Once this returns, no dispatch reaches the listener any more.
    void RemoveListener(TimeInfoListener* listener);
    void RemoveAllListeners();
    // Audio thread: once per block, with the host's record or the chain clock's (a metronome that keeps its own time),
    // so that every listener follows whichever leads.
    void Dispatch(const TransportInfo* record);
    // Audio thread, in place of Dispatch, for a record of `source`, a listener that passes over the records it made
    // itself: when no other listener would hear the record and none waits to join, the dispatcher keeps the record's
    // play state, tempo and position as Dispatch would and answers true, and the record need not be made at all.
    // False, with nothing kept, while another listener hears or the lists are changing: the record goes out with
    // Dispatch.
    [[nodiscard]] bool KeepUnheard(const TimeInfoListener* source, bool isPlaying, double recordTempo,
                                   double recordPosition);
    // Audio thread: the listeners added for the next dispatch hear the stored tempo and position now (a chain swapped
    // in during a block); the others are not told again.
    void DispatchToJoiners();

    double Tempo() const { return tempo.load(std::memory_order_relaxed); }
    double Position() const { return position.load(std::memory_order_relaxed); }
    bool Playing() const { return playing.load(std::memory_order_relaxed); }

private:
    enum class ListState : int { Idle, Dispatching, Changing };

    // Moves the state from Idle to `to`; the changing side retries after 5 ms sleeps, the dispatching side gives up.
    void BeginChange();
    bool BeginDispatch();
    void EndPhase() { state.store(ListState::Idle, std::memory_order_release); }
    // Inside a dispatch phase: the listeners added for the next dispatch hear the stored tempo and position.
    void TellJoiners();
    // Inside a changing phase, once the lists are changed: who hears a record, for KeepUnheard.
    void NoteHearers();

    std::vector<TimeInfoListener*> positionListeners;
    std::vector<TimeInfoListener*> tempoListeners;
    std::vector<TimeInfoListener*> recordListeners;
    // What the lists add up to, kept with them: whether a listener hears the tempo or the position, or records of
    // more than one listener are heard, and else the one record listener, null for none.
    bool manyHear = false;
    const TimeInfoListener* soleHearer = nullptr;
    // Written by the audio thread, read when a listener is added: single words that cross threads.
    std::atomic<double> tempo{120.0};
    std::atomic<double> position{0.0};
    std::atomic<bool> playing{false};
    std::atomic<ListState> state{ListState::Idle};
    std::atomic<const TransportInfo*> currentRecord{nullptr};
    // Audio thread only: changes that met changing lists and still have to go out.
    std::vector<TimeInfoListener*> joiners; // added for the next dispatch, waiting for the stored values
    std::atomic<bool> joinersOwed{false};
    bool tempoOwed = false;
    bool positionOwed = false;
};

} // namespace MV::DSP
