// The drive, fuzz and booster pedals and the compressors.

#include "../support/EffectRegistry.h"
#include "dsp/pedals/Zaduzuzi.h"

namespace MV::DSP::Test {
namespace {

const bool registered = RegisterEffect(
    EffectRow::Of<Zaduzuzi>("Zaduzuzi",
                            {&Zaduzuzi::setParamVolume, &Zaduzuzi::setParamDrive, &Zaduzuzi::setParamBright,
                             &Zaduzuzi::setParamBass, &Zaduzuzi::setParamTone, &Zaduzuzi::setParamClean},
                            true));

} // namespace
} // namespace MV::DSP::Test
