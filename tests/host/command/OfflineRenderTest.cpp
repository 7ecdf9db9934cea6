// Rendering a signal off-line: the input's length, unity through an empty rack at either rate with the latency
// taken off, the same samples for any block size, and clear refusals.

#include "host/command/OfflineRender.h"
#include "dsp/synthesis/GuitarPhrase.h"
#include "gp/system/Version.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace MV;

namespace {

std::vector<std::vector<float>> Render(bool hiRes, int block, const std::vector<float>& phrase) {
    TAV::AUDIO::TolvarAudioClassTV instrument;
    EXPECT_TRUE(instrument.Initialize(nullptr, {1, 2}));
    instrument.SetHiRes(hiRes);
    instrument.SetLoad(100.0f); // an off-line render is never cut by the overload protection
    std::vector<std::vector<float>> out;
    std::u16string error;
    double last = -1.0;
    HOST::OfflineRenderOptions options;
    options.blockSize = block;
    options.progress = [&](double share) {
        EXPECT_GE(share, last);
        last = share;
    };
    EXPECT_TRUE(HOST::RenderOffline(instrument, {phrase}, 48000.0, options, out, error));
    EXPECT_EQ(last, 1.0);
    return out;
}

double PeakDifference(const std::vector<float>& a, const std::vector<float>& b, std::size_t from) {
    double peak = 0.0;
    for (std::size_t i = from; i < a.size(); ++i)
        peak = std::max(peak, std::fabs(static_cast<double>(a[i]) - b[i]));
    return peak;
}

} // namespace

TEST(OfflineRender, GivesTheInputsLengthAtUnityWithTheLatencyTakenOff) {
    auto phrase = DSP::MakeGuitarPhrase({.sampleRate = 48000.0f});
    phrase.resize(48000);
    for (bool hiRes : {false, true}) {
        const auto first = Render(hiRes, 512, phrase);
        ASSERT_EQ(first.size(), 2u);
        ASSERT_EQ(first[1].size(), phrase.size());
        // The doubled rate passes the guitar's band within the resampling filters' ripple, in time.
        EXPECT_LT(PeakDifference(first[1], phrase, 100), hiRes ? 3e-3 : 1e-12) << hiRes;
        for (int block : {1, 333, 8192}) {
            const auto again = Render(hiRes, block, phrase);
            EXPECT_EQ(again, first) << "block " << block << " hi-res " << hiRes;
        }
    }
}

TEST(OfflineRender, RefusesWhatItCannotRender) {
    TAV::AUDIO::TolvarAudioClassTV instrument;
    ASSERT_TRUE(instrument.Initialize(nullptr, {2, 2}));
    std::vector<std::vector<float>> out;
    struct Case {
        std::vector<std::vector<float>> input;
        double rate;
        int block;
    };
    for (const auto& c : {Case{{}, 48000.0, 512}, Case{{{1, 2}, {1}}, 48000.0, 512}, Case{{{1}}, 48000.0, 0},
                          Case{{{1}}, 48000.0, 9000}, Case{{{1}}, 0.0, 512}}) {
        std::u16string error;
        HOST::OfflineRenderOptions options;
        options.blockSize = c.block;
        EXPECT_FALSE(HOST::RenderOffline(instrument, c.input, c.rate, options, out, error));
        EXPECT_FALSE(error.empty());
    }
}
