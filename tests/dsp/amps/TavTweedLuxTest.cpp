// The small two-channel amplifier's own facts: its knob network gives the branch weights and time constants of the
// circuit at the measured knob positions, and a Variac change while it plays reaches the supply at 0.5 V per block.

#include "dsp/amps/TavTweedLux.h"
#include "AmpProbe.h"

#include <gtest/gtest.h>

using namespace MV::DSP;
using namespace MV::DSP::Test;

namespace {

struct NetworkRow {
    float volume, tone;
    float weight[3];
    float milliseconds[3]; // a time constant below one sub-sample means no filtering
};

// The circuit's branch weights (shares of the channel gain) and time constants.
constexpr NetworkRow kNormal[] = {
    {0.25f, 0.0f, {0.9998f, 0.001f, 0.001f}, {2.59f, 0.0147f, 0.00007f}},
    {0.25f, 0.5f, {0.8195f, 0.001f, 0.1795f}, {3.22f, 0.0104f, 0.0131f}},
    {0.25f, 1.0f, {0.3506f, 0.6525f, 0.001f}, {7.57f, 0.207f, 0.00007f}},
    {0.5f, 0.0f, {0.9998f, 0.001f, 0.001f}, {2.49f, 0.0143f, 0.00007f}},
    {0.5f, 0.5f, {0.8127f, 0.001f, 0.1863f}, {3.11f, 0.0102f, 0.0131f}},
    {0.5f, 1.0f, {0.3404f, 0.6624f, 0.001f}, {7.43f, 0.202f, 0.00007f}},
    {0.75f, 0.5f, {0.7774f, 0.001f, 0.2216f}, {2.63f, 0.00907f, 0.0127f}},
    {0.75f, 1.0f, {0.2934f, 0.7094f, 0.001f}, {6.94f, 0.176f, 0.00006f}},
    {1.0f, 0.5f, {0.0225f, 0.0028f, 0.9747f}, {0.0116f, 0.00019f, 0.00001f}},
};
// Bright channel: the two low-pass branches and the high-pass branch's weight; the third time constant is the
// high-pass branch's, 0.65 ms times the volume pot's share.
constexpr NetworkRow kBright[] = {
    {0.25f, 0.0f, {0.9998f, 0.0002f, 0.9741f}, {2.52f, 0.00002f, 0.0f}},
    {0.25f, 0.5f, {0.8083f, 0.1917f, 0.9246f}, {3.08f, 0.0134f, 0.0f}},
    {0.5f, 0.0f, {0.9998f, 0.0002f, 0.8977f}, {2.41f, 0.00002f, 0.0f}},
    {0.5f, 0.5f, {0.8017f, 0.1983f, 0.8504f}, {2.97f, 0.0133f, 0.0f}},
    {0.5f, 1.0f, {0.3246f, 0.6754f, 1.0552f}, {7.38f, 0.0053f, 0.0f}},
    {0.75f, 0.5f, {0.7661f, 0.2339f, 0.5812f}, {2.52f, 0.0129f, 0.0f}},
    {0.75f, 1.0f, {0.2802f, 0.7198f, 0.6754f}, {6.94f, 0.0034f, 0.0f}},
};

void ExpectBranches(const TavTweedLux::Branches& b, const NetworkRow& row, int count, float subSampleMs,
                    const char* channel) {
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(b.weight[i], row.weight[i], 0.01f + 0.02f * row.weight[i])
            << channel << " volume " << row.volume << " tone " << row.tone << " weight " << i;
    for (int i = 0; i < count; ++i) {
        const float expected = row.milliseconds[i] > subSampleMs ? row.milliseconds[i] : 0.0f;
        EXPECT_NEAR(b.seconds[i] * 1000.0f, expected, 0.05f * expected + 1e-4f)
            << channel << " volume " << row.volume << " tone " << row.tone << " time constant " << i;
    }
}

TEST(TavTweedLux, KnobNetworkGivesTheCircuitsBranches) {
    constexpr float kRate = 48000.0f;
    const float subSampleMs = 1000.0f / (4.0f * kRate);
    for (const NetworkRow& row : kNormal) {
        TavTweedLux m;
        ASSERT_TRUE(m.Initialize());
        m.Prepare(kRate, 128);
        m.setParamVolNormal(row.volume);
        m.setParamTone(row.tone);
        ExpectBranches(m.NormalBranches(), row, 3, subSampleMs, "normal");
    }
    for (const NetworkRow& row : kBright) {
        TavTweedLux m;
        ASSERT_TRUE(m.Initialize());
        m.Prepare(kRate, 128);
        m.setParamVolBright(row.volume);
        m.setParamTone(row.tone);
        ExpectBranches(m.BrightBranches(), row, 2, subSampleMs, "bright");
    }
}

TEST(TavTweedLux, VariacReachesTheSupplyHalfAVoltPerBlockWhilePlaying) {
    TavTweedLux m;
    ASSERT_TRUE(m.Initialize());
    m.Prepare(48000.0f, 128);
    m.SwitchOn(false);
    m.setParamVariac(0.6f); // 714 V
    Render(m, std::vector<float>(128 * 10, 0.0f));
    EXPECT_NEAR(m.NominalVoltage(), 595.0f + 5.0f, 1e-3f);
    m.SwitchOff(false);
    m.setParamVariac(0.6f);
    EXPECT_NEAR(m.NominalVoltage(), 714.0f, 1e-3f) << "switched off it applies at once";
}

} // namespace
