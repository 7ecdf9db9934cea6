// What the individual effect types say about themselves beyond the shared properties: their value texts, their
// per-type defaults, their lamps and switches, and the stamps their parameters carry.

#include "support/Rig.h"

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
#include "components/effects/fuzz/BigFuzzPsi.h"
#include "components/effects/fuzz/Boosters.h"
#include "components/effects/fuzz/FuzzAce.h"

#include <gtest/gtest.h>

#include <string>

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
    };
    Instance instance;
    for (const auto& [typeId, stamp] : cases) {
        SCOPED_TRACE(typeId);
        std::unique_ptr<Component> c = instance.Make(typeId);
        for (const auto& p : c->GetAudio()->GetParameters())
            EXPECT_EQ(p->GetVersionStamp(), stamp);
    }
}

} // namespace
} // namespace MV::TAV::COMP::Test
