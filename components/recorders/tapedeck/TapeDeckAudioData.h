#pragma once
// The signal paths of the two tape decks around the deck engine. The first deck sits near the rack's input: it
// records what reaches it and plays back either into the rack at its place or past the rack, through the deck bus,
// to the second deck at the end of the chain. The second deck adds that bus to the rack's signal, records the sum
// and plays its own file into it.
//
// Audio thread: ProcessRack, in place on the rack's two channels. The bus is written by the first deck and taken
// by the second in the same segment; a segment the first deck did not fill is never heard.

#include "dsp/base/AudioBlock.h"
#include "media/tapedeck/TapeDeckBase.h"

#include <array>
#include <atomic>
#include <vector>

namespace MV::TAV::COMP {

class ComponentAudioBase;

// The first deck's playback that bypasses the rack. A segment is at most kCapacity frames: the rack's control step
// is shorter.
class DeckBus {
public:
    static constexpr int kChannels = 2;
    static constexpr int kCapacity = MEDIA::TapeDeckBase::kWorkFrames;

    DeckBus();
    // First deck: the bus's channels for a segment of up to kCapacity frames.
    [[nodiscard]] float* const* Channels() { return pointers.data(); }
    void MarkFilled(int frames) { filled = frames; }
    [[nodiscard]] bool IsEmpty() const { return filled == 0; }
    // Audio thread: the second deck's unit, which rests while the bus is empty; a segment put on the bus ends its
    // rest (ComponentAudioBase::EndRest).
    void SetTaker(ComponentAudioBase* unit) { taker = unit; }
    void WakeTaker();
    // Second deck: adds the segment into the rack's channels when the first deck filled it for exactly these
    // frames, and empties the bus either way.
    void AddInto(float* const* io, int frames);

private:
    std::array<std::vector<float>, kChannels> buffers;
    std::array<float*, kChannels> pointers{};
    int filled = 0; // the audio thread's
    ComponentAudioBase* taker = nullptr;
};

class TapeDeck1AudioData final : public MEDIA::TapeDeckBase {
public:
    static constexpr int kDefeatOff = 0;
    static constexpr int kDefeatCentreCancel = 1;
    static constexpr int kDefeatMono = 2;

    TapeDeck1AudioData()
        : TapeDeckBase(true) {}

    // Tempo in percent: the stretch is 2 - speed / 100.
    void setSpeed(int percent);
    [[nodiscard]] int getSpeed() const { return speed.load(); }
    // Transpose in semitones, tune in cents.
    void setPitch(int semitones);
    [[nodiscard]] int getPitch() const { return transpose.load(); }
    void setTune(int cents);
    [[nodiscard]] int getTune() const { return tune.load(); }
    void setDefeat(int mode) { defeat = mode; }
    [[nodiscard]] int getDefeat() const { return defeat.load(); }
    void setPanning(float p) { panning = p; }
    [[nodiscard]] float getPanning() const { return panning.load(); }
    // On: the playback goes past the rack to the output.
    void setInsertAtInput(bool on) { mixIntoRack = !on; }
    [[nodiscard]] bool IsMixedIntoRack() const { return mixIntoRack.load(); }

    [[nodiscard]] static float StretchFactor(int speedPercent) {
        return 2.0f - static_cast<float>(speedPercent) * 0.01f;
    }
    [[nodiscard]] static float PitchFactor(int transposeSemitones, int tuneCents);

    [[nodiscard]] MEDIA::DeckLink& GetLink() { return link; }
    [[nodiscard]] DeckBus& GetBus() { return bus; }
    [[nodiscard]] const DeckBus& GetBus() const { return bus; }

    // The rack's two channels in place (in is io).
    void ProcessRack(float* const* io, int frames);
    // Audio thread: whether ProcessRack would only empty the bus, which is empty already: the deck is neither armed
    // nor running (or it is off).
    [[nodiscard]] bool IdleInRack() const { return bus.IsEmpty() && (IsOff() || (!getRec() && !IsRunning())); }
    void Process(const float* const* /*in*/, float* const* io, int frames) { ProcessRack(io, frames); }
    using TapeDeckBase::Process;
    void ProcessControl() { HandleRequests(); }
    void OnAfterLoad() override;
    // Audio thread: whether a file was loaded or a take started since it last asked.
    [[nodiscard]] bool TakeLoaded() {
        return loaded.load(std::memory_order_acquire) && loaded.exchange(false, std::memory_order_acquire);
    }
    // The rack view: hidden, the deck keeps the link's sync flag aside, clears it and pauses; shown again it gives
    // the flag back, unless its power switch holds it too.
    void SetHidden(bool hidden);

protected:
    bool DoInit() override;
    // The power switch: off keeps the link's sync flag, clears it and pauses; on gives the flag back.
    void DoSwitchOn(bool smooth) override;
    void DoSwitchOff(bool smooth) override;

private:
    // The power switch and the rack view each hold the sync: the flag is kept aside by the first hold and given
    // back when the last one lets go.
    void HoldSync(std::atomic<bool>& reason, bool hold);
    void ApplyStretch();
    void ApplyPitch();
    void ProcessSegment(float* const* io, int frames);

    std::atomic<int> defeat{kDefeatOff};
    std::atomic<int> transpose{0};
    std::atomic<int> tune{0};
    std::atomic<int> speed{100};
    std::atomic<bool> mixIntoRack{true};
    std::atomic<float> panning{0.5f};
    std::atomic<bool> savedSync{false};
    std::atomic<bool> syncSuspended{true};
    std::atomic<bool> hidden{false};
    std::atomic<bool> loaded{false};
    MEDIA::DeckLink link;
    DeckBus bus;
    DSP::AudioBlock rackBlock; // bound to the rack's channels per segment
    DSP::AudioBlock busBlock;
};

class TapeDeck2AudioData final : public MEDIA::TapeDeckBase {
public:
    TapeDeck2AudioData()
        : TapeDeckBase(false) {}

    // Any thread but the audio thread: the first deck, whose link and bus this deck then uses (null: none).
    void SetMaster(TapeDeck1AudioData* deck);
    // Audio thread: whether ProcessRack would leave the rack's channels and every state as they are: the deck is off,
    // or neither armed nor running while the first deck's bus is empty.
    [[nodiscard]] bool IdleInRack() const;
    [[nodiscard]] TapeDeck1AudioData* Master() const { return master.load(std::memory_order_relaxed); }
    void setSyncToMaster(bool on);
    [[nodiscard]] bool getSyncToMaster() const { return syncToMaster.load(); }

    void ProcessRack(float* const* io, int frames);
    void Process(const float* const* /*in*/, float* const* io, int frames) { ProcessRack(io, frames); }
    using TapeDeckBase::Process;
    void ProcessControl() { HandleRequests(); }
    void OnAfterLoad() override { loaded.store(true, std::memory_order_release); }
    // Audio thread: whether a file was loaded or a take started since it last asked.
    [[nodiscard]] bool TakeLoaded() {
        return loaded.load(std::memory_order_acquire) && loaded.exchange(false, std::memory_order_acquire);
    }
    // The rack view: hidden, the deck leaves the link unsynced and pauses; shown again it syncs as "Sync To
    // Master" says, unless its power switch is off.
    void SetHidden(bool hidden);

protected:
    bool DoInit() override;
    // Off leaves the link unsynced and pauses; on syncs it again as "Sync To Master" says.
    void DoSwitchOn(bool smooth) override;
    void DoSwitchOff(bool smooth) override;

private:
    void ProcessSegment(float* const* io, int frames);

    std::atomic<bool> loaded{false};
    std::atomic<TapeDeck1AudioData*> master{nullptr};
    [[nodiscard]] bool IsSyncHeld() const { return syncSuspended.load() || hidden.load(); }

    std::atomic<bool> syncSuspended{true};
    std::atomic<bool> hidden{false};
    std::atomic<bool> syncToMaster{false};
    DSP::AudioBlock rackBlock;
    DSP::AudioBlock play;
};

} // namespace MV::TAV::COMP
