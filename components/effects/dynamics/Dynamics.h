#pragma once
// The rows of the "Vol" category that the catalogue registers, in the catalogue's order.

namespace MV::TAV::DB {
class ComponentsDatabase;
}

namespace MV::TAV::COMP {

void RegisterDynamics(DB::ComponentsDatabase& registry);

} // namespace MV::TAV::COMP
