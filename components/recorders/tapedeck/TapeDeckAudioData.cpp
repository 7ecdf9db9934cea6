/*
 * Moves audio between the rack, the deck engine and the bus that joins the two decks. Blocks are
 * cut into segments of at most kCapacity frames; in each one a deck records first and plays
 * afterwards. The first deck mixes its playback into the rack or leaves it on the bus, and the
 * second deck adds the bus to the rack's signal before recording. Switching a deck off or hiding
 * it clears the link's sync flag, which is set again from a kept value once neither reason holds.
 */
#include "components/recorders/tapedeck/TapeDeckAudioData.h"

#include "components/framework/ComponentAudioBase.h"

#include <algorithm>
#include <cmath>

namespace MV::TAV::COMP {

namespace {
constexpr float kCentrePanning = 0.5f;

// The rack's channels from frame offset on, in the block (no allocation: the block was bound to two channels).
void BindSegment(DSP::AudioBlock& block, float* const* io, int offset, int frames) {
    float* const segment[DeckBus::kChannels] = {io[0] + offset, io[1] + offset};
    block.Bind(segment, DeckBus::kChannels, frames);
}

void ReserveBinding(DSP::AudioBlock& block) {
    float* const none[DeckBus::kChannels] = {nullptr, nullptr};
    block.Bind(none, DeckBus::kChannels, 0);
}
} // namespace

DeckBus::DeckBus() {
    for (int c = 0; c < kChannels; ++c) {
        buffers[static_cast<std::size_t>(c)].assign(kCapacity, 0.0f);
        pointers[static_cast<std::size_t>(c)] = buffers[static_cast<std::size_t>(c)].data();
    }
}

// Without a taker nothing happens; the second deck's unit registers itself during its idle step.
void DeckBus::WakeTaker() {
    if (taker != nullptr) taker->EndRest();
}

void DeckBus::AddInto(float* const* io, int frames) {
    // A segment is added whole or not at all: on a different frame count io stays untouched.
    // Clearing filled afterwards keeps the same segment from being heard twice.
    if (filled == frames)
        for (int c = 0; c < kChannels; ++c)
            for (int n = 0; n < frames; ++n)
                io[c][n] += pointers[static_cast<std::size_t>(c)][n];
    filled = 0;
}

// ---- first deck

float TapeDeck1AudioData::PitchFactor(int transposeSemitones, int tuneCents) {
    // A cent is a hundredth of a semitone, and twelve semitones double the factor: transpose 12
    // gives 2.0, -12 gives 0.5, and tune 50 alone gives about 1.029.
    return static_cast<float>(
        std::exp2((static_cast<double>(tuneCents) * 0.01 + static_cast<double>(transposeSemitones)) / 12.0));
}

bool TapeDeck1AudioData::DoInit() {
    link.Clear();
    SetDeckLink(&link);
    ReserveBinding(rackBlock);
    // Bound once at full capacity; ProcessSegment then only sets the length.
    busBlock.Bind(bus.Channels(), DeckBus::kChannels, DeckBus::kCapacity);
    return TapeDeckBase::DoInit();
}

void TapeDeck1AudioData::ApplyStretch() {
    // Speed 100 gives a stretch of 1.0, 50 gives 1.5 and 150 gives 0.5. With no player open, only
    // the stored percentage changes.
    if (IsPlayerOpen()) GetPlayer().SetStretch(StretchFactor(speed.load()));
}

void TapeDeck1AudioData::ApplyPitch() {
    if (IsPlayerOpen()) GetPlayer().SetPitch(PitchFactor(transpose.load(), tune.load()));
}

void TapeDeck1AudioData::setSpeed(int percent) {
    speed = percent;
    ApplyStretch();
}

void TapeDeck1AudioData::setPitch(int semitones) {
    transpose = semitones;
    ApplyPitch();
}

void TapeDeck1AudioData::setTune(int cents) {
    tune = cents;
    ApplyPitch();
}

void TapeDeck1AudioData::OnAfterLoad() {
    tune = 0;
    speed = 100;
    transpose = 0;
    // Runs after the fields are back at neutral, so the newly opened player gets stretch 1.0 and
    // pitch 1.0.
    ApplyStretch();
    ApplyPitch();
    loaded.store(true, std::memory_order_release); // after the values the knobs read back
}

void TapeDeck1AudioData::HoldSync(std::atomic<bool>& reason, bool hold) {
    // The reason is told apart by its address, so it must be hidden or syncSuspended itself. The
    // exchanges make a repeated hold or release harmless. Example with sync on: hiding saves true
    // and clears the flag, switching off then saves nothing, showing restores nothing because the
    // switch still holds, and switching on writes true back.
    const std::atomic<bool>& other = &reason == &hidden ? syncSuspended : hidden;
    if (hold) {
        if (!reason.exchange(true) && !other.load()) savedSync = link.syncEnabled.exchange(false);
    } else if (reason.exchange(false) && !other.load()) {
        link.syncEnabled = savedSync.load();
    }
}

void TapeDeck1AudioData::DoSwitchOff(bool smooth) {
    // The flag is cleared before the pause, so the deck stops with the link already unsynced.
    HoldSync(syncSuspended, true);
    setPlay(false);
    TapeDeckBase::DoSwitchOff(smooth);
}

void TapeDeck1AudioData::DoSwitchOn(bool smooth) {
    TapeDeckBase::DoSwitchOn(smooth);
    HoldSync(syncSuspended, false);
}

void TapeDeck1AudioData::SetHidden(bool on) {
    HoldSync(hidden, on);
    if (on) setPlay(false);
}

void TapeDeck1AudioData::ProcessRack(float* const* io, int frames) {
    // Comes before the off check because IdleInRack wants an empty bus even from a deck that is
    // off; a leftover segment would keep it from resting.
    bus.MarkFilled(0);
    if (IsOff()) return;
    for (int offset = 0; offset < frames; offset += DeckBus::kCapacity) {
        const int n = std::min(DeckBus::kCapacity, frames - offset);
        float* const segment[DeckBus::kChannels] = {io[0] + offset, io[1] + offset};
        ProcessSegment(segment, n);
    }
}

void TapeDeck1AudioData::ProcessSegment(float* const* io, int frames) {
    // The rack's channels are bound for the recorder only while it is armed: unarmed, it reads nothing.
    if (getRec()) {
        BindSegment(rackBlock, io, 0, frames);
        Record(rackBlock);
    }
    bus.MarkFilled(0);
    // Leaving here keeps the bus marked empty, so the second deck adds nothing for this segment.
    if (!IsRunning() || IsRecording() || !IsPlayerOpen()) return;

    busBlock.SetLength(frames);
    Process(busBlock);
    // Points at the channels the steps below work on: the rack's after the mix, the bus's
    // otherwise.
    float* out[DeckBus::kChannels] = {io[0], io[1]};
    if (mixIntoRack.load()) {
        for (int c = 0; c < DeckBus::kChannels; ++c)
            for (int n = 0; n < frames; ++n)
                io[c][n] += busBlock.Channel(c)[n];
    } else {
        out[0] = busBlock.Channel(0);
        out[1] = busBlock.Channel(1);
        bus.MarkFilled(frames);
        bus.WakeTaker();
    }

    switch (defeat.load()) {
    case kDefeatCentreCancel:
        // Both channels become right minus left, so what they share cancels: 0.4 and 0.4 give 0,
        // while 0.1 left and 0.5 right give 0.4.
        for (int n = 0; n < frames; ++n)
            out[0][n] = out[1][n] = out[1][n] - out[0][n];
        break;
    case kDefeatMono:
        for (int n = 0; n < frames; ++n)
            out[0][n] = out[1][n] = 0.5f * (out[0][n] + out[1][n]);
        break;
    default:
        break;
    }
    // Read once, so the whole segment uses one value. At 0.5 both channels pass unchanged; 0.25
    // halves the right one and 0 silences it, while 0.75 halves the left one.
    const float p = panning.load();
    if (p < kCentrePanning)
        for (int n = 0; n < frames; ++n)
            out[1][n] *= 2.0f * p;
    else if (p > kCentrePanning)
        for (int n = 0; n < frames; ++n)
            out[0][n] *= 2.0f * (1.0f - p);
}

// ---- second deck

bool TapeDeck2AudioData::DoInit() {
    ReserveBinding(rackBlock);
    play.Allocate(DeckBus::kChannels, DeckBus::kCapacity);
    return TapeDeckBase::DoInit();
}

void TapeDeck2AudioData::SetMaster(TapeDeck1AudioData* deck) {
    master = deck;
    SetDeckLink(deck ? &deck->GetLink() : nullptr);
    // While this deck is off or hidden the link is left alone; the release of the last hold writes
    // the switch's value.
    if (deck && !IsSyncHeld()) deck->GetLink().syncEnabled = syncToMaster.load();
}

void TapeDeck2AudioData::setSyncToMaster(bool on) {
    syncToMaster = on;
    TapeDeck1AudioData* deck = master.load();
    if (deck && !IsSyncHeld()) deck->GetLink().syncEnabled = on;
}

void TapeDeck2AudioData::DoSwitchOff(bool smooth) {
    TapeDeck1AudioData* deck = master.load();
    // The exchange stands first so that the hold is recorded even without a master. No flag is
    // saved here: the release reads syncToMaster, so a change made during the hold counts.
    if (!syncSuspended.exchange(true) && !hidden.load() && deck) deck->GetLink().syncEnabled = false;
    setPlay(false);
    TapeDeckBase::DoSwitchOff(smooth);
}

void TapeDeck2AudioData::DoSwitchOn(bool smooth) {
    TapeDeckBase::DoSwitchOn(smooth);
    TapeDeck1AudioData* deck = master.load();
    if (syncSuspended.exchange(false) && !hidden.load() && deck) deck->GetLink().syncEnabled = syncToMaster.load();
}

void TapeDeck2AudioData::SetHidden(bool on) {
    TapeDeck1AudioData* deck = master.load();
    if (on) {
        if (!hidden.exchange(true) && !syncSuspended.load() && deck) deck->GetLink().syncEnabled = false;
        setPlay(false);
    } else if (hidden.exchange(false) && !syncSuspended.load() && deck) {
        deck->GetLink().syncEnabled = syncToMaster.load();
    }
}

bool TapeDeck2AudioData::IdleInRack() const {
    // Off, the deck may rest even with a filled bus, since ProcessRack would return before taking
    // it.
    if (IsOff()) return true;
    const TapeDeck1AudioData* deck = master.load(std::memory_order_relaxed);
    return !getRec() && !IsRunning() && (deck == nullptr || deck->GetBus().IsEmpty());
}

void TapeDeck2AudioData::ProcessRack(float* const* io, int frames) {
    if (IsOff()) return;
    for (int offset = 0; offset < frames; offset += DeckBus::kCapacity) {
        const int n = std::min(DeckBus::kCapacity, frames - offset);
        float* const segment[DeckBus::kChannels] = {io[0] + offset, io[1] + offset};
        ProcessSegment(segment, n);
    }
}

void TapeDeck2AudioData::ProcessSegment(float* const* io, int frames) {
    // Stands before Record so that the take includes the bus, and before the early return so that
    // the bus is emptied even when this deck does not play.
    if (TapeDeck1AudioData* deck = master.load(std::memory_order_relaxed)) deck->GetBus().AddInto(io, frames);
    if (getRec()) {
        BindSegment(rackBlock, io, 0, frames);
        Record(rackBlock);
    }
    if (!IsRunning() || IsRecording() || !IsPlayerOpen()) return;
    play.SetLength(frames);
    Process(play);
    for (int c = 0; c < DeckBus::kChannels; ++c)
        for (int n = 0; n < frames; ++n)
            io[c][n] += play.Channel(c)[n];
}

} // namespace MV::TAV::COMP
