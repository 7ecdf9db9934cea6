// The bass amplifier's own facts: its graphic equaliser is transparent with the bands in the middle or switched off,
// switching it off keeps its sections running until the bands have glided flat, and the ultra-lo switch changes the
// sound.

#include "dsp/amps/TavSVT.h"
#include "AmpProbe.h"

#include <gtest/gtest.h>

#include <functional>

using namespace MV::DSP;
using namespace MV::DSP::Test;

namespace {

// Renders one soft two-tone note through differently set amplifiers and judges each pair by the
// level of what is left after subtracting one from the other. `Play` builds a new model per render
// and applies the settings between `Prepare` and `SwitchOn`, so renders differ only by their
// settings. The switching test keeps one model playing instead, because it follows the equaliser's
// sections over time.
constexpr float kRate = 48000.0f;

using Bands = void (TavSVT::*)(float);
// The array takes its size from the model: a setter too many fails to compile, but one too few
// leaves a null member pointer, which must not be called.
constexpr Bands kBandSetters[TavSVT::kBands] = {
    &TavSVT::setParamGraphic40Hz,  &TavSVT::setParamGraphic90Hz,  &TavSVT::setParamGraphic180Hz,
    &TavSVT::setParamGraphic300Hz, &TavSVT::setParamGraphic500Hz, &TavSVT::setParamGraphic1kHz,
    &TavSVT::setParamGraphic2kHz,  &TavSVT::setParamGraphic4kHz,  &TavSVT::setParamGraphic10kHz,
};

std::vector<float> Play(const std::function<void(TavSVT&)>& settings) {
    TavSVT m;
    EXPECT_TRUE(m.Initialize());
    m.Prepare(kRate, 128);
    settings(m);
    m.SwitchOn(false);
    // A low note with its harmonics, soft enough to stay out of the valves' bends.
    std::vector<float> x = Sine(82.4f, 0.01f, 24000, kRate);
    // 659.2 Hz is the eighth harmonic of 82.4 Hz; the two together peak at no more than 0.013.
    const std::vector<float> h = Sine(659.2f, 0.003f, 24000, kRate);
    for (std::size_t n = 0; n < x.size(); ++n)
        x[n] += h[n];
    return Render(m, x);
}

// Level of `a - b` relative to `a` in dB, over the second half: -80 means a remainder of a
// ten-thousandth. A phase shift counts as well as a level change. `b` must be at least as long as
// `a`.
double Difference(const std::vector<float>& a, const std::vector<float>& b) {
    std::vector<float> d(a.size());
    for (std::size_t n = 0; n < a.size(); ++n)
        d[n] = a[n] - b[n];
    return RmsDb(d, a.size() / 2) - RmsDb(a, a.size() / 2);
}

TEST(TavSVT, GraphicEqualiserIsTransparentInTheMiddleAndSwitchedOff) {
    const auto off = Play([](TavSVT& m) {
        m.setParamGraphicOn(false);
        m.setParamGraphicVolume(0.5f);
    });
    const auto middle = Play([](TavSVT&) {});
    EXPECT_LT(Difference(off, middle), -80.0) << "bands at the middle must leave the signal alone";

    const auto offWithBands = Play([](TavSVT& m) {
        m.setParamGraphicOn(false);
        for (Bands b : kBandSetters)
            (m.*b)(1.0f);
    });
    EXPECT_LT(Difference(off, offWithBands), -80.0) << "band knobs act while the equaliser is off";

    const auto boosted = Play([](TavSVT& m) { m.setParamGraphic90Hz(1.0f); });
    EXPECT_NEAR(20.0 * std::log10(Amplitude(boosted, 82.4, kRate, 12000) / Amplitude(middle, 82.4, kRate, 12000)), 9.0,
                2.5)
        << "the 90 Hz band at its end lifts an 82 Hz note by most of its 10.6 dB";
}

TEST(TavSVT, SwitchingTheEqualiserOffWaitsForTheBandsToGlideFlat) {
    TavSVT m;
    ASSERT_TRUE(m.Initialize());
    m.Prepare(kRate, 128);
    m.SwitchOn(false);
    m.setParamGraphic1kHz(1.0f);
    // 100 ms of silence brings the band to its end, so that the switch-off has a full glide back
    // to flat ahead of it.
    Render(m, std::vector<float>(4800, 0.0f));
    m.setParamGraphicOn(false);
    // One block, under 3 ms, is too short for that glide, so all three vectors must still run.
    Render(m, std::vector<float>(128, 0.0f));
    EXPECT_EQ(m.ActiveSectionVectors(), 3) << "the bands still glide";
    Render(m, std::vector<float>(4800, 0.0f));
    EXPECT_EQ(m.ActiveSectionVectors(), 1);
    // Switching on takes effect without a render: the full count is back before the next block.
    m.setParamGraphicOn(true);
    EXPECT_EQ(m.ActiveSectionVectors(), 3);
}

TEST(TavSVT, UltraLoReshapesTheSound) {
    const auto plain = Play([](TavSVT&) {});
    const auto ultra = Play([](TavSVT& m) { m.setParamUltraLo(true); });
    // More than -20 dB means the remainder exceeds a tenth of the plain sound.
    EXPECT_GT(Difference(plain, ultra), -20.0);
}

} // namespace
