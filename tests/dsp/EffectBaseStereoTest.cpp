#include "dsp/base/EffectBase.h"

#include <gtest/gtest.h>

#include <vector>

using namespace MV::DSP;

namespace {

// A mono effect that is nothing but its own 20 ms switch fade: its output is the input times the fade.
class Fader : public EffectBase {
public:
    void Process(const float* const* in, float* const* out, int frames) {
        for (int n = 0; n < frames; ++n) {
            fade.Advance();
            const float g = fade.current[0].First();
            out[0][n] = in[0][n] * g;
            out[1][n] = in[1][n] * g;
        }
    }
    void ProcessControl() { FinishSwitchOffAfterRamp(fade); }

protected:
    bool DoInit() override {
        fade.Reset();
        return true;
    }
    void DoRelease() override {}
    void DoSetup() override { fade.Configure(sampleRate, blockSize); }
    void DoReset() override {}
    void DoSwitchOn(bool smooth) override {
        fade.Request(0, 1.0f);
        if (!smooth) fade.JumpToTarget();
    }
    void DoSwitchOff(bool smooth) override {
        fade.Request(0, 0.0f);
        if (!smooth) fade.JumpToTarget();
    }

private:
    ParamRamp fade;
};

// Four channels in (two groups), four out; the outputs start at a sentinel so that an untouched group shows.
struct Rig {
    static constexpr float kUntouched = -7.0f;
    explicit Rig(int frames)
        : frames(frames)
        , in(4, std::vector<float>(static_cast<std::size_t>(frames), 1.0f))
        , out(4, std::vector<float>(static_cast<std::size_t>(frames))) {}

    // One control step and one block, as the chain runs them.
    void Block(EffectBaseStereo<Fader>& fx) {
        for (auto& channel : out)
            std::fill(channel.begin(), channel.end(), kUntouched);
        const float* i[4] = {in[0].data(), in[1].data(), in[2].data(), in[3].data()};
        float* o[4] = {out[0].data(), out[1].data(), out[2].data(), out[3].data()};
        fx.ProcessControl();
        fx.Process(i, o, frames);
    }

    int frames;
    std::vector<std::vector<float>> in, out;
};

} // namespace

TEST(EffectBaseStereo, TheSecondInstanceFadesInAndOutWithStereo) {
    constexpr float kRate = 48000.0f;
    constexpr int kBlock = 128;
    constexpr int kRampBlocks = 8; // 20 ms at 48 kHz in blocks of 128, rounded
    EffectBaseStereo<Fader> fx;
    ASSERT_TRUE(fx.Initialize());
    fx.Prepare(kRate, kBlock);
    Rig rig(kBlock);

    // Mono: only the first instance is switched on; the second group is not touched.
    fx.SwitchOn(false);
    EXPECT_TRUE(fx.First().IsOn());
    EXPECT_TRUE(fx.Second().IsOff());
    rig.Block(fx);
    EXPECT_EQ(rig.out[0][0], 1.0f);
    EXPECT_EQ(rig.out[2][0], Rig::kUntouched);

    // Stereo on: the second instance starts at once and the wrapper's gain rises linearly over the ramp.
    fx.SetStereo(true);
    EXPECT_TRUE(fx.Second().IsOn());
    for (int b = 0; b < kRampBlocks; ++b) {
        rig.Block(fx);
        for (int n = 0; n < kBlock; n += 31) {
            const float expected = static_cast<float>(b * kBlock + n + 1) / (kRampBlocks * kBlock);
            ASSERT_NEAR(rig.out[2][n], expected, 1e-5f) << b << " " << n;
            ASSERT_EQ(rig.out[2][n], rig.out[3][n]);
        }
    }
    rig.Block(fx);
    EXPECT_EQ(rig.out[2][0], 1.0f);
    EXPECT_EQ(rig.out[2][kBlock - 1], 1.0f);

    // Stereo off: the second group fades to silence under both fades, then is no longer processed.
    fx.SetStereo(false);
    EXPECT_EQ(fx.Second().GetOnOff(), OnOff::FadingOut);
    float previous = 1.0f;
    int blocks = 0;
    while (!fx.Second().IsOff() && blocks < 4 * kRampBlocks) {
        rig.Block(fx);
        if (fx.Second().IsOff()) break;
        EXPECT_LE(rig.out[2][kBlock - 1], previous);
        previous = rig.out[2][kBlock - 1];
        ++blocks;
    }
    EXPECT_EQ(blocks, kRampBlocks);
    EXPECT_NEAR(previous, 0.0f, 1e-5f);
    rig.Block(fx);
    EXPECT_EQ(rig.out[2][0], Rig::kUntouched);
    EXPECT_EQ(rig.out[0][0], 1.0f);
}

TEST(EffectBaseStereo, TheWrapperFadesOutOnlyWhenBothInstancesHave) {
    EffectBaseStereo<Fader> fx;
    ASSERT_TRUE(fx.Initialize());
    fx.Prepare(48000.0f, 128);
    fx.SetStereo(true);
    fx.SwitchOn(false);
    ASSERT_TRUE(fx.Second().IsOn());
    Rig rig(128);
    rig.Block(fx);

    fx.SwitchOff(true);
    int blocks = 0;
    while (fx.GetOnOff() == OnOff::FadingOut && blocks < 100) {
        EXPECT_FALSE(fx.First().IsOff() && fx.Second().IsOff());
        rig.Block(fx);
        ++blocks;
    }
    EXPECT_TRUE(fx.IsOff());
    EXPECT_TRUE(fx.First().IsOff());
    EXPECT_TRUE(fx.Second().IsOff());
    EXPECT_EQ(blocks, 9); // the step that starts the fades, eight blocks of fading, the step that ends them
}

TEST(EffectBaseStereo, ABlockLongerThanTheRampStillFadesOverOneBlock) {
    constexpr int kBlock = 2048; // more than 20 ms at 48 kHz
    EffectBaseStereo<Fader> fx;
    ASSERT_TRUE(fx.Initialize());
    fx.Prepare(48000.0f, kBlock);
    fx.SwitchOn(false);
    fx.SetStereo(true);
    Rig rig(kBlock);
    rig.Block(fx);
    EXPECT_NEAR(rig.out[2][0], 1.0f / kBlock, 1e-7f);
    EXPECT_NEAR(rig.out[2][kBlock / 2 - 1], 0.5f, 1e-5f);
    EXPECT_NEAR(rig.out[2][kBlock - 1], 1.0f, 1e-5f);
    rig.Block(fx);
    EXPECT_EQ(rig.out[2][0], 1.0f);
}
