#pragma once
// The ring and frequency modulator as a rack component: a plain unit with a carrier in a low or a high range and
// its own LFO, whose rate can follow the host's tempo. Its stored state is the common one in both forms: the
// range switch reads back from a chunk as it was written, as it does from XML.

#include "components/effects/common/EffectTexts.h"
#include "components/framework/ComponentAudio.h"
#include "components/framework/ComponentType.h"
#include "dsp/modulation/RingModulator.h"

namespace MV::TAV::COMP {

// The normal view: the ring and FM amounts, the carrier with its range switch, the LFO with its waveform switch and
// the LED; the big one adds the edge and tempo sync.
inline constexpr ViewBinding kRingModulatorMidBindings[] = {
    {24, u"Ring Amount"},
    {8, u"FM Amount"},
    {80, u"HiFreq", Binding::Switch},
    {10, u"Frequency"},
    {12, u"LFO Amount"},
    {79, u"Waveform", Binding::Switch},
    {19, u"LFO Rate"},
    {13, u"LED", Binding::Display},
};
inline constexpr ViewBinding kRingModulatorBigBindings[] = {
    {24, u"Ring Amount"},
    {8, u"FM Amount"},
    {80, u"HiFreq", Binding::Switch},
    {10, u"Frequency"},
    {12, u"LFO Amount"},
    {79, u"Waveform", Binding::Switch},
    {19, u"LFO Rate"},
    {13, u"LED", Binding::Display},
    {17, u"Edge"},
    {23, u"Tempo Sync", Binding::Switch},
};
inline constexpr ViewRow kRingModulatorMidView{kRingModulatorMidBindings, 39, 20};
inline constexpr ViewRow kRingModulatorBigView{kRingModulatorBigBindings, 40, 20};
using RingModulatorSmallUI = BareView;
using RingModulatorMidUI = TableView<kRingModulatorMidView>;
using RingModulatorBigUI = TableView<kRingModulatorBigView>;
inline constexpr ComponentViews kRingModulatorViews{.small = &MakeView<RingModulatorSmallUI>,
                                                    .mid = &MakeView<RingModulatorMidUI>,
                                                    .big = &MakeView<RingModulatorBigUI>};

inline constexpr ComponentTypeRow kRingModulatorType{.typeId = 85000,
                                                     .displayName = u"Ring Modulator",
                                                     .category = u"Mod",
                                                     .cidFileName = u"RingModulator.cid",
                                                     .pictureId = 1361,
                                                     .largePictureId = 1371,
                                                     .smallForm = 541,
                                                     .midForm = 540,
                                                     .bigForm = 535,
                                                     .views = &kRingModulatorViews};

// The carrier in both ranges: the rate of pitch 84 x - 44.5132 (0.625 to 80 Hz) and fifty times it.
void RingModulatorFrequencyText(float normalised, std::u16string& out, const Component* owner);
// The rate of pitch 120 x - 96.3763, 1/32 to 32 Hz; the nearest note value while the owner's "Tempo Sync" is on.
void RingModulatorLfoRateText(float normalised, std::u16string& out, const Component* owner);

inline constexpr ParameterRow<DSP::RingModulator> kRingModulatorParameters[] = {
    toggle(u"Tempo Sync", u"s", &DSP::RingModulator::setParamTempoSync),
    knob(u"Ring Amount", u"rg", &DSP::RingModulator::setParamMix),
    knob(u"FM Amount", u"fm", &DSP::RingModulator::setParamFM),
    toggle(u"HiFreq", u"h", &DSP::RingModulator::setParamMode),
    knob(u"Frequency", u"f", &DSP::RingModulator::setParamFreq, RingModulatorFrequencyText),
    knob(u"LFO Amount", u"a", &DSP::RingModulator::setParamLFOAmount),
    toggle(u"Waveform", u"w", &DSP::RingModulator::setParamWaveform),
    knob(u"LFO Rate", u"r", &DSP::RingModulator::setParamLFORate, RingModulatorLfoRateText),
    lamp(u"LED", u"l", &DSP::RingModulator::displayLfoLamp, PercentText),
    knob(u"Edge", u"e", &DSP::RingModulator::setParamEdge),
};

class RingModulatorAU final : public EffectAudio<DSP::RingModulator, kRingModulatorParameters> {
public:
    void CreateParameters() override {
        EffectAudio::CreateParameters();
        StampParameters(7, 6, 15, 17, 54);
    }
};

class RingModulator final : public TypedComponent<kRingModulatorType, RingModulatorAU> {};

} // namespace MV::TAV::COMP
