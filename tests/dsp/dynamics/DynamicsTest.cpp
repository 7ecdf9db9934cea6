#include "../support/Measure.h"
#include "dsp/base/GainTable.h"
#include "dsp/base/VectorUnit.h"
#include "dsp/dynamics/Air.h"
#include "dsp/dynamics/NoiseGate.h"
#include "dsp/dynamics/NoiseReduction.h"
#include "dsp/dynamics/SmoothVolume.h"
#include "dsp/dynamics/TavLimiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

using namespace MV::DSP;
using namespace MV::DSP::Test;

namespace {

constexpr float kRate = 48000.0f;
constexpr int kBlock = 128;

template <class E>
void Start(E& e, float rate = kRate) {
    ASSERT_TRUE(e.Initialize());
    e.Prepare(rate, kBlock);
}

float Peak(const std::vector<float>& v, std::size_t from = 0) {
    float m = 0.0f;
    for (std::size_t i = from; i < v.size(); ++i)
        m = std::max(m, std::fabs(v[i]));
    return m;
}

} // namespace

TEST(TavLimiter, PeaksSitOnTheLimitThenTheGainHoldsAndReleases) {
    TavLimiter lim;
    Start(lim);
    const float limit = (40.0f - 6.0206f) / 80.0f; // -6 dB
    lim.setParamLimit(limit);
    lim.setParamVolume(0.5f);
    lim.setParamHold(0.0f); // 0.1 s
    lim.setParamRelease(0.5f);
    lim.SwitchOn(false);
    EXPECT_NEAR(lim.LimitGain(), 0.5f, 1e-3f);

    const auto y = Render(lim, Sine(441.0, 1.0f, 48000, kRate));
    EXPECT_LE(Peak(y), lim.LimitGain() * 1.00001f);
    EXPECT_GE(Peak(y, 24000), lim.LimitGain() * 0.999f);
    EXPECT_EQ(lim.displayLimitingLamp(), 1.0f);

    // Silence: the gain stays for the hold, then rises by the release factor per sample.
    const float held = lim.Gain();
    const int holdBlocks = lim.HoldLength();
    EXPECT_EQ(holdBlocks, static_cast<int>(kRate / kBlock * 0.1f + 0.5f));
    (void)Render(lim, std::vector<float>(static_cast<std::size_t>(holdBlocks) * kBlock, 0.0f));
    EXPECT_FLOAT_EQ(lim.Gain(), held);
    (void)Render(lim, std::vector<float>(2 * kBlock, 0.0f));
    const double expected = std::min(1.0, held * std::pow(static_cast<double>(lim.ReleaseFactor()), 2 * kBlock));
    EXPECT_NEAR(lim.Gain(), expected, 1e-4 * expected);
    // 20 dB/s at the middle of the release.
    EXPECT_NEAR(20.0 * std::log10(lim.ReleaseFactor()) * kRate, 20.0 / std::log(10.0), 0.05);
}

TEST(TavLimiter, LevelsBetweenKneeAndLimitAreLeftAloneButKeepTheHold) {
    TavLimiter lim;
    Start(lim);
    lim.setParamLimit(0.5f); // 0 dB: knee at 0.7
    lim.setParamVolume(0.5f);
    lim.SwitchOn(false);
    const auto x = Sine(441.0, 0.85f, 48000, kRate);
    const auto y = Render(lim, x);
    for (std::size_t n = 0; n < x.size(); ++n)
        ASSERT_FLOAT_EQ(y[n], x[n]);
    EXPECT_EQ(lim.Gain(), 1.0f);
}

TEST(Air, NothingAtAmountZeroAndNoReflectionBeforeTheFirstTap) {
    Air air;
    Start(air);
    air.SetAmount(0.0f);
    air.SwitchOn(false);
    const auto x = Sine(220.0, 0.5f, 4800, kRate);
    const auto y = Render(air, x);
    for (std::size_t n = 0; n < x.size(); ++n)
        ASSERT_EQ(y[n], x[n]);

    air.SetAmount(1.0f);
    (void)Render(air, std::vector<float>(4096, 0.0f));
    const auto h = Render(air, Impulse(9600));
    const int first = air.TapsA()[0];
    EXPECT_EQ(first, static_cast<int>(kRate * 0.015f));
    EXPECT_EQ(air.TapsB()[3], static_cast<int>(kRate * 0.015f * std::pow(1.17f, 7.0f)));
    EXPECT_GE(air.RingSize(), air.TapsB()[3]);
    EXPECT_EQ(Peak(std::vector<float>(h.begin(), h.begin() + first), 1), 0.0f) << "nothing before the first tap";
    EXPECT_GT(Peak(h, static_cast<std::size_t>(first) + 1), 1e-3f);
}

// Frames run four at a time where the taps allow and one at a time otherwise: every split of the signal into blocks
// gives the same samples on either vector unit, through many passes round the ring and at rates whose taps fall
// differently against it.
TEST(Air, TheSamplesDoNotDependOnTheBlockSize) {
    for (const float rate : {44100.0f, 96000.0f}) {
        const int frames = static_cast<int>(3.0f * rate);
        std::vector<float> left(static_cast<std::size_t>(frames)), right(left.size());
        std::uint32_t seed = 1;
        for (std::size_t n = 0; n < left.size(); ++n) {
            seed = seed * 1664525u + 1013904223u;
            left[n] = static_cast<float>(static_cast<int>(seed >> 8) - (1 << 23)) * 0x1p-24f;
            right[n] = (n % 3 == 0) ? -left[n] : 0.25f * left[n];
        }
        const auto render = [&](int block, VectorUnit unit) {
            const VectorUnitScope scope(unit);
            Air air;
            EXPECT_TRUE(air.Initialize());
            air.Prepare(rate, block);
            air.SetAmount(0.9f);
            air.SwitchOn(false);
            std::vector<float> out(2 * left.size());
            for (int done = 0; done < frames; done += block) {
                const int n = std::min(block, frames - done);
                const float* in[2] = {left.data() + done, right.data() + done};
                float* o[2] = {out.data() + done, out.data() + frames + done};
                air.ProcessControl();
                air.Process(in, o, n);
            }
            return out;
        };
        const auto oneByOne = render(1, VectorUnit::Baseline);
        EXPECT_GT(Peak(std::vector<float>(oneByOne.begin() + frames / 2, oneByOne.begin() + frames)), 0.6f);
        for (const VectorUnit unit : {VectorUnit::Baseline, VectorUnit::Wide})
            for (const int block : {1, 3, 7, 64, 128, 1000})
                EXPECT_EQ(render(block, unit), oneByOne)
                    << rate << " Hz, blocks of " << block << (unit == VectorUnit::Wide ? ", wide unit" : "");
    }
}

TEST(NoiseGate, OpensOverTheAttackHoldsThenClosesByTheReleaseFactor) {
    NoiseGate gate;
    Start(gate);
    gate.SetThreshold(0.5f); // -60 dB of power
    gate.setParamHold(0.0f); // 0.1 s
    gate.setParamRelease(0.5f);
    gate.SwitchOn(false);
    gate.setParamAttack(0.75f); // 10 ms
    ASSERT_EQ(gate.AttackLength(), static_cast<int>(kRate * DbGain(-20.0f) + 0.5f));

    const std::vector<float> loud(4800, 0.1f), quiet(4800, 0.0f);
    (void)Render(gate, loud);
    ASSERT_EQ(gate.Gain(), 1.0f);
    // Below the threshold: the gain holds for the hold time, then falls geometrically.
    (void)Render(gate, std::vector<float>(static_cast<std::size_t>(gate.HoldLength()) * kBlock, 0.0f));
    EXPECT_FLOAT_EQ(gate.Gain(), 1.0f);
    (void)Render(gate, std::vector<float>(10 * kBlock, 0.0f));
    const double released = std::pow(static_cast<double>(gate.ReleaseFactor()), 9 * kBlock);
    EXPECT_NEAR(gate.Gain(), released, 0.02 * released + 1e-9);
    EXPECT_GT(gate.displayGateLamp(), 0.0f);

    // Above it again: a straight line from the closed gain to 1 over the attack.
    const float closed = gate.Gain();
    const int half = gate.AttackLength() / 2;
    const auto opening = Render(gate, std::vector<float>(static_cast<std::size_t>(gate.AttackLength()) + 256, 0.1f), 0,
                                nullptr, 1 << 20);
    EXPECT_NEAR(opening[static_cast<std::size_t>(half)] / 0.1f,
                closed + (1.0f - closed) * (half + 1.0f) / gate.AttackLength(), 1e-3f);
    EXPECT_FLOAT_EQ(opening.back(), 0.1f);
    EXPECT_EQ(gate.State(), NoiseGate::GateState::Open);
}

TEST(NoiseGate, LearnsTwiceTheNoisePowerAtItsUpwardCrossing) {
    NoiseGate gate;
    Start(gate);
    gate.SwitchOn(false);
    gate.StartThresholdLearn();
    // Noise whose power alternates between 0 and 2 a^2: the first upward crossing sets 4 a^2.
    const float a = 0.01f;
    std::vector<float> noise(static_cast<std::size_t>(kRate));
    for (std::size_t n = 0; n < noise.size(); ++n)
        noise[n] = n % 2 == 0 ? a : 0.0f;
    (void)Render(gate, noise);
    EXPECT_FALSE(gate.IsLearning());
    ASSERT_TRUE(gate.HasLearnedThreshold());
    EXPECT_FLOAT_EQ(gate.Threshold(), 4 * a * a);
    EXPECT_NEAR(gate.TakeThreshold(), 0.2f * std::log10(4 * a * a) + 1.2f, 1e-6f);
    EXPECT_FALSE(gate.HasLearnedThreshold());
}

TEST(NoiseGate, SmoothSwitchOffEndsEvenInSilence) {
    NoiseGate gate;
    Start(gate);
    gate.SetThreshold(0.8f);
    gate.setParamHold(0.0f);
    gate.SwitchOn(false);
    (void)Render(gate, std::vector<float>(48000, 0.0f)); // closed
    ASSERT_LT(gate.Gain(), 1e-3f);
    gate.SwitchOff(true);
    (void)Render(gate, std::vector<float>(4800, 0.0f));
    EXPECT_TRUE(gate.IsOff());
    EXPECT_FLOAT_EQ(gate.Gain(), 1.0f);
}

// A gate used as a level detector follows the same states as one that gates: bursts, silences (the host's +0 among
// them), single-frame spikes, a burst short enough to cross up and down within a block, a steady tone whose hold is
// set anew while it plays (the gate closes above the threshold, unless a dip of one frame calls the hold off), and a
// threshold learned on the way, in blocks that split the bursts anywhere; on each vector unit, whose detectors scan
// the blocks their own way.
void ExpectDetectFollowsProcess(VectorUnit unit) {
    const VectorUnitScope scope(unit);
    SCOPED_TRACE(unit == VectorUnit::Wide ? "the wide unit" : "the baseline unit");
    NoiseGate gating, detecting;
    for (NoiseGate* g : {&gating, &detecting}) {
        Start(*g);
        g->SetThreshold(0.5f);
        g->setParamHold(0.0f);
        g->setParamAttack(0.3f);
        g->SwitchOn(false);
    }
    std::vector<float> left, right;
    std::uint32_t noise = 1;
    const auto add = [&](int frames, float level) {
        for (int n = 0; n < frames; ++n) {
            noise = noise * 1664525u + 1013904223u;
            const float x = level * (static_cast<float>(noise >> 8) / 8388608.0f - 1.0f);
            left.push_back(x);
            right.push_back(n % 3 == 0 ? -x : 0.5f * x);
        }
    };
    std::vector<std::size_t> holdsSet; // frames in the steady tones where the hold is set again
    const auto steady = [&](int frames, float level, bool dip) {
        holdsSet.push_back(left.size() + static_cast<std::size_t>(frames / 3));
        for (int n = 0; n < frames; ++n) {
            const float x = dip && n == frames / 3 + 600 ? 0.0f : level;
            left.push_back(n % 2 == 0 ? x : -x);
            right.push_back(x);
        }
    };
    for (int round = 0; round < 6; ++round) {
        add(3000 + 700 * round, 0.2f);
        steady(6000, 0.3f, round % 2 == 0);
        add(9000, 0.0f);
        add(1, 0.5f); // a spike alone
        add(200 + 37 * round, 0.002f);
        add(12, 0.5f); // a short burst: crossings up and down within one block, then the hold
        add(9000, 0.002f);
        add(500, 0.2f);
        left.resize(left.size() + 7000, 0.0f); // the host's silence: +0 on both sides
        right.resize(left.size(), 0.0f);
    }
    const int sizes[] = {1, 128, 37, 64, 5, 128};
    std::vector<float> outLeft(128), outRight(128);
    std::size_t at = 0;
    std::size_t nextHold = 0;
    for (int block = 0; at < left.size(); ++block) {
        if (block == 4200) {
            gating.StartThresholdLearn();
            detecting.StartThresholdLearn();
        }
        if (nextHold < holdsSet.size() && at >= holdsSet[nextHold]) {
            const float hold = nextHold % 2 == 0 ? 0.05f : 0.0f;
            gating.setParamHold(hold);
            detecting.setParamHold(hold);
            ++nextHold;
        }
        // Single frames first, where a transition a frame early or late shows, then blocks of every length.
        const int size = block < 4000 ? 1 : sizes[block % 6];
        const int n = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(size), left.size() - at));
        const float* in[2] = {left.data() + at, right.data() + at};
        float* out[2] = {outLeft.data(), outRight.data()};
        gating.Process(in, out, n);
        detecting.Detect(in, n);
        gating.ProcessControl();
        detecting.ProcessControl();
        ASSERT_EQ(gating.State(), detecting.State()) << "at frame " << at;
        ASSERT_EQ(gating.Threshold(), detecting.Threshold()) << "at frame " << at;
        ASSERT_EQ(gating.IsLearning(), detecting.IsLearning()) << "at frame " << at;
        at += static_cast<std::size_t>(n);
    }
    EXPECT_TRUE(detecting.HasLearnedThreshold());
}

TEST(NoiseGate, DetectFollowsTheStatesOfProcess) {
    ExpectDetectFollowsProcess(VectorUnit::Baseline);
    if (DetectedVectorUnit() == VectorUnit::Wide) ExpectDetectFollowsProcess(VectorUnit::Wide);
}

// In long silence the expander follows only its falling gain and hiss envelope, then comes to rest and skips its
// frame loop; blocks of 128, worked in place, must give the same bits as single frames, which never take those paths,
// through a note, the silence (with a new threshold set in the middle of it, while at rest) and the note that wakes
// it: a loud one, and one so quiet that the gain's climb starts from where the silence left it.
TEST(NoiseReduction, RestingInSilenceGivesTheSameSamplesAsFrameByFrame) {
    for (const float wake : {0.3f, 3e-4f}) {
        NoiseReduction blocks, frames;
        for (NoiseReduction* e : {&blocks, &frames}) {
            Start(*e);
            e->setParamThreshold(0.1f);
            e->setParamRelease(0.5f);
            e->setParamHissFilter(0.5f);
            e->SwitchOn(false);
        }
        const std::size_t note = 4800, silence = static_cast<std::size_t>(40 * kRate);
        std::vector<float> left(note + silence + note, 0.0f), right(left.size(), 0.0f);
        for (std::size_t n = 0; n < note; ++n) {
            left[n] = 0.3f * std::sin(0.05f * static_cast<float>(n));
            right[n] = -0.5f * left[n];
            left[note + silence + n] = wake * std::sin(0.05f * static_cast<float>(n));
            right[note + silence + n] = -0.5f * left[note + silence + n];
        }
        std::vector<float> outBlocks(2 * left.size()), outFrames(2 * left.size());
        for (std::size_t at = 0; at < left.size(); at += kBlock) {
            if (at == note + silence / 2 / kBlock * kBlock)
                for (NoiseReduction* e : {&blocks, &frames})
                    e->setParamThreshold(0.3f);
            const float* in[2] = {left.data() + at, right.data() + at};
            float* out[2] = {outBlocks.data() + at, outBlocks.data() + left.size() + at};
            std::copy_n(in[0], kBlock, out[0]);
            std::copy_n(in[1], kBlock, out[1]);
            blocks.Process(out, out, kBlock);
            for (int n = 0; n < kBlock; ++n) {
                const float* one[2] = {in[0] + n, in[1] + n};
                float* oneOut[2] = {outFrames.data() + at + n, outFrames.data() + left.size() + at + n};
                frames.Process(one, oneOut, 1);
            }
        }
        for (std::size_t n = 0; n < outBlocks.size(); ++n)
            ASSERT_EQ(std::bit_cast<std::uint32_t>(outBlocks[n]), std::bit_cast<std::uint32_t>(outFrames[n]))
                << n << ", waking at " << wake;
        EXPECT_GT(*std::max_element(outBlocks.begin() + static_cast<std::ptrdiff_t>(note + silence),
                                    outBlocks.begin() + static_cast<std::ptrdiff_t>(left.size())),
                  0.0f);
    }
}

// One source on both channels takes the expander's mono path, which works its detector and hiss bands as the lanes
// of one vector and leaves the anti-denormal offset out of a step where it could not change a bit. Blocks worked in
// place must give the bits of single frames, which take the frame-by-frame form, on either vector unit: through a
// passage so quiet (1e-12) that the offset does move the filters' bits, met by a gain that starts closed and so
// follows the detector at once, then a loud note (hiss filter wide open) and the quiet passage again, for a second:
// long enough for the hiss filter to close from wide open past the envelope where its cutoff leaves 1.
TEST(NoiseReduction, AMonoSourceInBlocksGivesTheSameSamplesAsFrameByFrame) {
    const std::size_t part = 4800;
    std::vector<float> source(12 * part);
    for (std::size_t n = 0; n < source.size(); ++n) {
        const float level = n / part == 1 ? 0.3f : 1e-12f;
        source[n] = level * (std::sin(0.05f * static_cast<float>(n)) + 0.5f * std::sin(0.9f * static_cast<float>(n)));
    }
    const auto render = [&](int block, VectorUnit unit) {
        const VectorUnitScope scope(unit);
        NoiseReduction e;
        Start(e);
        e.setParamThreshold(0.1f);
        e.setParamRelease(0.5f);
        e.setParamHissFilter(0.5f);
        e.SwitchOn(false);
        std::vector<float> left = source, right = source;
        for (std::size_t at = 0; at < source.size(); at += static_cast<std::size_t>(block)) {
            float* io[2] = {left.data() + at, right.data() + at};
            e.Process(io, io, static_cast<int>(std::min(source.size() - at, static_cast<std::size_t>(block))));
        }
        return left;
    };
    const std::vector<float> frames = render(1, VectorUnit::Baseline);
    // Blocks of whole pairs of four frames, of one group alone, of an odd number of groups and of a few frames more.
    for (const int block : {64, 4, 8, 28, 70})
        for (const VectorUnit unit : {VectorUnit::Baseline, VectorUnit::Wide}) {
            const std::vector<float> blocks = render(block, unit);
            for (std::size_t n = 0; n < source.size(); ++n)
                ASSERT_EQ(std::bit_cast<std::uint32_t>(blocks[n]), std::bit_cast<std::uint32_t>(frames[n]))
                    << n << " in blocks of " << block << (unit == VectorUnit::Wide ? ", wide unit" : "");
        }
}

TEST(SmoothVolume, HeelGivesVolumePlusMinimumAndTheCurveIsLinearInDb) {
    struct Case {
        float pedal;
        double db;
    };
    for (const Case c :
         {Case{0.0f, -6.0 - 40.0}, Case{0.5f, -6.0 - 20.0}, Case{1.0f, -6.0}, Case{0.25f, -6.0 - 30.0}}) {
        SmoothVolume v;
        Start(v);
        v.setParamVolume(14.0f / 40.0f); // -6 dB
        v.setParamMin(0.5f);             // -40 dB
        v.setParamMid(0.5f);             // no bend
        v.setParamPedal(c.pedal);
        v.SwitchOn(false);
        const auto y = Render(v, std::vector<float>(512, 0.5f));
        EXPECT_NEAR(20.0 * std::log10(y.back() / 0.5), c.db, 0.01) << c.pedal;
    }
}

TEST(NoiseReduction, ThresholdAtZeroPassesProgramUnchanged) {
    NoiseReduction nr;
    Start(nr);
    nr.setParamThreshold(0.0f);
    nr.setParamRelease(0.5f);
    nr.SwitchOn(false);
    const auto x = Sine(1000.0, 0.01f, 24000, kRate); // -40 dB
    const auto y = Render(nr, x);
    for (std::size_t n = 12000; n < x.size(); ++n)
        ASSERT_NEAR(y[n], x[n], 1e-7f);
    EXPECT_NEAR(nr.getGain(), 0.0f, 1e-6f);
}

TEST(NoiseReduction, ProgramBelowTheThresholdIsExpandedAway) {
    NoiseReduction nr;
    Start(nr);
    nr.setParamThreshold(0.5f); // -35 dB
    nr.SwitchOn(false);
    const auto y = Render(nr, Sine(1000.0, 0.001f, 48000, kRate)); // -60 dB
    EXPECT_LT(Peak(y, 24000), 1e-5f);
    EXPECT_GT(nr.getGain(), 0.99f);
}

TEST(NoiseReduction, LearningIgnoresTheSetterAndEndsWithANewThreshold) {
    NoiseReduction nr;
    Start(nr);
    nr.SwitchOn(false);
    nr.StartThresholdLearn();
    nr.setParamThreshold(0.9f);
    const float level = 0.01f; // peak: 4 x -40 dB
    (void)Render(nr, Sine(500.0, level, 48000, kRate));
    EXPECT_FALSE(nr.IsLearning());
    ASSERT_TRUE(nr.HasNewThreshold());
    const double expected = (20.0 * std::log10(4.0 * level) + 80.0) / 90.0;
    EXPECT_NEAR(nr.getParamThreshold(), expected, 0.01);
    EXPECT_FALSE(nr.HasNewThreshold());
}

TEST(NoiseReduction, FastLogAndExpAreCloseToTheirFunctions) {
    for (float x : {1e-6f, 0.01f, 0.3f, 1.0f, 7.0f, 1000.0f})
        EXPECT_NEAR(NoiseReduction::FastLog2(x), std::log2(x), 0.01) << x;
    for (float y : {-20.0f, -3.3f, -0.5f, 0.0f, 0.49f, 5.0f})
        EXPECT_NEAR(NoiseReduction::FastExp2(y) / std::exp2(y), 1.0, 0.003) << y;
}
