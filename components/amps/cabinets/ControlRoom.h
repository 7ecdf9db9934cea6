#pragma once
// The control room: one multi-microphone cabinet set-up with a mixer of eight microphone channels (fader, pan, mute
// and solo each), the output volume that can learn its level, bass, treble, air and a stereo switch. It starts with
// the first microphone up and the others down. Its electrical response goes to the amplifiers before it.

#include "components/amps/ChoiceViews.h"
#include "components/amps/cabinets/CabinetAudio.h"
#include "components/framework/ComponentType.h"
#include "dsp/cabinets/ControlRoom.h"

namespace MV::TAV::COMP {

// The name of the set-up of that number.
void CabinetSetupText(float normalised, std::u16string& out, const Component* owner);
// A channel fader's gain in decibels, "-inf dB" at the bottom.
void FaderText(float normalised, std::u16string& out, const Component* owner);

inline constexpr int kLastCabinetSetup = DSP::Cabinets::kCabinetSetupCount - 1;

// The normal view is the desk's master section; the big one puts the eight channel strips below it.
inline constexpr ViewBinding kControlRoomMidBindings[] = {
    {20, u"Setup"},
    {21, u"Bass"},
    {22, u"Treble"},
    {23, u"Air"},
    {24, u"Master Volume"},
    {25, u"Learn Volume", Binding::Switch},
    {26, u"Stereo", Binding::Switch},
};
inline constexpr ViewBinding kControlRoomBigBindings[] = {
    {20, u"Setup"},
    {21, u"Bass"},
    {22, u"Treble"},
    {23, u"Air"},
    {24, u"Master Volume"},
    {25, u"Learn Volume", Binding::Switch},
    {26, u"Stereo", Binding::Switch},
    {101, u"Fader 1"},
    {111, u"Pan 1"},
    {121, u"Mute 1", Binding::Switch},
    {131, u"Solo 1", Binding::Switch},
    {102, u"Fader 2"},
    {112, u"Pan 2"},
    {122, u"Mute 2", Binding::Switch},
    {132, u"Solo 2", Binding::Switch},
    {103, u"Fader 3"},
    {113, u"Pan 3"},
    {123, u"Mute 3", Binding::Switch},
    {133, u"Solo 3", Binding::Switch},
    {104, u"Fader 4"},
    {114, u"Pan 4"},
    {124, u"Mute 4", Binding::Switch},
    {134, u"Solo 4", Binding::Switch},
    {105, u"Fader 5"},
    {115, u"Pan 5"},
    {125, u"Mute 5", Binding::Switch},
    {135, u"Solo 5", Binding::Switch},
    {106, u"Fader 6"},
    {116, u"Pan 6"},
    {126, u"Mute 6", Binding::Switch},
    {136, u"Solo 6", Binding::Switch},
    {107, u"Fader 7"},
    {117, u"Pan 7"},
    {127, u"Mute 7", Binding::Switch},
    {137, u"Solo 7", Binding::Switch},
    {108, u"Fader 8"},
    {118, u"Pan 8"},
    {128, u"Mute 8", Binding::Switch},
    {138, u"Solo 8", Binding::Switch},
};
inline constexpr ChoiceMenu kControlRoomChoices[] = {{20, u"Setup", kLastCabinetSetup}};
inline constexpr ViewRow kControlRoomMidView{kControlRoomMidBindings, 10, 11};
inline constexpr ViewRow kControlRoomBigView{kControlRoomBigBindings, 10, 11};

// Each channel has a lamp (control kControlRoomFirstLamp + channel, on the small face and on every strip of the
// desk) that is lit while the channel is heard: a channel of the set-up that is soloed, or, while nothing is
// soloed, one that is not muted.
inline constexpr std::int32_t kControlRoomFirstLamp = 141;
[[nodiscard]] bool IsChannelHeard(const Component& room, int channel);
[[nodiscard]] bool ChangesWhatIsHeard(const ParameterBase& parameter);
void ShowHeardChannels(ComponentUI& view);

template <class Base>
class HeardChannelLamps final : public Base {
public:
    void BindControls() override {
        Base::BindControls();
        ShowHeardChannels(*this);
    }
    void OnParameterChanged(ParameterBase& parameter) override {
        Base::OnParameterChanged(parameter);
        if (ChangesWhatIsHeard(parameter)) ShowHeardChannels(*this);
    }
};

using ControlRoomSmallUI = HeardChannelLamps<BareView>;
using ControlRoomBigUI = HeardChannelLamps<ChoiceTableView<kControlRoomBigView, kControlRoomChoices, 24>>;

using ControlRoomMidUI = ChoiceTableView<kControlRoomMidView, kControlRoomChoices, 24>;
inline constexpr ComponentViews kControlRoomViews{
    .small = &MakeView<ControlRoomSmallUI>, .mid = &MakeView<ControlRoomMidUI>, .big = &MakeView<ControlRoomBigUI>};

inline constexpr ComponentTypeRow kControlRoomType{.typeId = Component::kControlRoomType,
                                                   .displayName = u"Control Room",
                                                   .category = u"Amps",
                                                   .cidFileName = u"ControlRoom.cid",
                                                   .pictureId = 465,
                                                   .largePictureId = 479,
                                                   .smallForm = 93,
                                                   .midForm = 91,
                                                   .bigForm = 86,
                                                   .views = &kControlRoomViews};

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
