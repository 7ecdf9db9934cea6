#pragma once
// The metronome's clock and click mixer. It counts beats in its time signature at its own tempo or, while "Sync" is
// on, at the host's, and mixes the click sound (accented beats) or the clack sound (the other sounding beats) into
// the rack's click block from the exact frame on which each beat falls. While it runs free it is the rack's clock:
// the tempo-synced units follow its tempo and its count of beats instead of the host's.
//
// Threads: the setters come through the framework's pending writes and never overlap Process; the sounds belong to
// the audio unit and are replaced under its lock, which the audio thread only try-locks.

#include "dsp/base/EffectBase.h"
#include "dsp/base/TransportInfo.h"
#include "dsp/time/TempoTap.h"
#include "engine/rack/TransportClock.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <vector>

namespace MV::TAV::COMP {

struct TimeSignature {
    std::u16string_view name;
    std::int32_t numerator = 0;
    std::int32_t denominator = 0;
    float multiple = 0.0f; // clicks per tempo beat
    std::uint32_t accentMask = 0;
    std::uint32_t soundingMask = 0;
};

inline constexpr std::uint32_t kAllBeats = 0xFFFFFFFFu;
inline constexpr TimeSignature kTimeSignatures[] = {
    {u"none", 1, 1, 1, 1, kAllBeats},
    {u"2/4", 2, 4, 1, 1, kAllBeats},
    {u"3/4", 3, 4, 1, 1, kAllBeats},
    {u"4/4", 4, 4, 1, 1, kAllBeats},
    {u"5/4", 5, 4, 1, 1, kAllBeats},
    {u"5/4 (2+3)", 5, 4, 1, 5, kAllBeats},
    {u"5/4 (3+2)", 5, 4, 1, 9, kAllBeats},
    {u"6/4", 6, 4, 1, 1, kAllBeats},
    {u"7/4 (3+4)", 7, 4, 1, 9, kAllBeats},
    {u"7/4 (4+3)", 7, 4, 1, 17, kAllBeats},
    {u"8/4", 8, 4, 1, 1, kAllBeats},
    {u"9/4", 9, 4, 1, 1, kAllBeats},
    {u"9/4 (4+5)", 9, 4, 1, 17, kAllBeats},
    {u"9/4 (5+4)", 9, 4, 1, 33, kAllBeats},
    {u"10/4", 10, 4, 1, 1, kAllBeats},
    {u"11/4", 11, 4, 1, 1, kAllBeats},
    {u"12/4", 12, 4, 1, 1, kAllBeats},
    {u"13/4", 13, 4, 1, 1, kAllBeats},
    {u"3/8", 3, 8, 3, 1, 1},
    {u"4/8", 4, 8, 2, 1, 5},
    {u"5/8 (2+3)", 5, 8, 2, 1, 5},
    {u"5/8 (3+2)", 5, 8, 2, 1, 9},
    {u"6/8", 6, 8, 3, 1, 9},
    {u"7/8", 7, 8, 2, 1, kAllBeats},
    {u"7/8 (3+4)", 7, 8, 2, 1, 41},
    {u"7/8 (4+3)", 7, 8, 2, 1, 21},
    {u"8/8", 8, 8, 2, 1, 85},
    {u"9/8", 9, 8, 3, 1, 73},
    {u"12/8", 12, 8, 3, 1, 585},
};
inline constexpr int kTimeSignatureCount = static_cast<int>(std::size(kTimeSignatures));
inline constexpr int kDefaultSignature = 3; // "4/4"

// The decoded sounds, two channels at the engine's rate; owned by the unit, replaced under `lock`, each replacement
// followed by Replaced() before the lock is let go.
struct ClickSounds {
    struct Sound {
        std::vector<float> left, right;
        [[nodiscard]] int Length() const { return static_cast<int>(left.size()); }
    };
    void Replaced() { replacements.fetch_add(1, std::memory_order_release); }
    mutable std::mutex lock;
    Sound click, clack;
    // Grows with every replacement: while it stands, the lengths the audio thread last read still hold.
    std::atomic<std::uint32_t> replacements{0};
};

// The beats the clock has sounded, as the faces' beat lamps read them: a beat that the signature leaves silent is
// not among them.
struct SoundedBeats {
    std::uint32_t count = 0; // grows by one with every beat that sounds
    bool accented = false;   // the last of them took the click sound
};

class MetronomAudioData final : public DSP::EffectBase, public TAV::AUDIO::TransportClock {
public:
    static constexpr float kMinimumBpm = 20.0f;
    static constexpr float kMaximumBpm = 400.0f;
    // Host tempos outside this range are taken as no tempo at all.
    static constexpr float kHostBpmLimit = 999.0f;

    void SetSounds(ClickSounds* s) {
        sounds = s;
        lengthsKnown = false;
    }

    void setSync(bool on);
    void setBPM(float bpm);
    [[nodiscard]] float getBPM() const { return bpm; }
    // Grows with every call of setBPM, taken or not: each hand-over of "Tempo" to the clock is one.
    [[nodiscard]] std::uint32_t TempoWrites() const { return tempoWrites; }
    [[nodiscard]] float getSync() const { return sync ? 1.0f : 0.0f; }
    // A press sounds beat 1 at once and, from the second tap of a series, takes the tapped tempo; the regular
    // clicks resume from beat 1 once the series has timed out. Ignored while synced.
    void onTap(bool pressed);
    void setMuted(bool on) { muted = on; }
    // Normalised "Volume".
    void setVolume(float x) { gain = VolumeGain(x); }
    // The gain of a "Volume" position: 0 at 0, about -18 dB at 0.5, about +6 dB at 1.
    [[nodiscard]] static float VolumeGain(float x);

    // Numerator and denominator the unit read from a state, with the rest of the row it names.
    void ApplySignature(const TimeSignature& s, bool locked);
    [[nodiscard]] const TimeSignature& Signature() const { return signature; }
    // Any thread: the list entry the clock counts in, 0 when it counts in none of them (a host's own meter).
    [[nodiscard]] int SignatureIndex() const { return signatureIndex.load(std::memory_order_acquire); }
    [[nodiscard]] int CurrentBeat() const { return beat + 1; }
    // Any thread: what the audio thread last reported of the beats it sounded.
    [[nodiscard]] SoundedBeats LastSoundedBeats() const {
        const std::uint32_t word = soundedBeats.load(std::memory_order_acquire);
        return {word >> 1, (word & kAccentedBit) != 0};
    }
    [[nodiscard]] int Interval() const { return interval; }
    [[nodiscard]] bool IsSynced() const { return sync; }

    int GetTimeInfoFlags() override { return kWantsTransport; }
    void OnTimeInfo(const DSP::TransportInfo* transport) override;
    // The record the metronome publishes as the rack's clock: playing while it is switched on, its tempo and meter,
    // and the position in tempo beats of the frame it stands at.
    void FillTransport(DSP::TransportInfo& out) const;
    // It stands in for the host while "Sync" is off, and while the host's record carries no transport at all
    // (neither play state, tempo nor position).
    [[nodiscard]] bool FillClockTransport(const DSP::TransportInfo& host, DSP::TransportInfo& out) const override;
    [[nodiscard]] bool ReadClock(const DSP::TransportInfo& host, Reading& out) const override;
    [[nodiscard]] static bool HostGivesTransport(const DSP::TransportInfo& host);

    // Audio thread: adds the block's clicks into the two channels of `click`; false when it added nothing.
    bool Render(float* const* click, int frames) { return !PassesQuietly(frames) && RenderPieces(click, frames); }
    // Audio thread, ahead of Render: a block of a muted clock whose sounds stand, on which no beat falls and no tap
    // series runs out (most of a muted clock's blocks), taken as Render takes it, the position and the sounds only
    // moving on; true then. False, with nothing changed, for any other block.
    bool PassesQuietly(int frames) {
        if (!muted || countdown != 0 || soundNow || position <= 0 || interval - position < frames) return false;
        if (IsOff() || sounds == nullptr || !lengthsKnown ||
            lengthsAt != sounds->replacements.load(std::memory_order_acquire))
            return false;
        position += frames;
        PassOver(frames);
        return true;
    }
    void Process(const float* const*, float* const*, int) {}
    void ProcessControl() {}
    static constexpr bool kControlsNothing = true;

protected:
    bool DoInit() override { return true; }
    void DoRelease() override {}
    void DoSetup() override { UpdateInterval(); }
    void DoReset() override {}
    void DoSwitchOn(bool smooth) override;
    void DoSwitchOff(bool) override {}

private:
    // A synced clock is told the host's tempo and meter every block: the interval is worked out again only when one
    // of its inputs moved, and the signature only changes with the meter.
    void UpdateInterval() {
        if (intervalRate == sampleRate && intervalBpm == bpm && intervalMultiple == signature.multiple) return;
        WorkOutInterval();
    }
    void WorkOutInterval();
    // The published record's position: tempo beats of the frame the clock stands at.
    [[nodiscard]] double ClockPosition() const;
    void SoundBeat();
    // Render's steps: the clock moves over the next piece of at most `frames`, up to the next beat, which it sounds
    // when the piece begins on it, and answers the piece's length; the sounds move over a piece of which nothing is
    // heard; the block under the sounds' lock, which a muted clock whose sounds stand does not need.
    int AdvanceClock(int frames);
    void PassOver(int piece) {
        const int clickLeft = std::max(0, clickLength - clickPlay), clackLeft = std::max(0, clackLength - clackPlay);
        clickPlay += std::min(piece, clickLeft);
        clackPlay += std::min(piece, clackLeft);
    }
    // Render for a block that PassesQuietly did not take: piece by piece.
    [[gnu::noinline]] bool RenderPieces(float* const* click, int frames);
    [[gnu::noinline]] bool RenderUnderLock(float* const* click, int frames);
    void AdoptHostMeter(std::int32_t numerator, std::int32_t denominator) {
        // A meter of 0 (a host that leaves the field empty) would count beats modulo 0.
        if (numerator < 1 || denominator < 1) return;
        if (numerator == signature.numerator && denominator == signature.denominator) return;
        ChangeToHostMeter(numerator, denominator);
    }
    void ChangeToHostMeter(std::int32_t numerator, std::int32_t denominator);
    void PublishSignatureIndex();

    static constexpr int kTapTempoLimit = 20;

    ClickSounds* sounds = nullptr;
    // The sounds' lengths as the last block under the lock found them, and the replacement count they go with.
    int clickLength = 0;
    int clackLength = 0;
    std::uint32_t lengthsAt = 0;
    bool lengthsKnown = false;
    DSP::TempoTap tap{kTapTempoLimit};
    int countdown = 0; // frames during which a tap series holds the regular clicks back
    TimeSignature signature = kTimeSignatures[kDefaultSignature];
    double exactInterval = 1.0; // frames from one click to the next, unrounded
    int interval = 1;
    // What the interval was last worked out from; a rate of -1 until the first time.
    float intervalRate = -1.0f;
    float intervalBpm = 0.0f;
    float intervalMultiple = 0.0f;
    int position = 0; // frames since the last click
    int beat = 0;
    int barCount = 0;
    int clickPlay = 0x7FFFFFFF;
    int clackPlay = 0x7FFFFFFF;
    float bpm = 120.0f;
    std::uint32_t tempoWrites = 0;
    float gain = 1.0f;
    bool sync = false;
    bool signatureLocked = false;
    bool muted = true;
    bool hostPlaying = false;
    bool soundNow = false; // the host moved to another beat: sound it at once, without advancing
    bool waitFirstInterval = false;
    std::atomic<int> signatureIndex{kDefaultSignature};
    // SoundedBeats in one word, so that the count and the accent are read together: the count above kAccentedBit.
    static constexpr std::uint32_t kAccentedBit = 1u;
    std::atomic<std::uint32_t> soundedBeats{0};
    // The record it last published: a synced metronome standing in for a silent host does not follow its own.
    mutable std::atomic<const DSP::TransportInfo*> published{nullptr};
};

} // namespace MV::TAV::COMP
