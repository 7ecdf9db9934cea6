// Bad values for a delay time never become a read position outside the line, nor a division by zero.

#include "dsp/delays/DualDelay.h"
#include "dsp/delays/GrainDelay.h"
#include "dsp/delays/MemoryMan.h"
#include "dsp/delays/PsycheDelayic.h"
#include "dsp/delays/QuadDelay.h"
#include "dsp/delays/SpaceTape.h"

#include "Render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using namespace MV::DSP;
using namespace MV::DSP::Test;

namespace {

template <class E, class Setter>
void ThroughBadTimes(Setter setTime) {
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(), -3.0f, 7.0f};
    std::mt19937 random(2);
    std::vector<float> x(4096);
    for (auto& v : x)
        v = std::uniform_real_distribution<float>(-0.5f, 0.5f)(random);
    for (const float value : bad) {
        E e;
        ASSERT_TRUE(e.Initialize());
        e.Prepare(48000.0f, 128);
        e.SwitchOn(false);
        setTime(e, value);
        e.OnTempo(0.0); // no tempo either
        const Stereo y = Render(e, x);
        EXPECT_TRUE(std::all_of(y.left.begin(), y.left.end(), [](float v) { return std::isfinite(v); })) << value;
        EXPECT_TRUE(std::all_of(y.right.begin(), y.right.end(), [](float v) { return std::isfinite(v); })) << value;
    }
}

} // namespace

TEST(DelayGuards, BadTimesAndNoTempoStayInsideTheLines) {
    ThroughBadTimes<DualDelay>([](DualDelay& d, float v) {
        d.setParamTimeLeft(v);
        d.setParamPreDelayRight(v);
        d.setParamFeedbackLeft(0.5f);
    });
    ThroughBadTimes<QuadDelay>([](QuadDelay& d, float v) {
        d.setParamDelayTime(v);
        d.setParamModDepth(v);
        d.setParamTempoSync(true);
        d.setParamDelaySync(true);
    });
    ThroughBadTimes<PsycheDelayic>([](PsycheDelayic& d, float v) {
        d.setParamDelay(v);
        d.setParamStereoDelay(v);
        d.setParamTempoSync(true);
    });
    ThroughBadTimes<MemoryMan>([](MemoryMan& d, float v) {
        d.setParamDelayTime(v);
        d.setParamChorVibIntens(1.0f);
    });
    ThroughBadTimes<SpaceTape>([](SpaceTape& d, float v) {
        d.setParamSpeed(v);
        d.setParamEcho(1.0f);
        d.setParamSync(true);
    });
    ThroughBadTimes<GrainDelay>([](GrainDelay& d, float v) {
        d.setParamSize(v);
        d.setParamMix(1.0f);
        d.setParamSync(true);
    });
}

namespace {

// Loud noise at a short delay, long enough to fill the whole line (2^19 frames at 48 kHz), a reset, then a delay
// long enough to reach far back: the reset must have erased the whole line, not only what the short delay read.
template <class E, class Short, class Long>
void ExpectResetErasesTheWholeLine(const char* name, Short setShort, Long setLong) {
    constexpr float kRate = 48000.0f;
    E e;
    ASSERT_TRUE(e.Initialize());
    e.Prepare(kRate, 128);
    setShort(e);
    e.SwitchOn(false);
    std::mt19937 random(5);
    std::vector<float> noise(static_cast<std::size_t>(11.5f * kRate));
    for (auto& v : noise)
        v = std::uniform_real_distribution<float>(-0.5f, 0.5f)(random);
    const Stereo loud = Render(e, noise);
    EXPECT_GT(PeakValue(loud.left), 0.05f) << name;
    // As the rack does it: off, reset, on; the new time is set while off and again once on.
    e.SwitchOff(false);
    e.Reset();
    setLong(e);
    e.SwitchOn(false);
    setLong(e);
    const Stereo y = Render(e, std::vector<float>(static_cast<std::size_t>(3 * kRate), 0.0f));
    EXPECT_LT(PeakValue(y.left), 1e-6f) << name;
    EXPECT_LT(PeakValue(y.right), 1e-6f) << name;
}

} // namespace

TEST(DelayGuards, AResetErasesEverythingALongerDelayCouldReach) {
    ExpectResetErasesTheWholeLine<QuadDelay>(
        "quad",
        [](QuadDelay& d) {
            d.setParamWet(1.0f);
            d.setParamDelayTime(0.2f);
        },
        [](QuadDelay& d) { d.setParamDelayTime(1.0f); }); // 2 s
    ExpectResetErasesTheWholeLine<PsycheDelayic>(
        "psyche",
        [](PsycheDelayic& d) {
            d.setParamWet(1.0f);
            d.setParamDelay(0.2f);
        },
        [](PsycheDelayic& d) {
            d.setParamDelay(1.0f); // 2 s, its heads reaching back twice that when pitching up
            d.setParamPitch(1.0f);
        });
    ExpectResetErasesTheWholeLine<MemoryMan>(
        "memory man",
        [](MemoryMan& d) {
            d.setParamLevel(0.5f); // 0 dB, the input low-pass wide open
            d.setParamBandwidth(1.0f);
            d.setParamBass(1.0f);
            d.setParamDryWet(1.0f);
            d.setParamDelayTime(0.0f);
        },
        [](MemoryMan& d) { d.setParamDelayTime(1.0f); }); // 1 s
    ExpectResetErasesTheWholeLine<SpaceTape>(
        "tape",
        [](SpaceTape& d) {
            d.setParamEcho(1.0f);
            d.setParamDryMute(true);
            d.setParamHead1(1);
            d.setParamHead2(1);
        },
        [](SpaceTape& d) {
            d.setParamHead1(4); // at a quarter of full speed, 960 ms behind
            d.setParamHead2(4);
            d.setParamSpeed(0.0f);
        });
    ExpectResetErasesTheWholeLine<DualDelay>(
        "twin",
        [](DualDelay& d) {
            d.setParamMix(1.0f);
            d.setParamWidth(1.0f);
            d.setParamLevelLeft(1.0f);
            d.setParamLevelRight(1.0f);
            d.setParamTimeLeft(0.1f); // 20 ms
            d.setParamTimeRight(0.1f);
        },
        [](DualDelay& d) {
            d.setParamTimeLeft(1.0f); // 2 s, the whole line
            d.setParamTimeRight(1.0f);
        });
    ExpectResetErasesTheWholeLine<GrainDelay>(
        "grain",
        [](GrainDelay& d) {
            d.setParamMix(1.0f);
            d.setParamDensity(1.0f); // the loop feeding back
            d.setParamSize(0.1f);    // 200 ms
        },
        [](GrainDelay& d) {
            d.setParamSize(1.0f);  // 2 s grains and loop
            d.setParamPitch(1.0f); // four octaves up: each grain starts almost a whole line back
        });
}
