#pragma once
// The LV2 side of the module: one descriptor per plug-in kind, each instance owning one instrument. The adapter
// turns the host's atom events into instrument events at their frames, keeps the transport, splits long blocks,
// crossfades the host's bypass, reports latency, and carries the sound through the host's state.

#include "engine/instrument/Instrument.h"

#include <lv2/core/lv2.h>

#include <cstdint>
#include <memory>

namespace MV::HOST {

using InstrumentFactory = std::unique_ptr<AB::IInstrument> (*)();

// The factory every instance's instrument comes from; set once by the module before the host asks for descriptors.
void SetInstrumentFactory(InstrumentFactory factory);
// Null for an index past the last kind.
const LV2_Descriptor* GetLv2Descriptor(std::uint32_t index);

} // namespace MV::HOST
