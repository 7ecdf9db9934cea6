#pragma once
// The rows of the "Reverb & Delay" category that the catalogue registers, in the catalogue's order: reverbs and
// delays share the category and interleave in it.

namespace MV::TAV::DB {
class ComponentsDatabase;
}

namespace MV::TAV::COMP {

void RegisterReverbsAndDelays(DB::ComponentsDatabase& registry);

} // namespace MV::TAV::COMP
