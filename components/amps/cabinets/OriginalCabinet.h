#pragma once
// The cabinet an amplifier brings: one cabinet heard through two microphones, crossfaded, with its output volume
// (which can learn the level), the air of the room and a stereo switch. Its electrical response goes to the
// amplifiers before it.

#include "components/amps/ChoiceViews.h"
#include "components/amps/cabinets/CabinetAudio.h"
#include "components/framework/ComponentType.h"
#include "dsp/cabinets/MatchedCabinet.h"

namespace MV::TAV::COMP {

// The name of the matched cabinet of that number.
void MatchedCabinetText(float normalised, std::u16string& out, const Component* owner);
// "A 70% / B 30%": how much of each microphone is heard.
void CrossfadeText(float normalised, std::u16string& out, const Component* owner);

// The highest cabinet number an amplifier asks its matched cabinet for.
inline constexpr int kLastMatchedCabinetNumber = 24;

// Both views show the cabinet, the microphone crossfade, the air and the volume with its learn button; the big one
// adds the stereo switch.
inline constexpr ViewBinding kOriginalCabinetMidBindings[] = {
    {20, u"Cabinet"}, {21, u"Crossfade"}, {22, u"Air"}, {23, u"Master Volume"}, {24, u"Learn Volume", Binding::Switch},
};
inline constexpr ViewBinding kOriginalCabinetBigBindings[] = {
    {20, u"Cabinet"},
    {21, u"Crossfade"},
    {22, u"Air"},
    {23, u"Master Volume"},
    {24, u"Learn Volume", Binding::Switch},
    {25, u"Stereo", Binding::Switch},
};
inline constexpr ChoiceMenu kOriginalCabinetChoices[] = {{20, u"Cabinet", kLastMatchedCabinetNumber}};
inline constexpr ViewRow kOriginalCabinetMidView{kOriginalCabinetMidBindings, 10, 11};
inline constexpr ViewRow kOriginalCabinetBigView{kOriginalCabinetBigBindings, 10, 11};
using OriginalCabinetSmallUI = BareView;
using OriginalCabinetMidUI = ChoiceTableView<kOriginalCabinetMidView, kOriginalCabinetChoices, 23>;
using OriginalCabinetBigUI = ChoiceTableView<kOriginalCabinetBigView, kOriginalCabinetChoices, 23>;
inline constexpr ComponentViews kOriginalCabinetViews{.small = &MakeView<OriginalCabinetSmallUI>,
                                                      .mid = &MakeView<OriginalCabinetMidUI>,
                                                      .big = &MakeView<OriginalCabinetBigUI>};

inline constexpr ComponentTypeRow kOriginalCabinetType{.typeId = Component::kMatchedCabinetType,
                                                       .displayName = u"Matched Cabinet",
                                                       .category = u"Amps",
                                                       .cidFileName = u"Matched Cabinet.cid",
                                                       .pictureId = 16,
                                                       .largePictureId = 1381,
                                                       .smallForm = 547,
                                                       .midForm = 546,
                                                       .bigForm = 534,
                                                       .views = &kOriginalCabinetViews};

// The matched cabinet as its parameter rows drive it.
class MatchedCabinetModel final : public DSP::MatchedCabinet {
public:
    static constexpr int kMinimumDb = -21;
    static constexpr int kMaximumDb = 9;

    void SetVolume(float x) { setParamVolume(x); }
    float GetVolume() const { return getVolume(); }
    void SetCrossfade(float x) { setParamCrossfader(x); }
    void SetAir(float x) { setParamAir(x); }
    void SetCabinet(int number) { setParamCabinet(number); }
    void SetStereo(bool on) { setParamStereo(on); }
};

inline constexpr ParameterRow<MatchedCabinetModel> kOriginalCabinetParameters[] = {
    knob(u"Master Volume", u"MV", &MatchedCabinetModel::SetVolume,
         &CabinetVolumeText<MatchedCabinetModel::kMinimumDb, MatchedCabinetModel::kMaximumDb>)
        .ReadBack(&MatchedCabinetModel::GetVolume),
    knob(u"Crossfade", u"c", &MatchedCabinetModel::SetCrossfade, CrossfadeText).Default(0.5f),
    knob(u"Air", u"a", &MatchedCabinetModel::SetAir).Default(0.0f),
    selector(u"Cabinet", u"Cab", &MatchedCabinetModel::SetCabinet, 0, kLastMatchedCabinetNumber, MatchedCabinetText),
    toggle(u"Stereo", u"st", &MatchedCabinetModel::SetStereo).TwoState(),
};

class OriginalCabinetAU final : public ConvolutionCabinetAudio<MatchedCabinetModel, kOriginalCabinetParameters> {
public:
    void CreateParameters() override {
        ComponentAudioBase::CreateParameters();
        AddLearnButton();
        AddRows();
    }
    void SetDefaults() override { SetRowDefaults(); }
};

class OriginalCabinet final : public ConvolutionCabinetComponent<kOriginalCabinetType, OriginalCabinetAU> {};

} // namespace MV::TAV::COMP
