/*
 * Checks the divided voices by the strongest frequency of a steady sine's output, and the direct
 * path by its level. Make turns up just the voices a test asks for and returns the effect prepared
 * and switched on.
 */
#include "dsp/pitch/TavOctaver.h"

#include "../support/SignalTools.h"

#include <gtest/gtest.h>

#include <memory>

using namespace MV::DSP;
using namespace MV::DSP::Test;

namespace {
constexpr double kRate = 48000.0;

std::unique_ptr<TavOctaver> Make(float octave1, float octave2, float direct) {
    auto o = std::make_unique<TavOctaver>();
    EXPECT_TRUE(o->Initialize());
    o->Prepare(static_cast<float>(kRate), 128);
    o->setParamOct1Amp(octave1);
    o->setParamOct2Amp(octave2);
    o->setParamDirect(direct);
    o->SwitchOn(false);
    return o;
}
} // namespace

TEST(TavOctaver, DividesASteadyNoteByTwoAndByFour) {
    struct Case {
        float octave1, octave2;
        double note, expected;
    } const cases[] = {
        {1.0f, 0.0f, 220.0, 110.0},
        {0.0f, 1.0f, 220.0, 55.0},
        {1.0f, 0.0f, 330.0, 165.0},
    };
    for (const Case& c : cases) {
        auto o = Make(c.octave1, c.octave2, 0.0f);
        const auto x = SineWave(c.note, 0.5f, 96000);
        const Stereo y = RenderStereo(*o, x, x);
        // The window of 30 to 400 Hz also contains the played note, so the divided note must be
        // stronger than any leak of the input.
        EXPECT_NEAR(PeakFrequency(y.left, 30, 400, kRate, 24000), c.expected, 0.5) << c.note;
        EXPECT_EQ(y.left, y.right);
    }
}

TEST(TavOctaver, DirectAloneIsTheInputPastTheDcBlocker) {
    auto o = Make(0.0f, 0.0f, 0.5f);
    const auto x = SineWave(440.0, 0.5f, 9600);
    const Stereo y = RenderStereo(*o, x, x);
    // Unity gain is expected at a direct setting of 0.5, not at 1.
    EXPECT_NEAR(Rms(y.left, 4800, 9600) / Rms(x, 4800, 9600), 1.0, 0.01);
}
