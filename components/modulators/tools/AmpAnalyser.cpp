/*
 * Runs a noise gate purely as a detector: the block function feeds it the rack's pair, and the
 * control step publishes its state as a modulation value.
 */
#include "components/modulators/tools/AmpAnalyser.h"

namespace MV::TAV::COMP {

void AmpAnalyserAudioData::DoSetup() {
    gate.Prepare(sampleRate, blockSize);
    gate.setParamAttack(kAttack);
    gate.setParamHold(kHold);
    gate.setParamRelease(kRelease);
    gate.SetThreshold(kThreshold);
}

void AmpAnalyserAudioData::ProcessControl() {
    gate.ProcessControl();
    // Read after the gate's own control step, so that the value includes it; any state but Closed
    // counts as open.
    if (output != nullptr) output->value.store(IsGateOpen() ? 1.0f : 0.0f, std::memory_order_relaxed);
}

void AmpAnalyserAU::CreateParameters() {
    ComponentAudioBase::CreateParameters();
    AddModulator(trigger, u"Input Trigger", u"IT");
}

void AmpAnalyserAU::ProcessAnalyser(ComponentAudioBase& unit, float* const* io, int channels, int frames,
                                    const AudioBufferSet& /*scratch*/) {
    auto& self = static_cast<AmpAnalyserAU&>(unit);
    if (channels < 2 || self.data.IsOff()) return;
    self.data.Detect(io, frames);
}

} // namespace MV::TAV::COMP
