#pragma once
// The equalisers of the "EQ" category that the catalogue registers, in the catalogue's order, followed by the
// category's filters and wahs.

namespace MV::TAV::DB {
class ComponentsDatabase;
}

namespace MV::TAV::COMP {

void RegisterEqualizers(DB::ComponentsDatabase& registry);

} // namespace MV::TAV::COMP
