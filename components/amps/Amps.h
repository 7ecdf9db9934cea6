#pragma once
// The rows of the "Amps" category that the catalogue registers, in the catalogue's order, and the sub-cabinet of the
// cabinet head, which belongs to the hidden types.

namespace MV::TAV::DB {
class ComponentsDatabase;
}

namespace MV::TAV::COMP {

void RegisterAmps(DB::ComponentsDatabase& registry);
void RegisterSubCabinets(DB::ComponentsDatabase& registry);

} // namespace MV::TAV::COMP
