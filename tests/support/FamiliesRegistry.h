#pragma once
// A registry of the given families of component types, registered in the order given, for tests that build racks of
// them: `MV::TEST::FamiliesRegistry<COMP::RegisterStages, COMP::RegisterRecorders>`.

#include "rack/registry/ComponentsDatabase.h"

namespace MV::TEST {

template <void (*... Families)(TAV::DB::ComponentsDatabase&)>
class FamiliesRegistry final : public TAV::DB::ComponentsDatabase {
public:
    void RegisterComponentTypes() override { (Families(*this), ...); }
};

} // namespace MV::TEST
