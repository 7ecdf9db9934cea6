// What every valve amplifier model must show: it starts at rest and switches on without a thump, distortion rises
// with its gain, its tone controls move their own bands, its supply sags under load, its loudness at the defaults lies
// near the others', and its small-signal response does not depend on the sample rate.

#include "AmpProbe.h"
#include "dsp/amps/TavAC30.h"
#include "dsp/amps/TavBassman.h"
#include "dsp/amps/TavFender.h"
#include "dsp/amps/TavHiWatt.h"
#include "dsp/amps/TavJCM.h"
#include "dsp/amps/TavJCMmk2.h"
#include "dsp/amps/TavModPlexi.h"
#include "dsp/amps/TavOrange.h"
#include "dsp/amps/TavPlexi.h"
#include "dsp/amps/TavRectifier.h"
#include "dsp/amps/TavRectifierGrWk.h"
#include "dsp/amps/TavSVT.h"
#include "dsp/amps/TavTweedLux.h"
#include "dsp/amps/TavUeberschall.h"
#include "dsp/synthesis/GuitarPhrase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <string>

using namespace MV::DSP;
using namespace MV::DSP::Test;

namespace {

enum class Character { Clean, Crunch, HighGain };

// One model behind the knobs the tests turn.
class AnyAmp {
public:
    virtual ~AnyAmp() = default;
    virtual EffectBase& Base() = 0;
    virtual void Process(const float* const* in, float* const* out, int frames) = 0;
    virtual void ProcessControl() = 0;
    virtual void SetGain(float x) = 0;
    virtual void SetBass(float x) = 0;
    virtual void SetTreble(float x) = 0;
    virtual float Supply() const = 0;
    virtual void Cabinet(int type, const CabinetResponseRecord* record) = 0;
};

template <class M>
class Amp final : public AnyAmp {
public:
    using Knob = std::function<void(M&, float)>;
    Amp(Knob g, Knob b, Knob t)
        : gain(std::move(g))
        , bass(std::move(b))
        , treble(std::move(t)) {}
    EffectBase& Base() override { return m; }
    void Process(const float* const* in, float* const* out, int frames) override { m.Process(in, out, frames); }
    void ProcessControl() override { m.ProcessControl(); }
    void SetGain(float x) override { gain(m, x); }
    void SetBass(float x) override { bass(m, x); }
    void SetTreble(float x) override { treble(m, x); }
    float Supply() const override {
        if constexpr (requires { m.SupplyVoltage(); })
            return m.SupplyVoltage();
        else
            return std::numeric_limits<float>::quiet_NaN(); // a model without a supply
    }
    void Cabinet(int type, const CabinetResponseRecord* record) override { m.ApplySettings(type, record); }

private:
    M m;
    Knob gain, bass, treble;
};

struct ModelRow {
    std::string name;
    Character character;
    std::function<std::unique_ptr<AnyAmp>()> make;
    bool loudnessMatched = true;       // lies within the common loudness window at its defaults
    double rateTolerance = 1.0;        // dB between 48 and 96 kHz
    float trebleReferenceHz = 1000.0f; // the treble tilt is measured against this frequency
    float sag = 0.01f;                 // the least fall of the supply under full load
};

// The test's listing names the model, not the row's bytes.
void PrintTo(const ModelRow& row, std::ostream* out) {
    *out << row.name;
}

template <class M>
ModelRow Row(std::string name, Character c, typename Amp<M>::Knob gain, typename Amp<M>::Knob bass,
             typename Amp<M>::Knob treble, bool loudnessMatched = true) {
    return {std::move(name), c, [=] { return std::make_unique<Amp<M>>(gain, bass, treble); }, loudnessMatched};
}

const std::vector<ModelRow>& Models() {
    static const std::vector<ModelRow> rows = {
        Row<TavBassman>(
            "TavBassman", Character::Clean,
            [](TavBassman& m, float x) {
                m.setParamVolNormal(x);
                m.setParamVolBright(x);
            },
            &TavBassman::setParamBass, &TavBassman::setParamTreble),
        Row<TavJCM>(
            "TavJCM", Character::HighGain,
            [](TavJCM& m, float x) {
                m.setParamHiGain(x > 0.75f);
                m.setParamPreVolume(x);
            },
            &TavJCM::setParamBass, &TavJCM::setParamTreble),
        Row<TavJCMmk2>(
            "TavJCMmk2", Character::HighGain,
            [](TavJCMmk2& m, float x) {
                m.setParamHiGain(x > 0.75f);
                m.setParamPreVolume(x);
            },
            &TavJCMmk2::setParamBass, &TavJCMmk2::setParamTreble),
        Row<TavPlexi>(
            "TavPlexi", Character::Crunch,
            [](TavPlexi& m, float x) {
                m.setParamVolume1(x);
                m.setParamVolume2(x);
            },
            &TavPlexi::setParamBass, &TavPlexi::setParamTreble),
        Row<TavModPlexi>(
            "TavModPlexi", Character::HighGain,
            [](TavModPlexi& m, float x) {
                m.setParamVolume1(x);
                m.setParamVolume2(x);
            },
            &TavModPlexi::setParamBass, &TavModPlexi::setParamTreble),
        Row<TavAC30>(
            "TavAC30", Character::Clean,
            // The brilliant channel alone: the tone controls act on it, and the normal channel mixes in opposite
            // phase.
            [](TavAC30& m, float x) {
                m.setParamNormalVolume(0.0f);
                m.setParamBrilliantVolume(x);
            },
            &TavAC30::setParamBass, &TavAC30::setParamTreble),
        Row<TavHiWatt>(
            "TavHiWatt", Character::Clean,
            [](TavHiWatt& m, float x) {
                m.setParamVolNorm(x);
                m.setParamVolBril(x);
            },
            &TavHiWatt::setParamBass, &TavHiWatt::setParamTreble),
        Row<TavRectifier>("TavRectifier", Character::HighGain, &TavRectifier::setParamGain, &TavRectifier::setParamBass,
                          &TavRectifier::setParamTreble),
        [] {
            // Its third triode's cathode and feedback act one sub-sample late, which lifts the kilohertz range a
            // little at the higher rate.
            ModelRow row = Row<TavOrange>("TavOrange", Character::HighGain, &TavOrange::setParamGain,
                                          &TavOrange::setParamBass, &TavOrange::setParamTreble);
            row.rateTolerance = 3.0;
            return row;
        }(),
        [] {
            // A bass amplifier: its treble shelf moves everything from a few hundred hertz up. Its volume and drive
            // laws put its clean defaults some 5 dB below the common window, and even with its drive triode swinging
            // between the ends of its curve it stays a few decibels below.
            ModelRow row = Row<TavSVT>(
                "TavSVT", Character::Crunch,
                [](TavSVT& m, float x) {
                    m.setParamGain(x);
                    m.setParamDrive(x);
                },
                &TavSVT::setParamBass, &TavSVT::setParamTreble, false);
            row.trebleReferenceHz = 150.0f;
            return row;
        }(),
        [] {
            // Its reservoir is charged hard (1000 T against a load of 2 T per unit of current): it falls by a few
            // tenths of a per cent. Its tone stack is stepped by the explicit Euler rule, whose error in the
            // kilohertz range shrinks with the rate. At its defaults (mode 2) the power valves swing from end to end
            // of their curve, which sets its level some 4 dB above the common window.
            ModelRow row =
                Row<TavRectifierGrWk>("TavRectifierGrWk", Character::HighGain, &TavRectifierGrWk::setParamGain,
                                      &TavRectifierGrWk::setParamBass, &TavRectifierGrWk::setParamTreble, false);
            row.sag = 0.002f;
            row.rateTolerance = 1.5;
            return row;
        }(),
        // Clean at low volume, its defaults lie within the window on the sine, but on the guitar phrase they come
        // out some 2 dB below it: any more preamplifier gain drives its splitter past 3 % distortion at low volume.
        Row<TavFender>("TavFender", Character::Clean, &TavFender::setParamVolume, &TavFender::setParamBass,
                       &TavFender::setParamTreble, false),
        // One tone knob: it stands for both bass and treble, turned the other way for the bass.
        Row<TavTweedLux>(
            "TavTweedLux", Character::Clean,
            [](TavTweedLux& m, float x) {
                m.setParamVolNormal(x);
                m.setParamVolBright(x);
            },
            [](TavTweedLux& m, float x) { m.setParamTone(1.0f - x); }, &TavTweedLux::setParamTone),
        // The lead channel's drive is its gain and its volume together.
        Row<TavUeberschall>(
            "TavUeberschall", Character::HighGain,
            [](TavUeberschall& m, float x) {
                m.setParamGain(x);
                m.setParamVolume(x);
            },
            &TavUeberschall::setParamBass, &TavUeberschall::setParamTreble),
    };
    return rows;
}

constexpr float kRate = 48000.0f;
constexpr float kMinus24Db = 0.0630957f;

std::unique_ptr<AnyAmp> Started(const ModelRow& row, float rate = kRate) {
    auto a = row.make();
    EXPECT_TRUE(a->Base().Initialize());
    a->Base().Prepare(rate, 128);
    return a;
}

// Level in dB of the sine's own frequency in the amplifier's output, after it has settled.
double ToneLevel(AnyAmp& a, float hz, float level, float rate = kRate) {
    const auto y = Render(a, Sine(hz, level, static_cast<int>(rate), rate));
    return 20.0 * std::log10(Amplitude(y, hz, rate, y.size() / 2) + 1e-30);
}

double ThdAt(const ModelRow& row, float gain) {
    auto a = Started(row);
    a->SetGain(gain);
    a->Base().SwitchOn(false);
    return Thd(Render(*a, Sine(220.0f, kMinus24Db, 48000, kRate)), 220.0, kRate);
}

class AmpModels : public ::testing::TestWithParam<ModelRow> {};

TEST_P(AmpModels, StartsAtRestAndSwitchesOnWithoutAThump) {
    auto a = Started(GetParam());
    a->Base().SwitchOn(true);
    const auto y = Render(*a, std::vector<float>(48000, 0.0f));
    EXPECT_LT(PeakDb(y), -60.0) << "a thump on switching on";
    EXPECT_LT(RmsDb(y, 24000), -60.0) << "more than hum once settled";
}

// The table of the amplifiers' character, with the 220 Hz tone at -24 dBFS and no cabinet: THD at gain 0.2, 0.5 and 1
// goes to the test's record and its output.
TEST_P(AmpModels, DistortionRisesWithGain) {
    const ModelRow& row = GetParam();
    const double low = ThdAt(row, 0.2f), middle = ThdAt(row, 0.5f), full = ThdAt(row, 1.0f);
    std::printf("%-18s THD %6.2f %% at 0.2, %6.2f %% at 0.5, %6.2f %% at 1\n", row.name.c_str(), 100.0 * low,
                100.0 * middle, 100.0 * full);
    RecordProperty("thd_percent", std::to_string(100.0 * low) + " " + std::to_string(100.0 * middle) + " " +
                                      std::to_string(100.0 * full));
    EXPECT_LT(low, middle);
    EXPECT_LT(middle, full);
    if (row.character == Character::Clean) {
        EXPECT_LT(low, 0.03) << "a clean amplifier at low volume";
    }
    if (row.character == Character::HighGain) {
        EXPECT_GT(full, 0.30) << "a high-gain amplifier at full gain";
    }
}

TEST_P(AmpModels, TonesMoveTheirOwnBands) {
    auto level = [&](void (AnyAmp::*knob)(float), float value, float hz) {
        auto a = Started(GetParam());
        a->SetGain(0.2f);
        ((*a).*knob)(value);
        a->Base().SwitchOn(false);
        return ToneLevel(*a, hz, 0.01f);
    };
    auto tilt = [&](void (AnyAmp::*knob)(float), float value, float hz, float reference = 1000.0f) {
        return level(knob, value, hz) - level(knob, value, reference);
    };
    const float reference = GetParam().trebleReferenceHz;
    EXPECT_GT(tilt(&AnyAmp::SetBass, 1.0f, 80.0f), tilt(&AnyAmp::SetBass, 0.0f, 80.0f) + 3.0) << "bass";
    EXPECT_GT(tilt(&AnyAmp::SetTreble, 1.0f, 5000.0f, reference),
              tilt(&AnyAmp::SetTreble, 0.0f, 5000.0f, reference) + 3.0)
        << "treble";
}

TEST_P(AmpModels, SupplySagsUnderLoad) {
    auto a = Started(GetParam());
    a->SetGain(1.0f);
    a->Base().SwitchOn(false);
    const float rest = a->Supply();
    if (std::isnan(rest)) GTEST_SKIP() << "no supply";
    Render(*a, Sine(110.0f, 0.5f, 24000, kRate));
    EXPECT_LT(a->Supply(), (1.0f - GetParam().sag) * rest);
}

TEST_P(AmpModels, ResponseDoesNotDependOnTheSampleRate) {
    for (float hz : {100.0f, 1000.0f, 4000.0f}) {
        auto at = [&](float rate) {
            auto a = Started(GetParam(), rate);
            a->SetGain(0.2f);
            a->Base().SwitchOn(false);
            return ToneLevel(*a, hz, 0.003f, rate);
        };
        EXPECT_NEAR(at(48000.0f), at(96000.0f), GetParam().rateTolerance) << hz << " Hz";
        EXPECT_NEAR(at(48000.0f), at(44100.0f), 1.0) << hz << " Hz";
    }
}

// A cabinet given before a change of rate keeps its resonances where they were.
TEST_P(AmpModels, CabinetHoldsOverARateChange) {
    auto level = [&](bool givenBefore, float hz) {
        auto a = Started(GetParam());
        if (givenBefore) a->Cabinet(0, &kCabinet0);
        a->Base().Prepare(96000.0f, 128);
        if (!givenBefore) a->Cabinet(0, &kCabinet0);
        a->SetGain(0.2f);
        a->Base().SwitchOn(false);
        return ToneLevel(*a, hz, 0.003f, 96000.0f);
    };
    for (float hz : {60.0f, 240.0f, 3000.0f})
        EXPECT_NEAR(level(true, hz), level(false, hz), 0.1) << hz << " Hz";
}

// A non-finite sample from a faulty neighbour spoils the sound but reads nothing outside the model's tables, at full
// gain where the stages are driven past their ends.
TEST_P(AmpModels, NonFiniteInputStaysInsideTheTables) {
    auto a = Started(GetParam());
    a->SetGain(1.0f);
    a->Base().SwitchOn(false);
    std::vector<float> x = Sine(220.0f, 0.5f, 1024, kRate);
    x[100] = std::numeric_limits<float>::quiet_NaN();
    x[300] = std::numeric_limits<float>::infinity();
    x[500] = -std::numeric_limits<float>::infinity();
    Render(*a, x);
    a->ProcessControl();
}

// The host's blocks may end anywhere inside a control step: each step of 128 frames gives the same samples in one call
// as in pieces (a frame alone, and pieces that end inside the sample loops' chunks), while the switch glides on.
TEST_P(AmpModels, GivesTheSameSamplesHoweverAControlStepIsSplit) {
    constexpr int kStep = 128;
    constexpr int kPieces[] = {1, 62, 65};
    auto whole = Started(GetParam()), split = Started(GetParam());
    for (AnyAmp* a : {whole.get(), split.get()}) {
        a->SetGain(0.8f);
        a->Base().SwitchOn(true);
    }
    const std::vector<float> x = Sine(220.0f, 0.5f, 40 * kStep, kRate);
    const std::vector<float> expected = Render(*whole, x, kStep);
    std::vector<float> left(x.size()), right(x.size());
    for (std::size_t at = 0; at < x.size();) {
        split->ProcessControl();
        for (const int n : kPieces) {
            const float* in[2] = {x.data() + at, x.data() + at};
            float* out[2] = {left.data() + at, right.data() + at};
            split->Process(in, out, n);
            at += static_cast<std::size_t>(n);
        }
    }
    for (std::size_t i = 0; i < x.size(); ++i) {
        ASSERT_EQ(left[i], expected[i]) << "sample " << i;
        ASSERT_EQ(right[i], expected[i]) << "sample " << i;
    }
}

// Whether a model is on one of the lists of known misses below.
template <std::size_t N>
bool Listed(const char* const (&list)[N], const std::string& name) {
    return std::find(std::begin(list), std::end(list), name) != std::end(list);
}

// Models whose ripple products at the defaults stand less than 60 dB under the 1,245 Hz tone, each with what was
// measured when it was listed. Their reservoirs, charge and load factors and ladder rates are the circuits' own; the
// products follow from them: they scale with the load factor (a tenth of TavAC30's puts its products at -59 dB) and
// hardly move with the steepness of the power valves' curves, whose ends the driven valves reach at the defaults.
// A listed model stays listed only while it still misses.
const char* const kAudible[] = {
    "TavAC30",      // -42.3 dB
    "TavRectifier", // -48.3 dB
    "TavFender",    // -49.5 dB
    "TavBassman",   // -53.8 dB
    "TavTweedLux",  // -58.3 dB
    "TavJCM",       // -58.4 dB
};

// The supply's ripple modulates what the amplifier plays at twice the mains frequency. At the defaults, with a
// 1,245 Hz tone at -12 dBFS, nothing stands 60 dB out of the tone at the mains frequency's odd multiples (a harmonic
// plus or minus 50 or 150 Hz), where a rectifier that charged the reservoir once a cycle would put it. The level of
// the products at 100 and 200 Hz, in dB under the tone, goes to the test's record.
TEST_P(AmpModels, RippleProductsLieAtTwiceTheMainsFrequency) {
    constexpr float kTone = 1245.0f;
    auto a = Started(GetParam());
    a->Base().SwitchOn(false);
    const auto y = Render(*a, Sine(kTone, 0.251f, static_cast<int>(kRate), kRate));
    const std::size_t from = y.size() / 2;
    const double fundamental = Amplitude(y, kTone, kRate, from);
    auto strongest = [&](std::initializer_list<double> offsets) {
        double most = 0.0;
        for (int k = 1; k <= 4; ++k)
            for (double offset : offsets)
                most = std::max(most, Amplitude(y, k * kTone + offset, kRate, from));
        return 20.0 * std::log10(most / fundamental + 1e-30);
    };
    const double twice = strongest({-200.0, -100.0, 100.0, 200.0});
    const double once = strongest({-150.0, -50.0, 50.0, 150.0});
    RecordProperty("ripple_products_db", std::to_string(twice));
    EXPECT_LT(once, -60.0);
    std::printf("%-18s ripple products %6.1f dB\n", GetParam().name.c_str(), twice);
    if (Listed(kAudible, GetParam().name)) {
        EXPECT_GE(twice, -60.0) << "the ripple lies below -60 dB now: take it off the list";
    } else {
        EXPECT_LT(twice, -60.0);
    }
}

// Models that miss the recovery check today, each with what was measured when it was listed. A listed model stays
// listed only while it still misses: the test fails once it comes back in time, so that it is taken off.
const char* const kLate[] = {
    "TavPlexi", // 2.5 s: the first node of its supply ladder follows at 0.16 Hz (at 0.29 Hz it would take 1.5 s)
};

// After a 200 ms burst at full scale, the amplifier comes back to what it plays undisturbed (a 220 Hz tone at
// -24 dBFS) within 1.5 s: the difference from an undisturbed render, in 10 ms windows, stays 60 dB under that render's
// level from then on, to the end of a 4 s render. The time it takes goes to the test's record.
TEST_P(AmpModels, RecoversFromAFullScaleBurstWithinASecondAndAHalf) {
    constexpr int kWindow = 480;
    const int burstStart = static_cast<int>(0.5f * kRate), burstEnd = static_cast<int>(0.7f * kRate);
    const std::vector<float> tone = Sine(220.0f, kMinus24Db, static_cast<int>(4.0f * kRate), kRate);
    std::vector<float> burst = tone;
    const std::vector<float> loud = Sine(110.0f, 1.0f, burstEnd, kRate);
    std::copy(loud.begin() + burstStart, loud.end(), burst.begin() + burstStart);
    auto render = [&](const std::vector<float>& x) {
        auto a = Started(GetParam());
        a->Base().SwitchOn(false);
        return Render(*a, x);
    };
    const std::vector<float> calm = render(tone), shaken = render(burst);
    const double level = std::pow(10.0, RmsDb(calm, static_cast<std::size_t>(burstStart)) / 20.0);
    // The start of the last run of windows that all lie within the bound.
    std::size_t settled = calm.size();
    for (std::size_t start = calm.size() - kWindow; start >= static_cast<std::size_t>(burstEnd); start -= kWindow) {
        double sum = 0.0;
        for (std::size_t n = start; n < start + kWindow; ++n)
            sum += (shaken[n] - calm[n]) * static_cast<double>(shaken[n] - calm[n]);
        if (std::sqrt(sum / kWindow) > 0.001 * level) break;
        settled = start;
    }
    const double seconds = static_cast<double>(settled - static_cast<std::size_t>(burstEnd)) / kRate;
    RecordProperty("recovery_s", std::to_string(seconds));
    std::printf("%-18s recovery %5.2f s\n", GetParam().name.c_str(), seconds);
    if (Listed(kLate, GetParam().name)) {
        EXPECT_GE(seconds, 1.5) << "comes back in time now: take it off the list";
    } else {
        EXPECT_LT(seconds, 1.5);
    }
}

// Models whose gain control moves the level by more than 4 dB in one step of 0.05 somewhere on its travel, with the
// largest step measured when listed. Their volume laws are the circuits' own; the step follows from them.
const char* const kSteep[] = {
    // 8.5 dB from 0.30 to 0.35: its normal volume's own law rises 5 to 5.6 dB a step from 0.25 to 0.5, and the
    // brilliant volume's, which starts from nothing at 0.28, 14 dB from 0.30 to 0.35.
    "TavHiWatt",
};

// A gain control moves the level smoothly: no step of 0.05 from 0.2 up changes the level of the 220 Hz tone at
// -24 dBFS by more than 4 dB (below 0.2 a volume falls towards silence, as a real one does). The largest step and the
// travel go to the test's record and its output.
TEST_P(AmpModels, GainTaperHasNoStepOfMoreThanFourDecibels) {
    double previous = 0.0, steepest = 0.0, lowest = 1e9, highest = -1e9;
    float at = 0.0f;
    for (int k = 4; k <= 20; ++k) {
        const float x = 0.05f * static_cast<float>(k);
        auto a = Started(GetParam());
        a->SetGain(x);
        a->Base().SwitchOn(false);
        const auto y = Render(*a, Sine(220.0f, kMinus24Db, 24000, kRate));
        const double db = RmsDb(y, y.size() / 2);
        if (k > 4 && std::fabs(db - previous) > steepest) steepest = std::fabs(db - previous), at = x;
        lowest = std::min(lowest, db);
        highest = std::max(highest, db);
        previous = db;
    }
    std::printf("%-18s taper: steepest step %5.1f dB (to %.2f), travel %5.1f dB\n", GetParam().name.c_str(), steepest,
                at, highest - lowest);
    RecordProperty("taper_step_db", std::to_string(steepest));
    if (Listed(kSteep, GetParam().name)) {
        EXPECT_GT(steepest, 4.0) << "its taper is smooth now: take it off the list";
    } else {
        EXPECT_LE(steepest, 4.0) << "at " << at;
    }
}

INSTANTIATE_TEST_SUITE_P(Valve, AmpModels, ::testing::ValuesIn(Models()),
                         [](const auto& info) { return info.param.name; });

// Both a steady tone and a played phrase: a model that compresses hard can match the others on one and not the other.
TEST(AmpModelSet, DefaultsLieWithinNineDecibelsOfEachOther) {
    const std::vector<float> sine = Sine(220.0f, kMinus24Db, 48000, kRate);
    const std::vector<float> phrase = MakeGuitarPhrase();
    struct Window {
        const char* signal;
        const std::vector<float>& input;
        std::size_t from;
        double quietest = 1e9, loudest = -1e9;
        std::string levels;
    };
    Window windows[] = {{"sine", sine, sine.size() / 2}, {"phrase", phrase, 0}};
    for (const ModelRow& row : Models()) {
        if (!row.loudnessMatched) continue;
        for (Window& w : windows) {
            auto a = Started(row);
            a->Base().SwitchOn(false);
            const double db = RmsDb(Render(*a, w.input), w.from);
            w.levels += row.name + " " + std::to_string(db) + " dB; ";
            w.quietest = std::min(w.quietest, db);
            w.loudest = std::max(w.loudest, db);
        }
    }
    for (const Window& w : windows)
        EXPECT_LT(w.loudest - w.quietest, 9.0) << w.signal << ": " << w.levels;
}

} // namespace
