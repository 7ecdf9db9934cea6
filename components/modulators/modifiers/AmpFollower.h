#pragma once
// The Input Level modifier: follows the level of the audio at its place in the rack, with separate rise and fall
// times, and publishes it as the modulation source "Input Level". The audio passes unchanged.

#include "components/framework/ComponentType.h"
#include "components/modulators/modifiers/ModifierViews.h"
#include "components/modulators/modifiers/ModulatorAudio.h"

namespace MV::TAV::COMP {

inline constexpr ComponentTypeRow kAmpFollowerType{.typeId = 58000,
                                                   .displayName = u"Input Level",
                                                   .category = u"Modifiers",
                                                   .cidFileName = u"AmpFollower.cid",
                                                   .pictureId = 998,
                                                   .largePictureId = 989,
                                                   .smallForm = 374,
                                                   .midForm = 373,
                                                   .views = &kAmpFollowerViews};

class AmpFollowerAudioData final : public ModulatorAudioData {
public:
    // Knob spans and shifts of the rise and fall times, in semitones below 440 Hz.
    static constexpr float kTimeSpan = 119.0f;
    static constexpr float kAttackShift = 36.0f;
    static constexpr float kDecayShift = 76.0f;
    static constexpr float kMaximumGainDb = 40.0f;

    // 0 dB .. +40 dB.
    void setVolume(float x);
    void setBias(float x) { offset = x - 1.0f; }
    void setAttack(float x);
    void setDecay(float x);

    // Audio thread: follows the louder channel of each frame; the audio is left as it is.
    void Process(const float* const* in, float* const* out, int frames);
    void ProcessControl() { Publish(published); }

    // The follower's frequency for a knob position and shift, in hertz.
    [[nodiscard]] static float FollowerHz(float knob, float shift);

protected:
    bool DoInit() override;
    void DoSetup() override;

private:
    [[nodiscard]] double CoefficientFor(double hz) const;

    float gain = 0.5f;
    float offset = 0.5f;
    float attackKnob = 0.5f;
    float decayKnob = 0.5f;
    double riseCoefficient = 0.0;
    double fallCoefficient = 0.0;
    double coefficient = 0.0;
    double level = 0.0;
    float published = 0.0f;
    float lastLevel = 0.0f;
    bool rising = false;
};

void FollowerGainText(float normalised, std::u16string& out, const Component* owner);
void FollowerAttackText(float normalised, std::u16string& out, const Component* owner);
void FollowerDecayText(float normalised, std::u16string& out, const Component* owner);
void UnitOffsetText(float normalised, std::u16string& out, const Component* owner);

inline constexpr ParameterRow<AmpFollowerAudioData> kAmpFollowerParameters[] = {
    knob(u"Volume", u"v", &AmpFollowerAudioData::setVolume, FollowerGainText),
    knob(u"Offset", u"o", &AmpFollowerAudioData::setBias, UnitOffsetText),
    knob(u"Attack", u"a", &AmpFollowerAudioData::setAttack, FollowerAttackText),
    knob(u"Decay", u"d", &AmpFollowerAudioData::setDecay, FollowerDecayText),
};

inline constexpr ModifierRow kAmpFollowerModifier{
    .outputName = u"Input Level", .outputId = u"a", .stamp = {5, 10, 5, 10, 10}};

class AmpFollowerAU final : public ModifierAudio<AmpFollowerAudioData, kAmpFollowerParameters, kAmpFollowerModifier> {};

class AmpFollower final : public TypedComponent<kAmpFollowerType, AmpFollowerAU> {
public:
    bool IsStereoCapable() const override { return false; }
};

} // namespace MV::TAV::COMP
