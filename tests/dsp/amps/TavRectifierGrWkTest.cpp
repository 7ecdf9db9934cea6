// The three-mode amplifier's own facts: a tone change while it plays cross-fades to the new tone stack instead of
// stepping, and the supply and grids rest where they start, so that silence stays silent.

#include "dsp/amps/TavRectifierGrWk.h"
#include "AmpProbe.h"

#include <gtest/gtest.h>

using namespace MV::DSP;
using namespace MV::DSP::Test;

namespace {

constexpr float kRate = 48000.0f;

float MaxStep(const std::vector<float>& v, std::size_t from, std::size_t end) {
    float m = 0.0f;
    for (std::size_t i = from + 1; i < end; ++i)
        m = std::max(m, std::fabs(v[i] - v[i - 1]));
    return m;
}

TEST(TavRectifierGrWk, ToneChangeWhilePlayingCrossFades) {
    for (int mode : {0, 1, 2}) {
        TavRectifierGrWk m;
        ASSERT_TRUE(m.Initialize());
        m.Prepare(kRate, 128);
        m.setParamMode(mode);
        m.setParamGain(0.1f);
        m.setParamTreble(0.0f);
        m.SwitchOn(false);
        const auto x = Sine(2000.0f, 0.003f, 24000, kRate);
        std::vector<float> y = Render(m, std::vector<float>(x.begin(), x.begin() + 12032));
        const double before = Amplitude(y, 2000.0, kRate, 6000);
        m.setParamTreble(1.0f);
        const auto after = Render(m, std::vector<float>(x.begin() + 12032, x.end()));
        y.insert(y.end(), after.begin(), after.end());
        // The change may move the level, never jump: no step beyond those of the steady tone before and after.
        const float steady = std::max(MaxStep(y, 8000, 12032), MaxStep(y, 16000, y.size()));
        EXPECT_LT(MaxStep(y, 12032, 16000), 1.2f * steady + 1e-6f) << "mode " << mode << ": the tone stack stepped";
        EXPECT_GT(std::fabs(20.0 * std::log10(Amplitude(y, 2000.0, kRate, 18000) / before)), 1.0)
            << "mode " << mode << ": the treble change did not arrive";
    }
}

// One of its splitter's grids rests conducting, and its supply rests where its own charge and draw balance: both
// start there, so that switching on gives no thump.
TEST(TavRectifierGrWk, RestsInSilenceInEveryModeAndAtEveryVariac) {
    for (int mode : {0, 1, 2}) {
        for (float variac : {0.0f, 0.5f, 1.0f}) {
            TavRectifierGrWk m;
            ASSERT_TRUE(m.Initialize());
            m.setParamMode(mode);
            m.setParamVariac(variac);
            m.Prepare(kRate, 128);
            m.SwitchOn(false);
            const auto y = Render(m, std::vector<float>(24000, 0.0f));
            EXPECT_LT(PeakDb(y), -60.0) << "mode " << mode << ", Variac " << variac;
        }
    }
}

} // namespace
