#pragma once
// The bucket-brigade delay as a rack component: a plain unit with level, feedback, mix, delay, chorus or vibrato
// modulation, tone, tap tempo, an input mute and a drive LED. The delay and the two rates read back from the
// effect, so a tapped time shows on the knob and goes into the stored state.

#include "components/effects/common/EffectTexts.h"
#include "components/effects/delays/DelayTexts.h"
#include "components/effects/delays/TapButton.h"
#include "components/framework/ComponentAudio.h"
#include "components/framework/ComponentType.h"
#include "dsp/delays/MemoryMan.h"

#include <bit>
#include <cstdint>

namespace MV::TAV::COMP {

// A pedal: level, mix, feedback, the delay and the modulation's intensity, the chorus or vibrato switch and the drive
// LED, tap and the input mute. The big view adds the tone, the compander's acceleration, the two rates and the
// sync switches.
inline constexpr ViewBinding kDelayManMidBindings[] = {
    {13, u"Level"},
    {7, u"Feedback"},
    {11, u"Mix"},
    {22, u"Delay"},
    {17, u"Intensity"},
    {63, u"LED", Binding::Display},
    {12, u"Chorus Vibrato", Binding::Switch},
    {30, u"Tap Time", Binding::Switch},
    {48, u"Input Mute", Binding::Switch},
};
inline constexpr ViewBinding kDelayManBigBindings[] = {
    {13, u"Level"},
    {7, u"Feedback"},
    {11, u"Mix"},
    {22, u"Delay"},
    {17, u"Intensity"},
    {63, u"LED", Binding::Display},
    {31, u"Treble"},
    {42, u"Bass"},
    {20, u"Acceleration"},
    {15, u"Chorus Rate"},
    {23, u"Vibrato Rate"},
    {12, u"Chorus Vibrato", Binding::Switch},
    {25, u"Tap Time", Binding::Switch},
    {47, u"Input Mute", Binding::Switch},
    {14, u"Delay Sync", Binding::Switch},
    {49, u"Tempo Sync", Binding::Switch},
};
inline constexpr ViewRow kDelayManMidView{kDelayManMidBindings, 31, 5};
inline constexpr ViewRow kDelayManBigView{kDelayManBigBindings, 30, 5};
using DelayManSmallUI = BareView;
using DelayManMidUI = TableView<kDelayManMidView>;
using DelayManBigUI = TableView<kDelayManBigView>;
inline constexpr ComponentViews kDelayManViews{
    .small = &MakeView<DelayManSmallUI>, .mid = &MakeView<DelayManMidUI>, .big = &MakeView<DelayManBigUI>};

inline constexpr ComponentTypeRow kDelayManType{.typeId = 82000,
                                                .displayName = u"Delay Man",
                                                .category = u"Reverb & Delay",
                                                .cidFileName = u"Delay Man.cid",
                                                .pictureId = 1358,
                                                .largePictureId = 1368,
                                                .smallForm = 507,
                                                .midForm = 506,
                                                .bigForm = 501,
                                                .views = &kDelayManViews};

using DelayManData = DSP::MemoryMan;
inline constexpr ParameterRow<DelayManData> kDelayManParameters[] = {
    toggle(u"Delay Sync", u"s", &DelayManData::setParamSyncDelay),
    toggle(u"Tempo Sync", u"sl", &DelayManData::setParamSyncLfo),
    knob(u"Level", u"lvl", &DelayManData::setParamLevel, CentredDecibelText),
    knob(u"Feedback", u"f", &DelayManData::setParamFeedback, PercentText),
    knob(u"Mix", u"m", &DelayManData::setParamDryWet, DelayMixText),
    knob(u"Delay", u"d", &DelayManData::setParamDelayTime, DelayManTimeText).ReadBack(&DelayManData::getParamDelayTime),
    knob(u"Intensity", u"i", &DelayManData::setParamChorVibIntens, PercentText).Default(0.0f),
    toggle(u"Chorus Vibrato", u"cv", &DelayManData::setParamChorVib),
    lamp(u"LED", u"l", &DelayManData::getDriveLamp, PercentText),
    lamp(u"LED Inactive", u"il", &DelayManData::getDummy, PercentText),
    knob(u"Treble", u"t", &DelayManData::setParamBandwidth),
    knob(u"Bass", u"b", &DelayManData::setParamBass).Default(1.0f),
    knob(u"Acceleration", u"a", &DelayManData::setParamAcceleration).Default(1.0f),
    knob(u"Chorus Rate", u"cr", &DelayManData::setParamChorusRate, DelayManChorusRateText)
        .ReadBack(&DelayManData::getParamChorusRate),
    knob(u"Vibrato Rate", u"vr", &DelayManData::setParamVibratoRate, DelayManVibratoRateText)
        .ReadBack(&DelayManData::getParamVibratoRate),
    tapButton(u"Tap Time", u"tp", &DelayManData::onTap),
    toggle(u"Input Mute", u"mt", &DelayManData::setParamInMute),
};

class DelayManAU final : public EffectAudio<DelayManData, kDelayManParameters> {
public:
    void CreateParameters() override {
        EffectAudio::CreateParameters();
        StampParameters(7, 3, 7, 19, 20);
        // The unlit LED stays offered to controllers, as it always was; it never changes.
        FindParameterById(u"il")->SetFlags(ParameterFlag::kAutomatable);
    }

private:
    // The displays read the delay, the two rates and the drive lamp back from the effect (the unlit LED never
    // changes): while all four keep their bit patterns, they show what they showed.
    bool DisplaysMayHaveChanged() override {
        const Shown now{std::bit_cast<std::uint32_t>(data.getParamDelayTime()),
                        std::bit_cast<std::uint32_t>(data.getParamChorusRate()),
                        std::bit_cast<std::uint32_t>(data.getParamVibratoRate()),
                        std::bit_cast<std::uint32_t>(data.getDriveLamp())};
        const bool changed = !(now == shown);
        shown = now;
        return changed;
    }

    struct Shown {
        std::uint32_t delay = 0, chorusRate = 0, vibratoRate = 0, lamp = 0;
        bool operator==(const Shown&) const = default;
    };
    // Audio thread: the bit patterns that the last publish read.
    Shown shown;
};

class DelayMan final : public TypedComponent<kDelayManType, DelayManAU> {};

} // namespace MV::TAV::COMP
