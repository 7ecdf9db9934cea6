// What the individual effect types say about themselves beyond the shared properties: their value texts, their
// per-type defaults, their lamps and switches, and the stamps their parameters carry.

#include "support/Rig.h"

#include "components/effects/delays/DelayMan.h"
#include "components/effects/delays/DualDelay.h"
#include "components/effects/delays/GrainDelay.h"
#include "components/effects/delays/PsycheDelayic.h"
#include "components/effects/delays/SpaceTape.h"
#include "components/effects/delays/TQ6Delay.h"
#include "components/effects/distortion/Cat.h"
#include "components/effects/distortion/Demon.h"
#include "components/effects/distortion/Distortion.h"
#include "components/effects/distortion/MeZone.h"
#include "components/effects/distortion/SansAmp.h"
#include "components/effects/distortion/SledgeHammer.h"
#include "components/effects/distortion/Zaduzuzi.h"
#include "components/effects/dynamics/CompPedal.h"
#include "components/effects/dynamics/Limiter.h"
#include "components/effects/dynamics/TubeCompressor.h"
#include "components/effects/dynamics/VolumePedal.h"
#include "components/effects/eq/EQ_Graphic.h"
#include "components/effects/eq/EQ_Param.h"
#include "components/effects/eq/EQ_Shelf.h"
#include "components/effects/eq/ToneEQ.h"
#include "components/effects/fuzz/BigFuzzPsi.h"
#include "components/effects/fuzz/Boosters.h"
#include "components/effects/fuzz/FuzzAce.h"
#include "components/effects/reverbs/FDN28Reverb.h"
#include "components/effects/reverbs/IceVerb.h"
#include "components/effects/reverbs/SpringReverb.h"
#include "components/effects/reverbs/StudioReverb.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace MV::TAV::COMP::Test {
namespace {

struct TextCase {
    int typeId;
    std::u16string shortId;
    float value;
    std::u16string text;
};

TEST(EffectTypeTextTest, ValuesReadInTheirUnits) {
    const TextCase cases[] = {
        {kMeZoneType.typeId, u"D", 1.0f, u"+40.0dB"},
        {kMeZoneType.typeId, u"D", 0.0f, u" +0.0dB"},
        {kMeZoneType.typeId, u"V", 0.25f, u"-10.0dB"},
        {kMeZoneType.typeId, u"B", 1.0f, u"+15.0dB"},
        {kMeZoneType.typeId, u"PB", 0.0f, u"-48.0dB"},
        {kMeZoneType.typeId, u"PT", 0.5f, u"-20.0dB"},
        {kMeZoneType.typeId, u"MF", 0.0f, u" 200 Hz"},
        {kMeZoneType.typeId, u"MF", 0.5f, u"1000 Hz"},
        {kMeZoneType.typeId, u"MF", 1.0f, u"5000 Hz"},
        {kMeZoneType.typeId, u"PM", 0.0f, u" 250 Hz"},
        {kMeZoneType.typeId, u"PM", 0.5f, u" 500 Hz"},
        {kMeZoneType.typeId, u"PM", 1.0f, u"1000 Hz"},
        {kMeZoneType.typeId, u"PQ", 0.3f, u"3.00"},
        {kSansAmpType.typeId, u"A", 0.0f, u"100% Tweed /   0% British"},
        {kSansAmpType.typeId, u"A", 0.25f, u" 50% Tweed /  50% British"},
        {kSansAmpType.typeId, u"A", 0.5f, u"100% British /   0% California"},
        {kSansAmpType.typeId, u"A", 1.0f, u"  0% British / 100% California"},
        {kSansAmpType.typeId, u"MP", 0.5f, u"100% Off-Axis"},
        {kSansAmpType.typeId, u"MP", 0.505f, u"  1% Far"},
        {kSansAmpType.typeId, u"MP", 1.0f, u"100% Far"},
        {kSansAmpType.typeId, u"C", 1.0f, u"on"},
        {kGainBoosterType.typeId, u"B", 0.0f, u" +0.0dB"},
        {kGainBoosterType.typeId, u"B", 1.0f, u"+30.0dB"},
        {kTrebleBoosterType.typeId, u"Bs", 0.75f, u"7.50"},
        {kVolumePedalType.typeId, u"Pd", 0.5f, u"50.0 %"},
        {kVolumePedalType.typeId, u"Min", 0.0f, u"-80.0dB"},
        {kVolumePedalType.typeId, u"Vol", 1.0f, u"+20.0dB"},
        {kLimiterType.typeId, u"Lm", 0.0f, u"-40.0dB"},
        {kLimiterType.typeId, u"R", 0.5f, u"1 s"},
        {kLimiterType.typeId, u"R", 0.0f, u"0.1 s"},
        {kLimiterType.typeId, u"H", 1.0f, u"30 s"},
        {kLimiterType.typeId, u"H", 0.0f, u"0.1 s"},
        {kCompPedalType.typeId, u"V", 0.0f, u"-Inf dB"},
        {kCompPedalType.typeId, u"V", 0.5f, u" +0.0dB"},
        {kCompPedalType.typeId, u"V", 1.0f, u" +6.0dB"},
        {kCompPedalType.typeId, u"A", 0.0f, u"  1.5ms"},
        {kCompPedalType.typeId, u"R", 0.0f, u" 0.10s"},
        {kCompPedalType.typeId, u"T", 0.25f, u"-10.0dB"},
        {kTubeCompressorType.typeId, u"Rt", 0.02f, u"1 : 1"},
        {kTubeCompressorType.typeId, u"Rt", 0.675f, u"20 : 1"},
        {kTubeCompressorType.typeId, u"Th", 0.75f, u"-15 dB"},
        {kTubeCompressorType.typeId, u"Drv", 1.0f, u"60 dB"},
        {kTubeCompressorType.typeId, u"In", 0.0f, u"-48 dB"},
        {kTubeCompressorType.typeId, u"Dyn", 0.5f, u"3"},
        {kEQ_ShelfType.typeId, u"F1", 0.0f, u"  40 Hz"},
        {kEQ_ShelfType.typeId, u"F1", 1.0f, u"2000 Hz"},
        {kEQ_ShelfType.typeId, u"F2", 0.0f, u" 200 Hz"},
        {kEQ_ShelfType.typeId, u"F2", 1.0f, u"10000 Hz"},
        {kEQ_ShelfType.typeId, u"G2", 0.0f, u"-20.0dB"},
        {kEQ_ParamType.typeId, u"F1", 0.0f, u"  20 Hz"},
        {kEQ_ParamType.typeId, u"F2", 1.0f, u"20000 Hz"},
        {kEQ_ParamType.typeId, u"Q1", 0.3f, u"0.30"},
        {kEQ_ParamType.typeId, u"F1", 1.0f, u"20000 Hz"},
        {kEQ_ParamType.typeId, u"Vol", 1.0f, u"+20.0dB"},
        {kEQ_GraphicType.typeId, u"r", 0.0f, u"  1.0dB"},
        {kEQ_GraphicType.typeId, u"r", 1.0f, u" 30.0dB"},
        {kEQ_GraphicType.typeId, u"mi", 0.0f, u"  26 Hz"},
        {kEQ_GraphicType.typeId, u"mi", 1.0f, u" 622 Hz"},
        {kEQ_GraphicType.typeId, u"ma", 0.0f, u"1109 Hz"},
        {kEQ_GraphicType.typeId, u"ma", 1.0f, u"14917 Hz"},
        {kEQ_GraphicType.typeId, u"b1", 0.0f, u"-1.00"},
        {kEQ_GraphicType.typeId, u"b8", 1.0f, u"+1.00"},
        {kToneEQType.typeId, u"v", 0.5f, u" 0 dB"},
        {kToneEQType.typeId, u"v", 0.75f, u"+10 dB"},
        {kToneEQType.typeId, u"v", 0.0f, u"-20 dB"},
        {kToneEQType.typeId, u"f", 0.0f, u"82 Hz"},
        {kToneEQType.typeId, u"f", 1.0f, u"4699 Hz"},
        {kToneEQType.typeId, u"t", 0.25f, u"2.50"},
        {kSpringReverbType.typeId, u"Tm", 0.0f, u"0.1 s"},
        {kSpringReverbType.typeId, u"Tm", 1.0f / 3.0f, u"1 s"},
        {kSpringReverbType.typeId, u"Tm", 1.0f, u"100 s"},
        {kSpringReverbType.typeId, u"Wet", 0.05f, u" 5.0 %"},
        {kStudioReverbType.typeId, u"Tm", 1.0f, u"186 ms"},
        {kStudioReverbType.typeId, u"Chr", 0.5f, u"50.0 %"},
        {kFDN28ReverbType.typeId, u"P", 0.0f, u"General"},
        {kFDN28ReverbType.typeId, u"P", 1.0f, u"Bright"},
        {kFDN28ReverbType.typeId, u"P", 3.0f, u"Shatter"},
        {kFDN28ReverbType.typeId, u"P", 6.0f, u"Strange Localization"},
        {kFDN28ReverbType.typeId, u"P", 7.0f, u"Flutter"},
        {kFDN28ReverbType.typeId, u"O", 0.0f, u"-1.00"},
        {kFDN28ReverbType.typeId, u"E", 0.25f, u"0.25"},
        {kIceVerbType.typeId, u"M", 1.0f, u"100.0 %"},
        {kIceVerbType.typeId, u"C", 0.5f, u"0.50"},
        {kDualDelayType.typeId, u"w", 1.0f, u"+1.00"},
        {kDualDelayType.typeId, u"ll", 0.05f, u" 5.0 %"},
        {kPsycheDelayicType.typeId, u"Dt", 0.5f, u" 0 ct"},
        {kPsycheDelayicType.typeId, u"Dt", 0.51f, u"+1 ct"},
        {kPsycheDelayicType.typeId, u"P", 0.5f, u" 0"},
        {kPsycheDelayicType.typeId, u"P", 0.0f, u"-12"},
        {kPsycheDelayicType.typeId, u"P", 1.0f, u"+12"},
        {kPsycheDelayicType.typeId, u"StT", 0.0f, u"1.00"},
        {kPsycheDelayicType.typeId, u"StT", 1.0f, u"0.50"},
        {kPsycheDelayicType.typeId, u"D", 0.25f, u" 75 % Dry /  25 % Wet"},
        {kGrainDelayType.typeId, u"H", 0.0f, u"  500 Hz"},
        {kGrainDelayType.typeId, u"H", 1.0f, u"20000 Hz"},
        {kGrainDelayType.typeId, u"L", 1.0f, u"500 Hz"},
        {kGrainDelayType.typeId, u"P", 0.0f, u"-48"},
        {kGrainDelayType.typeId, u"N", 1.0f, u"100 ct"},
        {kGrainDelayType.typeId, u"A", 1.0f, u"200 %"},
        {kDelayManType.typeId, u"lvl", 0.5f, u" 0 dB"},
        {kDelayManType.typeId, u"lvl", 0.75f, u"+10 dB"},
        {kDelayManType.typeId, u"m", 1.0f, u"  0 % Dry / 100 % Wet"},
        {kSpaceTapeType.typeId, u"h1", 0.0f, u"0"},
        {kSpaceTapeType.typeId, u"h1", 2.0f, u"2"},
        {kSpaceTapeType.typeId, u"h2", 4.0f, u"4"},
        {kSpaceTapeType.typeId, u"s", 0.5f, u" 5.00"},
    };
    Instance instance;
    for (const TextCase& t : cases) {
        SCOPED_TRACE(std::string(t.shortId.begin(), t.shortId.end()) + " " + std::to_string(t.value));
        std::unique_ptr<Component> c = instance.Make(t.typeId);
        ParameterBase* p = c->GetAudio()->FindParameterById(t.shortId);
        ASSERT_NE(p, nullptr);
        p->SetValueFloat(t.value);
        EXPECT_EQ(p->GetValueText(), t.text);
    }
}

// Texts that the effect formats are told for a component only; without one the text stays as it was.
TEST(EffectTypeTextTest, EffectFormattedTextsNeedTheirComponent) {
    const std::pair<int, std::u16string> cases[] = {
        {kEQ_ParamType.typeId, u"F1"}, {kEQ_ParamType.typeId, u"F2"},  {kDualDelayType.typeId, u"tl"},
        {kTQ6DelayType.typeId, u"T"},  {kGrainDelayType.typeId, u"S"}, {kSpaceTapeType.typeId, u"s"},
        {kDelayManType.typeId, u"vr"},
    };
    Instance instance;
    for (const auto& [typeId, id] : cases) {
        SCOPED_TRACE(typeId);
        std::unique_ptr<Component> c = instance.Make(typeId);
        std::u16string text = u"kept";
        c->GetAudio()->FindParameterById(id)->GetTextFunction()(0.5f, text, nullptr);
        EXPECT_EQ(text, u"kept");
        c->GetAudio()->FindParameterById(id)->GetTextFunction()(0.5f, text, c.get());
        EXPECT_NE(text, u"kept");
    }
}

TEST(EffectTypeDefaultsTest, TheAmpSimulatorsCabinetStartsOnAndComesBackOnAfterAReset) {
    Instance instance;
    std::unique_ptr<Component> c = instance.Make(kSansAmpType.typeId);
    ParameterBase& cab = *c->GetAudio()->FindParameterById(u"CM");
    ParameterBase& clean = *c->GetAudio()->FindParameterById(u"C");
    EXPECT_TRUE(cab.GetValueBool());
    cab.SetValueBool(false);
    clean.SetValueBool(true);
    c->GetAudio()->ResetToDefaults();
    cab.Poll();
    clean.Poll();
    EXPECT_TRUE(cab.GetValueBool());
    EXPECT_FALSE(clean.GetValueBool());
}

// The valve compressor starts as a gentle leveller and comes back to it after a reset.
TEST(EffectTypeDefaultsTest, TheValveCompressorHasDefaultsOfItsOwn) {
    const std::pair<std::u16string, float> defaults[] = {
        {u"Drv", 0.5f},  {u"In", 0.5f},  {u"Th", 0.75f}, {u"Rt", 0.675f}, {u"Kn", 0.25f},
        {u"Dyn", 0.25f}, {u"Att", 0.0f}, {u"Rl", 0.33f}, {u"Out", 0.5f},
    };
    Instance instance;
    std::unique_ptr<Component> c = instance.Make(kTubeCompressorType.typeId);
    for (const auto& [id, v] : defaults)
        EXPECT_FLOAT_EQ(c->GetAudio()->FindParameterById(id)->GetValueFloat(), v);
    for (const auto& [id, v] : defaults)
        c->GetAudio()->FindParameterById(id)->SetValueFloat(0.9f);
    c->GetAudio()->ResetToDefaults();
    for (const auto& [id, v] : defaults) {
        ParameterBase& p = *c->GetAudio()->FindParameterById(id);
        p.Poll();
        EXPECT_FLOAT_EQ(p.GetValueFloat(), v);
    }
    // The meter shows no reduction while the compressor is off.
    const ParameterBase& meter = *c->GetAudio()->FindParameterById(u"mtr");
    EXPECT_FALSE(meter.HasFlag(ParameterFlag::kStored));
    EXPECT_FALSE(meter.HasFlag(ParameterFlag::kAutomatable));
    EXPECT_FLOAT_EQ(meter.GetValueFloat(), 1.0f);
}

struct LampCase {
    int typeId;
    std::u16string shortId;
    bool twoState;
    std::u16string textAtOne;
};

// Lamps are read from the effect, never stored and never offered to the host; the overdrive's is not two-state and
// the high-gain pedal's reads on the ten scale.
TEST(EffectTypeLampTest, LampsAreDisplaysOnly) {
    const LampCase cases[] = {
        {kZaduzuziType.typeId, u"Lmp", false, u"on"}, {kCatType.typeId, u"L", true, u"on"},
        {kDemonType.typeId, u"L", true, u"10.00"},    {kSansAmpType.typeId, u"L", true, u"on"},
        {kBigFuzzPsiType.typeId, u"L", true, u"on"},  {kFuzzAceType.typeId, u"L", true, u"on"},
        {kLimiterType.typeId, u"L", true, u"on"},
    };
    Instance instance;
    for (const LampCase& t : cases) {
        SCOPED_TRACE(t.typeId);
        std::unique_ptr<Component> c = instance.Make(t.typeId);
        const ParameterBase* lamp = c->GetAudio()->FindParameterById(t.shortId);
        ASSERT_NE(lamp, nullptr);
        EXPECT_EQ(lamp->GetLongName(), u"Lamp");
        EXPECT_EQ(lamp->HasFlag(ParameterFlag::kTwoState), t.twoState);
        EXPECT_FALSE(lamp->HasFlag(ParameterFlag::kStored));
        EXPECT_FALSE(lamp->HasFlag(ParameterFlag::kAutomatable));
        std::u16string text;
        lamp->GetTextFunction()(1.0f, text, c.get());
        EXPECT_EQ(text, t.textAtOne);
    }
    for (int typeId : {kDistortionType.typeId, kMeZoneType.typeId, kSledgeHammerType.typeId})
        EXPECT_EQ(instance.Make(typeId)->GetAudio()->FindParameterByName(u"Lamp"), nullptr);
}

TEST(EffectTypeSwitchTest, TheHammersModeIsATwoStepSwitch) {
    Instance instance;
    std::unique_ptr<Component> c = instance.Make(kSledgeHammerType.typeId);
    const ParameterBase& mode = *c->GetAudio()->FindParameterById(u"m");
    EXPECT_TRUE(mode.IsBool());
    EXPECT_TRUE(mode.HasFlag(ParameterFlag::kTwoState | ParameterFlag::kStored | ParameterFlag::kAutomatable));
    EXPECT_EQ(c->GetBigFormNumber(), 0);
}

// a * 100000000 + b * 1000000 + c * 10000 + d * 100 + e, on every parameter of a stamped type, none on the others.
TEST(EffectTypeStampTest, StampedTypesStampEveryParameter) {
    const std::pair<int, std::int32_t> cases[] = {
        {kZaduzuziType.typeId, 0},
        {kDistortionType.typeId, 0},
        {kCatType.typeId, 411161020},
        {kMeZoneType.typeId, 412061016},
        {kDemonType.typeId, 411161022},
        {kSansAmpType.typeId, 411291124},
        {kSledgeHammerType.typeId, 706011506},
        {kBigFuzzPsiType.typeId, 411161021},
        {kFuzzAceType.typeId, 411161018},
        {kTrebleBoosterType.typeId, 0},
        {kGainBoosterType.typeId, 510101234},
        {kVolumePedalType.typeId, 0},
        {kLimiterType.typeId, 0},
        {kCompPedalType.typeId, 502091425},
        {kTubeCompressorType.typeId, 0},
        {kEQ_ShelfType.typeId, 0},
        {kEQ_GraphicType.typeId, 0},
        {kToneEQType.typeId, 706241545},
        {kFDN28ReverbType.typeId, 902051342},
        {kIceVerbType.typeId, 0},
        {kSpaceTapeType.typeId, 701221300},
        {kDelayManType.typeId, 703071920},
        {kDualDelayType.typeId, 0},
        {kGrainDelayType.typeId, 0},
    };
    Instance instance;
    for (const auto& [typeId, stamp] : cases) {
        SCOPED_TRACE(typeId);
        std::unique_ptr<Component> c = instance.Make(typeId);
        for (const auto& p : c->GetAudio()->GetParameters())
            EXPECT_EQ(p->GetVersionStamp(), stamp);
    }
}

// Three types stamp only their input mute, which came a release after their other parameters.
TEST(EffectTypeStampTest, SomeTypesStampOnlyTheirInputMute) {
    const std::pair<int, std::int32_t> cases[] = {
        {kSpringReverbType.typeId, 503021651},
        {kStudioReverbType.typeId, 503021650},
        {kTQ6DelayType.typeId, 503021649},
        {kPsycheDelayicType.typeId, 508121140},
    };
    Instance instance;
    for (const auto& [typeId, stamp] : cases) {
        SCOPED_TRACE(typeId);
        std::unique_ptr<Component> c = instance.Make(typeId);
        for (const auto& p : c->GetAudio()->GetParameters())
            EXPECT_EQ(p->GetVersionStamp(), p->GetShortId() == u"iM" ? stamp : 0);
    }
}

struct DefaultCase {
    int typeId;
    std::vector<std::pair<std::u16string, float>> own; // every other stored parameter starts at 0.5 or off
};

TEST(EffectTypeDefaultsTest, TypesWithDefaultsOfTheirOwnComeBackToThemAfterAReset) {
    const DefaultCase cases[] = {
        {kEQ_ShelfType.typeId, {{u"F1", 0.4f}, {u"F2", 0.6f}}},
        {kEQ_ParamType.typeId, {{u"F1", 0.4f}, {u"F2", 0.6f}}},
        {kStudioReverbType.typeId, {{u"Chr", 1.0f}, {u"L", 1.0f}, {u"Tm", 0.0f}}},
        {kFDN28ReverbType.typeId, {{u"P", 0.0f}}},
        {kDualDelayType.typeId, {{u"c", 0.0f}}},
        {kTQ6DelayType.typeId, {{u"F", 0.0f}, {u"D", 0.0f}, {u"MDt", 0.0f}}},
        {kPsycheDelayicType.typeId, {{u"T", 0.5f}, {u"StT", 0.0f}, {u"Cr", 0.0f}, {u"F", 0.0f}}},
        {kSpaceTapeType.typeId, {{u"h1", 1.0f}, {u"h2", 1.0f}, {u"rv", 0.0f}, {u"dr", 0.0f}}},
        {kDelayManType.typeId, {{u"i", 0.0f}, {u"b", 1.0f}, {u"a", 1.0f}}},
    };
    Instance instance;
    for (const DefaultCase& t : cases) {
        SCOPED_TRACE(t.typeId);
        std::unique_ptr<Component> c = instance.Make(t.typeId);
        auto expected = [&](const ParameterBase& p) {
            for (const auto& [id, v] : t.own)
                if (p.GetShortId() == id) return v;
            return p.IsBool() ? 0.0f : 0.5f;
        };
        auto stored = [](const ParameterBase& p) {
            return p.HasFlag(ParameterFlag::kStored) && p.GetShortId() != u"Pwr";
        };
        for (const auto& p : c->GetAudio()->GetParameters())
            if (stored(*p)) p->SetValueFloat(p->IsBool() ? 1.0f : 0.85f);
        c->GetAudio()->ResetToDefaults();
        for (const auto& p : c->GetAudio()->GetParameters()) {
            if (!stored(*p)) continue;
            p->Poll();
            EXPECT_FLOAT_EQ(p->GetValueFloat(), expected(*p))
                << std::string(p->GetShortId().begin(), p->GetShortId().end());
        }
    }
}

struct FlagCase {
    int typeId;
    std::u16string shortId;
    std::uint32_t set;
    std::uint32_t clear;
};

// Buttons, readouts and mode switches carry the flags that decide how controllers and the host treat them.
TEST(EffectTypeFlagTest, ButtonsReadoutsAndSwitchesCarryTheirFlags) {
    constexpr std::uint32_t kTwo = ParameterFlag::kTwoState, kMomentary = ParameterFlag::kMomentary,
                            kStored = ParameterFlag::kStored, kAuto = ParameterFlag::kAutomatable;
    const FlagCase cases[] = {
        {kDualDelayType.typeId, u"tp", kTwo | kMomentary | kAuto, kStored},
        {kDualDelayType.typeId, u"s", kStored | kAuto, kTwo},
        {kTQ6DelayType.typeId, u"TTap", kTwo | kMomentary, kStored},
        {kTQ6DelayType.typeId, u"TS", kTwo | kStored, 0},
        {kTQ6DelayType.typeId, u"Inv", kTwo | kStored, 0},
        {kPsycheDelayicType.typeId, u"StDt", kTwo | kStored, 0},
        {kGrainDelayType.typeId, u"R", kTwo | kStored, 0},
        {kGrainDelayType.typeId, u"F", kStored | kAuto, kTwo},
        {kSpaceTapeType.typeId, u"tp", kTwo | kMomentary, kStored},
        {kSpaceTapeType.typeId, u"L", 0, kStored | kAuto | kTwo},
        {kSpaceTapeType.typeId, u"tmA", 0, kStored | kAuto},
        {kSpaceTapeType.typeId, u"tmB", 0, kStored | kAuto},
        {kDelayManType.typeId, u"l", 0, kStored | kAuto},
        {kDelayManType.typeId, u"il", kAuto, kStored},
        {kDelayManType.typeId, u"tp", kTwo | kMomentary, kStored},
        {kFDN28ReverbType.typeId, u"F", kTwo | kStored, 0},
        {kFDN28ReverbType.typeId, u"U", kTwo | kStored, 0},
        {kSpringReverbType.typeId, u"iM", kTwo | kStored, 0},
        {kIceVerbType.typeId, u"CASSt", kTwo | kStored, kAuto},
        {kStudioReverbType.typeId, u"Chr", kStored | kAuto, kTwo},
    };
    Instance instance;
    for (const FlagCase& t : cases) {
        SCOPED_TRACE(std::to_string(t.typeId) + " " + std::string(t.shortId.begin(), t.shortId.end()));
        std::unique_ptr<Component> c = instance.Make(t.typeId);
        const ParameterBase* p = c->GetAudio()->FindParameterById(t.shortId);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->GetFlags() & t.set, t.set);
        EXPECT_EQ(p->GetFlags() & t.clear, 0u);
    }
    // The readouts show what the effect reports: the unlit LED never lights, the head readouts are milliseconds.
    std::unique_ptr<Component> man = instance.Make(kDelayManType.typeId);
    EXPECT_EQ(man->GetAudio()->FindParameterById(u"il")->GetValueFloat(), 0.0f);
    std::unique_ptr<Component> tape = instance.Make(kSpaceTapeType.typeId);
    const ParameterBase& timeA = *tape->GetAudio()->FindParameterById(u"tmA");
    EXPECT_GT(timeA.GetValueFloat(), 1.0f);
    EXPECT_FLOAT_EQ(timeA.GetNormalized(), timeA.GetValueFloat() / 9999.0f);
}

} // namespace
} // namespace MV::TAV::COMP::Test
