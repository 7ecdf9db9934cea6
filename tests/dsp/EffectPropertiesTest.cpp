// Every registered effect goes through the same properties at every sample rate a host may use.

#include "support/EffectRegistry.h"
#include "tests/support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>

namespace MV::DSP::Test {
namespace {

// The largest block the runners hand to an effect, and the size most of them are prepared with.
constexpr int kBlock = 128;
constexpr float kRates[] = {22050.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f};

// Four channels of a guitar-like test signal: a decaying 110 Hz tone with harmonics, restarted every half second.
struct Signal {
    std::vector<float> data[4];
    explicit Signal(float rate, int frames, float level = 0.3f) {
        for (auto& d : data)
            d.resize(static_cast<std::size_t>(frames));
        // At 110 Hz half a second holds 55 whole cycles, so each restart falls on a zero crossing
        // and the dry signal has no jump of its own for the click test to trip over. Odd channels
        // are 0.9 times the even ones, which lets a mix-up of the two sides show.
        for (int n = 0; n < frames; ++n) {
            const float t = static_cast<float>(n % static_cast<int>(rate / 2)) / rate;
            const float w = 2.0f * std::numbers::pi_v<float> * 110.0f * t;
            const float v =
                level * std::exp(-3.0f * t) * (std::sin(w) + 0.5f * std::sin(2 * w) + 0.25f * std::sin(3 * w));
            for (int c = 0; c < 4; ++c)
                data[c][static_cast<std::size_t>(n)] = (c % 2 == 0) ? v : 0.9f * v;
        }
    }
};

// Owns one effect and drives it the way a host would. State carries over from one Render to the
// next, so a test can play, switch or reset and then go on from the same point.
struct Runner {
    std::unique_ptr<EffectHarness> h;
    float rate;
    explicit Runner(const EffectRow& row, float r)
        : h(row.make())
        , rate(r) {
        // A fatal ASSERT cannot be used in a constructor, so a failed start is reported here and
        // the test runs on.
        EXPECT_TRUE(h->Initialize());
        h->Effect().Prepare(rate, kBlock);
    }
    // An effect already initialised and prepared.
    Runner(std::unique_ptr<EffectHarness> prepared, float r)
        : h(std::move(prepared))
        , rate(r) {}
    // Renders `in` through the effect block by block, ProcessControl before each block.
    std::vector<float> Render(const Signal& in, int first, int frames, int channel = 0) {
        std::vector<float> out[4];
        for (auto& o : out)
            o.resize(static_cast<std::size_t>(frames));
        // The last block may be short: 24000 frames make 187 blocks of 128 and one of 64. The
        // signal must hold at least first + frames samples, as nothing here checks it.
        for (int done = 0; done < frames; done += kBlock) {
            const int n = std::min(kBlock, frames - done);
            const float* ip[4];
            float* op[4];
            for (int c = 0; c < 4; ++c) {
                ip[c] = in.data[c].data() + first + done;
                op[c] = out[c].data() + done;
            }
            h->ProcessControl();
            // Asked after ProcessControl, because that step may be the one that ends a fade. An
            // effect that is off is not processed and the input is copied through instead, so the
            // output of a finished fade goes on as the dry signal.
            if (!h->Effect().IsOff())
                h->Process(ip, op, n);
            else
                for (int c = 0; c < 4; ++c)
                    std::copy_n(ip[c], n, op[c]);
        }
        return out[channel];
    }
};

// Largest jump between neighbouring samples, the measure of a click. The start is raised to 1
// because each sample is compared with the one before it; vectors of fewer than two samples give
// 0. A NaN difference loses the comparison in std::max and is passed over, so this says nothing
// about finiteness.
float MaxStep(const std::vector<float>& v, std::size_t from = 1) {
    float m = 0.0f;
    for (std::size_t i = std::max<std::size_t>(from, 1); i < v.size(); ++i)
        m = std::max(m, std::fabs(v[i] - v[i - 1]));
    return m;
}

class EffectProperties : public ::testing::TestWithParam<EffectRow> {};

TEST_P(EffectProperties, FiniteWithEveryParameterAtItsEnds) {
    const EffectRow& row = GetParam();
    for (float rate : kRates) {
        for (float end : {0.0f, 1.0f}) {
            Runner r(row, rate);
            // Set before the hard switch-on, so the effect starts out with these values.
            for (int p = 0; p < r.h->ParameterCount(); ++p)
                r.h->SetParameter(p, end);
            r.h->Effect().SwitchOn(false);
            Signal loud(rate, static_cast<int>(rate), 1.0f);
            const auto out = r.Render(loud, 0, static_cast<int>(rate));
            EXPECT_TRUE(std::all_of(out.begin(), out.end(),
                                    [&](float x) { return std::isfinite(x) && std::fabs(x) < row.outputCeiling; }))
                << row.name << " at " << rate << " Hz, parameters at " << end;
        }
        // Random settings, changed while it runs.
        std::mt19937 random(7);
        // The generator is seeded anew for each rate, so every rate gets the same sequence of
        // settings. Each setting holds for four blocks, 512 frames, and the eight chunks follow
        // one another through the signal without a gap.
        Runner r(row, rate);
        r.h->Effect().SwitchOn(false);
        Signal in(rate, static_cast<int>(rate));
        for (int chunk = 0; chunk < 8; ++chunk) {
            for (int p = 0; p < r.h->ParameterCount(); ++p)
                r.h->SetParameter(p, std::uniform_real_distribution<float>(0, 1)(random));
            const auto out = r.Render(in, chunk * kBlock * 4, kBlock * 4);
            EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float x) { return std::isfinite(x); })) << row.name;
        }
    }
}

// A component may reset, switch and set an effect before the host has named a rate (a stored sound is read before
// the instance is activated): all of it stays inside the effect's memory, and the effect plays once prepared.
TEST_P(EffectProperties, ResetSwitchesAndSettersBeforeTheRateIsKnownAreSafe) {
    const EffectRow& row = GetParam();
    std::unique_ptr<EffectHarness> h = row.make();
    ASSERT_TRUE(h->Initialize());
    h->Effect().Reset();
    for (int p = 0; p < h->ParameterCount(); ++p)
        h->SetParameter(p, 1.0f);
    h->Effect().SwitchOn(false);
    h->Effect().Reset();
    h->Effect().SwitchOff(false);
    h->Effect().SwitchOn(false);
    h->Effect().Prepare(48000.0f, kBlock);
    // Takes over the harness that went through the calls above; the other constructor would make
    // and prepare a new effect. h is null from here on, so the effect is reached through r.
    Runner r{std::move(h), 48000.0f};
    Signal in(48000.0f, 8 * kBlock);
    const auto out = r.Render(in, 0, 8 * kBlock);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float x) { return std::isfinite(x); })) << row.name;
}

TEST_P(EffectProperties, SwitchingFadesWithoutAClickAndEnds) {
    const EffectRow& row = GetParam();
    if (!row.fadesItself) GTEST_SKIP() << row.name << " is faded by its owner";
    const float rate = 48000.0f;
    Runner r(row, rate);
    // The three renders use 2048 + 24000 + 2048 frames, well inside the two seconds, and each
    // begins where the last one ended so that the tone runs on.
    Signal in(rate, static_cast<int>(rate) * 2, 0.1f);
    const auto dry = in.data[0];
    r.h->Effect().SwitchOn(false);
    const auto steady = r.Render(in, 0, 16 * kBlock);
    r.h->Effect().SwitchOff(true);
    // Half a second is the time limit: a fade that has not ended by then fails the check below.
    auto fade = r.Render(in, 16 * kBlock, static_cast<int>(rate / 2));
    EXPECT_TRUE(r.h->Effect().IsOff()) << row.name << " never finished its fade";
    r.h->Effect().SwitchOn(true);
    const auto fadeIn = r.Render(in, 16 * kBlock + static_cast<int>(rate / 2), 16 * kBlock);

    // The limit comes from the signal itself: the steepest step of either the running effect or
    // the dry input, with half as much again and a small floor. The first 64 samples of the steady
    // render are left out, so the onset of the effect does not loosen the limit.
    const float allowed = 1.5f * std::max(MaxStep(steady, 64), MaxStep(dry)) + 1e-3f;
    EXPECT_LE(MaxStep(fade), allowed) << row.name << " clicks when switched off";
    EXPECT_LE(MaxStep(fadeIn), allowed) << row.name << " clicks when switched on";
}

TEST_P(EffectProperties, KeepsItsValuesOverPrepareAndAllocatesNothingInProcess) {
    const EffectRow& row = GetParam();
    std::mt19937 random(11);
    std::vector<float> values;
    Runner reference(row, 48000.0f);
    for (int p = 0; p < reference.h->ParameterCount(); ++p)
        values.push_back(std::uniform_real_distribution<float>(0.1f, 0.9f)(random));
    auto apply = [&](Runner& r) {
        for (int p = 0; p < r.h->ParameterCount(); ++p)
            r.h->SetParameter(p, values[static_cast<std::size_t>(p)]);
    };
    apply(reference);
    reference.h->Effect().SwitchOn(false);

    // Gets its values at 96 kHz and then passes through another rate and block size before it
    // arrives at the reference's. Whatever an effect derives from the rate has to be worked out
    // again from the kept values, or the two outputs drift apart.
    Runner moved(row, 96000.0f);
    apply(moved);
    moved.h->Effect().Prepare(44100.0f, 64);
    moved.h->Effect().Prepare(48000.0f, kBlock);
    moved.h->Effect().SwitchOn(false);

    Signal in(48000.0f, 48000);
    std::vector<float> a, b;
    {
        a = reference.Render(in, 0, 24000);
        b = moved.Render(in, 0, 24000);
    }
    ASSERT_EQ(a.size(), b.size());
    // The tolerance grows with the sample: at 0.5 it is 1e-5 + 5e-5 = 6e-5. The first frame
    // outside it ends the test.
    for (std::size_t i = 0; i < a.size(); ++i)
        ASSERT_NEAR(a[i], b[i], 1e-5f + 1e-4f * std::fabs(a[i])) << row.name << " differs at frame " << i;

    // Rendering allocates its own output vectors; the effect itself must add nothing.
    std::vector<float> buffers[8];
    // Inputs and outputs are allocated before the guard exists, so they do not enter its count.
    for (auto& v : buffers)
        v.assign(kBlock, 0.1f);
    const float* ip[4] = {buffers[0].data(), buffers[1].data(), buffers[2].data(), buffers[3].data()};
    float* op[4] = {buffers[4].data(), buffers[5].data(), buffers[6].data(), buffers[7].data()};
    const MV::TEST::AllocationGuard guard;
    for (int block = 0; block < 64; ++block) {
        reference.h->ProcessControl();
        reference.h->Process(ip, op, kBlock);
        // Setters are held to the same rule as processing. Blocks 0, 8, 16 and so on step through
        // the parameters, wrapping round when there are fewer than eight; the count is tested
        // first because the remainder by zero is undefined.
        if (block % 8 == 0 && reference.h->ParameterCount() > 0)
            reference.h->SetParameter(block / 8 % reference.h->ParameterCount(), 0.3f);
    }
    EXPECT_EQ(guard.Count(), 0u) << row.name << " allocates on the audio thread";
}

// Reset forgets what the effect heard: in silence, a reset effect is no louder than a fresh one with the same
// settings (which may hum or hiss on its own, or ring its resonances on the denormal guards).
TEST_P(EffectProperties, ResetForgetsWhatItHeard) {
    const EffectRow& row = GetParam();
    for (float rate : {48000.0f, 192000.0f}) {
        std::mt19937 random(5);
        std::vector<float> values;
        Runner fresh(row, rate), played(row, rate);
        for (int p = 0; p < fresh.h->ParameterCount(); ++p)
            values.push_back(std::uniform_real_distribution<float>(0.1f, 0.9f)(random));
        // Both get the same values, so what the played one heard is the difference left between
        // them.
        for (Runner* r : {&fresh, &played}) {
            for (int p = 0; p < r->h->ParameterCount(); ++p)
                r->h->SetParameter(p, values[static_cast<std::size_t>(p)]);
            r->h->Effect().SwitchOn(false);
        }
        const int second = static_cast<int>(rate);
        // A full second at full level fills delays and tails; the output itself is of no interest.
        played.Render(Signal(rate, second, 1.0f), 0, second);
        played.h->Effect().Reset();
        const Signal silence(rate, second / 2, 0.0f);
        auto peak = [](const std::vector<float>& v) {
            float m = 0.0f;
            for (float x : v)
                m = std::max(m, std::fabs(x));
            return m;
        };
        const float own = peak(fresh.Render(silence, 0, second / 2));
        const float after = peak(played.Render(silence, 0, second / 2));
        // The factor allows for noise that differs from run to run, and the 1e-5 floor, -100 dB,
        // for effects whose own output is exactly zero.
        EXPECT_LE(after, 1.5f * own + 1e-5f) << row.name << " at " << rate << " Hz still plays what it heard";
    }
}

// An effect that declares that in and out may be the same buffers gives the same bits in place as through buffers
// of its own: while its knobs glide, through a switch fade and over blocks of uneven length.
TEST_P(EffectProperties, InPlaceGivesTheSameBitsAsSeparateBuffers) {
    const EffectRow& row = GetParam();
    // This instance is made just to be asked and is gone at the end of the condition.
    if (!row.make()->ProcessesInPlace()) GTEST_SKIP() << row.name << " takes separate buffers";
    // Seven lengths against a parameter change every six blocks: the changes fall on a different
    // length each time until all seven have had one. None exceeds kBlock, the size the effects
    // were prepared for.
    constexpr int kBlocks[] = {kBlock, 37, 64, 1, 100, kBlock, 13};
    for (float rate : {48000.0f, 96000.0f}) {
        const int frames = static_cast<int>(rate / 2);
        const Signal in(rate, frames);
        Runner separate(row, rate), inPlace(row, rate);
        std::vector<float> out[4], io[4];
        for (int c = 0; c < 4; ++c) {
            out[c].assign(static_cast<std::size_t>(frames), 0.0f);
            // The in-place buffers start as the input. Each block overwrites its own stretch, so
            // the later ones still hold dry samples when their turn comes.
            io[c] = in.data[c];
        }
        std::mt19937 random(3);
        for (Runner* r : {&separate, &inPlace})
            r->h->Effect().SwitchOn(false);
        int done = 0;
        for (int b = 0; done < frames; ++b) {
            const int n = std::min(kBlocks[b % std::size(kBlocks)], frames - done);
            if (b % 6 == 0)
                for (int p = 0; p < separate.h->ParameterCount(); ++p) {
                    // Drawn once and handed to both; a draw for each would set them differently.
                    const float v = std::uniform_real_distribution<float>(0, 1)(random);
                    separate.h->SetParameter(p, v);
                    inPlace.h->SetParameter(p, v);
                }
            // Block 40 starts at frame 2685 and block 70 at 4710, which leaves 2025 frames between
            // the switches: about 42 ms at 48 kHz and 21 ms at 96 kHz.
            if (b == 40)
                for (Runner* r : {&separate, &inPlace})
                    r->h->Effect().SwitchOff(true);
            if (b == 70)
                for (Runner* r : {&separate, &inPlace})
                    r->h->Effect().SwitchOn(true);
            const float* ip[4];
            float* op[4];
            float* pp[4];
            for (int c = 0; c < 4; ++c) {
                ip[c] = in.data[c].data() + done;
                op[c] = out[c].data() + done;
                pp[c] = io[c].data() + done;
            }
            separate.h->ProcessControl();
            inPlace.h->ProcessControl();
            if (!separate.h->Effect().IsOff())
                separate.h->Process(ip, op, n);
            else
                for (int c = 0; c < 4; ++c)
                    std::copy_n(ip[c], n, op[c]);
            // Nothing to copy when the effect is off, since the buffer already holds the input.
            if (!inPlace.h->Effect().IsOff()) inPlace.h->Process(pp, pp, n);
            done += n;
        }
        // Bit patterns are compared because float equality would take 0.0 and -0.0 for the same
        // and would call two identical NaNs different.
        for (int c = 0; c < 2; ++c)
            for (std::size_t i = 0; i < out[c].size(); ++i)
                ASSERT_EQ(std::bit_cast<std::uint32_t>(out[c][i]), std::bit_cast<std::uint32_t>(io[c][i]))
                    << row.name << " in place differs on channel " << c << " at frame " << i << ", " << rate << " Hz";
    }
}

// Each registered row becomes its own set of tests. gtest builds the test names from the row's
// name, so names must be unique and hold just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(AllEffects, EffectProperties, ::testing::ValuesIn(RegisteredEffects()),
                         [](const auto& info) { return info.param.name; });

} // namespace
} // namespace MV::DSP::Test
