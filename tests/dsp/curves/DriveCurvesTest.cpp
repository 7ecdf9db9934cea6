// The clipping curves of the drive pedals pass their measured points and keep the course of their circuits.

#include "dsp/curves/Curves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace MV::DSP::WaveShapingTables {
namespace {

struct CurveCase {
    CurveId id;
    std::vector<std::pair<int, double>> points; // the measured values, to four places
    double centreSlope;                         // per entry, between the two given centre entries
    int centreFrom, centreTo;
};

const std::vector<CurveCase>& Cases() {
    static const std::vector<CurveCase> cases = {
        {CurveId::Rat,
         {{0, -0.6007},
          {64, -0.5575},
          {96, -0.4926},
          {112, -0.3096},
          {127, -0.0105},
          {128, 0.0109},
          {144, 0.3308},
          {160, 0.5133},
          {192, 0.5779},
          {255, 0.6205}},
         0.0213,
         127,
         128},
        {CurveId::MT2,
         {{0, -0.7842},
          {64, -0.7074},
          {96, -0.5404},
          {112, -0.2812},
          {127, 0.0014},
          {128, 0.0201},
          {144, 0.3213},
          {160, 0.5670},
          {192, 0.7133},
          {255, 0.7838}},
         0.0187,
         127,
         128},
        {CurveId::BigFuzz,
         {{0, -0.2352},
          {32, -0.0344},
          {64, -0.0049},
          {96, -0.0006},
          {127, 0.0},
          {128, 0.0},
          {160, 0.0007},
          {192, 0.0053},
          {224, 0.0365},
          {255, 0.2352}},
         0.0,
         127,
         128},
        {CurveId::FuzzFace,
         {{0, -8.6859},
          {32, -8.5851},
          {64, -7.7479},
          {96, -6.4901},
          {112, -5.8426},
          {125, -5.3109},
          {128, -5.1862},
          {144, -4.5211},
          {160, -3.8531},
          {192, -2.5035},
          {224, -1.1451},
          {255, -0.5195}},
         0.0416,
         125,
         128},
        {CurveId::JackhammerOverdrive,
         {{0, -1.0},
          {96, -0.3620},
          {128, -0.0234},
          {130, -0.0025},
          {131, 0.0080},
          {160, 0.3150},
          {192, 0.6529},
          {224, 0.9482},
          {255, 1.0}},
         0.0105,
         130,
         131},
        {CurveId::JackhammerDistortion,
         {{0, -1.0},
          {96, -0.8335},
          {128, -0.1367},
          {132, 0.0137},
          {136, 0.1601},
          {160, 0.7603},
          {192, 0.9335},
          {255, 1.0}},
         0.0373,
         128,
         136},
    };
    return cases;
}

TEST(DriveCurves, PassTheirPointsAndRiseMonotonically) {
    for (const CurveCase& c : Cases()) {
        const char* name = CurveDefinition(c.id).name;
        const double* q = CurveSamples(c.id);
        for (const auto& [index, value] : c.points)
            EXPECT_NEAR(q[index], value, 0.5e-4 + 1e-12) << name << " at " << index;
        for (int i = 1; i < 256; ++i)
            EXPECT_GE(q[i], q[i - 1]) << name << " at " << i;
        if (c.centreSlope > 0) {
            const double slope = (q[c.centreTo] - q[c.centreFrom]) / (c.centreTo - c.centreFrom);
            EXPECT_NEAR(slope, c.centreSlope, 0.1 * c.centreSlope) << name;
        }
        // The curve itself is what the generator evaluates.
        EXPECT_EQ(EvaluateCurve(CurveDefinition(c.id), 200.0), q[200]) << name;
    }
}

TEST(DriveCurves, ClippingCurvesEndFlat) {
    for (CurveId id :
         {CurveId::Rat, CurveId::MT2, CurveId::FuzzFace, CurveId::JackhammerOverdrive, CurveId::JackhammerDistortion}) {
        const double* q = CurveSamples(id);
        // The clippers extend the end segments without limit, so these must be level.
        EXPECT_EQ(q[1] - q[0], 0.0) << CurveDefinition(id).name;
        EXPECT_EQ(q[255] - q[254], 0.0) << CurveDefinition(id).name;
        // And they level off: near the ends no segment is a third as steep as the steepest.
        double steepest = 0;
        for (int i = 0; i < 255; ++i)
            steepest = std::max(steepest, q[i + 1] - q[i]);
        EXPECT_LT(q[8] - q[7], 0.35 * steepest) << CurveDefinition(id).name;
        EXPECT_LT(q[248] - q[247], 0.35 * steepest) << CurveDefinition(id).name;
    }
}

TEST(DriveCurves, FuzzCurvesKeepTheirCourse) {
    const double* big = CurveSamples(CurveId::BigFuzz);
    for (int i = 0; i < 128; ++i)
        EXPECT_NEAR(big[i], -big[255 - i], 1e-12) << i;
    // Exponential towards the ends: the value grows by a near constant factor per 32 entries.
    const double outer = big[255] / big[223], inner = big[223] / big[191];
    EXPECT_NEAR(outer / inner, 1.0, 0.1);
    const double* face = CurveSamples(CurveId::FuzzFace);
    for (int i = 0; i < 256; ++i)
        EXPECT_LT(face[i], 0.0) << i;
}

} // namespace
} // namespace MV::DSP::WaveShapingTables
