/*
 * Mixes the microphones of one cabinet set-up into a single left/right impulse, so the base class
 * convolves with one result however many channels are open. The setters store atomics and ask for
 * a new render when the change can be heard. RenderImpulse reads those atomics on the worker and
 * caches the separate microphone responses, so a fader or pan move costs a remix and not a new
 * rendering.
 */
#include "dsp/cabinets/ControlRoom.h"

#include "dsp/base/GainTable.h"

#include <algorithm>
#include <cmath>

namespace MV::DSP {

namespace {

constexpr float kControlRoomMinimumDb = -60.0f;
constexpr float kControlRoomMaximumDb = -10.0f;

float Unit(float x) {
    return x >= 0.0f ? std::min(x, 1.0f) : 0.0f;
}

} // namespace

ControlRoom::ControlRoom()
    : ConvolutionCabBase(kControlRoomMinimumDb, kControlRoomMaximumDb) {}

bool ControlRoom::DoInit() {
    return ConvolutionCabBase::DoInit();
}

int ControlRoom::MicrophoneCount() const {
    const Cabinets::CabinetSetup* s = setup.load(std::memory_order_acquire);
    return s != nullptr ? std::min(s->microphoneCount, kChannels) : 0;
}

// A non-empty solo mask overrides mute: with mask 0b100 channel 2 alone is audible, even if it is
// muted.
bool ControlRoom::Audible(int i) const {
    const unsigned mask = soloMask.load(std::memory_order_acquire);
    if (mask != 0) return (mask >> i) & 1u;
    return !channels[i].mute.load(std::memory_order_acquire);
}

void ControlRoom::RebuildSoloMask() {
    unsigned mask = 0;
    // Only channels the set-up has are counted. Otherwise a solo left on channel 7 would silence a
    // set-up of six microphones. The mask therefore has to be rebuilt after the set-up changes.
    const int count = MicrophoneCount();
    for (int i = 0; i < count; ++i)
        if (channels[i].solo.load(std::memory_order_relaxed)) mask |= 1u << i;
    soloMask.store(mask, std::memory_order_release);
}

// (g - 0.1) * 1.1111112 with g = DbGain(20 x - 20): exactly 0 at x = 0 and 1 at x = 1.
void ControlRoom::setParamFader(int i, float x) {
    if (!Valid(i)) return;
    const float gain = (DbGain(20.0f * Unit(x) - 20.0f) - 0.1f) * 1.1111112f;
    // An inaudible channel still stores its gain, and the next render that includes it picks the
    // gain up.
    if (channels[i].gain.exchange(gain) != gain && Audible(i)) RequestImpulseRender();
}

void ControlRoom::setParamPan(int i, float x) {
    if (!Valid(i)) return;
    const float pan = Unit(x);
    if (channels[i].pan.exchange(pan) != pan && Audible(i)) RequestImpulseRender();
}

void ControlRoom::setParamMute(int i, bool on) {
    if (!Valid(i)) return;
    // While a channel is soloed, mutes have no effect, so the flag is stored without a render.
    if (channels[i].mute.exchange(on) != on && soloMask.load() == 0) RequestImpulseRender();
}

void ControlRoom::setParamSolo(int i, bool on) {
    if (!Valid(i)) return;
    if (channels[i].solo.exchange(on) == on) return;
    RebuildSoloMask();
    RequestImpulseRender();
}

bool ControlRoom::getParamMute(int i) const {
    return Valid(i) && i < MicrophoneCount() && channels[i].mute.load();
}

bool ControlRoom::getParamSolo(int i) const {
    return Valid(i) && i < MicrophoneCount() && channels[i].solo.load();
}

void ControlRoom::setParamSetup(int number) {
    const Cabinets::CabinetSetup* chosen = &Cabinets::FindCabinetSetup(number);
    // Set-ups are compared by address; choosing the current one again changes nothing.
    if (setup.exchange(chosen) == chosen) return;
    RebuildSoloMask();
    RequestImpulseRender();
    SelectAmpSettings(chosen->cabinet, &CabinetResponse(chosen->cabinet));
}

void ControlRoom::RenderImpulse(ImpulseResponse& impulse, float sampleRate) {
    const int length = Cabinets::ResponseFrames(sampleRate);
    // Both sides start as full-length silence, which is the result when no set-up is chosen or no
    // channel is audible.
    impulse.left.assign(static_cast<std::size_t>(length), 0.0f);
    impulse.right.assign(static_cast<std::size_t>(length), 0.0f);
    impulse.stereo = false;
    const Cabinets::CabinetSetup* s = setup.load(std::memory_order_acquire);
    if (s == nullptr) return;
    const int count = std::min(s->microphoneCount, kChannels);
    if (s != cachedSetup || sampleRate != cachedRate) {
        // The responses lie end to end: microphone i starts at i * length.
        responses.assign(static_cast<std::size_t>(count * length), 0.0f);
        for (int i = 0; i < count; ++i)
            Cabinets::RenderPlacement(s->cabinet, s->microphones[i], sampleRate,
                                      responses.data() + static_cast<std::size_t>(i * length), length);
        cachedSetup = s;
        cachedRate = sampleRate;
    }
    const float hot = DbGain(kResponseGainDb);
    for (int i = 0; i < count; ++i) {
        if (!Audible(i)) continue;
        const float c = channels[i].gain.load(std::memory_order_acquire) * hot;
        const float p = channels[i].pan.load(std::memory_order_acquire);
        if (p != 0.5f) impulse.stereo = true;
        // Linear pan: the centre gives 1 and 1 times c, p = 0.25 gives 1.5 and 0.5, and the two
        // always add up to 2 c.
        const float toLeft = 2.0f * (1.0f - p) * c, toRight = 2.0f * p * c;
        const float* r = responses.data() + static_cast<std::size_t>(i * length);
        for (int t = 0; t < length; ++t) {
            impulse.left[static_cast<std::size_t>(t)] += toLeft * r[t];
            impulse.right[static_cast<std::size_t>(t)] += toRight * r[t];
        }
    }
}

} // namespace MV::DSP
