/*
 * Turns normalised knob values into display strings, written into the caller's out. Texts that
 * depend on a sync switch go through WithSyncedModel, which reads the switch by parameter id, sets
 * it on a temporary effect object and lets that object format the value. The others use static
 * formatters or a local table and build no object. No state is kept between calls.
 */
#include "components/effects/delays/DelayTexts.h"

#include "components/framework/Component.h"
#include "components/framework/ComponentAudioBase.h"
#include "dsp/delays/DualDelay.h"
#include "dsp/delays/GrainDelay.h"
#include "dsp/delays/MemoryMan.h"
#include "dsp/delays/PsycheDelayic.h"
#include "dsp/delays/QuadDelay.h"
#include "dsp/delays/SpaceTape.h"

#include <memory>
#include <string_view>

namespace MV::TAV::COMP {
namespace {

// The state of the owner's sync switch, or false when there is no owner to ask.
bool ReadSyncSwitch(const Component* owner, std::u16string_view syncId, bool& on) {
    // A false return leaves on untouched, whether the owner, its audio or the id is missing, so
    // the caller must test the result first.
    if (owner == nullptr || owner->GetAudio() == nullptr) return false;
    const ParameterBase* p = owner->GetAudio()->FindParameterById(syncId);
    if (p == nullptr) return false;
    on = p->GetValueBool();
    return true;
}

// A model of D with its sync switch set as the owner's, handed to format; nothing happens without an owner.
template <class D, class Format>
void WithSyncedModel(const Component* owner, std::u16string_view syncId, void (D::*setSync)(bool), Format format) {
    bool on = false;
    if (!ReadSyncSwitch(owner, syncId, on)) return;
    // The model is new on each call and gets only the switch here, so its other settings are as
    // construction left them. The const is on the pointer, not on the model, which lets format
    // change it further.
    const auto model = std::make_unique<D>();
    ((*model).*setSync)(on);
    format(*model);
}

void DualDelayText(DSP::DualDelay::Time which, float v, std::u16string& out, const Component* owner) {
    // This relies on the enum order: both main times must come before kPreDelayLeft. The id and
    // the setter are picked by the same test, so a main time pairs "s" with setParamSync and a
    // pre-delay "p" with setParamPreSync.
    const std::u16string_view sync = which < DSP::DualDelay::kPreDelayLeft ? u"s" : u"p";
    auto setSync =
        which < DSP::DualDelay::kPreDelayLeft ? &DSP::DualDelay::setParamSync : &DSP::DualDelay::setParamPreSync;
    WithSyncedModel(owner, sync, setSync, [&](const DSP::DualDelay& d) { d.GetTimeText(which, v, out); });
}

} // namespace

void DualDelayTimeLeftText(float v, std::u16string& out, const Component* owner) {
    DualDelayText(DSP::DualDelay::kTimeLeft, v, out, owner);
}
void DualDelayTimeRightText(float v, std::u16string& out, const Component* owner) {
    DualDelayText(DSP::DualDelay::kTimeRight, v, out, owner);
}
void DualDelayPreDelayLeftText(float v, std::u16string& out, const Component* owner) {
    DualDelayText(DSP::DualDelay::kPreDelayLeft, v, out, owner);
}
void DualDelayPreDelayRightText(float v, std::u16string& out, const Component* owner) {
    DualDelayText(DSP::DualDelay::kPreDelayRight, v, out, owner);
}

// The effect's delay timer is the one "Tempo Sync" switches.
void QuadDelayTimeText(float v, std::u16string& out, const Component* owner) {
    WithSyncedModel(owner, u"TS", &DSP::QuadDelay::setParamTempoSync,
                    [&](const DSP::QuadDelay& d) { d.GetDelayText(v, out); });
}
void QuadDelayTrebleText(float v, std::u16string& out, const Component* owner) {
    // The owner only gates the call: unlike the synced texts, this one is written even when the
    // owner has no audio.
    if (owner != nullptr) DSP::QuadDelay::GetHighText(v, out);
}
void QuadDelayBassText(float v, std::u16string& out, const Component* owner) {
    if (owner != nullptr) DSP::QuadDelay::GetLowText(v, out);
}
void QuadDelayModRateText(float v, std::u16string& out, const Component* owner) {
    if (owner != nullptr) DSP::QuadDelay::GetModRateText(v, out);
}

void DelayMixText(float v, std::u16string& out, const Component* owner) {
    if (owner != nullptr) DSP::MemoryMan::GetDryWetText(v, out);
}

void PsycheDelayTimeText(float v, std::u16string& out, const Component* owner) {
    // The id has to match the Sync toggle in kPsycheDelayicParameters; with another one the lookup
    // fails and out stays as it was.
    WithSyncedModel(owner, u"Snc", &DSP::PsycheDelayic::setParamTempoSync,
                    [&](const DSP::PsycheDelayic& d) { d.GetDelayText(v, out); });
}
void PsycheDelayDetuneText(float v, std::u16string& out, const Component* owner) {
    if (owner != nullptr) DSP::PsycheDelayic::GetDetuneText(v, out);
}
void PsycheDelayPitchText(float v, std::u16string& out, const Component* owner) {
    if (owner != nullptr) DSP::PsycheDelayic::GetPitchText(v, out);
}
void PsycheDelayStereoTimeText(float v, std::u16string& out, const Component* owner) {
    if (owner != nullptr) DSP::PsycheDelayic::GetStereoDelayText(v, out);
}

void GrainDelaySizeText(float v, std::u16string& out, const Component* owner) {
    WithSyncedModel(owner, u"Y", &DSP::GrainDelay::setParamSync,
                    [&](const DSP::GrainDelay& d) { d.getParamSizeText(v, out); });
}

void SpaceTapeHeadText(float v, std::u16string& out, const Component*) {
    // Positions 0..4 sit at the quarters; each reads as its own up to halfway to the next.
    const char16_t* const kHeads[] = {u"0", u"1", u"2", u"3", u"4"};
    // Head 4 is what remains when no bound matches, from 0.875 up.
    int head = 4;
    for (int k = 0; k < 4; ++k) {
        // The bounds are 0.125, 0.375, 0.625 and 0.875, and a value on a bound goes to the higher
        // head: 0.4 fails the first two and gives head 2, while 0.125 gives head 1.
        if (v < 0.125f + 0.25f * static_cast<float>(k)) {
            head = k;
            break;
        }
    }
    out = kHeads[head];
}

void SpaceTapeSpeedText(float v, std::u16string& out, const Component* owner) {
    WithSyncedModel(owner, u"ts", &DSP::SpaceTape::setParamSync, [&](DSP::SpaceTape& d) {
        // The speed goes into the model before its text is read, which is why this lambda takes a
        // non-const reference; the effect's own speed is not touched.
        d.setParamSpeed(v);
        d.GetSpeedText(v, out);
    });
}

void DelayManTimeText(float v, std::u16string& out, const Component* owner) {
    WithSyncedModel(owner, u"s", &DSP::MemoryMan::setParamSyncDelay,
                    [&](const DSP::MemoryMan& d) { d.GetDelayText(v, out); });
}
void DelayManChorusRateText(float v, std::u16string& out, const Component* owner) {
    // Chorus and vibrato rates share the "sl" switch, separate from the delay's "s".
    WithSyncedModel(owner, u"sl", &DSP::MemoryMan::setParamSyncLfo,
                    [&](const DSP::MemoryMan& d) { d.GetChorusRateText(v, out); });
}
void DelayManVibratoRateText(float v, std::u16string& out, const Component* owner) {
    WithSyncedModel(owner, u"sl", &DSP::MemoryMan::setParamSyncLfo,
                    [&](const DSP::MemoryMan& d) { d.GetVibratoRateText(v, out); });
}

} // namespace MV::TAV::COMP
