#pragma once
// The rack's metronome: a hidden fixed component that clicks into the rack's click block, at its own tempo with tap
// tempo or following the host's transport, in one of the listed time signatures with their accent and sounding
// patterns. Its sounds are the built-in claves until the user chooses files of his own.

#include "components/framework/ComponentAudio.h"
#include "components/framework/ComponentType.h"
#include "components/modulators/tools/MetronomAudioData.h"
#include "components/modulators/tools/MetronomViews.h"

#include <atomic>
#include <cstdint>
#include <limits>
#include <optional>

namespace MV::TAV::COMP {

inline constexpr ComponentTypeRow kMetronomType{.typeId = 12000,
                                                .displayName = u"Metronome",
                                                .category = u"Hidden",
                                                .pictureId = 489,
                                                .largePictureId = 489,
                                                .smallForm = 28,
                                                .midForm = 27,
                                                .bigForm = 46,
                                                .powerSwitch = true,
                                                .views = &kMetronomViews};

inline constexpr int kMetronomLiveForm = 511;

// "Tempo" in beats per minute; "Volume" as the click gain in decibels, "-Inf dB" when silent.
void MetronomTempoText(float normalised, std::u16string& out, const Component* owner);
void MetronomVolumeText(float normalised, std::u16string& out, const Component* owner);

inline constexpr ParameterRow<MetronomAudioData> kMetronomParameters[] = {
    toggle(u"Sync", u"Sn", &MetronomAudioData::setSync)
        .Default(1.0f)
        .Flags(ParameterFlag::kTwoState, ParameterFlag::kDrawsRange),
    toggle(u"Tap", u"Tp", &MetronomAudioData::onTap)
        .Flags(ParameterFlag::kTwoState | ParameterFlag::kMomentary,
               ParameterFlag::kStored | ParameterFlag::kDrawsRange),
    knob(u"Tempo", u"Tmp", &MetronomAudioData::setBPM, MetronomTempoText)
        .Range(MetronomAudioData::kMinimumBpm, MetronomAudioData::kMaximumBpm)
        .Default(120.0f)
        .ReadBack(&MetronomAudioData::getBPM)
        .Flags(0, ParameterFlag::kAutomatable),
    toggle(u"Mute", u"Mu", &MetronomAudioData::setMuted)
        .Default(1.0f)
        .Flags(ParameterFlag::kTwoState, ParameterFlag::kDrawsRange),
    knob(u"Volume", u"Vl", &MetronomAudioData::setVolume, MetronomVolumeText),
};

class MetronomAU final : public ComponentAudio<MetronomAudioData> {
public:
    static constexpr std::int32_t kPowerStamp = 0x187FAFF4;
    static constexpr std::int32_t kBlockVersion = 2;

    MetronomAU() { data.SetSounds(&sounds); }

    void CreateParameters() override;
    void SetDefaults() override { rows.SetDefaults(*this); }
    void SetupData(float sampleRate, int blockSize) override;
    [[nodiscard]] bool TakesClickBlock() const override { return true; }
    [[nodiscard]] ProcessFunction GetProcessFunction() const override { return &ProcessMetronom; }

    void Save(GP::XmlNode& component) const override;
    void Load(const GP::XmlNode& component) override;
    void WriteChunk(GP::Stream& stream) const override;
    [[nodiscard]] bool ParseChunk(GP::Stream& stream, StagedValues& out) override;
    void ApplyStaged(const StagedValues& staged) override;

    // The user's choice from the signature list; reaches the running clock before its next block.
    void SelectTimeSignature(int index);
    [[nodiscard]] int CurrentSignatureIndex() const;
    // A stored signature comes back as the list entry it was: the same pattern first, then the same name, and only
    // then the first entry with its numerator and denominator. Anything else keeps the current signature.
    void RestoreSignature(const TimeSignature& stored) { ApplyStoredSignature(stored); }
    // What the user is told of a sound file that is there but cannot be decoded.
    static constexpr const char* kLoadFailedMessage =
        "Sorry, the file couldn't be loaded.\nEither we don't support the format or the file is corrupted";

    // Decode a sound file for accented (click) or other (clack) beats; false, and the old sound kept, when the file
    // is missing or cannot be decoded (which the user is told). An empty path goes back to the built-in sound.
    [[nodiscard]] bool SetClickFile(const std::u16string& path);
    [[nodiscard]] bool SetClackFile(const std::u16string& path);
    [[nodiscard]] std::u16string GetClickFile() const;
    [[nodiscard]] std::u16string GetClackFile() const;
    [[nodiscard]] bool TakeFilesChanged() { return filesChanged.exchange(false); }

    // While the metronome is global the user's clock rules; the sound's own tempo and signature are kept (those in
    // use when it became global, or those of a sound loaded meanwhile) and given back when it is no longer.
    void KeepSoundClock();
    void KeepSoundClock(float bpm, const TimeSignature& signature);
    void RestoreSoundClock();

private:
    static void ProcessMetronom(ComponentAudioBase& unit, float* const* io, int channels, int frames,
                                const AudioBufferSet& click);
    // "Tempo" reads the clock's tempo back, together with the count of the writes the clock has taken: while both
    // stand, it shows what it showed.
    bool DisplaysMayHaveChanged() override {
        const float bpm = data.getBPM();
        const std::uint32_t writes = data.TempoWrites();
        const bool changed = !(bpm == shownBpm) || writes != shownTempoWrites;
        shownBpm = bpm;
        shownTempoWrites = writes;
        return changed;
    }
    [[nodiscard]] bool LoadSound(ClickSounds::Sound& target, std::u16string& pathOut, const std::u16string& path,
                                 int builtIn);
    void ApplyStoredSignature(const TimeSignature& stored);
    void PostSignature(int index, bool locked);
    // Read before it is taken: a block with no new signature pays no locked exchange.
    void TakePendingSignature() {
        if (pendingSignature.load(std::memory_order_acquire) != 0) ApplyPendingSignature();
    }
    [[gnu::noinline]] void ApplyPendingSignature();

    // The metronome's block of a chunk, read before anything of it is applied.
    struct StagedBlock {
        bool present = false;
        bool syncStored = false; // blocks that end before their last item come from metronomes that followed the host
        std::int32_t denominator = 0, numerator = 0, accent = 0, sounding = 0;
        float multiple = 0.0f;
        std::u16string name, click, clack;
    };

    struct SoundClock {
        float bpm = 0.0f;
        TimeSignature signature;
    };

    ClickSounds sounds;
    StagedBlock staged;
    std::optional<SoundClock> soundClock;
    std::u16string clickPath, clackPath; // under sounds.lock
    float decodedRate = 44100.0f;
    std::atomic<bool> filesChanged{false};
    // index + 1, with kLockedBit when the user chose it; 0 when nothing waits
    static constexpr int kLockedBit = 0x100;
    std::atomic<int> pendingSignature{0};
    // Audio thread: what the last publish read; no tempo at first, so that the first publish reads.
    float shownBpm = std::numeric_limits<float>::quiet_NaN();
    std::uint32_t shownTempoWrites = 0;
    ParameterTableAdaptors<MonoTarget<MetronomAudioData>, MetronomAudioData, std::size(kMetronomParameters)> rows{
        kMetronomParameters};
};

class Metronom final : public TypedComponent<kMetronomType, MetronomAU> {
public:
    static constexpr std::int32_t kPresetPartVersion = 1;

    Metronom() {
        SetInitialViewMode(ViewMode::Mid);
        KeepViewModeAsStored();
    }
    bool IsFixed() const override { return true; }
    bool AcceptsPredecessor(const Component*) const override { return false; }
    bool IsStereoCapable() const override { return false; }
    [[nodiscard]] int GetLiveFormNumber() const override { return kMetronomLiveForm; }
    // Tempo and signature travel with every sound, unless the user keeps the metronome global.
    void WritePresetPartXml(GP::XmlNode& element) const override;
    void ReadPresetPartXml(const GP::XmlNode& element) override;
    void WritePresetPartChunk(GP::Stream& stream) const override;
    void ReadPresetPartChunk(GP::Stream& stream, int blockVersion) override;

private:
    [[nodiscard]] bool IsGlobal() const;
    // A sound's tempo and signature, read: taken, or kept for later while the metronome is global.
    void TakeSoundSignature(const TimeSignature& stored, float bpm);
};

} // namespace MV::TAV::COMP
