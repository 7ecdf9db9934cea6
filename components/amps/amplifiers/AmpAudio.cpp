/*
 * Turns normalised parameter values into the texts shown for them, and hands a cabinet response
 * from the thread that brings it to the one that may touch the model. ApplySettings calls Keep,
 * and ApplyPending collects the result through TakePending.
 */
#include "components/amps/amplifiers/AmpAudio.h"

namespace MV::TAV::COMP {

void MainsText(float normalised, std::u16string& out, const Component*) {
    out = RoundToInt(normalised) != 0 ? u"60 Hz" : u"50 Hz";
}

namespace {

// The name of position round(n x 2) of a three-position selector.
void ThreeWayText(float normalised, std::u16string& out, const char16_t* const (&names)[3]) {
    // Normalised 0, 0.5 and 1 give positions 0, 1 and 2; a value that rounds outside them gives an
    // empty text.
    const int i = RoundToInt(2.0f * normalised);
    out = i >= 0 && i <= 2 ? names[i] : u"";
}

} // namespace

void RectifierModeText(float normalised, std::u16string& out, const Component*) {
    static constexpr const char16_t* kNames[3] = {u"Modern", u"Vintage", u"Clean"};
    ThreeWayText(normalised, out, kNames);
}

void GrollwerkModeText(float normalised, std::u16string& out, const Component*) {
    static constexpr const char16_t* kNames[3] = {u"I", u"II", u"III"};
    ThreeWayText(normalised, out, kNames);
}

void JazzEffectText(float normalised, std::u16string& out, const Component*) {
    static constexpr const char16_t* kNames[3] = {u"Vibrato", u"Off", u"Chorus"};
    ThreeWayText(normalised, out, kNames);
}

void AmpAudioBase::Keep(int code, const DSP::CabinetResponseRecord* record) {
    requestedCode.store(code, std::memory_order_release);
    pendingRecord.store(record, std::memory_order_relaxed);
    pendingCode.store(code, std::memory_order_relaxed);
    // Set last, with release order, so that a taker who sees the flag also sees the record and
    // code stored before it.
    pending.store(true, std::memory_order_release);
}

bool AmpAudioBase::TakePending(int& code, const DSP::CabinetResponseRecord*& record) {
    // The exchange clears the flag as it reads it, so one hand-over is taken once; otherwise the
    // outputs stay untouched.
    if (!pending.exchange(false, std::memory_order_acq_rel)) return false;
    code = pendingCode.load(std::memory_order_relaxed);
    record = pendingRecord.load(std::memory_order_relaxed);
    return true;
}

} // namespace MV::TAV::COMP
