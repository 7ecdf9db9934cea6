#pragma once
// The Envelope modifier: a break-point envelope drawn in its editor, run once per trigger, looped between its loop
// marks while the trigger is held and released when it is let go; published as the modulation source "Envelope".
// The unit owns the break points and the editor's view state and saves both beside its parameters.

#include "components/framework/ComponentType.h"
#include "components/modulators/modifiers/ModifierViews.h"
#include "components/modulators/modifiers/MultiStepEnvelopeAudioData.h"

#include <vector>

namespace MV::TAV::COMP {

inline constexpr ComponentTypeRow kMultiStepEnvelopeType{.typeId = 57000,
                                                         .displayName = u"Envelope",
                                                         .category = u"Modifiers",
                                                         .cidFileName = u"MultiStepEnvelope.cid",
                                                         .pictureId = 15005,
                                                         .largePictureId = 987,
                                                         .smallForm = 368,
                                                         .midForm = 367,
                                                         .views = &kMultiStepEnvelopeViews};

inline constexpr ParameterRow<MultiStepEnvelopeAudioData> kMultiStepEnvelopeParameters[] = {
    toggle(u"Tempo Sync", u"snc", &MultiStepEnvelopeAudioData::setTempoSync).Flags(0, ParameterFlag::kAutomatable),
    toggle(u"Trigger Envelope", u"tr", &MultiStepEnvelopeAudioData::doTrigger)
        .Flags(ParameterFlag::kMomentary, ParameterFlag::kStored),
    toggle(u"Loop On/Off", u"L", &MultiStepEnvelopeAudioData::setLoopOnOff).Default(1.0f),
    toggle(u"Respect Release", u"rR", &MultiStepEnvelopeAudioData::setRespectRelease).Default(1.0f),
    toggle(u"Auto Trigger", u"at", &MultiStepEnvelopeAudioData::setAutoTrigger).Flags(0, ParameterFlag::kAutomatable),
};

inline constexpr ModifierRow kMultiStepEnvelopeModifier{
    .outputName = u"Envelope", .outputId = u"mse", .stamp = {5, 10, 5, 10, 12}};

class MultiStepEnvelopeAU final
    : public ModifierAudio<MultiStepEnvelopeAudioData, kMultiStepEnvelopeParameters, kMultiStepEnvelopeModifier> {
public:
    static constexpr std::int32_t kBlockVersion = 1;
    // A stored scale that asks the editor to fit its view to the points.
    static constexpr float kFitView = -1.0f;

    MultiStepEnvelopeAU();

    // The three points of a new envelope, loop 0 .. 1, then the table's defaults.
    void SetDefaults() override;

    void Save(GP::XmlNode& component) const override;
    void Load(const GP::XmlNode& component) override;
    void WriteChunk(GP::Stream& stream) const override;
    // The points' block follows the parameters; it is read whole first and taken only with them.
    [[nodiscard]] bool ParseChunk(GP::Stream& stream, StagedValues& out) override;
    void ApplyStaged(const StagedValues& staged) override;

    // Editing thread: the points as the editor left them. Hands them to the audio side when there are at least two
    // and no more than it takes; false, with the audio side unchanged, otherwise.
    bool ApplyBreakPoints() { return envelope.Publish(); }

    // Editing thread: the envelope the editor edits in place (points, loop and its view); its Publish hands the
    // points to the audio side.
    [[nodiscard]] GUI::EnvelopeData& Envelope() { return envelope; }
    [[nodiscard]] std::vector<EnvelopeBreakPoint>& BreakPoints() { return envelope.points; }
    [[nodiscard]] const std::vector<EnvelopeBreakPoint>& BreakPoints() const { return envelope.points; }
    void SetLoop(int start, int end) {
        envelope.loopStart = start;
        envelope.loopEnd = end;
    }
    [[nodiscard]] int GetLoopStart() const { return envelope.loopStart; }
    [[nodiscard]] int GetLoopEnd() const { return envelope.loopEnd; }
    // A stored view value the editor does not use; kept so that states keep it.
    [[nodiscard]] float& ZoomPosition() { return zoomPos; }
    [[nodiscard]] float GetPlayheadMs() const { return data.GetPlayheadMs(); }

private:
    class EditedEnvelope final : public GUI::EnvelopeData {
    public:
        explicit EditedEnvelope(MultiStepEnvelopeAudioData& player)
            : audio(player) {}
        EditedEnvelope(const EditedEnvelope&) = delete;
        EditedEnvelope& operator=(const EditedEnvelope&) = delete;
        bool Publish() override {
            return audio.HandOver(points.data(), static_cast<int>(points.size()), loopStart, loopEnd);
        }

    private:
        MultiStepEnvelopeAudioData& audio;
    };

    // What a chunk holds beside the parameters, between reading and taking it.
    struct StoredShape {
        std::vector<EnvelopeBreakPoint> points;
        int loopStart = 0;
        int loopEnd = 1;
        float zoomPos = 0.0f;
        float scale = kFitView;
        float offset = 0.0f;
        bool synced = true;
        bool slide = true;
    };

    [[nodiscard]] StoredShape Shape() const;
    void TakeShape(StoredShape shape);
    void AfterLoad();

    EditedEnvelope envelope{data};
    float zoomPos = 0.0f;
    StoredShape staged;
};

class MultiStepEnvelope final : public TypedComponent<kMultiStepEnvelopeType, MultiStepEnvelopeAU> {
public:
    bool IsStereoCapable() const override { return false; }
};

} // namespace MV::TAV::COMP
