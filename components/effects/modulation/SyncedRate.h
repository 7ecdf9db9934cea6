#pragma once
// An LFO effect whose rate is free or a note value at the host's tempo. Switching the mode hands the effect its
// rate knob again, so that the LFO runs at what the knob stands for in the new mode at once, and never at a free
// rate while the knob reads as a note value (or the other way round) until someone touches the knob.

#include "components/framework/ComponentAudio.h"

#include <string_view>

namespace MV::TAV::COMP {

template <class D, const auto& Rows, const auto& SyncId, const auto& RateId>
class SyncedRateAudio : public EffectAudio<D, Rows> {
public:
    void OnParameterChanged(ParameterBase& parameter) override {
        if (parameter.GetShortId() != std::u16string_view(SyncId)) return;
        if (ParameterBase* rate = this->FindParameterById(RateId)) this->DeliverWrite(*rate);
    }
};

} // namespace MV::TAV::COMP
