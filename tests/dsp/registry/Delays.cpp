// The delays and echoes.

#include "Rows.h"
#include "dsp/delays/DualDelay.h"

namespace MV::DSP::Test {
namespace {

const bool dual = RegisterEffect(FunctionRow<DualDelay>(
    "DualDelay",
    {Knob<DualDelay>(&DualDelay::setParamTimeLeft), Knob<DualDelay>(&DualDelay::setParamTimeRight),
     Knob<DualDelay>(&DualDelay::setParamPreDelayLeft), Knob<DualDelay>(&DualDelay::setParamPreDelayRight),
     Knob<DualDelay>(&DualDelay::setParamFeedbackLeft), Knob<DualDelay>(&DualDelay::setParamFeedbackRight),
     Knob<DualDelay>(&DualDelay::setParamCrossFeedback), Knob<DualDelay>(&DualDelay::setParamLevelLeft),
     Knob<DualDelay>(&DualDelay::setParamLevelRight), Knob<DualDelay>(&DualDelay::setParamWidth),
     Knob<DualDelay>(&DualDelay::setParamMix), Switch<DualDelay>(&DualDelay::setParamSync),
     Switch<DualDelay>(&DualDelay::setParamPreSync), Switch<DualDelay>(&DualDelay::setParamInputMute)},
    true));

} // namespace
} // namespace MV::DSP::Test
