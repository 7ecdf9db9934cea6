/*
 * Drives the loop machine from buttons, knobs, host tempo and input level. The controls mostly
 * store a wish: a requested state, a direction or a loop, with countDown saying how many host
 * frames remain until it takes effect. Process() splits each block at that point, and
 * ApplyRequest() makes the running state follow. The machine counts in frames of its own internal
 * rate while countDown, bar length and the displayed values are in host frames, so values crossing
 * over are scaled by internalPerHost or hostPerInternal. DoInit() must succeed before audio is
 * processed.
 */
#include "components/recorders/loopstation/LoopStationAudioData.h"

#include "dsp/base/GainTable.h"
#include "gp/files/FileOperations.h"
#include "gp/settings/Registry.h"
#include "gp/system/UserMessages.h"

#include <algorithm>
#include <cmath>

namespace MV::TAV::COMP {

namespace {
// The knob's 0..1 spans 38.17 dB below unity to unity before the recorders' gain scaling.
constexpr float kVolumeRangeDb = 38.1697f;
constexpr float kVolumeFloor = 0.012345679f; // the table's value at the bottom of the knob
// With the floor taken off, the top of the knob is 1 - 0.012345679 = 0.98765; times 1.0125 that is
// 1 again, and the factor 10 makes full volume a gain of 10.
constexpr float kVolumeScale = 1.0125f * 10.0f;
} // namespace

LoopStationAudioData::~LoopStationAudioData() {
    DoRelease();
}

// Taking off the floor makes the bottom of the knob silent instead of merely quiet. At 0.5 the
// level is -19.08 dB, about 0.1111; less the floor that is 0.0988, and times 10.125 it is 1, so
// the default knob position is unity gain.
float LoopStationAudioData::VolumeGain(float normalised) {
    const float d = (normalised - 1.0f) * kVolumeRangeDb;
    const float g = DSP::ExpTableLookup(d * DSP::kTableStepsPerDecibel + 1200.0f);
    return std::max(0.0f, (g - kVolumeFloor) * kVolumeScale);
}

// A second call does nothing and reports success. The machine is kept only once it has started,
// and is stopped and dropped again if the gate fails, so initialised implies that both are ready.
bool LoopStationAudioData::DoInit() {
    if (initialised) return true;
    auto made = std::make_unique<MEDIA::LoopMachine>();
    made->SetHost(this);
    if (!made->Start()) return false;
    machine = std::move(made);
    if (!gate.Initialize()) {
        machine->Stop();
        machine.reset();
        return false;
    }
    // The blocks start with two null channels and no frames; RunSegment() binds them to real
    // samples before each use.
    float* none[2] = {nullptr, nullptr};
    inBlock.Bind(none, 2, 0);
    outBlock.Bind(none, 2, 0);
    clearPending.store(false);
    initialised = true;
    DoSetup();
    return true;
}

// May be called repeatedly, as the destructor does after an earlier release: only the first call
// after a DoInit() finds anything to stop.
void LoopStationAudioData::DoRelease() {
    if (!initialised) return;
    initialised = false;
    gate.Release();
    machine->Stop();
    machine.reset();
}

void LoopStationAudioData::DoSetup() {
    std::int32_t rate = kDefaultInternalRate;
    (void)GP::ReadRegistryInt32("LoopStationSampleRate", kDefaultInternalRate, rate);
    rate = std::max<std::int32_t>(rate, kMinimumInternalRate);
    if (machine) {
        machine->SetRates(sampleRate, static_cast<float>(rate), blockSize);
        machine->SetLatency(0);
    }
    // With a host at 48000 and an internal rate of 24000, internalPerHost is 0.5 and
    // hostPerInternal is 2. Both must be renewed whenever either rate changes.
    internalPerHost = static_cast<double>(rate) / sampleRate;
    hostPerInternal = sampleRate / static_cast<double>(rate);
    gate.Prepare(sampleRate, blockSize);
    gate.setParamAttack(kGateAttack);
    gate.setParamHold(kGateHold);
    gate.setParamRelease(kGateRelease);
    gate.SetThreshold(kGateThreshold);
}

// Sets the wish and the running state together, so Process() finds no difference between them and
// schedules no change.
void LoopStationAudioData::StopAtOnce() {
    previousRequested = requested.load();
    requested.store(State::Stopped);
    state.store(State::Stopped);
}

void LoopStationAudioData::DoSwitchOn(bool smooth) {
    StopAtOnce();
    gate.SwitchOn(smooth);
}

void LoopStationAudioData::DoSwitchOff(bool smooth) {
    StopAtOnce();
    gate.SwitchOff(smooth);
}

int LoopStationAudioData::LoopLength() const {
    if (!machine) return 0;
    return static_cast<int>(machine->CurrentLoopLength() * hostPerInternal);
}

int LoopStationAudioData::Position() const {
    return machine ? static_cast<int>(machine->GetPosition() * hostPerInternal) : 0;
}

int LoopStationAudioData::CountTakes() const {
    return machine ? machine->CountTakes() : 0;
}

float LoopStationAudioData::Lamp(State s) const {
    if (state.load() == s) return 1.0f;
    return requested.load() == s ? 0.5f : 0.0f;
}

// The lamp is lit for the first half of each beat, fully on the loop's first beat and at half on
// later ones. With a beat of 24000 frames, position 6000 gives 1, 30000 gives 0.5 and 36000 gives
// 0.
float LoopStationAudioData::getBeat() const {
    const State s = state.load();
    if (!beatLamp || !machine || (s != State::Playing && s != State::Overdubbing)) return 0.0f;
    const int beat = static_cast<int>(machine->EstimateBeatLength() * hostPerInternal);
    const int p = Position();
    if (beat <= 0 || p % beat >= beat / 2) return 0.0f;
    return p < beat ? 1.0f : 0.5f;
}

// Only records the wish; the audio block carries it out. With auto start on, a take is parked
// until ProcessControl() sees the gate open or auto start is switched off.
void LoopStationAudioData::Request(State s) {
    previousRequested = requested.load();
    requested.store(s);
    if (autoStart && (s == State::Recording || s == State::Overdubbing)) countDown = kWaitForInput;
}

// Steps on from the requested state, not the running one, so a press made while a change still
// waits for its sync point builds on the previous press. An empty loop goes from recording to
// playing, then alternates between overdubbing and playing.
void LoopStationAudioData::setRecordPlayOverdub(bool on) {
    if (!on) return;
    switch (requested.load()) {
    case State::Stopped:
        Request(IsEmpty() ? State::Recording : State::Playing);
        break;
    case State::Playing:
        Request(State::Overdubbing);
        break;
    case State::Recording:
    case State::Overdubbing:
        Request(State::Playing);
        break;
    }
}

void LoopStationAudioData::setStopNew(bool on) {
    if (!on) return;
    const State r = requested.load();
    // A stop out of recording waits for the sync point; everything else stops at once.
    if (r != State::Recording) countDown = 0;
    stopwatch.Stop();
    // A clear needs an earlier press that already asked for a stop, a second one within
    // kDoublePressMs, and something to clear. Any other press restarts the stopwatch and counts as
    // the first of a possible pair.
    if (r == State::Stopped && stopwatch.start != 0 && stopwatch.ElapsedMilliseconds() <= kDoublePressMs &&
        !IsEmpty()) {
        countDown = 0;
        // The flag is set before the hub is called, so whoever answers the request finds the clear
        // pending.
        clearPending.store(true);
        if (workHub != nullptr) workHub->RequestComponentWork();
    } else {
        stopwatch.Start();
    }
    previousRequested = r;
    requested.store(State::Stopped);
}

void LoopStationAudioData::doUndo(bool on) {
    if (!on || !machine) return;
    // Undo ends a take first; the request follows, or the next block would start it again.
    if (const State s = state.load(); s == State::Recording || s == State::Overdubbing) {
        state.store(State::Playing);
        requested.store(State::Playing);
    }
    machine->Undo();
    // Undoing the last take can leave nothing to play, so the state must not stay at Playing.
    if (IsEmpty()) StopAtOnce();
}

void LoopStationAudioData::doRedo(bool on) {
    if (!on || !machine) return;
    if (const State s = state.load(); s == State::Recording || s == State::Overdubbing) {
        state.store(State::Playing);
        requested.store(State::Playing);
    }
    machine->Redo();
    if (IsEmpty()) StopAtOnce();
}

void LoopStationAudioData::setRecordVolume(float x) {
    if (machine) machine->SetRecordVolume(VolumeGain(x));
}

void LoopStationAudioData::setPlaybackVolume(float x) {
    if (machine) machine->SetPlaybackVolume(VolumeGain(x));
}

void LoopStationAudioData::setRecordPan(float x) {
    if (machine) machine->SetRecordPan(std::clamp(x, 0.0f, 1.0f));
}

// Host frames until the loop passes its start: with a length of 96000 at position 90000 that is
// 6000 forwards, or 90000 in reverse. Zero, for an empty loop or a position past the end, means
// the change is due at once.
int LoopStationAudioData::FramesToWrap() const {
    const int length = LoopLength();
    const int p = Position();
    if (length <= kEmptyFrames || p >= length) return 0;
    return machine && machine->GetReverse() ? p : length - p;
}

void LoopStationAudioData::setReverse(bool on) {
    if (on == reverse) return;
    reverse = on;
    // Under sync a running loop turns only at its wrap point: the wish stays in reverse, and
    // ApplyRequest() passes it to the machine when the count ends.
    if (state.load() != State::Stopped && sync) {
        countDown = FramesToWrap();
        return;
    }
    countDown = 0;
    if (machine) machine->SetReverse(on);
}

// The machine is not touched here; ApplyRequest() sees that loopSelect differs from the machine's
// loop and switches then.
void LoopStationAudioData::doPhraseSelect(bool loopB) {
    loopSelect = loopB;
    countDown = sync ? FramesToWrap() : 0;
}

void LoopStationAudioData::setMultiplyOverdub(bool on) {
    multiply = on;
    if (machine) machine->SetMultiplyOverdub(on);
}

void LoopStationAudioData::setAutoStart(bool on) {
    if (on == autoStart) return;
    autoStart = on;
    if (!on) countDown = 0; // a record waiting for input starts now
}

// Gives the frames to the next bar line when a take is ending. With a bar of 96000, position 90000
// waits 6000 frames. Position 10000 is just past a line and would wait 86000, over half a bar, so
// it acts at once, unless the loop is still no longer than one bar.
int LoopStationAudioData::SyncCountDown() const {
    const State s = state.load();
    if (!sync || (s != State::Recording && s != State::Overdubbing) || barLength <= 0) return 0;
    const int p = Position();
    const int d = (barLength - p % barLength) % barLength;
    return (d <= barLength / 2 || LoopLength() <= barLength) ? d : 0;
}

void LoopStationAudioData::ApplyRequest() {
    State r = requested.load();
    if (loopSelect != machine->IsLoopSelected()) {
        machine->SelectLoop(loopSelect);
        // The newly selected loop may hold nothing; the stop then replaces whatever was asked for,
        // including the local copy used below.
        if (IsEmpty()) {
            state.store(State::Stopped);
            requested.store(State::Stopped);
            r = State::Stopped;
        }
    }
    if (reverse != machine->GetReverse()) machine->SetReverse(reverse);
    const State s = state.load();
    if (s == r) return;
    // Ending a synced recording rounds its length to whole bars, at least one. A take of 190000
    // frames with bars of 96000 rounds 1.98 to 2 bars, or 192000 host frames, converted to the
    // internal rate.
    if (s == State::Recording && sync && !IsEmpty() && barLength > 0) {
        const int bars = std::max(1, static_cast<int>(std::lround(static_cast<double>(LoopLength()) / barLength)));
        machine->SetLengthOverride(static_cast<int>(std::lround(bars * barLength * internalPerHost)));
    }
    state.store(r);
    requested.store(r);
}

// Input and output are bound to the same samples, so the machine works in place. Overdubbing is
// the one state that both plays and records.
void LoopStationAudioData::RunSegment(float* const* io, int offset, int frames) {
    float* at[2] = {io[0] + offset, io[1] + offset};
    inBlock.Bind(at, 2, frames);
    outBlock.Bind(at, 2, frames);
    const State s = state.load();
    const bool play = s == State::Playing || s == State::Overdubbing;
    const bool record = s == State::Recording || s == State::Overdubbing;
    machine->Process(inBlock, outBlock, play, record, true);
}

// Works through the block in segments so that a change lands on its exact frame. With 512 frames
// and countDown at 100, the first pass runs 100 frames in the old state, and the second applies
// the request and runs the other 412. A count ending exactly with the block is applied at the
// start of the next one.
void LoopStationAudioData::Process(float* const* io, float* const* work, int frames) {
    if (!initialised || machine->IsFileOperationRunning()) return; // the input passes as it is
    gate.Process(io, work, frames);
    int done = 0;
    while (done < frames) {
        if (requested.load() != state.load() && countDown == kNotScheduled) countDown = SyncCountDown();
        if (state.load() != State::Recording) {
            const int length = static_cast<int>(machine->CurrentLoopLength());
            const int p = machine->GetPosition();
            if (length > 0 && p >= length) machine->SetPosition(p % length);
        }
        int n = frames - done;
        if (countDown == 0) {
            // The count is marked idle before the request is applied; left at 0, it would apply
            // again on the next pass.
            countDown = kNotScheduled;
            ApplyRequest();
        } else if (countDown > 0) {
            n = std::min(n, countDown);
            countDown -= n;
        }
        RunSegment(io, done, n);
        done += n;
    }
    if (machine->CurrentLoopLength() == 0 && state.load() != State::Recording) state.store(State::Stopped);
    // Copies for display, renewed once per processed block. Relaxed order is enough for each value
    // alone, but a reader may see the three from different blocks.
    shownLength.store(LoopLength(), std::memory_order_relaxed);
    shownPosition.store(Position(), std::memory_order_relaxed);
    shownTakes.store(CountTakes(), std::memory_order_relaxed);
}

// Input above the gate's threshold releases a parked start by zeroing the count. A running take is
// left out, so that its end still waits for the bar line.
void LoopStationAudioData::ProcessControl() {
    gate.ProcessControl();
    const State s = state.load();
    if (autoStart && gate.State() != DSP::NoiseGate::GateState::Closed && countDown != 0 && requested.load() != s &&
        s != State::Recording && s != State::Overdubbing)
        countDown = 0;
}

void LoopStationAudioData::OnTimeInfo(const DSP::TransportInfo* transport) {
    // Written as a negated comparison so that a tempo that is not a number is turned away along
    // with zero and negative ones.
    if (transport == nullptr || !(transport->tempo > 0.0f) || transport->numerator <= 0 || !machine) return;
    // At 48000 Hz, 120 beats per minute and 4 beats to the bar, this is 48000 * 60 * 4 / 120 =
    // 96000 frames. It is kept up to date even while the loop is stopped, as SyncCountDown() needs
    // it for recording.
    barLength = static_cast<int>(std::lround(sampleRate * 60.0 * transport->numerator / transport->tempo));
    if (barLength <= 0) barLength = 1;
    const double song = static_cast<double>(barLength / transport->numerator) * transport->position;
    machine->SetSongPosition(song * internalPerHost);
    if (state.load() != State::Playing || !transport->Playing() || !sync) return;
    const int length = static_cast<int>(machine->CurrentLoopLength());
    // The phase is where the loop should stand for the host's song position, mirrored when it runs
    // in reverse. The machine is moved only when it is off by more than kDriftFrames host frames,
    // so small rounding differences cause no jump.
    double f = machine->PhaseAt(song * internalPerHost);
    if (machine->GetReverse()) f = length - f;
    const double position = machine->GetPosition();
    if (std::fabs(position - f) * hostPerInternal > kDriftFrames) machine->SetPosition(static_cast<int>(f));
}

void LoopStationAudioData::RunPendingClear() {
    if (!clearPending.load() || !machine) return;
    // The take closes at the audio thread's next block; until it has, the clear stays pending.
    if (machine->IsTakeOpen()) return;
    // Lowered before the clear, so that a double press arriving while Clear() runs raises it again
    // and is not lost.
    clearPending.store(false);
    machine->Clear();
}

std::string LoopStationAudioData::GetTemporaryFolder() {
    return GP::GetTemporaryFolder().GetSystemPath();
}

void LoopStationAudioData::ShowMessage(std::u16string_view text) {
    (void)GP::QueueUserMessage(std::u16string(text));
}

} // namespace MV::TAV::COMP
