// The drive, fuzz and booster pedals and the compressors.

#include "../support/EffectRegistry.h"
#include "dsp/pedals/BigFuzzPsi.h"
#include "dsp/pedals/Cat.h"
#include "dsp/pedals/CompressorPedal.h"
#include "dsp/pedals/Demon.h"
#include "dsp/pedals/Distortion.h"
#include "dsp/pedals/FuzzAce.h"
#include "dsp/pedals/GainBoost.h"
#include "dsp/pedals/JackHammer.h"
#include "dsp/pedals/SansAmp.h"
#include "dsp/pedals/TavTrebleBooster.h"
#include "dsp/pedals/TubeCompressor.h"
#include "dsp/pedals/Zaduzuzi.h"
#include "dsp/pedals/Zone.h"

namespace MV::DSP::Test {
namespace {

// Switches as parameters: on from 0.5, as the components' value adaptors read them.
struct DemonWithSwitches : Demon {
    // The new name matters: it gives the row a float setter beside the bool setter that Demon
    // already has. Exactly 0.5 counts as on.
    void setScoop(float x) { setParamScoop(x >= 0.5f); }
};
// Derives from the effect and adds no data, so it processes as JackHammer does and the row can mix
// its setter with the inherited ones.
struct JackHammerWithSwitches : JackHammer {
    void setMode(float x) { setParamMode(x >= 0.5f); }
};
// Two switches, each with its own threshold test, so a test can set clean and cab independently.
struct SansAmpWithSwitches : SansAmp {
    void setCleanOn(float x) { setParamCleanOn(x >= 0.5f); }
    void setCabOn(float x) { setParamCabOn(x >= 0.5f); }
};

// The lambda is called on the spot, so its body runs once while the constant is initialised, and
// the rows are entered in statement order. An exception thrown in here would end the program
// before a test could report it.
const bool registered = [] {
    // A row gives the name, the float setters and a flag. The effect type is a template argument,
    // and the setters must be members of that type or of a base of it.
    RegisterEffect(
        EffectRow::Of<Zaduzuzi>("Zaduzuzi",
                                {&Zaduzuzi::setParamVolume, &Zaduzuzi::setParamDrive, &Zaduzuzi::setParamBright,
                                 &Zaduzuzi::setParamBass, &Zaduzuzi::setParamTone, &Zaduzuzi::setParamClean},
                                true));
    // The setters differ in number and order from pedal to pedal, seven here against six above, so
    // a test cannot take a parameter's meaning from its position.
    RegisterEffect(
        EffectRow::Of<Cat>("Cat",
                           {&Cat::setParamVolume, &Cat::setParamBalls, &Cat::setParamDistortion, &Cat::setParamTone,
                            &Cat::setParamFilter, &Cat::setParamBass, &Cat::setParamTreble},
                           true));
    // Here the drive comes first and the volume fifth; in the two rows above the volume leads.
    RegisterEffect(
        EffectRow::Of<Distortion>("Distortion",
                                  {&Distortion::setParamDrive, &Distortion::setParamBass, &Distortion::setParamMid,
                                   &Distortion::setParamTreble, &Distortion::setParamVolume, &Distortion::setParamTone},
                                  true));
    // Four setters, all of them float members, so FuzzAce itself can be the effect type and needs
    // no derived struct.
    RegisterEffect(EffectRow::Of<FuzzAce>(
        "FuzzAce", {&FuzzAce::setParamVolume, &FuzzAce::setParamFuzz, &FuzzAce::setParamBass, &FuzzAce::setParamTreble},
        true));
    // The effect is the derived struct, but the row carries the plain name "Demon". Pointers to
    // Demon's own members can stand beside setScoop because C++ converts a pointer to a base
    // member into a pointer to a derived member, not the other way round.
    RegisterEffect(EffectRow::Of<DemonWithSwitches>(
        "Demon",
        {&Demon::setParamVolume, &Demon::setParamGain, &Demon::setParamBass, &Demon::setParamMid,
         &Demon::setParamTreble, &DemonWithSwitches::setScoop, &Demon::setParamBottomF, &Demon::setParamBoostF,
         &Demon::setParamBassF, &Demon::setParamMidF, &Demon::setParamTrebleF, &Demon::setParamBrightF},
        true));
    RegisterEffect(
        EffectRow::Of<BigFuzzPsi>("BigFuzzPsi",
                                  {&BigFuzzPsi::setParamSustain, &BigFuzzPsi::setParamVolume, &BigFuzzPsi::setParamTone,
                                   &BigFuzzPsi::setParamBass, &BigFuzzPsi::setParamTreble},
                                  true));
    // The same mixture as for Demon: setMode comes from the derived struct and the rest from
    // JackHammer.
    RegisterEffect(EffectRow::Of<JackHammerWithSwitches>("JackHammer",
                                                         {&JackHammerWithSwitches::setMode, &JackHammer::setParamGain,
                                                          &JackHammer::setParamVolume, &JackHammer::setParamContour,
                                                          &JackHammer::setParamFrequency, &JackHammer::setParamBass,
                                                          &JackHammer::setParamTreble},
                                                         true));
    RegisterEffect(
        EffectRow::Of<Zone>("Zone",
                            {&Zone::setParamDistortion, &Zone::setParamPreMidQ, &Zone::setParamPreMidFreq,
                             &Zone::setParamPreBass, &Zone::setParamPreTreble, &Zone::setParamVolume,
                             &Zone::setParamBass, &Zone::setParamMid, &Zone::setParamMidFreq, &Zone::setParamTreble},
                            true));
    // Both switch wrappers are listed in place of the bool setters, whose type would not match the
    // other pointers in the list.
    RegisterEffect(EffectRow::Of<SansAmpWithSwitches>(
        "SansAmp",
        {&SansAmp::setParamVolume, &SansAmp::setParamDrive, &SansAmp::setParamAmp, &SansAmp::setParamBass,
         &SansAmp::setParamTreble, &SansAmpWithSwitches::setCleanOn, &SansAmpWithSwitches::setCabOn,
         &SansAmp::setParamMicPos, &SansAmp::setParamHot},
        true));
    RegisterEffect(EffectRow::Of<TavTrebleBooster>(
        "TavTrebleBooster", {&TavTrebleBooster::setParamBoost, &TavTrebleBooster::setParamBright}, true));
    // A single parameter still goes in braces, since the setters are passed as a list.
    RegisterEffect(EffectRow::Of<GainBoost>("GainBoost", {&GainBoost::setParamGain}, true));
    RegisterEffect(EffectRow::Of<CompressorPedal>("CompressorPedal",
                                                  {&CompressorPedal::setParamAttack, &CompressorPedal::setParamRelease,
                                                   &CompressorPedal::setParamSustain, &CompressorPedal::setParamVolume,
                                                   &CompressorPedal::setParamThreshold},
                                                  true));
    // The output gain is left at 0 dB here: at +48 dB with the threshold at 0 dB the output rightly reaches 250.
    RegisterEffect(EffectRow::Of<TubeCompressor>("TubeCompressor",
                                                 {&TubeCompressor::setDrive, &TubeCompressor::setInputGain,
                                                  &TubeCompressor::setThreshold, &TubeCompressor::setRatio,
                                                  &TubeCompressor::setKnee, &TubeCompressor::setDynamic,
                                                  &TubeCompressor::setAttack, &TubeCompressor::setRelease},
                                                 true));
    // The value says just that the body ran to its end; the results of the RegisterEffect calls
    // are not looked at.
    return true;
}();

} // namespace
} // namespace MV::DSP::Test
