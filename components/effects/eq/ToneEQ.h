#pragma once
// The one-knob tone equaliser as a rack component: a plain unit whose tone control blends a low and a high branch
// around a movable frequency, with a scoop between them and an output level.

#include "components/effects/common/EffectTexts.h"
#include "components/framework/ComponentAudio.h"
#include "components/framework/ComponentType.h"
#include "components/framework/ui/ViewTable.h"
#include "dsp/filters/CustomEQ.h"

#include <string>

namespace MV::TAV::COMP {

// One view with all four knobs.
inline constexpr ViewBinding kToneEQMidBindings[] = {
    {8, u"Tone"},
    {10, u"Volume"},
    {12, u"Frequency"},
    {14, u"Scoop"},
};
inline constexpr ViewRow kToneEQMidView{kToneEQMidBindings, 31, 5};
using ToneEQSmallUI = BareView;
using ToneEQMidUI = TableView<kToneEQMidView>;
inline constexpr ComponentViews kToneEQViews{.small = &MakeView<ToneEQSmallUI>, .mid = &MakeView<ToneEQMidUI>};

inline constexpr ComponentTypeRow kToneEQType{.typeId = 86000,
                                              .displayName = u"Custom EQ",
                                              .category = u"EQ",
                                              .cidFileName = u"Custom EQ.cid",
                                              .pictureId = 1357,
                                              .largePictureId = 1367,
                                              .smallForm = 528,
                                              .midForm = 529,
                                              .bigForm = 0,
                                              .views = &kToneEQViews};

// The centre of the two branches, 82 .. 4699 Hz.
void ToneEQFrequencyText(float normalised, std::u16string& out, const Component* owner);

inline constexpr ParameterRow<DSP::CustomEQ> kToneEQParameters[] = {
    knob(u"Tone", u"t", &DSP::CustomEQ::setParamTone),
    knob(u"Volume", u"v", &DSP::CustomEQ::setParamLevel, CentredDecibelText),
    knob(u"Frequency", u"f", &DSP::CustomEQ::setParamPitch, ToneEQFrequencyText),
    knob(u"Scoop", u"s", &DSP::CustomEQ::setParamNotch),
};

class ToneEQAU final : public EffectAudio<DSP::CustomEQ, kToneEQParameters> {
public:
    void CreateParameters() override {
        EffectAudio::CreateParameters();
        StampParameters(7, 6, 24, 15, 45);
    }
};

class ToneEQ final : public TypedComponent<kToneEQType, ToneEQAU> {};

} // namespace MV::TAV::COMP
