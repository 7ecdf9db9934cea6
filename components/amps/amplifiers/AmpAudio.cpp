#include "components/amps/amplifiers/AmpAudio.h"

namespace MV::TAV::COMP {

void MainsText(float normalised, std::u16string& out, const Component*) {
    out = RoundToInt(normalised) != 0 ? u"60 Hz" : u"50 Hz";
}

void AmpAudioBase::Keep(int code, const DSP::CabinetResponseRecord* record) {
    requestedCode.store(code, std::memory_order_release);
    pendingRecord.store(record, std::memory_order_relaxed);
    pendingCode.store(code, std::memory_order_relaxed);
    pending.store(true, std::memory_order_release);
}

bool AmpAudioBase::TakePending(int& code, const DSP::CabinetResponseRecord*& record) {
    if (!pending.exchange(false, std::memory_order_acq_rel)) return false;
    code = pendingCode.load(std::memory_order_relaxed);
    record = pendingRecord.load(std::memory_order_relaxed);
    return true;
}

} // namespace MV::TAV::COMP
