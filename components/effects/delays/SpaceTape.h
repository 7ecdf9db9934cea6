#pragma once
// The multi-head tape echo as a rack component: a plain unit with two playback heads, tape speed, a spring reverb,
// tape character controls and three readouts (drive lamp, the delay of each head in milliseconds). Its tap tempo
// is worked out here rather than in the effect: a tapped interval picks the head and the speed that give it, and
// sets the three parameters as a turn of their knobs would.

#include "components/effects/common/EffectTexts.h"
#include "components/effects/delays/DelayTexts.h"
#include "components/framework/ComponentAudio.h"
#include "components/framework/ComponentType.h"
#include "dsp/delays/SpaceTape.h"
#include "dsp/time/TempoTap.h"

#include <cstdint>

namespace MV::TAV::COMP {

// The deck: its reels beside the control panel. The heads' switches with the delay each head gives, the speed with
// the tap button under it, feedback, echo and reverb levels, the tone, the drive lamp and the two mutes. The big
// view adds the tempo sync and, below, the tape's character and the spring.
inline constexpr ViewBinding kSpaceTapeMidBindings[] = {
    {19, u"Head A"},
    {13, u"Head B"},
    {21, u"Speed"},
    {14, u"Feedback"},
    {22, u"Bass"},
    {11, u"Treble"},
    {25, u"Echo Volume"},
    {31, u"Reverb Volume"},
    {54, u"Lamp", Binding::Display},
    {3, u"Tap Tempo", Binding::Switch},
    {16, u"Input Mute", Binding::Switch},
    {18, u"Dry Mute", Binding::Switch},
    {7, u"TimeA", Binding::Display},
    {8, u"TimeB", Binding::Display},
};
inline constexpr ViewBinding kSpaceTapeBigBindings[] = {
    {19, u"Head A"},
    {13, u"Head B"},
    {21, u"Speed"},
    {11, u"Feedback"},
    {22, u"Bass"},
    {7, u"Treble"},
    {25, u"Echo Volume"},
    {31, u"Reverb Volume"},
    {43, u"Lamp", Binding::Display},
    {40, u"Tape Bass"},
    {15, u"Tape Treble"},
    {42, u"Dropouts"},
    {41, u"Noise"},
    {20, u"Warble"},
    {33, u"Headroom"},
    {34, u"Acceleration"},
    {36, u"Head Mix"},
    {37, u"Stereo"},
    {38, u"Reverb Time"},
    {39, u"Spring Length"},
    {3, u"Tap Tempo", Binding::Switch},
    {16, u"Input Mute", Binding::Switch},
    {18, u"Dry Mute", Binding::Switch},
    {14, u"Tempo Sync", Binding::Switch},
    {6, u"TimeA", Binding::Display},
    {8, u"TimeB", Binding::Display},
};
inline constexpr ViewRow kSpaceTapeMidView{kSpaceTapeMidBindings, 30, 5};
inline constexpr ViewRow kSpaceTapeBigView{kSpaceTapeBigBindings, 30, 5};
using SpaceTapeSmallUI = BareView;
using SpaceTapeMidUI = TableView<kSpaceTapeMidView>;
using SpaceTapeBigUI = TableView<kSpaceTapeBigView>;
inline constexpr ComponentViews kSpaceTapeViews{
    .small = &MakeView<SpaceTapeSmallUI>, .mid = &MakeView<SpaceTapeMidUI>, .big = &MakeView<SpaceTapeBigUI>};

inline constexpr ComponentTypeRow kSpaceTapeType{.typeId = 78000,
                                                 .displayName = u"Tape Echo",
                                                 .category = u"Reverb & Delay",
                                                 .cidFileName = u"Tape Echo.cid",
                                                 .pictureId = 1362,
                                                 .largePictureId = 1373,
                                                 .smallForm = 478,
                                                 .midForm = 479,
                                                 .bigForm = 473,
                                                 .views = &kSpaceTapeViews};

inline constexpr int kTapeHeads = 4;          // heads 1..4; 0 is no head
inline constexpr int kTapeHeadReadout = 9999; // the head readouts' range, in milliseconds

using TapeData = DSP::SpaceTape;
inline constexpr ParameterRow<TapeData> kSpaceTapeParameters[] = {
    toggle(u"Tempo Sync", u"ts", &TapeData::setParamSync),
    selector(u"Head A", u"h1", &TapeData::setParamHead1, 0, kTapeHeads, SpaceTapeHeadText).Default(1.0f),
    selector(u"Head B", u"h2", &TapeData::setParamHead2, 0, kTapeHeads, SpaceTapeHeadText).Default(1.0f),
    knob(u"Speed", u"s", &TapeData::setParamSpeed, SpaceTapeSpeedText).ReadBack(&TapeData::getParamSpeed),
    knob(u"Feedback", u"f", &TapeData::setParamFeedback),
    knob(u"Bass", u"b", &TapeData::setParamBass),
    knob(u"Treble", u"t", &TapeData::setParamTreble),
    knob(u"Echo Volume", u"ev", &TapeData::setParamEcho),
    knob(u"Reverb Volume", u"rv", &TapeData::setParamReverb).Default(0.0f),
};
// After the tap button.
inline constexpr ParameterRow<TapeData> kSpaceTapeMoreParameters[] = {
    toggle(u"Input Mute", u"im", &TapeData::setParamInMute),
    toggle(u"Dry Mute", u"dm", &TapeData::setParamDryMute),
    lamp(u"Lamp", u"L", &TapeData::displayDriveLamp),
    knob(u"Tape Bass", u"tb", &TapeData::setParamTapeBass),
    knob(u"Tape Treble", u"tt", &TapeData::setParamTapeTreble),
    knob(u"Dropouts", u"dr", &TapeData::setParamDropouts).Default(0.0f),
    knob(u"Noise", u"n", &TapeData::setParamNoise),
    knob(u"Warble", u"w", &TapeData::setParamWarble),
    knob(u"Headroom", u"h", &TapeData::setParamHeadroom),
    knob(u"Acceleration", u"a", &TapeData::setParamAcceleration),
    knob(u"Head Mix", u"hm", &TapeData::setParamHeadMix),
    knob(u"Stereo", u"st", &TapeData::setParamStereo),
    knob(u"Reverb Time", u"rt", &TapeData::setParamRevTime),
    knob(u"Spring Length", u"sl", &TapeData::setParamSprLen),
    // The value edits show the number; the text is what the host would see, were they offered to it.
    lamp(u"TimeA", u"tmA", &TapeData::getHeadADelay).Span(0, kTapeHeadReadout),
    lamp(u"TimeB", u"tmB", &TapeData::getHeadBDelay).Span(0, kTapeHeadReadout),
};

class SpaceTapeAU final : public ComponentAudio<TapeData> {
public:
    void CreateParameters() override;
    void SetDefaults() override;

    // A tap at `milliseconds` of the tap clock. From the second tap of a series on, the average interval I picks
    // head 1 up to 240 ms (I at least 60), head 2 up to 480 ms and head 4 above (I at most 960), and the speed s
    // at which that head delays by I: head H delays by H x 60 ms x 4^(1 - s).
    void TapAt(std::uint64_t milliseconds);

private:
    // "Tap Tempo": a press taps on the thread that presses it.
    class TapAdaptor final : public ValueAdaptor<bool> {
    public:
        explicit TapAdaptor(SpaceTapeAU& u)
            : owner(u) {}
        float ToNormalized(bool v) const override { return v ? 1.0f : 0.0f; }
        bool FromNormalized(float n) const override { return RoundToInt(n) != 0; }
        void Set(ComponentAudioBase& unit, ParameterBase& parameter, bool value, bool apply) override {
            ValueAdaptor<bool>::Set(unit, parameter, value, apply);
            if (value) owner.TapAt(DSP::TempoTap::NowMilliseconds());
        }

    private:
        SpaceTapeAU& owner;
    };

    // A series ends after a minute without a tap.
    DSP::TempoTap tap{1};
    TapAdaptor tapAdaptor{*this};
    ParameterTableAdaptors<MonoTarget<TapeData>, TapeData, std::size(kSpaceTapeParameters)> first{kSpaceTapeParameters};
    ParameterTableAdaptors<MonoTarget<TapeData>, TapeData, std::size(kSpaceTapeMoreParameters)> more{
        kSpaceTapeMoreParameters};
};

class SpaceTape final : public TypedComponent<kSpaceTapeType, SpaceTapeAU> {};

} // namespace MV::TAV::COMP
