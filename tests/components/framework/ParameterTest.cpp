// A parameter's set and read-back paths, its conversions and change tracking, on the probe component.

#include "support/Probe.h"
#include "support/Rig.h"

#include "components/framework/StateIO.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace MV::TAV::COMP::Test {
namespace {

// These tests drive one probe component through its parameters and compare three views of each
// write: the value the parameter reports, what the probe's effect received, and how many reports
// reached a listener on the database. The fixture hooks up the listener before it configures the
// probe, so a report made during configuration would show in the counts. Each fixture test starts
// from a fresh instance, listener and probe. The two tests at the end do without the fixture, one
// checking the text helpers and the other the version stamps.
class CountingListener final : public DB::InstanceListener {
public:
    void OnParameterChanged(ParameterBase&) override { ++reports; }
    int reports = 0;
};

class ParameterTest : public ::testing::Test {
protected:
    void SetUp() override {
        instance.database.SetListener(&listener);
        instance.Configure(probe);
    }
    // The listener is destroyed before the instance, members going in reverse order of
    // declaration, so the database must let go of its pointer first.
    void TearDown() override { instance.database.SetListener(nullptr); }
    // The casts in these accessors are unchecked and a failed lookup is not caught: the name must
    // belong to a row of exactly that kind.
    FloatParameter& Level() { return static_cast<FloatParameter&>(*probe.GetAudio()->FindParameterByName(u"Level")); }
    BoolParameter& Mode() { return static_cast<BoolParameter&>(*probe.GetAudio()->FindParameterByName(u"Mode")); }
    IntParameter& Step() { return static_cast<IntParameter&>(*probe.GetAudio()->FindParameterByName(u"Step")); }

    Instance instance;
    CountingListener listener;
    ProbeComponent probe;
};

TEST_F(ParameterTest, CreatedFromTheTableWithTheirDefaults) {
    const auto& params = probe.GetAudio()->GetParameters();
    ASSERT_EQ(params.size(), 5u); // "On/Off" first, then the rows in order
    EXPECT_EQ(params[0]->GetShortId(), u"Pwr");
    EXPECT_EQ(params[0]->GetFlags(), 0x145u);
    for (std::size_t i = 0; i < std::size(kProbeParameters); ++i) {
        SCOPED_TRACE(i);
        const ParameterBase& p = *params[i + 1];
        EXPECT_EQ(p.GetLongName(), kProbeParameters[i].longName);
        EXPECT_EQ(p.GetShortId(), kProbeParameters[i].shortId);
        EXPECT_EQ(probe.GetAudio()->FindParameterById(p.GetShortId()), &p);
    }
    EXPECT_FLOAT_EQ(Level().GetValue(), 0.5f);
    EXPECT_FALSE(Mode().GetValue());
    EXPECT_EQ(Step().GetValue(), -12);
    EXPECT_EQ(Step().GetRangeLow(), -12);
    EXPECT_EQ(Step().GetRangeHigh(), 12);
    const ParameterBase& meter = *probe.GetAudio()->FindParameterById(u"Mt");
    EXPECT_FALSE(meter.HasFlag(ParameterFlag::kStored));
    EXPECT_FALSE(meter.HasFlag(ParameterFlag::kAutomatable));
    // Of the five parameters only the meter is left out.
    EXPECT_EQ(probe.GetAudio()->CountStoredParameters(), 4);
}

TEST_F(ParameterTest, ASetReachesTheDspOnceAndReportsOnce) {
    // Configuring may already have written the level, so writes are counted from here; reports are
    // compared with a plain 1, which also requires that configuring reported nothing.
    const int writes = probe.Effect().levelWrites;
    Level().SetValue(0.8f);
    EXPECT_FLOAT_EQ(probe.Effect().level, 0.8f);
    EXPECT_EQ(probe.Effect().levelWrites, writes + 1);
    EXPECT_EQ(listener.reports, 1);
    Level().SetValue(0.8f); // the value it has: no write, no report
    EXPECT_EQ(probe.Effect().levelWrites, writes + 1);
    EXPECT_EQ(listener.reports, 1);
    // All 32 bits are set, so a change is marked for every polling control at once, and each
    // clears its own bit with TakeChanged.
    EXPECT_EQ(Level().GetChangedBits(), -1);
}

TEST_F(ParameterTest, ModulationOffsetIsClampedAndHiddenFromReadsAndHost) {
    Level().SetValue(0.9f);
    const int reports = listener.reports;
    Level().SetModulationOffset(0.3f);
    Level().Reapply();
    EXPECT_FLOAT_EQ(probe.Effect().level, 1.0f); // 0.9 + 0.3 clamped
    // Taking the offset back off the effect's clamped 1.0 would give 0.7, so the unmodulated value
    // has to be kept apart.
    EXPECT_NEAR(Level().GetValue(), 0.9f, 1e-6f);
    // The offset still applies without another Reapply: 0.2 + 0.3 reaches the effect as 0.5.
    Level().SetValue(0.2f);
    EXPECT_NEAR(probe.Effect().level, 0.5f, 1e-6f);
    EXPECT_EQ(listener.reports, reports); // modulated changes are not the user's
}

TEST_F(ParameterTest, ConversionsBetweenKinds) {
    struct Case {
        float in;
        bool asBool;
        int asInt;
    };
    // Switches round ties to even; selectors map -12..12 over 0..1 and round to the nearest integer.
    for (const Case& c : {Case{0.5f, false, 0}, Case{1.5f, true, 2}, Case{-0.4f, false, 0}, Case{2.5f, true, 2}}) {
        SCOPED_TRACE(c.in);
        Mode().SetValueFloat(c.in);
        EXPECT_EQ(Mode().GetValue(), c.asBool);
        // SetValueFloat takes the selector's own units, not 0..1, and ties go to even here too:
        // 0.5 gives 0, while 1.5 and 2.5 both give 2.
        Step().SetValueFloat(c.in);
        EXPECT_EQ(Step().GetValue(), c.asInt);
    }
    Step().SetNormalized(0.5f);
    EXPECT_EQ(Step().GetValue(), 0);
    // 0.52 * 24 - 12 = 0.48, which rounds back to 0.
    Step().SetNormalized(0.52f);
    EXPECT_EQ(Step().GetValue(), 0);
    Step().SetNormalized(1.0f);
    EXPECT_EQ(probe.Effect().step, 12);
    Level().SetValueFloat(0.99f);
    EXPECT_EQ(Level().GetValueInt(), 0); // truncated toward zero
    Level().SetValueFloat(-1.7f);
    EXPECT_FLOAT_EQ(probe.Effect().level, 0.0f); // a knob's writes stay in its range
}

// Bad input has to be refused, not clamped: clamping infinity would move the level to 1.0, and NaN
// compares false with both ends of a range. A default also sets the value, so a bad one would show
// in the level as well.
TEST_F(ParameterTest, NonFiniteValuesNeverReachTheDsp) {
    Level().SetValue(0.25f);
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        Level().SetValueFloat(bad);
        Level().SetNormalized(bad);
        Level().SetDefaultFloat(bad);
        Level().SetRemoteRange(bad, 1.0f);
        Level().SetModulationOffset(bad);
    }
    EXPECT_FLOAT_EQ(probe.Effect().level, 0.25f);
    EXPECT_FLOAT_EQ(Level().GetRemoteMin(), 0.0f);
    EXPECT_FLOAT_EQ(Level().GetModulationOffset(), 0.0f);
}

TEST_F(ParameterTest, DefaultsSetTheValueAndApplyDefaultOnlyWrites) {
    Level().SetDefaultFloat(0.7f);
    EXPECT_FLOAT_EQ(Level().GetValue(), 0.7f);
    // Moves the value away from the new default, so that ApplyDefault has a difference to write.
    Level().SetValue(0.1f);
    const int reports = listener.reports;
    Level().ApplyDefault();
    EXPECT_FLOAT_EQ(probe.Effect().level, 0.7f);
    EXPECT_EQ(listener.reports, reports);
    EXPECT_FLOAT_EQ(Level().GetLastValue(), 0.1f); // the next poll reports the change
    // Poll finds 0.7 where the last value was 0.1 and sends the report that ApplyDefault held
    // back.
    Level().Poll();
    EXPECT_FLOAT_EQ(Level().GetLastValue(), 0.7f);
    EXPECT_EQ(listener.reports, reports + 1);
}

TEST_F(ParameterTest, ThirtyOnePollingControlsAtMost) {
    std::int32_t all = 0;
    for (int i = 0; i < 31; ++i) {
        const std::int32_t bit = Level().AllocatePollerBit();
        ASSERT_NE(bit, 0);
        // Zero would pass this overlap check, hence the assertion before it; zero is the answer
        // when no bit is free.
        EXPECT_EQ(all & bit, 0);
        all |= bit;
    }
    EXPECT_EQ(Level().AllocatePollerBit(), 0);
    Level().ReleasePollerBit(4);
    EXPECT_EQ(Level().AllocatePollerBit(), 4);
    // No value is set in this test, yet a newly taken bit reads as changed once, so a new control
    // picks up the current value on its first look.
    EXPECT_TRUE(Level().TakeChanged(4));
    EXPECT_FALSE(Level().TakeChanged(4));
}

TEST_F(ParameterTest, HostDescriptionFollowsTheFlags) {
    // One struct serves all three calls, so the knob's step count of 0 must be written over the
    // switch's 2.
    HostParameterInfo info;
    probe.GetAudio()->DescribeParameter(info, *probe.GetAudio()->FindParameterById(u"Pwr"));
    EXPECT_EQ(info.stepCount, 2);
    EXPECT_EQ(info.stepStyle, 1);
    Step().SetStepCount(4);
    probe.GetAudio()->DescribeParameter(info, Step());
    EXPECT_EQ(info.stepped, 1);
    EXPECT_EQ(info.stepStyle, 2);
    probe.GetAudio()->DescribeParameter(info, Level());
    EXPECT_EQ(info.stepCount, 0);
    EXPECT_FLOAT_EQ(info.defaultValue, 0.5f);
}

TEST(ValueTextTest, FormsOfTheStoredAndShownValues) {
    // Nine significant digits are enough to bring any float back exactly.
    EXPECT_EQ(FloatText(0.1f), u"0.100000001");
    EXPECT_EQ(FloatText(0.5f), u"0.5");
    std::u16string text;
    TenScaleText(0.537f, text, nullptr);
    EXPECT_EQ(text, u"5.37");
    OnOffText(0.49f, text, nullptr);
    EXPECT_EQ(text, u"off");
    // The text turns to "on" at exactly 0.5, whereas a switch parameter given 0.5 rounds to even
    // and stays false.
    OnOffText(0.5f, text, nullptr);
    EXPECT_EQ(text, u"on");
    EXPECT_FALSE(ParseFiniteFloat(u"nan"));
    EXPECT_FALSE(ParseFiniteFloat(u"inf"));
    EXPECT_FALSE(ParseFiniteFloat(u"x"));
    EXPECT_FLOAT_EQ(*ParseFiniteFloat(u" 0.25"), 0.25f);
}

TEST(StampTest, DecimalDigitsReadTheDate) {
    Instance instance;
    ProbeComponent probe;
    instance.Configure(probe);
    // Each argument after the first takes two decimal digits: 9, 02, 05, 13, 42 gives 902051342.
    probe.GetAudio()->StampParameters(9, 2, 5, 13, 42);
    EXPECT_EQ(probe.GetAudio()->GetParameters()[1]->GetVersionStamp(), 902051342);
}

} // namespace
} // namespace MV::TAV::COMP::Test
