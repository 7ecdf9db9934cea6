/*
 * Feeds the controller's two input channels through the decoder and tells when its lamps and pedal
 * need publishing again. Activate connects the decoder to the manager's controls, OnDatabaseSet
 * gives it the tone input, and ProcessRemote then runs it block by block while it is active.
 */
#include "components/modulators/footcontrollers/MVRemotePanel.h"

#include "components/modulators/footcontrollers/StompelManager.h"

#include <algorithm>
#include <cstring>

namespace MV::TAV::COMP {

void TrueFalseText(float normalised, std::u16string& out, const Component*) {
    out = normalised >= 0.5f ? u"true" : u"false";
}

bool MVRemoteAudio::Activate() {
    StompelManagerAU* manager = FindStompelManager(GetDatabase());
    // Without a manager the sink is cleared, so none from an earlier activation stays connected.
    data.decoder.SetSink(manager != nullptr ? &manager->GetControls() : nullptr);
    return ComponentAudio::Activate();
}

void MVRemoteAudio::OnDatabaseSet() {
    if (const DB::Database* db = GetDatabase()) SetToneInput(db->GetInputSource());
}

bool MVRemoteAudio::DisplaysMayHaveChanged() {
    const MVRemoteAudioData& d = data.decoder;
    // No decoded step since the last test: what it read stands.
    if (everShown && d.DecodedSteps() == shownSteps) return false;
    // Noted even when the values below turn out equal, so the next call without a new step returns
    // early. The first call reports a change whatever it reads.
    shownSteps = d.DecodedSteps();
    Shown now;
    for (int i = 0; i < MVRemoteAudioData::kSwitchCount; ++i)
        now.switches[static_cast<std::size_t>(i)] = d.switchState(i);
    now.controlLeft = d.controlLeft();
    now.controlRight = d.controlRight();
    now.pedalOver = d.pedalOver();
    now.pedalUnder = d.pedalUnder();
    now.overload = d.overload();
    now.pedal = d.pedal();
    if (everShown && now == shown) return false;
    everShown = true;
    shown = now;
    return true;
}

void MVRemoteAudio::ProcessRemote(ComponentAudioBase& unit, float* const* io, int channels, int frames,
                                  const AudioBufferSet& scratch) {
    auto& self = static_cast<MVRemoteAudio&>(unit);
    // Returning here leaves io untouched, which is how the inputs pass through.
    if (channels < kChannels || scratch.buffers.size() < kChannels || !self.data.decoder.active()) return;
    const std::size_t bytes = static_cast<std::size_t>(frames) * sizeof(float);
    std::memcpy(scratch.buffers[0], io[0], bytes);
    std::memcpy(scratch.buffers[1], io[1], bytes);
    const float* const in[kChannels] = {scratch.buffers[0], scratch.buffers[1]};
    self.data.decoder.Process(in, kChannels, io, frames, 0);
}

} // namespace MV::TAV::COMP
