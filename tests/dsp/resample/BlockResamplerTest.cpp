/*
 * Checks the resampler's choice of mode, its frame counts, delay, level and kernel against values
 * worked out in the tests. Signal tests set the rates and run their input through Convert, which
 * asks for the output count before each Process call. The resampler carries its position and
 * history from block to block, so a frame count holds for the next block alone. Random block
 * lengths come from fixed seeds, so a failure can be repeated.
 */
#include "dsp/resample/BlockResampler.h"
#include "../support/Measure.h"

#include <gtest/gtest.h>

#include <numbers>
#include <numeric>
#include <random>

using namespace MV::DSP;
using namespace MV::DSP::Test;

namespace {

// Runs `x` (mono) through the resampler in blocks of the given lengths, cycling; returns the output.
std::vector<float> Convert(BlockResampler& r, const std::vector<float>& x, std::vector<int> lengths) {
    std::vector<float> y;
    AudioBlock in(1, 1), out(1, 1);
    std::size_t done = 0, i = 0;
    while (done < x.size()) {
        // Takes the next length in the cycle, cut to what is left of x. The list must not be
        // empty, and its lengths must not all be 0, or the loop would never advance.
        const int n = static_cast<int>(
            std::min<std::size_t>(static_cast<std::size_t>(lengths[i++ % lengths.size()]), x.size() - done));
        in.Allocate(1, n);
        std::copy_n(x.begin() + static_cast<std::ptrdiff_t>(done), n, in.Channel(0));
        // Asked again for each block, because the same n can give one frame more or less depending
        // on where the last block ended.
        out.Allocate(1, static_cast<int>(r.GetOutputFrameCount(n)));
        // EXPECT and not ASSERT, as gtest's ASSERT macros need a function that returns void.
        EXPECT_TRUE(r.Process(in, out));
        y.insert(y.end(), out.Channel(0), out.Channel(0) + out.Length());
        done += static_cast<std::size_t>(n);
    }
    return y;
}

} // namespace

// Latency is half the taps, rounded down, in input frames. Going down, the filter grows with the
// ratio: 16 taps become 48 for a factor of 3, and the 8 fractional taps become 8 * 48000 / 44100 =
// 8.7, so 9.
TEST(BlockResampler, ChoosesTheModeFromTheRates) {
    struct Case {
        float in, out;
        ResampleMode mode;
        unsigned factor, taps, latency;
    };
    for (const Case c : {
             Case{48000, 48000, ResampleMode::SameRate, 1, 0, 0},
             Case{44100, 88200, ResampleMode::UpBy2, 2, 16, 8},
             Case{48000, 24000, ResampleMode::DownBy2, 2, 32, 16},
             Case{32000, 96000, ResampleMode::IntegerUp, 3, 16, 8},
             Case{96000, 32000, ResampleMode::IntegerDown, 3, 48, 24},
             Case{44100, 48000, ResampleMode::Fractional, 1, 8, 4},
             Case{48000, 44100, ResampleMode::Fractional, 1, 9, 4},
         }) {
        BlockResampler r;
        r.SetRates(c.in, c.out, 2);
        EXPECT_EQ(r.Mode(), c.mode) << c.in << " -> " << c.out;
        EXPECT_FLOAT_EQ(r.Ratio(), c.out / c.in);
        EXPECT_EQ(r.IntegerFactor(), c.factor) << c.in << " -> " << c.out;
        EXPECT_EQ(r.TapCount(), c.taps) << c.in << " -> " << c.out;
        EXPECT_EQ(r.Latency(), c.latency) << c.in << " -> " << c.out;
    }
    // A rate of zero selects no mode, and Process then reports failure.
    BlockResampler bad;
    bad.SetRates(0.0f, 48000.0f, 2);
    EXPECT_EQ(bad.Mode(), ResampleMode::None);
    AudioBlock in(2, 64), out(2, 64);
    EXPECT_FALSE(bad.Process(in, out));
}

TEST(BlockResampler, EqualRatesCopyFrameForFrame) {
    BlockResampler r;
    r.SetRates(44100, 44100, 1);
    const auto x = Sine(1234.0, 0.7f, 1000, 44100.0);
    // Compared with ==, so equal rates must neither filter nor delay. The lengths do not divide
    // 1000: the last block is cut from 37 frames to 26.
    EXPECT_EQ(Convert(r, x, {100, 37, 300}), x);
}

// The tolerance is one frame for the whole run, not per block. With some 570 blocks, even a
// rounding error of a hundredth of a frame in each would add up to more than 5.
TEST(BlockResampler, OutputCountTracksTheRatioOverBlocksOfAnyLength) {
    std::mt19937 random(3);
    for (auto [in, out] : {std::pair{44100.0f, 48000.0f}, std::pair{48000.0f, 44100.0f}, std::pair{96000.0f, 32000.0f},
                           std::pair{22050.0f, 88200.0f}, std::pair{192000.0f, 44100.0f}}) {
        BlockResampler r;
        r.SetRates(in, out, 1);
        std::vector<int> lengths;
        for (int i = 0; i < 50; ++i)
            lengths.push_back(std::uniform_int_distribution<int>(1, 700)(random));
        const int total = 200000;
        // Silence will do, since only the number of frames is looked at.
        const auto y = Convert(r, std::vector<float>(static_cast<std::size_t>(total), 0.0f), lengths);
        EXPECT_NEAR(static_cast<double>(y.size()), total * static_cast<double>(out) / in, 1.0) << in << " -> " << out;
    }
}

TEST(BlockResampler, AnImpulseComesOutAfterTheLatency) {
    for (auto [in, out] : {std::pair{44100.0f, 88200.0f}, std::pair{32000.0f, 96000.0f}, std::pair{96000.0f, 32000.0f},
                           std::pair{44100.0f, 48000.0f}, std::pair{48000.0f, 44100.0f}}) {
        BlockResampler r;
        r.SetRates(in, out, 1);
        std::vector<float> x(4096, 0.0f);
        const int at = 999;
        x[at] = 1.0f;
        const auto y = Convert(r, x, {128});
        // The largest value, not the largest magnitude: the kernel's main lobe is positive.
        const auto peak = std::max_element(y.begin(), y.end()) - y.begin();
        // Latency counts input frames, so it is added before scaling. For 44100 to 88200 the peak
        // is due at (999 + 8) * 2 = 2014, for 96000 to 32000 at (999 + 24) / 3 = 341. The peak may
        // fall between output frames, hence the tolerance of 1.
        EXPECT_NEAR(static_cast<double>(peak), (at + r.Latency()) * static_cast<double>(r.Ratio()), 1.0)
            << in << " -> " << out;
    }
}

TEST(BlockResampler, SineKeepsItsFrequencyAndLevel) {
    for (auto [in, out] :
         {std::pair{44100.0f, 48000.0f}, std::pair{48000.0f, 44100.0f}, std::pair{44100.0f, 88200.0f},
          std::pair{96000.0f, 48000.0f}, std::pair{32000.0f, 96000.0f}, std::pair{96000.0f, 32000.0f}}) {
        BlockResampler r;
        r.SetRates(in, out, 1);
        const double hz = 997.0;
        // One second of input, in uneven blocks so that block edges fall at varying points of the
        // sine.
        const auto y = Convert(r, Sine(hz, 0.5f, static_cast<int>(in), in), {256, 100, 511});
        // The middle half leaves out the run-in from silence and the end.
        const std::vector<float> tail(y.begin() + static_cast<std::ptrdiff_t>(y.size() / 4),
                                      y.begin() + static_cast<std::ptrdiff_t>(3 * y.size() / 4));
        // The level at the sine's own frequency and a cent either side, as a fraction of a full-length sine.
        const double full = 0.25 * static_cast<double>(tail.size());
        // A sine of amplitude A over N samples correlates to A * N / 2, here 0.5 * N / 2 = 0.25 N.
        EXPECT_NEAR(MagnitudeAt(tail, hz, out) / full, 1.0, 0.01) << in << " -> " << out;
        // The factor shifts 997 Hz by about 1.15 Hz. Over the half second kept, that slips by some
        // 0.58 of a cycle, enough to lower the magnitude clearly.
        EXPECT_LT(MagnitudeAt(tail, hz * std::exp2(2.0 / 1200.0), out), MagnitudeAt(tail, hz, out));
        EXPECT_LT(MagnitudeAt(tail, hz * std::exp2(-2.0 / 1200.0), out), MagnitudeAt(tail, hz, out));
    }
}

TEST(BlockResampler, MissingBuffersReadSilenceAndInactiveChannelsAreCleared) {
    BlockResampler r;
    r.SetRates(44100, 48000, 2);
    float left[512], right[512];
    std::fill_n(left, 512, 0.5f);
    std::fill_n(right, 512, 0.5f);
    // A null pointer marks a channel as inactive, as the check after Bind confirms.
    float* bound[2] = {left, nullptr};
    AudioBlock in, out(2, 1024);
    in.Bind(bound, 2, 512);
    ASSERT_TRUE(in.IsInactive(1));
    ASSERT_TRUE(r.Process(in, out));
    EXPECT_TRUE(out.IsInactive(1));
    EXPECT_FALSE(out.IsInactive(0));
    // The lengths cancel, so this holds exactly when no input gives no output.
    EXPECT_EQ(out.Length(), static_cast<int>(r.GetOutputFrameCount(0) + out.Length()));

    // The channel comes back and starts from silence: same output as a fresh resampler fed the same frames.
    float* both[2] = {left, right};
    in.Bind(both, 2, 512);
    // The first call left channel 1 of the output inactive, so the block is allocated anew at full
    // size.
    out.Allocate(2, 1024);
    ASSERT_TRUE(r.Process(in, out));
    BlockResampler fresh;
    fresh.SetRates(44100, 48000, 1);
    // The silent block has the same 512 frames as the first call above. It brings the fresh
    // resampler to the same position, without which the outputs could not match sample for sample.
    AudioBlock silentThenSignal(1, 512), first(1, 1024);
    std::fill_n(silentThenSignal.Channel(0), 512, 0.0f);
    ASSERT_TRUE(fresh.Process(silentThenSignal, first));
    std::fill_n(silentThenSignal.Channel(0), 512, 0.5f);
    first.Allocate(1, 1024);
    ASSERT_TRUE(fresh.Process(silentThenSignal, first));
    // Must hold before the loop, which indexes both blocks by one length.
    ASSERT_EQ(first.Length(), out.Length());
    for (int n = 0; n < out.Length(); ++n)
        ASSERT_FLOAT_EQ(out.Channel(1)[n], first.Channel(0)[n]) << n;
}

TEST(BlockResampler, TooSmallAnOutputIsRefusedAndLongBlocksWork) {
    BlockResampler r;
    r.SetRates(44100, 192000, 2);
    AudioBlock in(2, 20000);
    for (int c = 0; c < 2; ++c)
        std::fill_n(in.Channel(c), 20000, 0.25f);
    // 20000 * 192000 / 44100 is about 87075 frames.
    const unsigned needed = r.GetOutputFrameCount(20000);
    EXPECT_NEAR(needed, 20000 * 192000.0 / 44100.0, 2.0);
    // One frame short is the tightest case that has to be refused.
    AudioBlock small(2, static_cast<int>(needed) - 1);
    EXPECT_FALSE(r.Process(in, small));
    EXPECT_EQ(r.GetOutputFrameCount(20000), needed) << "a refused block moves nothing";
    AudioBlock out(2, static_cast<int>(needed));
    ASSERT_TRUE(r.Process(in, out));
    EXPECT_EQ(out.Length(), static_cast<int>(needed));
    // A constant input settles to itself. Looking at the last frame of the second channel shows
    // that the whole length was filled there too.
    EXPECT_NEAR(out.Channel(1)[needed - 1], 0.25f, 1e-3f);
}

TEST(BlockResampler, SameRatesAgainKeepTheHistory) {
    BlockResampler r;
    r.SetRates(48000, 44100, 1);
    const auto x = Sine(500.0, 0.5f, 4000, 48000.0);
    const auto whole = Convert(r, x, {4000});
    BlockResampler split;
    split.SetRates(48000, 44100, 1);
    auto a = Convert(split, std::vector<float>(x.begin(), x.begin() + 1500), {1500});
    // Must change nothing. A reset here would restart the position and fade the second part in
    // from silence, so it would differ from the unbroken run.
    split.SetRates(48000, 44100, 1);
    const auto b = Convert(split, std::vector<float>(x.begin() + 1500, x.end()), {2500});
    a.insert(a.end(), b.begin(), b.end());
    ASSERT_EQ(a.size(), whole.size());
    for (std::size_t n = 0; n < a.size(); ++n)
        ASSERT_FLOAT_EQ(a[n], whole[n]);
}

TEST(BlockResampler, FractionalOutputIsTheKernelEquation) {
    // y = sum over ages j of x(j) * scale * K((j + t) scale - 4), K the quintic of |x| over 8 taps, t = phase / D.
    static constexpr double kPieces[4][6] = {
        {1, 0, -1.87302399, -0.0835108012, 1.57484603, -0.618311226},
        {0.451441675, 3.10433793, -8.84603691, 7.73408079, -2.81585836, 0.372034907},
        {9.00938606, -21.7275257, 19.6527004, -8.48140812, 1.76715064, -0.14338401},
        {-5.90981865, 10.3496838, -6.88088322, 2.20463395, -0.343589604, 0.0209644325},
    };
    // Row p of the table holds for p <= |x| < p + 1, with coefficients in rising powers. The early
    // return keeps the row index within 0..3. For x = 1 row 1 applies, and its coefficients sum to
    // almost 0.
    auto kernel = [](double x) {
        x = std::fabs(x);
        if (x >= 4.0) return 0.0;
        const double* c = kPieces[static_cast<int>(x)];
        return c[0] + x * (c[1] + x * (c[2] + x * (c[3] + x * (c[4] + x * c[5]))));
    };
    // One at the centre and zero at whole distances: without stretching, an output that falls on
    // an input sample returns that sample.
    EXPECT_NEAR(kernel(0.0), 1.0, 1e-6);
    for (double x : {1.0, 2.0, 3.0})
        EXPECT_NEAR(kernel(x), 0.0, 1e-5) << x;

    // The last pair goes down far enough to stretch the kernel clearly: its scale is 32000 / 44100
    // = 0.73.
    for (auto [in, out] : {std::pair{44100.0, 48000.0}, std::pair{48000.0, 44100.0}, std::pair{44100.0, 32000.0}}) {
        BlockResampler r;
        r.SetRates(static_cast<float>(in), static_cast<float>(out), 1);
        // With a single impulse as input, each output shows one value of the kernel instead of a
        // sum.
        const int at = 10;
        std::vector<float> x(64, 0.0f);
        x[at] = 1.0f;
        const auto y = Convert(r, x, {64});
        // The position, as the resampler walks it: integer step and remainder of in / out in units of 1/D = 1/out.
        const double scale = std::min(1.0, out / in);
        // For 48000 to 44100 K is 1 and R is 3900; for 44100 to 48000 K is 0 and R is 44100.
        const int K = static_cast<int>(std::floor(in / out));
        const double R = in - K * out;
        // Starts at 1 because the first output sits on the first input.
        int consumed = 1;
        double phase = 0.0;
        for (std::size_t m = 0; m < y.size(); ++m) {
            // The newest input is number consumed - 1, so this is how many inputs ago the impulse
            // arrived; below 0 it has not yet come.
            const int age = consumed - 1 - at;
            // At scale 1, an age of 4 with phase 0 gives kernel(0) = 1, so the peak comes 4 inputs
            // late.
            const double expected = age < 0 ? 0.0 : scale * kernel((age + phase / out) * scale - 4.0);
            ASSERT_NEAR(y[m], expected, 2e-5) << in << " -> " << out << " output " << m;
            phase += R;
            int k = K;
            // A phase equal to out is not carried: the fraction is then 1 with one input fewer
            // consumed, which is the same position.
            if (phase > out) phase -= out, ++k;
            consumed += k;
        }
    }
}

// The input a caller must supply for n output frames: exact, for every mode and wherever a previous block left the
// position, so that a reader asks its source for neither a frame too many nor one too few.
TEST(BlockResampler, InputFrameCountIsTheFewestFramesThatGiveTheOutput) {
    BlockResampler r;
    EXPECT_EQ(r.GetInputFrameCount(10), 0); // no rates yet
    r.SetRates(48000.0f, 44100.0f, 1);
    EXPECT_EQ(r.GetInputFrameCount(0), 0);
    // 440 * 3900 = 1716000 contains 44100 38 times, with a rest that does not yet call for another
    // input.
    EXPECT_EQ(r.GetInputFrameCount(441), 479); // 1 + 440 whole steps + 38 carries of 3900 / 44100

    std::mt19937 random(11);
    for (auto [in, out] : {std::pair{44100.0f, 44100.0f}, std::pair{44100.0f, 48000.0f}, std::pair{48000.0f, 44100.0f},
                           std::pair{44100.0f, 88200.0f}, std::pair{96000.0f, 32000.0f}, std::pair{22050.0f, 88200.0f},
                           std::pair{96000.0f, 48000.0f}}) {
        r.SetRates(in, out, 1);
        AudioBlock input(1, 4096), output(1, 16384);
        for (int block = 0; block < 20; ++block) {
            const auto wanted = static_cast<unsigned>(std::uniform_int_distribution<int>(1, 600)(random));
            const int need = r.GetInputFrameCount(wanted);
            // At least, not exactly: going up by 4 from the start, 5 wanted frames need 2 inputs,
            // and those give 8.
            EXPECT_GE(r.GetOutputFrameCount(need), wanted) << in << " -> " << out;
            // One input fewer must fall short, which makes the answer the smallest. As wanted is
            // at least 1, need - 1 does not go below 0.
            EXPECT_LT(r.GetOutputFrameCount(need - 1), wanted) << in << " -> " << out;
            // Move the position on by an odd amount before the next question.
            const int step = std::uniform_int_distribution<int>(1, 300)(random);
            // Shortens the block within its 4096 frames. The output has ample room: 300 inputs
            // give at most 1200 frames.
            input.SetLength(step);
            ASSERT_TRUE(r.Process(input, output, step));
        }
    }
}

// Between rates whose step sums exactly to a whole input sample now and then (48 and 44.1 kHz every 147 or 160
// frames), the output sample that falls on an input sample is computed like any other, not dropped to zero.
TEST(BlockResampler, AnOutputThatFallsOnAnInputSampleIsNotLost) {
    for (auto [in, out] : {std::pair{48000.0f, 44100.0f}, std::pair{44100.0f, 48000.0f}}) {
        BlockResampler r;
        r.SetRates(in, out, 1);
        // The phase advance of a 441 Hz sine per input frame.
        const double step = 2.0 * std::numbers::pi * 441.0 / in;
        std::vector<float> x(static_cast<std::size_t>(in) / 2);
        for (std::size_t n = 0; n < x.size(); ++n)
            x[n] = 0.5f * static_cast<float>(std::sin(step * static_cast<double>(n)));
        const auto y = Convert(r, x, {128, 100, 77});
        // The steepest change between neighbouring outputs: about 0.031 at 44100. A sample dropped
        // to zero near a peak would jump by almost 0.5, far beyond the 5 % margin.
        const float slope = 0.5f * static_cast<float>(2.0 * std::numbers::pi * 441.0 / out);
        // Starts at 64 to leave out the run-in from silence.
        for (std::size_t n = 64; n < y.size(); ++n)
            ASSERT_LE(std::fabs(y[n] - y[n - 1]), 1.05f * slope) << in << " -> " << out << " at " << n;
    }
}
