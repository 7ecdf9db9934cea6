#pragma once
// The table of the cabinets' electrical responses, one record per cabinet number, as the amplifiers take them.

#include "dsp/amps/CabinetResponse.h"

namespace MV::DSP {

// Cabinet numbers 0 .. 26 have a response; kNoCabinet (27) is the all-zero record of "no cabinet".
inline constexpr int kCabinetResponseCount = kNoCabinet + 1;

// The record of a cabinet number; numbers outside 0 .. 27 give the all-zero record.
const CabinetResponseRecord& CabinetResponse(int cabinet);

} // namespace MV::DSP
