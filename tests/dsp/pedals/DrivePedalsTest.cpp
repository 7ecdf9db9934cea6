// The facts every drive pedal shares: silence stays silent, more drive gives more distortion, and each tone control
// moves its own band the right way.

#include "PedalRig.h"
#include "dsp/pedals/BigFuzzPsi.h"
#include "dsp/pedals/Cat.h"
#include "dsp/pedals/Demon.h"
#include "dsp/pedals/Distortion.h"
#include "dsp/pedals/FuzzAce.h"
#include "dsp/pedals/JackHammer.h"
#include "dsp/pedals/SansAmp.h"
#include "dsp/pedals/TavTrebleBooster.h"
#include "dsp/pedals/Zaduzuzi.h"
#include "dsp/pedals/Zone.h"

#include <functional>
#include <string>

namespace MV::DSP::Test {
namespace {

// Every knob of each pedal at a middle setting, as a player would leave it, then one control moved.
void Defaults(Zaduzuzi&) {}
// The overloads of Defaults must be declared above Play. The pedal types belong to another
// namespace, so argument-dependent lookup would not find an overload added further down, and Play
// would not compile for that pedal.
void Defaults(Cat& p) {
    p.setParamVolume(0.7f);
    p.setParamBalls(0.5f);
    p.setParamDistortion(0.5f);
    p.setParamTone(0.5f);
    p.setParamFilter(0.5f);
    p.setParamBass(0.5f);
    p.setParamTreble(0.5f);
}
void Defaults(Distortion& p) {
    p.setParamDrive(0.5f);
    p.setParamBass(0.5f);
    p.setParamMid(0.5f);
    p.setParamTreble(0.5f);
    p.setParamVolume(0.7f);
    p.setParamTone(0.5f);
}
void Defaults(FuzzAce& p) {
    p.setParamVolume(0.7f);
    p.setParamFuzz(0.5f);
    p.setParamBass(0.5f);
    p.setParamTreble(0.5f);
}
void Defaults(BigFuzzPsi& p) {
    p.setParamSustain(0.5f);
    p.setParamVolume(0.7f);
    p.setParamTone(0.5f);
    p.setParamBass(0.5f);
    p.setParamTreble(0.5f);
}
void Defaults(JackHammer& p) {
    p.setParamGain(0.5f);
    p.setParamVolume(0.7f);
    // Contour stays at 0 instead of the middle, so the drive and tone checks of this pedal all run
    // without it turned up.
    p.setParamContour(0.0f);
    p.setParamFrequency(0.5f);
    p.setParamBass(0.5f);
    p.setParamTreble(0.5f);
}
void Defaults(Zone& p) {
    p.setParamDistortion(0.5f);
    p.setParamPreMidQ(0.5f);
    p.setParamPreMidFreq(0.5f);
    p.setParamPreBass(0.5f);
    p.setParamPreTreble(0.5f);
    p.setParamVolume(0.7f);
    p.setParamBass(0.5f);
    p.setParamMid(0.5f);
    // No test moves this control, but the mid check at 600 Hz runs with it at 0.5. Another default
    // here may call for another test frequency there.
    p.setParamMidFreq(0.5f);
    p.setParamTreble(0.5f);
}
// Scoop is not set here, so the scoop test's plain render relies on the state a new pedal starts
// in.
void Defaults(Demon& p) {
    p.setParamVolume(0.7f);
    p.setParamGain(0.5f);
    p.setParamBass(0.5f);
    p.setParamMid(0.5f);
    p.setParamTreble(0.5f);
    p.setParamBottomF(0.5f);
    p.setParamBoostF(0.5f);
    p.setParamBassF(0.5f);
    p.setParamMidF(0.5f);
    p.setParamTrebleF(0.5f);
    p.setParamBrightF(0.5f);
}
void Defaults(SansAmp& p) {
    p.setParamVolume(0.7f);
    p.setParamDrive(0.5f);
    p.setParamAmp(0.5f);
    p.setParamBass(0.5f);
    p.setParamTreble(0.5f);
    // The two switches have no middle, so they are held fixed: every SansAmp check runs with clean
    // off and cab on.
    p.setParamCleanOn(false);
    p.setParamCabOn(true);
    p.setParamMicPos(0.5f);
    p.setParamHot(0.5f);
}
// Empty but needed, since Play calls Defaults for whichever pedal it is given. This pedal keeps
// its initial settings apart from the one control under test.
void Defaults(TavTrebleBooster&) {}

// Runs pedal T at its defaults with `set` applied, switched on, over x.
template <class T>
std::vector<float> Play(const std::function<void(T&, float)>& set, float value, const std::vector<float>& x) {
    // A new rig for each call means no filter or detector state carries over, so two renders
    // differ only through their settings and can be compared sample by sample.
    PedalRig<T> rig;
    Defaults(rig.fx);
    // Runs after Defaults so that the value under test replaces the default, and before SwitchOn
    // so that the pedal starts with it. An empty function is skipped, as calling one would throw.
    if (set) set(rig.fx, value);
    rig.fx.SwitchOn(false);
    return rig.Run(x);
}

// Hides the pedal's type behind a function, so that controls of different pedals fit in one vector
// and run through the same loop.
struct Case {
    std::string name;
    // Output for the control at `value`, over x.
    std::function<std::vector<float>(float value, const std::vector<float>& x)> play;
};

// T is deduced from the member pointer: &Cat::setParamTone makes Play build a Cat. A setter
// inherited from a base class would yield the base as T instead of the pedal named in the
// expression.
template <class T>
Case Control(std::string name, void (T::*setter)(float)) {
    return {std::move(name), [setter](float v, const std::vector<float>& x) {
                // The setter is captured by value because the returned Case outlives this call.
                return Play<T>([setter](T& p, float value) { (p.*setter)(value); }, v, x);
            }};
}

TEST(DrivePedals, SilenceInGivesSilenceOut) {
    const std::vector<Case> pedals = {
        Control("Zaduzuzi", &Zaduzuzi::setParamDrive),
        Control("Cat", &Cat::setParamDistortion),
        Control("Distortion", &Distortion::setParamDrive),
        Control("FuzzAce", &FuzzAce::setParamFuzz),
        Control("BigFuzzPsi", &BigFuzzPsi::setParamSustain),
        Control("JackHammer", &JackHammer::setParamGain),
        Control("Zone", &Zone::setParamDistortion),
        Control("Demon", &Demon::setParamGain),
        Control("SansAmp", &SansAmp::setParamDrive),
        Control("TavTrebleBooster", &TavTrebleBooster::setParamBoost),
    };
    const std::vector<float> silence(9600, 0.0f);
    for (const Case& c : pedals) {
        // Both ends of the control are tried; at full drive a small offset or noise inside the
        // pedal is amplified most. The limit of 1e-6 is -120 dB.
        for (float drive : {0.0f, 1.0f})
            EXPECT_LT(PeakAbs(c.play(drive, silence)), 1e-6f) << c.name << " at " << drive;
    }
}

TEST(DrivePedals, DistortionRisesWithDrive) {
    // A 220 Hz note, quiet enough that at the lowest drive each pedal stays mostly clean; the op-amp stages of the
    // dual-mode pedal and the hard clippers of the preamp need a louder one to reach their limits at all.
    const std::vector<std::pair<Case, float>> pedals = {
        {Control("Zaduzuzi", &Zaduzuzi::setParamDrive), 0.003f},
        {Control("Cat", &Cat::setParamDistortion), 0.003f},
        {Control("Distortion", &Distortion::setParamDrive), 0.003f},
        {Control("FuzzAce", &FuzzAce::setParamFuzz), 0.003f},
        {Control("BigFuzzPsi", &BigFuzzPsi::setParamSustain), 0.003f},
        {Control("JackHammer", &JackHammer::setParamGain), 0.1f},
        {Control("Zone", &Zone::setParamDistortion), 0.003f},
        {Control("Demon", &Demon::setParamGain), 0.003f},
        {Control("SansAmp", &SansAmp::setParamDrive), 0.02f},
    };
    for (const auto& [c, level] : pedals) {
        // One input serves all three drive settings of a pedal, so a change in the ratio comes
        // from the drive and not from the level.
        const auto x = Sine(220.0f, level, 9600);
        // Starts below zero so that even a perfectly clean first render passes; from then on each
        // ratio must be strictly greater than the one before.
        double previous = -1;
        for (float drive : {0.0f, 0.5f, 1.0f}) {
            const double ratio = HarmonicRatio(c.play(drive, x), 220.0f);
            EXPECT_GT(ratio, previous) << c.name << " at drive " << drive;
            previous = ratio;
        }
    }
}

TEST(DrivePedals, VolumeZeroSilencesTheWetPath) {
    // Each volume curve takes off its own lowest gain, so the bottom of the knob is silent while the pedal is on
    // (to the gain table's precision: below -90 dB).
    const std::vector<Case> pedals = {
        Control("Cat", &Cat::setParamVolume),
        Control("FuzzAce", &FuzzAce::setParamVolume),
        Control("SansAmp", &SansAmp::setParamVolume),
        Control("BigFuzzPsi", &BigFuzzPsi::setParamVolume),
    };
    // A loud input makes leakage show: 3e-5 at the output is about -90 dB against full scale. The
    // 0 passed to play replaces the 0.7 that Defaults has set.
    const auto x = Sine(220.0f, 0.5f, 9600);
    for (const Case& c : pedals)
        EXPECT_LT(PeakAbs(c.play(0.0f, x)), 3e-5f) << c.name;
}

TEST(Demon, ScoopHoldsTheMidSettingUntilItGoesOff) {
    const auto x = Sine(800.0f, 0.01f, 4800);
    // Wraps a setup that makes several calls in the one-control form Play expects; the float is
    // ignored, so the 0.0f passed has no effect.
    auto play = [&](const std::function<void(Demon&)>& set) {
        return Play<Demon>([&](Demon& p, float) { set(p); }, 0.0f, x);
    };
    const auto scoopedHigh = play([](Demon& p) {
        p.setParamScoop(true);
        p.setParamMid(0.9f);
    });
    const auto scoopedLow = play([](Demon& p) {
        p.setParamScoop(true);
        p.setParamMid(0.1f);
    });
    // Exact equality of whole renders: with scoop on, mid at 0.9 and at 0.1 must not differ in a
    // single sample.
    EXPECT_EQ(scoopedHigh, scoopedLow);
    // Mid is moved while scoop is on. Going back to the 0.5 from Defaults when scoop goes off
    // would not match the plain render at 0.9, so the later value must have been kept.
    const auto released = play([](Demon& p) {
        p.setParamScoop(true);
        p.setParamMid(0.9f);
        p.setParamScoop(false);
    });
    const auto plain = play([](Demon& p) { p.setParamMid(0.9f); });
    EXPECT_EQ(released, plain);
    // Guards the first comparison, which would also hold if scoop and mid had no effect on the
    // sound at all.
    EXPECT_NE(plain, scoopedHigh);
}

// A control and the frequency it should raise as it goes from 0 to 1 (or lower, for `raises` false).
struct ToneCase {
    Case control;
    float hz;
    // False for the Cat filter and the BigFuzzPsi tone, which take power away at 3 kHz as they are
    // turned up.
    bool raises;
};

TEST(DrivePedals, ToneControlsMoveTheirBands) {
    const std::vector<ToneCase> cases = {
        {Control("Zaduzuzi tone", &Zaduzuzi::setParamTone), 3000.0f, true},
        {Control("Zaduzuzi bass", &Zaduzuzi::setParamBass), 100.0f, true},
        {Control("Cat tone", &Cat::setParamTone), 3000.0f, true},
        {Control("Cat filter", &Cat::setParamFilter), 3000.0f, false},
        {Control("Cat bass", &Cat::setParamBass), 80.0f, true},
        {Control("Cat treble", &Cat::setParamTreble), 5000.0f, true},
        {Control("Distortion bass", &Distortion::setParamBass), 80.0f, true},
        {Control("Distortion treble", &Distortion::setParamTreble), 5000.0f, true},
        {Control("Distortion tone", &Distortion::setParamTone), 3000.0f, true},
        {Control("FuzzAce bass", &FuzzAce::setParamBass), 80.0f, true},
        {Control("FuzzAce treble", &FuzzAce::setParamTreble), 3000.0f, true},
        {Control("BigFuzzPsi tone", &BigFuzzPsi::setParamTone), 3000.0f, false},
        {Control("BigFuzzPsi bass", &BigFuzzPsi::setParamBass), 80.0f, true},
        {Control("BigFuzzPsi treble", &BigFuzzPsi::setParamTreble), 3000.0f, true},
        {Control("JackHammer bass", &JackHammer::setParamBass), 80.0f, true},
        {Control("JackHammer treble", &JackHammer::setParamTreble), 4000.0f, true},
        {Control("Zone bass", &Zone::setParamBass), 100.0f, true},
        {Control("Zone mid", &Zone::setParamMid), 600.0f, true},
        {Control("Zone treble", &Zone::setParamTreble), 4000.0f, true},
        {Control("Zone pre-bass", &Zone::setParamPreBass), 80.0f, true},
        {Control("Zone pre-treble", &Zone::setParamPreTreble), 6000.0f, true},
        {Control("Demon bass", &Demon::setParamBass), 100.0f, true},
        {Control("Demon mid", &Demon::setParamMid), 800.0f, true},
        {Control("Demon treble", &Demon::setParamTreble), 4000.0f, true},
        {Control("SansAmp bass", &SansAmp::setParamBass), 100.0f, true},
        {Control("SansAmp treble", &SansAmp::setParamTreble), 4000.0f, true},
        {Control("TavTrebleBooster bright", &TavTrebleBooster::setParamBright), 8000.0f, true},
    };
    for (const ToneCase& c : cases) {
        // Quiet enough that the clippers stay near their straight middle.
        const auto x = Sine(c.hz, 1e-4f, 9600);
        // Power is taken at the input frequency alone, so harmonics added by the pedal do not
        // count as a tone change.
        const double low = Power(c.control.play(0.0f, x), c.hz);
        const double high = Power(c.control.play(1.0f, x), c.hz);
        // A factor of 1.4 in power is about 1.5 dB, the least change that counts as the control
        // working. Both branches ask for the same margin, and a control without effect fails
        // either one.
        if (c.raises)
            EXPECT_GT(high, 1.4 * low) << c.control.name << " at " << c.hz << " Hz";
        else
            EXPECT_LT(high * 1.4, low) << c.control.name << " at " << c.hz << " Hz";
    }
}

} // namespace
} // namespace MV::DSP::Test
