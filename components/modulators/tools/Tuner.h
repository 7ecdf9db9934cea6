#pragma once
// The rack's tuner: a hidden fixed component near the input that publishes the detected frequency and a strobe
// signal for the tuner displays, plays a reference tone into the click block and can mute the chain behind it.
// It runs only while shown; the tuning mode its displays use is stored with it.

#include "components/framework/ComponentAudio.h"
#include "components/framework/ComponentType.h"
#include "components/modulators/tools/TunerAudioData.h"
#include "components/modulators/tools/TunerViews.h"
#include "gui/controls/tuner/TunerDisplaySource.h"

namespace MV::TAV::COMP {

inline constexpr ComponentTypeRow kTunerType{.typeId = 4000,
                                             .displayName = u"Tuner",
                                             .category = u"Hidden",
                                             .pictureId = 489,
                                             .largePictureId = 509,
                                             .smallForm = 184,
                                             .midForm = 19,
                                             .bigForm = 176,
                                             .powerSwitch = false,
                                             .views = &kTunerViews};

inline constexpr int kTunerLiveForm = 510;
inline constexpr int kTunerModes = 8; // "Chromatic", "Guitar", "Bass", "Open D", "Open E", "Open G", "Open A", "DADGAD"

// A note number as its name, middle C (60) being "C3": "A3" for 69, "C-2" for 0.
void NoteNameText(float normalised, std::u16string& out, const Component* owner);
void TransposeText(float normalised, std::u16string& out, const Component* owner);
void ReferenceText(float normalised, std::u16string& out, const Component* owner);

inline constexpr ParameterRow<TunerAudioData> kTunerParameters[] = {
    lamp(u"Freq", u"F", &TunerAudioData::getFrequency, TenScaleText).Span(0, 22000),
    lamp(u"LFO", u"L", &TunerAudioData::getStrobeSignal, TenScaleText).Span(-1, 1),
    toggle(u"Fork", u"Fo", &TunerAudioData::setGenTone).Flags(ParameterFlag::kTwoState, ParameterFlag::kAutomatable),
    selector(u"Tone Pitch", u"TP", &TunerAudioData::setPitch, 1, 127, NoteNameText)
        .Default(69.0f)
        .Flags(0, ParameterFlag::kAutomatable),
    toggle(u"Strobe/Cents", u"strcnt", &TunerAudioData::setStrobeOn)
        .Flags(ParameterFlag::kTwoState, ParameterFlag::kAutomatable),
    selector(u"Transpose", u"dp", &TunerAudioData::setDropTune, -7, 7, TransposeText)
        .Default(0.0f)
        .Flags(0, ParameterFlag::kAutomatable),
    selector(u"Reference", u"rf", &TunerAudioData::setReference, 425, 455, ReferenceText)
        .Default(440.0f)
        .Flags(0, ParameterFlag::kAutomatable),
    toggle(u"Silent Mode", u"sM", &TunerAudioData::setSilent)
        .Flags(ParameterFlag::kTwoState, ParameterFlag::kDrawsRange),
};

class TunerComponentAU final : public ComponentAudio<TunerAudioData>, public GUI::TunerDisplaySource {
public:
    static constexpr std::int32_t kSilentModeStamp = 411161035;

    // The displays' reads of the processing object, from the GUI thread.
    [[nodiscard]] float GetStrobePhase() const override { return data.getStrobeSignal(); }
    [[nodiscard]] bool IsStrobeShown() const override { return data.isStrobeOn(); }
    [[nodiscard]] int GetDisplayTranspose() const override { return data.getDropTune(); }

    void CreateParameters() override;
    void SetDefaults() override { rows.SetDefaults(*this); }
    // The tuner has no power switch, yet it listens only while shown: a hidden one joins the rack switched off.
    void InitData() override;
    // The click block comes in place of scratch buffers: the reference tone goes there.
    [[nodiscard]] bool TakesClickBlock() const override { return true; }
    [[nodiscard]] ProcessFunction GetProcessFunction() const override { return &ProcessTuner; }

protected:
    // The tuner's process step does nothing while it is off, as it is while hidden.
    [[nodiscard]] bool CanRest() const override { return true; }

private:
    static void ProcessTuner(ComponentAudioBase& unit, float* const* io, int channels, int frames,
                             const AudioBufferSet& click);

    ParameterTableAdaptors<MonoTarget<TunerAudioData>, TunerAudioData, std::size(kTunerParameters)> rows{
        kTunerParameters};
};

class TunerComponent final : public TypedComponent<kTunerType, TunerComponentAU> {
public:
    static constexpr std::int32_t kBlockVersion = 1;

    TunerComponent();
    bool IsFixed() const override { return true; }
    bool AcceptsPredecessor(const Component*) const override { return false; }
    bool IsStereoCapable() const override { return false; }
    [[nodiscard]] int GetLiveFormNumber() const override { return kTunerLiveForm; }

    // Runs only while shown.
    void SwitchOnAudio(bool ramp) override;
    // "Silent Mode" switched on in the editor while the tuner is hidden shows it: the rack went quiet for it.
    void OnParameterChanged(ParameterBase& parameter) override;
    void WriteState(GP::XmlNode& parent) const override;
    void ReadState(const GP::XmlNode& element) override;
    void WriteChunk(GP::Stream& stream) const override;
    [[nodiscard]] bool ReadChunk(GP::Stream& stream) override;

    [[nodiscard]] int GetMode() const { return mode; }
    void SetMode(int m) { mode = std::clamp(m, 0, kTunerModes - 1); }

private:
    // A stored state says whether the tuner is shown: it runs then, and only then.
    void FollowVisibility();

    int mode = 0;
};

} // namespace MV::TAV::COMP
