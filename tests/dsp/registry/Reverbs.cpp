// The reverbs.

#include "Rows.h"

#include "dsp/reverbs/FDN28Reverb.h"
#include "dsp/reverbs/IceVerb.h"
#include "dsp/reverbs/SpringReverb.h"
#include "dsp/reverbs/TavFreeverb.h"
#include <algorithm>

namespace MV::DSP::Test {
namespace {

using Spring = TAV_SPRINGREVERB_STEREO::SpringReverb;

// Unlike the helpers in SetterRow.h, these need the effect type spelled out: the setter pointer
// yields only the class that declares the setter, which may be a base of the effect.
const bool spring = RegisterEffect(
    FunctionRow<Spring>("SpringReverb",
                        {Knob<Spring>(&Spring::setParamReverbTime), Knob<Spring>(&Spring::setParamSpringLength),
                         Knob<Spring>(&Spring::setParamReverb), Knob<Spring>(&Spring::setParamHighDamping),
                         Knob<Spring>(&Spring::setParamLowDamping), Knob<Spring>(&Spring::setParamBass),
                         Switch<Spring>(&Spring::setParamInputMute)},
                        true));

// The mute switch is parameter 6 and turns on at 0.5. A test that sets all parameters to 0.5 or
// more therefore runs with the input muted.
const bool freeverb = RegisterEffect(FunctionRow<TavFreeverb>(
    "TavFreeverb",
    {Knob<TavFreeverb>(&TavFreeverb::setWet), Knob<TavFreeverb>(&TavFreeverb::setPreDelay),
     Knob<TavFreeverb>(&TavFreeverb::setRoomSize), Knob<TavFreeverb>(&TavFreeverb::setDamping),
     Knob<TavFreeverb>(&TavFreeverb::setLowPassFilter), Knob<TavFreeverb>(&TavFreeverb::setStereoSens),
     Switch<TavFreeverb>(&TavFreeverb::setParamInputMute)},
    true));

// Four knobs, then the mute switch as parameter 4, again last in the list.
const bool ice =
    RegisterEffect(FunctionRow<IceVerb>("IceVerb",
                                        {Knob<IceVerb>(&IceVerb::setParamColor), Knob<IceVerb>(&IceVerb::setParamIce),
                                         Knob<IceVerb>(&IceVerb::setParamSize), Knob<IceVerb>(&IceVerb::setParamMix),
                                         Switch<IceVerb>(&IceVerb::setParamInputMute)},
                                        true));

using Fdn = FDN28Reverb;
// The preset is parameter 10. Its lambda cuts 0..1 into eight equal parts: x = 0.5 gives int(4.0)
// = 4 and x = 0.99 gives 7. At x = 1 the product is 8, which std::min brings back to 7.
const bool fdn = RegisterEffect(FunctionRow<Fdn>(
    "FDN28Reverb",
    {Knob<Fdn>(&Fdn::setEq), Knob<Fdn>(&Fdn::setBasstrap), Knob<Fdn>(&Fdn::setDamp), Knob<Fdn>(&Fdn::setSize),
     Knob<Fdn>(&Fdn::setWetLevel), Knob<Fdn>(&Fdn::setDryWet), Knob<Fdn>(&Fdn::setSource), Knob<Fdn>(&Fdn::setWidth),
     Switch<Fdn>(&Fdn::setFreeze), Switch<Fdn>(&Fdn::setMute),
     [](Fdn& f, float x) { f.selectPreset(std::min(7, static_cast<int>(x * 8.0f))); }},
    true));

} // namespace
} // namespace MV::DSP::Test
