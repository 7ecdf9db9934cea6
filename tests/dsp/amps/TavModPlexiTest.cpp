// The hot-rodded plexi's own facts: its supply starts at rest whatever the power knobs, its two volume pots load each
// other as their network does, presence lifts the treble through the feedback, and its glides last 30 ms.

#include "dsp/amps/TavModPlexi.h"
#include "AmpProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace MV::DSP;
using namespace MV::DSP::Test;

namespace {

constexpr float kRate = 48000.0f;
constexpr int kBlock = 128;

std::unique_ptr<TavModPlexi> Started(void (*settings)(TavModPlexi&) = nullptr) {
    auto m = std::make_unique<TavModPlexi>();
    EXPECT_TRUE(m->Initialize());
    m->Prepare(kRate, kBlock);
    if (settings != nullptr) settings(*m);
    m->SwitchOn(false);
    return m;
}

double LevelDb(TavModPlexi& m, float hz, float level) {
    const auto y = Render(m, Sine(hz, level, static_cast<int>(kRate), kRate), kBlock);
    return 20.0 * std::log10(Amplitude(y, hz, kRate, y.size() / 2) + 1e-30);
}

// The reservoir starts where a second of silence leaves it: the rest voltages follow the Variac from its centre, so a
// supply loaded 14 % high at the centre (and as far off elsewhere) would show here.
TEST(TavModPlexi, SupplyStartsAtRestAtEveryVariacSetting) {
    for (float variac : {0.2f, 0.5f, 1.0f}) {
        auto m = std::make_unique<TavModPlexi>();
        ASSERT_TRUE(m->Initialize());
        m->setParamVariac(variac);
        m->Prepare(kRate, kBlock);
        m->SwitchOn(false);
        const float start = m->SupplyVoltage();
        const auto y = Render(*m, std::vector<float>(static_cast<std::size_t>(kRate), 0.0f), kBlock);
        EXPECT_NEAR(m->SupplyVoltage(), start, 0.005f * start) << "Variac " << variac;
        EXPECT_LT(PeakDb(y), -100.0) << "Variac " << variac;
    }
}

// Switched off, every power-section knob moves the supply to its new rest at once, as the other knobs jump to their
// targets: switched on after them, silence stays silence and the reservoir stays put.
TEST(TavModPlexi, PowerKnobsMovedWhileOffLeaveTheSupplyAtRest) {
    auto m = std::make_unique<TavModPlexi>();
    ASSERT_TRUE(m->Initialize());
    m->Prepare(kRate, kBlock);
    m->setParamVariac(0.7f);
    m->setParamBias(0.9f);
    m->setParamSag(0.1f);
    m->setParamResponse(0.8f);
    m->setParamHz(true);
    m->SwitchOn(false);
    const float start = m->SupplyVoltage();
    const auto y = Render(*m, std::vector<float>(static_cast<std::size_t>(kRate), 0.0f), kBlock);
    EXPECT_NEAR(m->SupplyVoltage(), start, 0.005f * start);
    EXPECT_LT(PeakDb(y), -100.0);
}

// Both pots feed the second triode's grid through 470k each: with the second pot down, its wiper's 470k to ground
// halves what the first channel delivers (about 6 dB, a little less for the pots' own resistance).
TEST(TavModPlexi, VolumePotsLoadEachOther) {
    auto bothUp = Started([](TavModPlexi& m) {
        m.setParamVolume1(1.0f);
        m.setParamVolume2(1.0f);
    });
    auto secondDown = Started([](TavModPlexi& m) {
        m.setParamVolume1(1.0f);
        m.setParamVolume2(0.0f);
    });
    const double loss = LevelDb(*bothUp, 1000.0f, 1e-5f) - LevelDb(*secondDown, 1000.0f, 1e-5f);
    EXPECT_NEAR(loss, 6.0, 1.0);
}

// Presence lowers the feedback above a few hundred hertz: the treble rises against the middle.
TEST(TavModPlexi, PresenceLiftsTheTreble) {
    auto tilt = [](float presence) {
        auto m = std::make_unique<TavModPlexi>();
        EXPECT_TRUE(m->Initialize());
        m->Prepare(kRate, kBlock);
        m->setParamVolume1(0.2f);
        m->setParamVolume2(0.2f);
        m->setParamPresence(presence);
        m->SwitchOn(false);
        const double treble = LevelDb(*m, 4000.0f, 0.003f);
        m->Reset();
        return treble - LevelDb(*m, 400.0f, 0.003f);
    };
    EXPECT_GT(tilt(1.0f), tilt(0.0f) + 2.0);
}

// A smooth switch-on lasts 30 ms in whole blocks (11 of 128 frames at 48 kHz), not the 20 ms of the other models.
TEST(TavModPlexi, SwitchOnGlidesForThirtyMilliseconds) {
    const int blocks = static_cast<int>(0.03f * kRate / kBlock + 0.5f);
    ASSERT_EQ(blocks, 11);
    const auto input = Sine(220.0f, 0.05f, (blocks + 4) * kBlock, kRate);
    auto hard = Started();
    auto smooth = std::make_unique<TavModPlexi>();
    ASSERT_TRUE(smooth->Initialize());
    smooth->Prepare(kRate, kBlock);
    smooth->SwitchOn(true);
    const auto a = Render(*hard, input, kBlock), b = Render(*smooth, input, kBlock);
    auto differs = [&](int block) {
        double d = 0;
        for (int n = block * kBlock; n < (block + 1) * kBlock; ++n)
            d = std::max(
                d, std::fabs(static_cast<double>(a[static_cast<std::size_t>(n)]) - b[static_cast<std::size_t>(n)]));
        return d > 1e-6;
    };
    EXPECT_TRUE(differs(blocks - 1)) << "the glide ended early";
    EXPECT_FALSE(differs(blocks + 1)) << "the glide is still running";
}

} // namespace
