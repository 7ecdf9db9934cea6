// The amplifier models.

#include "SetterRow.h"
#include "dsp/amps/JazzAmp.h"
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

namespace MV::DSP::Test {
namespace {

// Registration is a side effect of initialising this constant, which happens during static
// initialisation; the bool only gives the call a place to stand. The rows of this file register
// from top to bottom, but their order against rows of other files is not fixed by the language.
const bool bassman = RegisterEffect(EffectRow::Of<TavBassman>(
    "TavBassman",
    {&TavBassman::setParamVolNormal, &TavBassman::setParamVolBright, &TavBassman::setParamBass,
     &TavBassman::setParamMid, &TavBassman::setParamTreble, &TavBassman::setParamPresence, &TavBassman::setParamVariac,
     &TavBassman::setParamBias, &TavBassman::setParamSag, &TavBassman::setParamResponse},
    true));

// EffectRow::Of takes bare member pointers, so each control in such a row is a plain one. An
// on/off or stepped control needs the wrapped form of SetterRowOf.
const bool jcm = RegisterEffect(EffectRow::Of<TavJCM>(
    "TavJCM",
    {&TavJCM::setParamPreVolume, &TavJCM::setParamBass, &TavJCM::setParamMid, &TavJCM::setParamTreble,
     &TavJCM::setParamMaster, &TavJCM::setParamPresence, &TavJCM::setParamVariac, &TavJCM::setParamBias,
     &TavJCM::setParamSag, &TavJCM::setParamResponse},
    true));

// Both volumes are listed, because a row can reach only the setters it names.
const bool plexi = RegisterEffect(EffectRow::Of<TavPlexi>(
    "TavPlexi",
    {&TavPlexi::setParamVolume1, &TavPlexi::setParamVolume2, &TavPlexi::setParamBass, &TavPlexi::setParamMid,
     &TavPlexi::setParamTreble, &TavPlexi::setParamPresence, &TavPlexi::setParamVariac, &TavPlexi::setParamBias,
     &TavPlexi::setParamSag, &TavPlexi::setParamResponse},
    true));

// The ten controls of TavPlexi in the same order, plus setParamHz. That one toggle is why this row
// uses SetterRowOf and wraps every entry.
const bool modPlexi = RegisterEffect(SetterRowOf<TavModPlexi>(
    "TavModPlexi",
    {Knob(&TavModPlexi::setParamVolume1), Knob(&TavModPlexi::setParamVolume2), Knob(&TavModPlexi::setParamBass),
     Knob(&TavModPlexi::setParamMid), Knob(&TavModPlexi::setParamTreble), Knob(&TavModPlexi::setParamPresence),
     Knob(&TavModPlexi::setParamVariac), Knob(&TavModPlexi::setParamBias), Knob(&TavModPlexi::setParamSag),
     Knob(&TavModPlexi::setParamResponse), Toggle(&TavModPlexi::setParamHz)},
    true));

// There is no mid, master or presence setter here; tone cut and the two tremolo controls stand
// before the closing group of variac, bias, sag and response, which ends each EffectRow::Of row in
// this file.
const bool ac30 = RegisterEffect(
    EffectRow::Of<TavAC30>("TavAC30",
                           {&TavAC30::setParamNormalVolume, &TavAC30::setParamBrilliantVolume, &TavAC30::setParamBass,
                            &TavAC30::setParamTreble, &TavAC30::setParamToneCut, &TavAC30::setParamTremoloSpeed,
                            &TavAC30::setParamTremoloDepth, &TavAC30::setParamVariac, &TavAC30::setParamBias,
                            &TavAC30::setParamSag, &TavAC30::setParamResponse},
                           true));

// Setter names differ between the models (setParamMiddle here, setParamMid elsewhere). The
// pointers are typed by class, so an entry copied from another amplifier's row fails to compile
// instead of driving the wrong control.
const bool hiWatt = RegisterEffect(EffectRow::Of<TavHiWatt>(
    "TavHiWatt",
    {&TavHiWatt::setParamVolNorm, &TavHiWatt::setParamVolBril, &TavHiWatt::setParamBass, &TavHiWatt::setParamMiddle,
     &TavHiWatt::setParamTreble, &TavHiWatt::setParamMaster, &TavHiWatt::setParamPresence, &TavHiWatt::setParamVariac,
     &TavHiWatt::setParamBias, &TavHiWatt::setParamSag, &TavHiWatt::setParamResponse},
    true));

// TavRectifierGrWk further down has these ten controls as well, with a mode and a toggle added.
const bool rectifier = RegisterEffect(EffectRow::Of<TavRectifier>(
    "TavRectifier",
    {&TavRectifier::setParamGain, &TavRectifier::setParamBass, &TavRectifier::setParamMid,
     &TavRectifier::setParamTreble, &TavRectifier::setParamMaster, &TavRectifier::setParamPresence,
     &TavRectifier::setParamVariac, &TavRectifier::setParamBias, &TavRectifier::setParamSag,
     &TavRectifier::setParamResponse},
    true));

// No mid control in this one. setParamFAC is passed bare like its neighbours, so it is treated as
// a continuous control and not as a stepped choice.
const bool orange = RegisterEffect(EffectRow::Of<TavOrange>(
    "TavOrange",
    {&TavOrange::setParamGain, &TavOrange::setParamBass, &TavOrange::setParamTreble, &TavOrange::setParamMaster,
     &TavOrange::setParamPresence, &TavOrange::setParamFAC, &TavOrange::setParamVariac, &TavOrange::setParamBias,
     &TavOrange::setParamSag, &TavOrange::setParamResponse},
    true));

// The list matches TavJCM entry for entry, but the class is its own, so a control added to one row
// does not appear in the other.
const bool jcmMk2 = RegisterEffect(EffectRow::Of<TavJCMmk2>(
    "TavJCMmk2",
    {&TavJCMmk2::setParamPreVolume, &TavJCMmk2::setParamBass, &TavJCMmk2::setParamMid, &TavJCMmk2::setParamTreble,
     &TavJCMmk2::setParamMaster, &TavJCMmk2::setParamPresence, &TavJCMmk2::setParamVariac, &TavJCMmk2::setParamBias,
     &TavJCMmk2::setParamSag, &TavJCMmk2::setParamResponse},
    true));

// The channel toggle stands first, ahead of the gain and tone controls. The row has thirteen
// entries, with the toggles at its two ends and knobs between them.
const bool ueberschall = RegisterEffect(SetterRowOf<TavUeberschall>(
    "TavUeberschall",
    {Toggle(&TavUeberschall::setParamChannel), Knob(&TavUeberschall::setParamGain), Knob(&TavUeberschall::setParamBass),
     Knob(&TavUeberschall::setParamMiddle), Knob(&TavUeberschall::setParamTreble),
     Knob(&TavUeberschall::setParamPresence), Knob(&TavUeberschall::setParamVolume),
     Knob(&TavUeberschall::setParamMaster), Knob(&TavUeberschall::setParamVariac), Knob(&TavUeberschall::setParamBias),
     Knob(&TavUeberschall::setParamSag), Knob(&TavUeberschall::setParamResponse), Toggle(&TavUeberschall::setParamHz)},
    true));

// The vibrato/chorus switch is a Choice with the bounds 0 and 2, since its setter takes a position
// and not a continuous value.
const bool jazzAmp = RegisterEffect(SetterRowOf<JazzAmp>(
    "JazzAmp",
    {Knob(&JazzAmp::setParamVolume), Knob(&JazzAmp::setParamBass), Knob(&JazzAmp::setParamMid),
     Knob(&JazzAmp::setParamTreble), Toggle(&JazzAmp::setParamBright), Knob(&JazzAmp::setParamRate),
     Knob(&JazzAmp::setParamDepth), Choice(&JazzAmp::setParamVibChorSwitch, 0, 2)},
    true));

// Every boost of the equaliser at its end stacks to some +65 dB over the defaults, and nothing after the drive
// valve limits the level: the row allows for that.
const bool svt = RegisterEffect([] {
    // The row needs one field changed before it is registered, so a lambda builds it, is called on
    // the spot, and hands the finished row to RegisterEffect. The graphic equaliser's own toggle
    // is listed with its nine bands and its volume, so the row can reach the bands with the
    // equaliser on or off.
    EffectRow row =
        SetterRowOf<TavSVT>("TavSVT", {Knob(&TavSVT::setParamGain),          Toggle(&TavSVT::setParamBright),
                                       Toggle(&TavSVT::setParamUltraLo),     Toggle(&TavSVT::setParamUltraHi),
                                       Knob(&TavSVT::setParamDrive),         Knob(&TavSVT::setParamVolume),
                                       Knob(&TavSVT::setParamGraphicVolume), Knob(&TavSVT::setParamTreble),
                                       Knob(&TavSVT::setParamBass),          Knob(&TavSVT::setParamMid),
                                       Knob(&TavSVT::setParamMidFreq),       Toggle(&TavSVT::setParamGraphicOn),
                                       Knob(&TavSVT::setParamGraphic40Hz),   Knob(&TavSVT::setParamGraphic90Hz),
                                       Knob(&TavSVT::setParamGraphic180Hz),  Knob(&TavSVT::setParamGraphic300Hz),
                                       Knob(&TavSVT::setParamGraphic500Hz),  Knob(&TavSVT::setParamGraphic1kHz),
                                       Knob(&TavSVT::setParamGraphic2kHz),   Knob(&TavSVT::setParamGraphic4kHz),
                                       Knob(&TavSVT::setParamGraphic10kHz)},
                            true);
    // A rise of 65 dB is a factor of about 1778 in amplitude, so a peak of 0.5 at the defaults
    // could reach about 889, still under this ceiling. Lowering it, or adding another boost to the
    // list, means working that sum again. It has to be set before the return, because
    // RegisterEffect receives the returned row.
    row.outputCeiling = 1000.0f;
    return row;
}());

// The mode is a Choice bounded by 0 and 2 and setParamHz is a Toggle, so the whole list is wrapped
// even though the other ten entries are plain knobs.
const bool rectifierGrWk = RegisterEffect(SetterRowOf<TavRectifierGrWk>(
    "TavRectifierGrWk",
    {Knob(&TavRectifierGrWk::setParamGain), Knob(&TavRectifierGrWk::setParamBass), Knob(&TavRectifierGrWk::setParamMid),
     Knob(&TavRectifierGrWk::setParamTreble), Knob(&TavRectifierGrWk::setParamMaster),
     Knob(&TavRectifierGrWk::setParamPresence), Choice(&TavRectifierGrWk::setParamMode, 0, 2),
     Knob(&TavRectifierGrWk::setParamVariac), Knob(&TavRectifierGrWk::setParamBias),
     Knob(&TavRectifierGrWk::setParamSag), Knob(&TavRectifierGrWk::setParamResponse),
     Toggle(&TavRectifierGrWk::setParamHz)},
    true));

// Reverb and vibrato each have an on toggle listed just ahead of their knobs. Leaving out a toggle
// would pin that section at its default state whatever its knobs were set to.
const bool fender = RegisterEffect(SetterRowOf<TavFender>(
    "TavFender",
    {Knob(&TavFender::setParamVolume), Toggle(&TavFender::setParamBright), Knob(&TavFender::setParamBass),
     Knob(&TavFender::setParamMid), Knob(&TavFender::setParamTreble), Knob(&TavFender::setParamVariac),
     Knob(&TavFender::setParamBias), Knob(&TavFender::setParamSag), Knob(&TavFender::setParamResponse),
     Toggle(&TavFender::setParamHz), Toggle(&TavFender::setParamReverbOn), Knob(&TavFender::setParamReverbLevel),
     Knob(&TavFender::setParamReverbTime), Knob(&TavFender::setParamReverbSize), Toggle(&TavFender::setParamVibratoOn),
     Knob(&TavFender::setParamVibIntens), Knob(&TavFender::setParamVibSpeed)},
    true));

// The shortest list in this file: two volumes and a single tone control, then the supply group and
// the toggle.
const bool tweedLux = RegisterEffect(SetterRowOf<TavTweedLux>(
    "TavTweedLux",
    {Knob(&TavTweedLux::setParamVolBright), Knob(&TavTweedLux::setParamVolNormal), Knob(&TavTweedLux::setParamTone),
     Knob(&TavTweedLux::setParamVariac), Knob(&TavTweedLux::setParamBias), Knob(&TavTweedLux::setParamSag),
     Knob(&TavTweedLux::setParamResponse), Toggle(&TavTweedLux::setParamHz)},
    true));

} // namespace
} // namespace MV::DSP::Test
