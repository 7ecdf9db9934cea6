#pragma once
// The fixed output stage, the last link of every rack's chain: the click added to the chain's output, the master
// volume and the output limiter. It also carries the preset volume's two parameters, whose processing belongs to
// the fixed Preset Volume component, and stores the preset volume as part of every sound. It has no power switch,
// refuses any component behind it and always runs on two channels.

#include "components/framework/ComponentAudio.h"
#include "components/framework/ComponentType.h"
#include "components/modulators/stages/AudioOutAudioData.h"
#include "components/modulators/stages/StageViews.h"

#include <limits>

namespace MV::TAV::COMP {

inline constexpr ComponentTypeRow kAudioOutType{.typeId = 3000,
                                                .displayName = u"Audio Out",
                                                .category = u"Hidden",
                                                .pictureId = 489,
                                                .largePictureId = 509,
                                                .smallForm = 14,
                                                .midForm = 13,
                                                .bigForm = 13,
                                                .powerSwitch = false,
                                                .views = &kAudioOutViews};

void PresetVolumeText(float normalised, std::u16string& out, const Component* owner);
// 20 log10 of the master gain, or "-Inf dB" when it is silent.
void MasterVolumeText(float normalised, std::u16string& out, const Component* owner);

// "Preset Volume" and "Learn Volume" are kept here and reach the Preset Volume component's processing when the rack
// has one; until then they only keep their values.
inline constexpr ParameterRow<AudioOutAudioData> kAudioOutParameters[] = {
    toggle(u"Limiter On/Off", u"LP", &AudioOutAudioData::setLimiterOnOff).TwoState().Default(1.0f),
    knob<AudioOutAudioData>(u"Preset Volume", u"PV", nullptr, PresetVolumeText),
    knob(u"Master Volume", u"MV", &AudioOutAudioData::setMasterAmp, MasterVolumeText),
    lamp(u"Lamp", u"L", &AudioOutAudioData::displayLimitingLamp).TwoState(),
    toggle<AudioOutAudioData>(u"Learn Volume", u"LL", nullptr)
        .Flags(ParameterFlag::kTwoState | ParameterFlag::kHostFlag,
               ParameterFlag::kStored | ParameterFlag::kAutomatable),
};

class AudioOutComponentAU final : public ComponentAudio<AudioOutAudioData> {
public:
    static constexpr std::int32_t kLearnVolumeStamp[5] = {5, 3, 2, 16, 47};

    void CreateParameters() override;
    void SetDefaults() override;
    // The click block's channels arrive in the shared buffers.
    [[nodiscard]] bool TakesClickBlock() const override { return true; }
    [[nodiscard]] ProcessFunction GetProcessFunction() const override { return &ProcessWithClick; }

private:
    static void ProcessWithClick(ComponentAudioBase& unit, float* const* io, int channels, int frames,
                                 const AudioBufferSet& click);
    // The lamp is the one display value: while it stands, it shows what it showed.
    bool DisplaysMayHaveChanged() override {
        const float lamp = data.displayLimitingLamp();
        const bool changed = !(lamp == shownLamp);
        shownLamp = lamp;
        return changed;
    }

    ParameterTableAdaptors<MonoTarget<AudioOutAudioData>, AudioOutAudioData, std::size(kAudioOutParameters)> rows{
        kAudioOutParameters};
    float shownLamp = std::numeric_limits<float>::quiet_NaN(); // audio thread: what the last publish showed
};

class AudioOutComponent final : public TypedComponent<kAudioOutType, AudioOutComponentAU> {
public:
    bool IsFixed() const override { return true; }
    bool AcceptsSuccessor(const Component*) const override { return false; }
    bool IsStereoCapable() const override { return false; }
    // The preset volume travels with every sound: "audio-out-preset-part" in the document, a block in the chunk.
    void WritePresetPartXml(GP::XmlNode& element) const override;
    void ReadPresetPartXml(const GP::XmlNode& element) override;
    void WritePresetPartChunk(GP::Stream& stream) const override;
    void ReadPresetPartChunk(GP::Stream& stream, int blockVersion) override;

private:
    [[nodiscard]] ParameterBase* PresetVolume() const;
};

} // namespace MV::TAV::COMP
