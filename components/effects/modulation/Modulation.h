#pragma once
// The rows of the "Mod" category that the catalogue registers, in the catalogue's order: the modulation effects,
// then the pitch effects.

namespace MV::TAV::DB {
class ComponentsDatabase;
}

namespace MV::TAV::COMP {

void RegisterModulationEffects(DB::ComponentsDatabase& registry);

} // namespace MV::TAV::COMP
