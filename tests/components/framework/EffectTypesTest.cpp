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
#include "components/effects/filters/AutoFilter.h"
#include "components/effects/filters/ProFilter.h"
#include "components/effects/filters/Wahs.h"
#include "components/effects/fuzz/BigFuzzPsi.h"
#include "components/effects/fuzz/Boosters.h"
#include "components/effects/fuzz/FuzzAce.h"
#include "components/effects/modulation/ElectricLady.h"
#include "components/effects/modulation/Ensemble.h"
#include "components/effects/modulation/FlangerTC.h"
#include "components/effects/modulation/ModulationTexts.h"
#include "components/effects/modulation/OrangePhaser.h"
#include "components/effects/modulation/PhaserBT.h"
#include "components/effects/modulation/RingModulator.h"
#include "components/effects/modulation/Rotator.h"
#include "components/effects/modulation/Tremolo.h"
#include "components/effects/pitch/Oktaver.h"
#include "components/effects/pitch/PicoSynth.h"
#include "components/effects/pitch/Whammy.h"
#include "components/effects/reverbs/FDN28Reverb.h"
#include "components/effects/reverbs/IceVerb.h"
#include "components/effects/reverbs/SpringReverb.h"
#include "components/effects/reverbs/StudioReverb.h"
#include "gp/storage/Stream.h"
#include "gp/xml/XmlDocument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace MV::TAV::COMP::Test {
namespace {

// One row of the text table: the parameter shortId of a fresh component of type typeId is set to
// value and must then read as text. The value is in the parameter's own terms, so a selector takes
// its whole position, as in 3.0f for "Shatter", and not a fraction of its travel.
struct TextCase {
    int typeId;
    std::u16string shortId;
    float value;
    std::u16string text;
};

// Sets each parameter through SetValueFloat and reads it back through GetValueText, so a row
// covers the stored value and the formatter together. Its counterpart further down,
// PositionsReadInTheirUnits, goes in through SetNormalized instead.
TEST(EffectTypeTextTest, ValuesReadInTheirUnits) {
    // Padding is part of the expected text: " +0.0dB" has a leading space so that it lines up with
    // "+40.0dB", and "  40 Hz" grows to "10000 Hz" when four digits are not enough. Several rows
    // pin the curve as well as the ends: MF reads 200, 1000 and 5000 Hz at 0, 0.5 and 1, a factor
    // of five for each half, while v of the tone EQ fits 40 * value - 20, so 0.75 gives +10 dB.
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
        // The trace names the row in a failure message. Copying the ids character by character
        // from char16_t to char works because the ids in the table are plain ASCII.
        SCOPED_TRACE(std::string(t.shortId.begin(), t.shortId.end()) + " " + std::to_string(t.value));
        // A new component for each row keeps a value set by one row from colouring the text of the
        // next, which matters where a text also depends on another parameter.
        std::unique_ptr<Component> c = instance.Make(t.typeId);
        ParameterBase* p = c->GetAudio()->FindParameterById(t.shortId);
        // The pointer is used on the next line, so the check has to be a fatal one. It leaves the
        // whole test at the first unknown id, and the rows after it are then not run.
        ASSERT_NE(p, nullptr);
        p->SetValueFloat(t.value);
        EXPECT_EQ(p->GetValueText(), t.text);
    }
}

// Texts that the effect formats are told for a component only; without one the text stays as it was.
TEST(EffectTypeTextTest, EffectFormattedTextsNeedTheirComponent) {
    // Only ids whose text function needs the component belong here; a formatter that works from
    // the value alone would overwrite the text on the first call and fail the row.
    const std::pair<int, std::u16string> cases[] = {
        {kEQ_ParamType.typeId, u"F1"}, {kEQ_ParamType.typeId, u"F2"},  {kDualDelayType.typeId, u"tl"},
        {kTQ6DelayType.typeId, u"T"},  {kGrainDelayType.typeId, u"S"}, {kSpaceTapeType.typeId, u"s"},
        {kDelayManType.typeId, u"vr"},
    };
    Instance instance;
    for (const auto& [typeId, id] : cases) {
        SCOPED_TRACE(typeId);
        std::unique_ptr<Component> c = instance.Make(typeId);
        // A marker that no formatter is expected to produce, so an untouched string can be told
        // from one that was cleared or rewritten.
        std::u16string text = u"kept";
        // The text function is called directly with a null component. It has to accept that and
        // leave its output argument alone, not clear it.
        c->GetAudio()->FindParameterById(id)->GetTextFunction()(0.5f, text, nullptr);
        EXPECT_EQ(text, u"kept");
        // The same string is passed again, still holding the marker. The call with a component
        // must replace it; what it is replaced with is left to the text tables.
        c->GetAudio()->FindParameterById(id)->GetTextFunction()(0.5f, text, c.get());
        EXPECT_NE(text, u"kept");
    }
}

// Works on two switches with opposite defaults, CM on and C off, so a reset that simply turned all
// switches on or all of them off would fail on one of them.
TEST(EffectTypeDefaultsTest, TheAmpSimulatorsCabinetStartsOnAndComesBackOnAfterAReset) {
    Instance instance;
    std::unique_ptr<Component> c = instance.Make(kSansAmpType.typeId);
    ParameterBase& cab = *c->GetAudio()->FindParameterById(u"CM");
    ParameterBase& clean = *c->GetAudio()->FindParameterById(u"C");
    EXPECT_TRUE(cab.GetValueBool());
    // Both switches are moved away from their defaults first; otherwise the checks after the reset
    // would pass even if the reset did nothing.
    cab.SetValueBool(false);
    clean.SetValueBool(true);
    c->GetAudio()->ResetToDefaults();
    // The reset is made on the audio component as a whole, and the parameters are polled before
    // they are read, so the checks see the values that polling brings back from the effect.
    cab.Poll();
    clean.Poll();
    EXPECT_TRUE(cab.GetValueBool());
    EXPECT_FALSE(clean.GetValueBool());
}

// The valve compressor starts as a gentle leveller and comes back to it after a reset.
TEST(EffectTypeDefaultsTest, TheValveCompressorHasDefaultsOfItsOwn) {
    // Values as the parameters hold them, not as they read. The text table above gives two of them
    // in their units: 0.675 for Rt is "20 : 1" and 0.75 for Th is "-15 dB".
    const std::pair<std::u16string, float> defaults[] = {
        {u"Drv", 0.5f},  {u"In", 0.5f},  {u"Th", 0.75f}, {u"Rt", 0.675f}, {u"Kn", 0.25f},
        {u"Dyn", 0.25f}, {u"Att", 0.0f}, {u"Rl", 0.33f}, {u"Out", 0.5f},
    };
    Instance instance;
    std::unique_ptr<Component> c = instance.Make(kTubeCompressorType.typeId);
    // The first pass checks the freshly made unit, before anything has been set, so the starting
    // values and the values after a reset are held to the same table.
    for (const auto& [id, v] : defaults)
        EXPECT_FLOAT_EQ(c->GetAudio()->FindParameterById(id)->GetValueFloat(), v);
    // 0.9 is none of the defaults in the table, so a parameter that the reset leaves out still
    // holds 0.9 at the end and fails its check.
    for (const auto& [id, v] : defaults)
        c->GetAudio()->FindParameterById(id)->SetValueFloat(0.9f);
    c->GetAudio()->ResetToDefaults();
    for (const auto& [id, v] : defaults) {
        ParameterBase& p = *c->GetAudio()->FindParameterById(id);
        // Without this poll the comparison below could look at a value the parameter held before
        // the reset reached it.
        p.Poll();
        EXPECT_FLOAT_EQ(p.GetValueFloat(), v);
    }
    // The meter shows no reduction while the compressor is off.
    const ParameterBase& meter = *c->GetAudio()->FindParameterById(u"mtr");
    // A readout must be neither saved nor automated: its value comes from the effect, and a stored
    // or automated one would compete with that. A full 1.0 is its resting position, the reverse of
    // a meter that rests at zero.
    EXPECT_FALSE(meter.HasFlag(ParameterFlag::kStored));
    EXPECT_FALSE(meter.HasFlag(ParameterFlag::kAutomatable));
    EXPECT_FLOAT_EQ(meter.GetValueFloat(), 1.0f);
}

// One row of the lamp table. textAtOne is what the lamp's text function gives for 1.0, which is
// how the table tells lamps that read "on" from those on a ten scale and those in percent.
struct LampCase {
    int typeId;
    std::u16string shortId;
    bool twoState;
    std::u16string textAtOne;
    // The default initialiser lets most rows leave the name out; only the three lamps called "LED"
    // give a fifth value. It has to stay the last member for the shorter rows to keep working.
    std::u16string longName = u"Lamp";
};

// Lamps are read from the effect, never stored and never offered to the host; the overdrive's is not two-state and
// the high-gain pedal's reads on the ten scale. The LFO lamps named "LED" read in percent and have one step.
TEST(EffectTypeLampTest, LampsAreDisplaysOnly) {
    const LampCase cases[] = {
        {kZaduzuziType.typeId, u"Lmp", false, u"on"},
        {kCatType.typeId, u"L", true, u"on"},
        {kDemonType.typeId, u"L", true, u"10.00"},
        {kSansAmpType.typeId, u"L", true, u"on"},
        {kBigFuzzPsiType.typeId, u"L", true, u"on"},
        {kFuzzAceType.typeId, u"L", true, u"on"},
        {kLimiterType.typeId, u"L", true, u"on"},
        {kFlangerTCType.typeId, u"L", true, u"on"},
        {kEnsembleType.typeId, u"L", true, u"on"},
        {kPhaserBTType.typeId, u"Lm", true, u"on"},
        {kTremoloType.typeId, u"Lmp", true, u"10.00"},
        {kElectricLadyType.typeId, u"l", false, u"100.0 %", u"LED"},
        {kOrangePhaserType.typeId, u"l", false, u"100.0 %", u"LED"},
        {kRingModulatorType.typeId, u"l", false, u"100.0 %", u"LED"},
    };
    Instance instance;
    for (const LampCase& t : cases) {
        SCOPED_TRACE(t.typeId);
        std::unique_ptr<Component> c = instance.Make(t.typeId);
        const ParameterBase* lamp = c->GetAudio()->FindParameterById(t.shortId);
        ASSERT_NE(lamp, nullptr);
        // The long name is checked as well as the id because the ids differ from type to type
        // (Lmp, L, Lm, l), while a lookup by name, like the one at the end of this test, relies on
        // the name being the same.
        EXPECT_EQ(lamp->GetLongName(), t.longName);
        EXPECT_EQ(lamp->HasFlag(ParameterFlag::kTwoState), t.twoState);
        EXPECT_FALSE(lamp->HasFlag(ParameterFlag::kStored));
        EXPECT_FALSE(lamp->HasFlag(ParameterFlag::kAutomatable));
        std::u16string text;
        // The text function is given 1.0 directly instead of setting the lamp, since a lamp's
        // value belongs to the effect. The component is passed along because some text functions
        // write nothing without it.
        lamp->GetTextFunction()(1.0f, text, c.get());
        EXPECT_EQ(text, t.textAtOne);
    }
    // These three distortion types have no lamp at all, so the lookup by name must come back null.
    // Giving one of them a lamp means moving it from this list into the table above.
    for (int typeId : {kDistortionType.typeId, kMeZoneType.typeId, kSledgeHammerType.typeId})
        EXPECT_EQ(instance.Make(typeId)->GetAudio()->FindParameterByName(u"Lamp"), nullptr);
}

// IsBool is checked apart from the flags because the two are used separately: the reset test near
// the end of these cases picks its fallback of 0 or 0.5 by IsBool, not by kTwoState.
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
    // A 0 means that the type carries no stamp, and it is checked like any other value. The
    // largest stamp here, 902051342, is well inside std::int32_t, which ends at 2147483647.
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
        {kFlangerTCType.typeId, 0},
        {kElectricLadyType.typeId, 601040929},
        {kOrangePhaserType.typeId, 601131310},
        {kPhaserBTType.typeId, 0},
        {kRotatorType.typeId, 0},
        {kTremoloType.typeId, 0},
        {kRingModulatorType.typeId, 706151754},
        {kOktaverType.typeId, 0},
        {kWhammyType.typeId, 0},
        {kPicoSynthType.typeId, 601271415},
        {kProFilterType.typeId, 510121225},
        {kAutoFilterType.typeId, 412221617},
        {kWahType.typeId, 0},
        {kCryBabyType.typeId, 510051008},
        {kVoxWahWahType.typeId, 511051018},
        {kTalkWahType.typeId, 0},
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
        // The loop covers the full parameter list of the type, switches and readouts included. A
        // parameter added to a stamped type therefore needs the same stamp, or the type has to
        // move to one of the tests that allow for a mixture.
        for (const auto& p : c->GetAudio()->GetParameters())
            EXPECT_EQ(p->GetVersionStamp(), stamp);
    }
}

// Like TextCase, but normalised is a position on the knob's travel from 0 to 1 and is applied with
// SetNormalized. The parameter turns it into its own range first, so 0.5 on the phaser's n reads
// "5", halfway between "2" and "8".
struct KnobTextCase {
    int typeId;
    std::u16string shortId;
    float normalised;
    std::u16string text;
    std::u16string syncId = {}; // a switch turned on first, for texts that read it
};

// The texts of the modulation, pitch, filter and wah types, for a knob's position; a rate reads as a note value
// while its type's sync switch is on.
TEST(EffectTypeTextTest, PositionsReadInTheirUnits) {
    // Two rows may share a position and differ only in syncId: Rt at 0.5 reads "1.00 Hz" when free
    // and "1/2" with Sy on, since one cycle a second lasts two beats at 120 beats a minute. Rt
    // also shows a curved range, 0.10 Hz at 0 and ten times that at 0.5. The rotator's B counts
    // from the middle: 0.25 is half of the way to the left end and reads " 50 Bass", while the
    // ends and the centre read as words alone.
    const KnobTextCase cases[] = {
        {kFlangerTCType.typeId, u"Rt", 0.5f, u"1.00 Hz"},
        {kFlangerTCType.typeId, u"Rt", 0.5f, u"1/2", u"Sy"},
        {kFlangerTCType.typeId, u"Rt", 0.0f, u"0.10 Hz"},
        {kFlangerTCType.typeId, u"Mode", 1.0f, u"Flanger"},
        {kFlangerTCType.typeId, u"Mode", 0.5f, u"Pitch Modulation"},
        {kFlangerTCType.typeId, u"Mode", 0.0f, u"Chorus"},
        {kFlangerTCType.typeId, u"Int", 0.5f, u"3.00"},
        {kEnsembleType.typeId, u"VR", 0.0f, u"3.2 Hz"},
        {kEnsembleType.typeId, u"VR", 1.0f, u"11.6 Hz"},
        {kEnsembleType.typeId, u"Md", 1.0f, u"Vibrato"},
        {kEnsembleType.typeId, u"Mx", 0.25f, u"25.0 %"},
        {kElectricLadyType.typeId, u"o", 0.5f, u" +0 deg"},
        {kElectricLadyType.typeId, u"o", 0.0f, u"-180 deg"},
        {kElectricLadyType.typeId, u"o", 1.0f, u"+180 deg"},
        {kElectricLadyType.typeId, u"x", 0.25f, u" 75 % Dry /  25 % Wet"},
        {kOrangePhaserType.typeId, u"n", 0.5f, u"5"},
        {kOrangePhaserType.typeId, u"n", 0.0f, u"2"},
        {kOrangePhaserType.typeId, u"n", 1.0f, u"8"},
        {kPhaserBTType.typeId, u"Not", 0.0f, u"1"},
        {kPhaserBTType.typeId, u"Not", 1.0f, u"5"},
        {kPhaserBTType.typeId, u"CS", 0.0f, u"Low"},
        {kPhaserBTType.typeId, u"CS", 1.0f, u"High"},
        {kPhaserBTType.typeId, u"Rot", 0.5f, u" +0 deg"},
        {kRotatorType.typeId, u"B", 0.5f, u"Center"},
        {kRotatorType.typeId, u"B", 0.25f, u" 50 Bass"},
        {kRotatorType.typeId, u"B", 0.75f, u" 50 Treble"},
        {kRotatorType.typeId, u"B", 1.0f, u"Treble"},
        {kRotatorType.typeId, u"P", 0.0f, u"Left"},
        {kRotatorType.typeId, u"SF", 1.0f, u"Fast"},
        {kTremoloType.typeId, u"Pan", 0.0f, u"Left"},
        {kTremoloType.typeId, u"Pan", 1.0f, u"Right"},
        {kRingModulatorType.typeId, u"f", 1.0f, u"Lo: 80.00 Hz, Hi: 4000 Hz"},
        {kRingModulatorType.typeId, u"f", 0.0f, u"Lo: 0.63 Hz, Hi:   31 Hz"},
        {kRingModulatorType.typeId, u"r", 0.5f, u"1.00 Hz"},
        {kRingModulatorType.typeId, u"r", 0.5f, u"1/2", u"s"},
        {kOktaverType.typeId, u"D", 0.0f, u"-Inf dB"},
        {kOktaverType.typeId, u"D", 1.0f, u"0.0 dB"},
        {kOktaverType.typeId, u"o1", 1.0f, u"-6.0 dB"},
        {kOktaverType.typeId, u"C1", 1.0f, u"8372 Hz"},
        {kOktaverType.typeId, u"C2", 1.0f, u"3729 Hz"},
        {kOktaverType.typeId, u"Res1", 0.0f, u"0.42"},
        {kWhammyType.typeId, u"MinS", 0.5f, u" 0"},
        {kWhammyType.typeId, u"MinS", 0.0f, u"-24"},
        {kWhammyType.typeId, u"MaxS", 1.0f, u"+24"},
        {kWhammyType.typeId, u"MaxD", 0.5f, u"  0 ct"},
        {kWhammyType.typeId, u"MaxD", 1.0f, u"+100 ct"},
        {kWhammyType.typeId, u"Del", 0.5f, u"31.6 ms"},
        {kWhammyType.typeId, u"Del", 0.0f, u"3.2 ms"},
        {kPicoSynthType.typeId, u"w", 0.0f, u"0.080 s"},
        {kPicoSynthType.typeId, u"w", 1.0f, u"4.000 s"},
        {kPicoSynthType.typeId, u"d", 1.0f, u"1300 ms"},
        {kPicoSynthType.typeId, u"a", 1.0f, u"8372 Hz"},
        {kPicoSynthType.typeId, u"h", 1.0f, u"0.0100"},
        {kProFilterType.typeId, u"F", 0.0f, u"  50 Hz"},
        {kProFilterType.typeId, u"F", 1.0f, u"10000 Hz"},
        {kProFilterType.typeId, u"b", 0.5f, u"100% BPF /   0% HPF"},
        {kProFilterType.typeId, u"b", 0.0f, u"100% LPF /   0% BPF"},
        {kProFilterType.typeId, u"b", 1.0f, u"  0% BPF / 100% HPF"},
        {kProFilterType.typeId, u"s", 0.0f, u"100% 2 Pole /   0% 4 Pole"},
        {kProFilterType.typeId, u"g", 0.5f, u"0.50"},
        {kAutoFilterType.typeId, u"A", 0.0f, u"  5.0ms"},
        {kAutoFilterType.typeId, u"l", 1.0f, u"800.0ms"},
        {kAutoFilterType.typeId, u"l", 0.0f, u" 50.0ms"},
        {kAutoFilterType.typeId, u"M", 0.25f, u" 50% LPF /  50% BPF"},
        {kWahType.typeId, u"D", 0.0f, u"-Inf dB"},
        {kWahType.typeId, u"D", 0.5f, u"-30.3dB"},
        {kWahType.typeId, u"PMin", 0.0f, u"147 Hz"},
        {kWahType.typeId, u"PMax", 1.0f, u"8372 Hz"},
        {kWahType.typeId, u"RMin", 0.0f, u"0.60"},
        {kWahType.typeId, u"RMax", 1.0f, u"0.95"},
        {kWahType.typeId, u"LMin", 1.0f, u"10.00 dB"},
        {kCryBabyType.typeId, u"Pd", 0.5f, u"50.0 %"},
        {kTalkWahType.typeId, u"B", 1.0f, u"10.00"},
        {kTalkWahType.typeId, u"B", 0.0f, u"0.00"},
    };
    Instance instance;
    for (const KnobTextCase& t : cases) {
        SCOPED_TRACE(std::string(t.shortId.begin(), t.shortId.end()) + " " + std::to_string(t.normalised));
        std::unique_ptr<Component> c = instance.Make(t.typeId);
        // The switch has to be on before the text is read, because the formatter looks at its
        // state to choose between hertz and a note value. An empty syncId skips this step, so rows
        // without one see the switch as the component was made.
        if (!t.syncId.empty()) c->GetAudio()->FindParameterById(t.syncId)->SetValueBool(true);
        ParameterBase* p = c->GetAudio()->FindParameterById(t.shortId);
        ASSERT_NE(p, nullptr);
        p->SetNormalized(t.normalised);
        EXPECT_EQ(p->GetValueText(), t.text);
    }
}

// The note value of a rate at 120 beats a minute, from the pitch of the rate in hertz: 2 Hz is a quarter, 3 Hz its
// triplet and 1.33 Hz its dotted form; below one note a bar the value is told in bars.
TEST(EffectTypeTextTest, NoteValuesOfRates) {
    // At 120 beats a minute a beat lasts 0.5 s and a bar of four beats 2 s. So 8 Hz, 0.125 s, is a
    // quarter of a beat and reads "1/16", and 0.125 Hz, 8 s, is four bars and reads "4/1". The
    // dotted quarter lasts 0.75 s, or 1.3333 Hz; the row gives 1.33, so the text has to find the
    // note from a rate that is slightly off.
    const std::pair<float, std::u16string> cases[] = {
        {1.0f, u"1/2"},  {0.5f, u"1/1"},  {0.25f, u"2/1"},  {2.0f, u"1/4"},
        {8.0f, u"1/16"}, {3.0f, u"1/4T"}, {1.33f, u"1/4."}, {0.125f, u"4/1"},
    };
    for (const auto& [hz, text] : cases) {
        std::u16string out;
        // NoteValueText takes a pitch in semitones, not hertz, with pitch 0 at 8.1757989 Hz as in
        // MIDI. The rates here all lie below that, so the pitches are negative: 2 Hz becomes about
        // -24.4, and each halving of the rate takes off another 12.
        NoteValueText(12.0f * std::log2(hz / 8.1757989f), out);
        EXPECT_EQ(out, text) << hz;
    }
}

// The rates that an effect may snap read back from it: while synced the knob moves to the centre of the note
// value it points at, which sets the same note again, and switching the mode hands the effect the rate at once.
TEST(EffectTypeRateTest, SyncedRatesSnapToTheirNoteAndTheModeSwitchAppliesThem) {
    // The switch has a different id from type to type, so it is listed here, while the rate itself
    // is found by its long name "Rate" in all four.
    const std::pair<int, std::u16string> types[] = {
        {kElectricLadyType.typeId, u"s"},
        {kOrangePhaserType.typeId, u"s"},
        {kPhaserBTType.typeId, u"Sy"},
        {kTremoloType.typeId, u"Ts"},
    };
    Instance instance;
    for (const auto& [typeId, syncId] : types) {
        SCOPED_TRACE(typeId);
        std::unique_ptr<Component> c = instance.Make(typeId);
        ParameterBase& sync = *c->GetAudio()->FindParameterById(syncId);
        ParameterBase& rate = *c->GetAudio()->FindParameterByName(u"Rate");
        // Free, the knob stays exactly where it was put: the effect's rounding on its way to the rate and back
        // never moves it, so that polling it never rewrites it.
        int moved = 0;
        // Walks 201 positions from 0 to 1 in steps of 0.005 with the sync switch untouched. The
        // comparison is exact on purpose, because a drift in the last bit would be enough to make
        // the knob rewrite itself. Misses are counted, so a broken type reports one number instead
        // of up to 201 failures.
        for (int i = 0; i <= 200; ++i) {
            rate.SetValueFloat(static_cast<float>(i) / 200.0f);
            moved += rate.GetValueFloat() != static_cast<float>(i) / 200.0f;
        }
        EXPECT_EQ(moved, 0);
        rate.SetValueFloat(0.3f);
        // Taken as a copy while the rate still reads in hertz, because the same parameter reads as
        // a note once the switch is on.
        const std::u16string freeText = rate.GetValueText();
        sync.SetValueBool(true);
        // The poll is what brings the snapped rate back into the knob; the switch alone changes
        // how the effect treats it. The text and the position below are read only after it.
        rate.Poll();
        const std::u16string noteText = rate.GetValueText();
        EXPECT_NE(noteText, freeText);
        // The second check is needed because a snapped rate that still read in hertz would also
        // differ from the free text.
        EXPECT_EQ(noteText.find(u"Hz"), std::u16string::npos);
        const float snapped = rate.GetValueFloat();
        // Setting the snapped position again must change neither the value nor the text. If the
        // centre of a note did not map onto itself, repeated polling could walk the knob away from
        // the note.
        rate.SetValueFloat(snapped);
        EXPECT_FLOAT_EQ(rate.GetValueFloat(), snapped);
        EXPECT_EQ(rate.GetValueText(), noteText);

        // A unit whose rate was set while synced sounds the same as one switched to sync after its rate was set.
        std::unique_ptr<Component> d = instance.Make(typeId);
        // The two units differ in order only: d gets the switch and then the rate, e the rate and
        // then the switch. For e to match, turning the switch on has to pass the rate already set
        // on to the effect without waiting for the knob to move again.
        d->GetAudio()->FindParameterById(syncId)->SetValueBool(true);
        d->GetAudio()->FindParameterByName(u"Rate")->SetValueFloat(snapped);
        std::unique_ptr<Component> e = instance.Make(typeId);
        e->GetAudio()->FindParameterByName(u"Rate")->SetValueFloat(snapped);
        e->GetAudio()->FindParameterById(syncId)->SetValueBool(true);
        std::vector<float> outputs[2];
        int k = 0;
        for (Component* u : {d.get(), e.get()}) {
            // Both units get the same switch-on call, the same block size and the same input from
            // their first block on, so a difference in the output can only come from the order of
            // the two settings.
            u->SwitchOnAudio(false);
            std::vector<float> l(128), r(128), scratchStore(128);
            AudioBufferSet none;
            for (int b = 0; b < 100; ++b) {
                // The buffers are refilled for each block because RunProcess works in place and
                // leaves the output in them. The angle counts on with b * 128 + n, so the sine
                // runs through the block borders without a jump; at 0.05 radians a sample one
                // period is about 126 samples.
                for (int n = 0; n < 128; ++n)
                    l[n] = r[n] = 0.5f * std::sin(0.05f * static_cast<float>(b * 128 + n));
                float* io[2] = {l.data(), r.data()};
                // Control runs before the audio of the same block, in the same order as in
                // RenderSine below, so settings made beforehand can take hold before the first
                // samples are processed.
                u->GetAudio()->RunControl();
                u->GetAudio()->RunProcess(io, 2, 128, none);
                outputs[k].insert(outputs[k].end(), l.begin(), l.end());
            }
            ++k;
        }
        // Compares 12800 left-channel samples for each unit, exactly and without a tolerance. That
        // only works because two new units of a type start from the same state, modulation
        // included.
        EXPECT_EQ(outputs[0], outputs[1]);
    }
}

// Selectors and stepped knobs hold whole positions, described to the host with their step counts.
TEST(EffectTypeStepsTest, SelectorsHoldWholePositions) {
    // A position goes in through SetNormalized and value is what the parameter then holds in its
    // own range. That range need not be 0 to 1: Rot at 0.25 holds -0.5, which fits 2 * 0.25 - 1.
    struct StepCase {
        int typeId;
        std::u16string shortId;
        float normalised;
        float value;
        // The count reported to the host, which is not a sign of whether the value is whole: the
        // phaser's n holds whole numbers and the flanger's Sy is a switch, yet both report 0.
        int steps;
    };
    // The two CS rows show rounding to the nearest step on a range of 0 to 3: 0.4 * 3 is 1.2 and
    // gives 1, and 0.9 * 3 is 2.7 and gives 3, where cutting off the fraction would give 2.
    const StepCase cases[] = {
        {kFlangerTCType.typeId, u"Mode", 1.0f, 2.0f, 3}, {kOrangePhaserType.typeId, u"n", 0.5f, 5.0f, 0},
        {kPhaserBTType.typeId, u"Not", 0.26f, 2.0f, 4},  {kPhaserBTType.typeId, u"CS", 0.4f, 1.0f, 3},
        {kPhaserBTType.typeId, u"CS", 0.9f, 3.0f, 3},    {kPhaserBTType.typeId, u"Rot", 0.25f, -0.5f, 0},
        {kFlangerTCType.typeId, u"Sy", 1.0f, 1.0f, 0},
    };
    Instance instance;
    for (const StepCase& t : cases) {
        SCOPED_TRACE(std::string(t.shortId.begin(), t.shortId.end()));
        std::unique_ptr<Component> c = instance.Make(t.typeId);
        ParameterBase& p = *c->GetAudio()->FindParameterById(t.shortId);
        p.SetNormalized(t.normalised);
        EXPECT_FLOAT_EQ(p.GetValueFloat(), t.value);
        EXPECT_EQ(p.GetStepCount(), t.steps);
    }
    Instance other;
    std::unique_ptr<Component> nine = other.Make(kOrangePhaserType.typeId);
    nine->GetAudio()->FindParameterById(u"n")->SetNormalized(0.5f);
    // Looks past the parameter into the effect itself: the middle of the knob must have arrived as
    // 5 stages, the same number that the text shows. The cast is unchecked and holds only because
    // nine was made as an orange phaser; another type id would need another class here.
    EXPECT_EQ(static_cast<const DSP::PhaserMXR&>(nine->GetAudio()->GetEmbeddedData()).GetStages(), 5);
    // Sy reports a step count of 0 in the table above, so the two-state flag is what marks it as a
    // switch. The temporary component lives to the end of this full expression, which is long
    // enough for the parameter pointer taken from it.
    EXPECT_TRUE(
        other.Make(kFlangerTCType.typeId)->GetAudio()->FindParameterById(u"Sy")->HasFlag(ParameterFlag::kTwoState));
}

// Writes a component's state as XML under a root named "rack" and returns the text, so that two
// states can be compared as strings. The checks inside are non-fatal because the fatal gtest
// macros need a function returning void.
std::string XmlText(const Component& c) {
    GP::XmlDocument doc;
    EXPECT_TRUE(doc.Create("rack"));
    GP::XmlNode root;
    EXPECT_TRUE(doc.GetRootElement(root));
    c.WriteState(root);
    GP::MemoryStream stream;
    EXPECT_TRUE(stream.GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, 128, 128));
    EXPECT_TRUE(doc.Write(stream, false));
    // The storage position after writing is used as the length of the text, so nothing may move it
    // between the write and this line. Passing the length also means that the buffer needs no
    // terminating zero.
    return std::string(reinterpret_cast<const char*>(stream.GetMemoryStorage().GetBuffer()),
                       stream.GetMemoryStorage().GetPosition());
}

// The colour strength is stored as the feedback of its step and read back as the nearest step.
TEST(EffectTypeConverterTest, ColorStrengthIsStoredAsItsFeedback) {
    // Used on its own, without a component, so the conversion is tested apart from the parameter
    // that uses it.
    const ColorStrengthStreamConverter converter;
    // Pairs of stored feedback and expected step. 0.3 lies 0.15 from step 0, stored as 0.15, and
    // 0.10 from step 1, stored as 0.40, so it reads as 1. Values beyond either end, such as -5,
    // land on the end step.
    const std::pair<float, float> reads[] = {{0.6f, 2.0f}, {0.0f, 0.0f}, {1.0f, 3.0f}, {0.3f, 1.0f}, {-5.0f, 0.0f}};
    for (const auto& [stored, step] : reads)
        EXPECT_FLOAT_EQ(converter.FromStoredForm(stored), step) << stored;
    // Pairs of step and stored feedback. A step between two whole ones goes to the nearest first,
    // so 1.4 is written as step 1, and steps outside 0 to 3 are held at the ends, so 7 is written
    // like 3.
    const std::pair<float, float> writes[] = {
        {3.0f, 0.85f}, {0.0f, 0.15f}, {1.4f, 0.40f}, {7.0f, 0.85f}, {-1.0f, 0.15f}};
    for (const auto& [step, stored] : writes)
        EXPECT_FLOAT_EQ(converter.ToStoredForm(step), stored) << step;

    Instance instance;
    std::unique_ptr<Component> c = instance.Make(kPhaserBTType.typeId);
    // The top of the travel is step 3, whose stored form is 0.85. In the file it appears as
    // 0.850000024, the nearest float to 0.85 written with nine significant digits, which are
    // enough to read the same float back.
    c->GetAudio()->FindParameterById(u"CS")->SetNormalized(1.0f);
    const std::string text = XmlText(*c);
    // The search spans three attributes, so it depends on their order and spacing as well as on
    // the number; the whole text is printed if it fails.
    EXPECT_NE(text.find("id=\"CS\" name=\"Color Strength\" value=\"0.850000024\""), std::string::npos) << text;
}

// The ring modulator's range switch comes back as it was saved, from a chunk as from XML.
TEST(EffectTypeStateTest, TheRingModulatorsRangeReadsBackAsSaved) {
    Instance instance;
    // Both positions are saved and restored, since a read that ignored the chunk and left one
    // fixed position would pass for one of them.
    for (bool high : {true, false}) {
        std::unique_ptr<Component> a = instance.Make(kRingModulatorType.typeId);
        a->GetAudio()->FindParameterById(u"h")->SetValueBool(high);
        GP::MemoryStream stream;
        ASSERT_TRUE(stream.GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, 128, 128));
        a->WriteChunk(stream);
        GP::MemoryStream in;
        // The second stream reads straight from the first one's buffer, with the position after
        // writing as its length. The writing stream is declared earlier in the same scope and so
        // outlives the reader.
        in.GetMemoryStorage().OpenReadOnly(stream.GetMemoryStorage().GetBuffer(),
                                           stream.GetMemoryStorage().GetPosition());
        std::unique_ptr<Component> b = instance.Make(kRingModulatorType.typeId);
        // The receiving unit is first set to the opposite position, so the right answer can only
        // come from the chunk and not from a default that happens to match.
        b->GetAudio()->FindParameterById(u"h")->SetValueBool(!high);
        ASSERT_TRUE(b->ReadChunk(in));
        EXPECT_EQ(b->GetAudio()->FindParameterById(u"h")->GetValueBool(), high);
        // Compares the complete written state of the two units, so a chunk that restores h but
        // disturbs another stored parameter fails here.
        EXPECT_EQ(XmlText(*b), XmlText(*a));
    }
}

// The types that start away from the centre come back to their own defaults after a reset.
TEST(EffectTypeDefaultsTest, ModulationAndFilterTypesHaveDefaultsOfTheirOwn) {
    // The value is in the parameter's own range, not a knob position: 4.0 for the phaser's n lies
    // on its scale of 2 to 8, and 0.0 for Rot is the middle of its range.
    struct DefaultCase {
        int typeId;
        std::u16string shortId;
        float value;
    };
    const DefaultCase cases[] = {
        {kFlangerTCType.typeId, u"Mode", 0.0f},    {kOrangePhaserType.typeId, u"n", 4.0f},
        {kOrangePhaserType.typeId, u"c", 0.4217f}, {kPhaserBTType.typeId, u"CS", 1.0f},
        {kPhaserBTType.typeId, u"Cl", 0.0f},       {kPhaserBTType.typeId, u"Rot", 0.0f},
        {kPhaserBTType.typeId, u"Not", 2.0f},      {kRotatorType.typeId, u"CTn", 1.0f},
        {kRotatorType.typeId, u"Wt", 1.0f},        {kWhammyType.typeId, u"MinS", 0.5f},
        {kWhammyType.typeId, u"MaxS", 0.5f},       {kWhammyType.typeId, u"F", 0.0f},
        {kWhammyType.typeId, u"W", 1.0f},          {kAutoFilterType.typeId, u"e", 1.0f},
        {kAutoFilterType.typeId, u"o", 0.0f},      {kAutoFilterType.typeId, u"UD", 1.0f},
    };
    Instance instance;
    for (const DefaultCase& t : cases) {
        SCOPED_TRACE(std::string(t.shortId.begin(), t.shortId.end()));
        std::unique_ptr<Component> c = instance.Make(t.typeId);
        ParameterBase& p = *c->GetAudio()->FindParameterById(t.shortId);
        // Checked before anything is set, so the starting value and the value after the reset are
        // held to the same number.
        EXPECT_FLOAT_EQ(p.GetValueFloat(), t.value);
        // Moves the parameter by position so that one number serves ranges of different kinds: on
        // CS it gives 0.77 * 3 = 2.31 and so step 2 against a default of 1, on Rot it gives 0.54
        // against 0.
        p.SetNormalized(0.77f);
        c->GetAudio()->ResetToDefaults();
        p.Poll();
        EXPECT_FLOAT_EQ(p.GetValueFloat(), t.value);
    }
    // The ensemble stamps its stereo width only.
    std::unique_ptr<Component> ensemble = instance.Make(kEnsembleType.typeId);
    for (const auto& p : ensemble->GetAudio()->GetParameters())
        EXPECT_EQ(p->GetVersionStamp(), p->GetShortId() == u"S" ? 502181003 : 0);
}

// Feeds a continuous sine through both channels of c and returns the output, with the 128 left
// samples of a block followed by its 128 right ones. Results can be compared only for equal block
// counts. The caller has to switch the component on first, and the effect's state is carried on,
// not cleared, so a second call would start from where the first one ended.
std::vector<float> RenderSine(Component& c, int blocks) {
    std::vector<float> l(128), r(128), out;
    AudioBufferSet none;
    for (int b = 0; b < blocks; ++b) {
        for (int n = 0; n < 128; ++n)
            l[n] = r[n] = 0.5f * std::sin(0.05f * static_cast<float>(b * 128 + n));
        float* io[2] = {l.data(), r.data()};
        c.GetAudio()->RunControl();
        c.GetAudio()->RunProcess(io, 2, 128, none);
        out.insert(out.end(), l.begin(), l.end());
        out.insert(out.end(), r.begin(), r.end());
    }
    return out;
}

// The rotary speaker's cabinet filter is scaled alike whether the unit is fresh, activated again while its effect
// is initialised, or released and activated anew: all three sound the same.
TEST(EffectTypeLifecycleTest, ARotatorSoundsTheSameAfterEveryActivation) {
    Instance instance;
    // The instance's own rate and block size are read here so that the detour through the doubled
    // rate below can end exactly where the units began.
    const float rate = instance.database.GetSampleRate();
    const int block = instance.database.GetBlockSize();
    std::unique_ptr<Component> fresh = instance.Make(kRotatorType.typeId);
    std::unique_ptr<Component> again = instance.Make(kRotatorType.typeId);
    // Make hands out a unit that is already active, so another call must refuse and return false.
    // The unit is kept and rendered to show that the refused call left no trace in its sound.
    EXPECT_FALSE(again->GetAudio()->Activate()); // already initialised
    std::unique_ptr<Component> anew = instance.Make(kRotatorType.typeId);
    // The third unit is released and then activated again, which this time must succeed. The
    // parameters are applied once more afterwards, so that the renewed effect runs on the same
    // settings as the two others.
    anew->GetAudio()->Deactivate();
    ASSERT_TRUE(anew->GetAudio()->Activate());
    anew->GetAudio()->ReapplyParameters();
    std::vector<float> outputs[3];
    int k = 0;
    for (Component* c : {fresh.get(), again.get(), anew.get()}) {
        // Through another rate and back, so that each unit's filter is designed again from its present state.
        c->GetAudio()->SetupData(2.0f * rate, block);
        c->GetAudio()->SetupData(rate, block);
        // Done after the rate is back in place, so each unit starts rendering with the filter
        // designed for the rate it runs at.
        c->SwitchOnAudio(false);
        outputs[k++] = RenderSine(*c, 60);
    }
    // The fresh unit is the reference for both others. The match has to be exact over 60 blocks of
    // both channels, 15360 samples, so even a slightly different filter scaling shows.
    EXPECT_EQ(outputs[1], outputs[0]);
    EXPECT_EQ(outputs[2], outputs[0]);
}

// Three types stamp only their input mute, which came a release after their other parameters.
TEST(EffectTypeStampTest, SomeTypesStampOnlyTheirInputMute) {
    // These types cannot go into the table of the full stamp test, which expects one number on all
    // parameters of a type; here the number belongs to iM alone.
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
        // The parameters other than iM are held to 0, so a stamp on one of them fails as surely as
        // a wrong one on the mute.
        for (const auto& p : c->GetAudio()->GetParameters())
            EXPECT_EQ(p->GetVersionStamp(), p->GetShortId() == u"iM" ? stamp : 0);
    }
}

// Lists only what departs from the common rule, so a parameter with the usual default needs no
// entry, and one given a new default fails the test until it is added here. Values are in the
// parameter's own range.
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
        // Gives the value a parameter must have after a reset: the type's own entry if there is
        // one, otherwise 0 for a bool and 0.5 for the rest. The own list is searched first so that
        // it can override both, as the entry of 1.0 for h1 does.
        auto expected = [&](const ParameterBase& p) {
            for (const auto& [id, v] : t.own)
                if (p.GetShortId() == id) return v;
            return p.IsBool() ? 0.0f : 0.5f;
        };
        // Picks the parameters that take part. Those without the stored flag are skipped, which
        // keeps lamps and meters out, and Pwr is neither moved nor checked. Both loops use the
        // same test, so what is checked is exactly what was moved.
        auto stored = [](const ParameterBase& p) {
            return p.HasFlag(ParameterFlag::kStored) && p.GetShortId() != u"Pwr";
        };
        // All participating parameters are moved before the single reset, bools to on and the
        // others to 0.85, which is not among the expected defaults.
        for (const auto& p : c->GetAudio()->GetParameters())
            if (stored(*p)) p->SetValueFloat(p->IsBool() ? 1.0f : 0.85f);
        c->GetAudio()->ResetToDefaults();
        for (const auto& p : c->GetAudio()->GetParameters()) {
            if (!stored(*p)) continue;
            // Polled before reading, as in the other reset tests, so that the value compared is
            // the one that holds after the reset.
            p->Poll();
            EXPECT_FLOAT_EQ(p->GetValueFloat(), expected(*p))
                << std::string(p->GetShortId().begin(), p->GetShortId().end());
        }
    }
}

// All bits in set must be present and all bits in clear absent; a bit in neither mask is left
// open. For TTap, for example, the row says nothing about kAutomatable.
struct FlagCase {
    int typeId;
    std::u16string shortId;
    std::uint32_t set;
    std::uint32_t clear;
};

// Buttons, readouts and mode switches carry the flags that decide how controllers and the host treat them.
TEST(EffectTypeFlagTest, ButtonsReadoutsAndSwitchesCarryTheirFlags) {
    // Short names for the flag bits, kept as plain 32-bit masks so that the rows can combine them
    // with the bitwise or.
    constexpr std::uint32_t kTwo = ParameterFlag::kTwoState, kMomentary = ParameterFlag::kMomentary,
                            kStored = ParameterFlag::kStored, kAuto = ParameterFlag::kAutomatable;
    // The tap buttons (tp, TTap) are momentary and not stored, so a press is not saved with the
    // state. The rows with an empty clear mask check only that their flags are present.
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
        // Comparing with the mask itself asks for all of its bits; testing for a non-zero result
        // would pass with only one of them present.
        EXPECT_EQ(p->GetFlags() & t.set, t.set);
        EXPECT_EQ(p->GetFlags() & t.clear, 0u);
    }
    // The readouts show what the effect reports: the unlit LED never lights, the head readouts are milliseconds.
    std::unique_ptr<Component> man = instance.Make(kDelayManType.typeId);
    EXPECT_EQ(man->GetAudio()->FindParameterById(u"il")->GetValueFloat(), 0.0f);
    std::unique_ptr<Component> tape = instance.Make(kSpaceTapeType.typeId);
    const ParameterBase& timeA = *tape->GetAudio()->FindParameterById(u"tmA");
    // A head time above 1 shows that the readout holds its real figure and not a position between
    // 0 and 1.
    EXPECT_GT(timeA.GetValueFloat(), 1.0f);
    // The position is the time divided by 9999, so the scale starts at zero and is linear: a time
    // of 500 ms would stand at about 0.05.
    EXPECT_FLOAT_EQ(timeA.GetNormalized(), timeA.GetValueFloat() / 9999.0f);
}

} // namespace
} // namespace MV::TAV::COMP::Test
