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
