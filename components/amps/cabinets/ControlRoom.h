#pragma once
// The control room: one multi-microphone cabinet set-up with a mixer of eight microphone channels (fader, pan, mute
// and solo each), the output volume that can learn its level, bass, treble, air and a stereo switch. It starts with
// the first microphone up and the others down. Its electrical response goes to the amplifiers before it.

#include "components/amps/cabinets/CabinetAudio.h"
#include "components/framework/ComponentType.h"
#include "dsp/cabinets/ControlRoom.h"

namespace MV::TAV::COMP {

// The name of the set-up of that number.
void CabinetSetupText(float normalised, std::u16string& out, const Component* owner);
// A channel fader's gain in decibels, "-inf dB" at the bottom.
void FaderText(float normalised, std::u16string& out, const Component* owner);

inline constexpr ComponentTypeRow kControlRoomType{.typeId = Component::kControlRoomType,
                                                   .displayName = u"Control Room",
                                                   .category = u"Amps",
                                                   .cidFileName = u"ControlRoom.cid",
                                                   .pictureId = 465,
                                                   .largePictureId = 479,
                                                   .smallForm = 93,
                                                   .midForm = 91,
                                                   .bigForm = 86};

// The control room as its parameter rows drive it.
class ControlRoomModel final : public DSP::ControlRoom {
public:
    static constexpr int kMinimumDb = -60;
    static constexpr int kMaximumDb = -10;

    void SetVolume(float x) { setParamVolume(x); }
    float GetVolume() const { return getVolume(); }
    void SetSetup(int number) { setParamSetup(number); }
    void SetBass(float x) { setParamBass(x); }
    void SetTreble(float x) { setParamTreble(x); }
    void SetAir(float x) { setParamAir(x); }
    void SetStereo(bool on) { setParamStereo(on); }
};

inline constexpr int kLastCabinetSetup = DSP::Cabinets::kCabinetSetupCount - 1;

inline constexpr ParameterRow<ControlRoomModel> kControlRoomSetupRow[] = {
    selector(u"Setup", u"Set", &ControlRoomModel::SetSetup, 0, kLastCabinetSetup, CabinetSetupText),
};

inline constexpr ParameterRow<ControlRoomModel> kControlRoomParameters[] = {
    knob(u"Master Volume", u"MV", &ControlRoomModel::SetVolume,
         &CabinetVolumeText<ControlRoomModel::kMinimumDb, ControlRoomModel::kMaximumDb>)
        .ReadBack(&ControlRoomModel::GetVolume),
    knob(u"Bass", u"B", &ControlRoomModel::SetBass, CabinetToneText),
    knob(u"Treble", u"T", &ControlRoomModel::SetTreble, CabinetToneText),
    knob(u"Air", u"a", &ControlRoomModel::SetAir).Default(0.0f),
    toggle(u"Stereo", u"st", &ControlRoomModel::SetStereo).TwoState(),
};

// "Setup", then "Fader n", "Pan n", "Mute n" and "Solo n" for n = 1 .. 8, "Learn Volume", and the rows above.
class ControlRoomAU final : public ConvolutionCabinetAudio<ControlRoomModel, kControlRoomParameters> {
public:
    static constexpr int kChannels = DSP::ControlRoom::kChannels;
    static constexpr float kFirstFader = 1.0f; // the microphone that starts up

    ControlRoomAU();
    void CreateParameters() override;
    void SetDefaults() override;

private:
    struct Channel {
        IndexedAdaptor<float, DSP::ControlRoom> fader, pan;
        IndexedAdaptor<bool, DSP::ControlRoom> mute, solo;
    };
    Channel channels[kChannels];
    ParameterTableAdaptors<MonoTarget<ControlRoomModel>, ControlRoomModel, 1> setup{kControlRoomSetupRow};
};

class ControlRoom final : public ConvolutionCabinetComponent<kControlRoomType, ControlRoomAU> {};

} // namespace MV::TAV::COMP
