// The stack's own facts: its brilliant volume only ever attenuates, so turning it down never brings the channel back.

#include "dsp/amps/TavHiWatt.h"
#include "AmpProbe.h"

#include <gtest/gtest.h>

using namespace MV::DSP;
using namespace MV::DSP::Test;

namespace {

constexpr float kRate = 48000.0f;

// The brilliant channel alone at `volume`, playing a 220 Hz tone at -24 dBFS, in dB once settled.
double BrilliantLevel(float volume) {
    TavHiWatt m;
    EXPECT_TRUE(m.Initialize());
    m.Prepare(kRate, 128);
    m.setParamVolNorm(0.0f);
    m.setParamVolBril(volume);
    m.SwitchOn(false);
    const auto y = Render(m, Sine(220.0f, 0.0630957f, 24000, kRate));
    return RmsDb(y, y.size() / 2);
}

TEST(TavHiWatt, BrilliantVolumeFallsAllTheWayDown) {
    double previous = BrilliantLevel(1.0f);
    for (float volume : {0.8f, 0.6f, 0.4f, 0.3f, 0.2f, 0.1f, 0.0f}) {
        const double level = BrilliantLevel(volume);
        EXPECT_LE(level, previous + 0.1) << "louder again at " << volume;
        previous = level;
    }
    EXPECT_LT(BrilliantLevel(0.1f), BrilliantLevel(0.4f) - 20.0);
}

} // namespace
