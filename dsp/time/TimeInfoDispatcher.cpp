/*
 * Passes the host's tempo, position and transport records on to listeners, with one atomic state
 * guarding the lists. Threads that change the lists wait for the idle state, while a dispatch
 * tries once and goes on without the lists if it fails, so it never blocks. Tempo and position are
 * stored and compared, so listeners hear them when they change, and an owed flag carries a missed
 * change over to a later record. Each successful begin of a phase is paired with EndPhase.
 */
#include "dsp/time/TimeInfoDispatcher.h"

#include "gp/threads/Timing.h"

#include <algorithm>
#include <cmath>

namespace MV::DSP {
namespace {
constexpr int kListWaitMilliseconds = 5;
// Doubles of 8 and above lie further apart than this, so for a usual tempo any difference at all
// counts as a change.
constexpr double kChangeEpsilon = 1e-15;
} // namespace

TimeInfoDispatcher::TimeInfoDispatcher() = default;

// Waits until no other phase is running. A listener must therefore not add or remove listeners
// from inside a callback: the phase around that callback would never end.
void TimeInfoDispatcher::BeginChange() {
    ListState expected = ListState::Idle;
    while (!state.compare_exchange_weak(expected, ListState::Changing, std::memory_order_acquire)) {
        // A failed exchange writes the state it found into expected. Without this reset the next
        // try could take over a running dispatch.
        expected = ListState::Idle;
        GP::SleepMilliseconds(kListWaitMilliseconds);
    }
}

// The strong exchange does not fail spuriously, so a dispatch is skipped only when another phase
// really is running.
bool TimeInfoDispatcher::BeginDispatch() {
    ListState expected = ListState::Idle;
    return state.compare_exchange_strong(expected, ListState::Dispatching, std::memory_order_acquire);
}

void TimeInfoDispatcher::AddListener(TimeInfoListener* listener) {
    if (listener == nullptr) return;
    const int flags = listener->GetTimeInfoFlags();
    // The listener hears the stored values while the lists are marked as changing, so that no dispatch reaches it
    // at the same time from the audio thread.
    BeginChange();
    if (flags & TimeInfoListener::kWantsTempo) {
        tempoListeners.push_back(listener);
        listener->OnTempo(Tempo());
    }
    if (flags & TimeInfoListener::kWantsPosition) {
        positionListeners.push_back(listener);
        listener->OnPosition(Position(), Playing());
    }
    if (flags & TimeInfoListener::kWantsTransport) {
        recordListeners.push_back(listener);
        // Dispatch clears this pointer when it finishes, so a listener that joins between records
        // is handed null.
        listener->OnTimeInfo(currentRecord.load(std::memory_order_acquire));
    }
    NoteHearers();
    EndPhase();
}

// Puts the listener into its lists at once but calls nothing on it here; the stored values reach
// it from the dispatching side, through TellJoiners.
void TimeInfoDispatcher::AddListenerForNextDispatch(TimeInfoListener* listener) {
    if (listener == nullptr) return;
    const int flags = listener->GetTimeInfoFlags();
    BeginChange();
    if (flags & TimeInfoListener::kWantsTempo) tempoListeners.push_back(listener);
    if (flags & TimeInfoListener::kWantsPosition) positionListeners.push_back(listener);
    if (flags & TimeInfoListener::kWantsTransport) recordListeners.push_back(listener);
    joiners.push_back(listener);
    NoteHearers();
    EndPhase();
    joinersOwed.store(true, std::memory_order_release);
}

void TimeInfoDispatcher::DispatchToJoiners() {
    // The flag has to be tested first: taking the phase and then returning for want of joiners
    // would leave the lists locked.
    if (!joinersOwed.load(std::memory_order_acquire) || !BeginDispatch()) return;
    TellJoiners();
    EndPhase();
}

// Must run inside a dispatch phase. Listeners of whole records get nothing here, since Dispatch
// hands them each record anyway.
void TimeInfoDispatcher::TellJoiners() {
    const double t = Tempo(), p = Position();
    const bool isPlaying = Playing();
    for (TimeInfoListener* l : joiners) {
        const int flags = l->GetTimeInfoFlags();
        if (flags & TimeInfoListener::kWantsTempo) l->OnTempo(t);
        if (flags & TimeInfoListener::kWantsPosition) l->OnPosition(p, isPlaying);
    }
    joiners.clear(); // keeps its capacity: nothing is freed on the audio thread
    joinersOwed.store(false, std::memory_order_release);
}

// Sums up the lists for KeepUnheard, so it has to run after every change to them. One listener
// entered twice for records still counts as the sole hearer, but a single tempo or position
// listener already sets manyHear.
void TimeInfoDispatcher::NoteHearers() {
    soleHearer = recordListeners.empty() ? nullptr : recordListeners.front();
    manyHear = !tempoListeners.empty() || !positionListeners.empty() ||
               std::any_of(recordListeners.begin(), recordListeners.end(),
                           [this](const TimeInfoListener* l) { return l != soleHearer; });
}

void TimeInfoDispatcher::RemoveListener(TimeInfoListener* listener) {
    if (listener == nullptr) return;
    BeginChange();
    // Erases every copy, including a pending joiner. joinersOwed may stay set with nobody left to
    // tell; the next TellJoiners clears it.
    for (auto* list : {&positionListeners, &tempoListeners, &recordListeners, &joiners})
        std::erase(*list, listener);
    NoteHearers();
    EndPhase();
}

void TimeInfoDispatcher::RemoveAllListeners() {
    BeginChange();
    positionListeners.clear();
    tempoListeners.clear();
    recordListeners.clear();
    joiners.clear();
    NoteHearers();
    EndPhase();
}

void TimeInfoDispatcher::Dispatch(const TransportInfo* record) {
    if (record == nullptr) return;
    playing.store(record->Playing(), std::memory_order_relaxed);
    currentRecord.store(record, std::memory_order_release);
    // One phase for the whole record: the joiners hear the stored values first, then every list what changed in
    // this record. Lists that are changing meanwhile hear nothing; the changes go out with the next record.
    const bool dispatching = BeginDispatch();
    if (dispatching && joinersOwed.load(std::memory_order_acquire)) TellJoiners();
    // Runs after the joiners were told, so they hear the old tempo first and then the change. A
    // NaN tempo fails the comparison and is not stored.
    if (std::fabs(record->tempo - Tempo()) > kChangeEpsilon) {
        tempo.store(record->tempo, std::memory_order_relaxed);
        // Kept until a dispatch succeeds: the new value is already stored, so the next record
        // would show no difference by itself.
        tempoOwed = true;
    }
    if (std::fabs(record->position - Position()) > kChangeEpsilon) {
        position.store(record->position, std::memory_order_relaxed);
        positionOwed = true;
    }
    if (dispatching) {
        if (tempoOwed) {
            const double t = Tempo();
            for (TimeInfoListener* l : tempoListeners)
                l->OnTempo(t);
            tempoOwed = false;
        }
        if (positionOwed) {
            const double p = Position();
            const bool isPlaying = Playing();
            for (TimeInfoListener* l : positionListeners)
                l->OnPosition(p, isPlaying);
            positionOwed = false;
        }
        for (TimeInfoListener* l : recordListeners)
            l->OnTimeInfo(record);
        EndPhase();
    }
    currentRecord.store(nullptr, std::memory_order_release);
}

// Stores a record's values without calling any listener, provided that nobody but the source
// itself would hear them. False means that nothing was stored, either because someone listens or
// because another phase was running.
bool TimeInfoDispatcher::KeepUnheard(const TimeInfoListener* source, bool isPlaying, double recordTempo,
                                     double recordPosition) {
    if (!BeginDispatch()) return false;
    // Read inside the phase, so that no list can change between this test and the stores below.
    const bool unheard =
        !joinersOwed.load(std::memory_order_acquire) && !manyHear && (soleHearer == nullptr || soleHearer == source);
    if (unheard) {
        playing.store(isPlaying, std::memory_order_relaxed);
        if (std::fabs(recordTempo - Tempo()) > kChangeEpsilon) tempo.store(recordTempo, std::memory_order_relaxed);
        if (std::fabs(recordPosition - Position()) > kChangeEpsilon)
            position.store(recordPosition, std::memory_order_relaxed);
        // What the record would owe the lists has gone out to all of them, which is none.
        tempoOwed = positionOwed = false;
    }
    EndPhase();
    return unheard;
}

} // namespace MV::DSP
