#pragma once
// The filter and wah rows of the "EQ" category that the catalogue registers, in the catalogue's order. They follow
// the equalisers in that category, so their registration comes after the equalisers'.

namespace MV::TAV::DB {
class ComponentsDatabase;
}

namespace MV::TAV::COMP {

void RegisterFilters(DB::ComponentsDatabase& registry);

} // namespace MV::TAV::COMP
