#include "components/modulators/footcontrollers/FootControllers.h"

#include "components/modulators/footcontrollers/MVRemotePanel.h"
#include "components/modulators/footcontrollers/StompelController.h"
#include "components/modulators/footcontrollers/StompelManager.h"

namespace MV::TAV::COMP {

void RegisterFootControllers(DB::ComponentsDatabase& registry) {
    registry.RegisterDescriptor(MakeDescriptor<StompelManagerComponent>());
    registry.RegisterDescriptor(MakeDescriptor<MVRemotePanel>());
    registry.RegisterDescriptor(MakeDescriptor<Stompel2Component>());
    registry.RegisterDescriptor(MakeDescriptor<Stompel3Component>());
}

} // namespace MV::TAV::COMP
