/*
 * Adds the descriptors of the four foot-controller component types to the registry the caller
 * passes in, each made from its class by MakeDescriptor; no state is kept here.
 */
#include "components/modulators/footcontrollers/FootControllers.h"

#include "components/modulators/footcontrollers/MVRemotePanel.h"
#include "components/modulators/footcontrollers/StompelController.h"
#include "components/modulators/footcontrollers/StompelManager.h"

namespace MV::TAV::COMP {

void RegisterFootControllers(DB::ComponentsDatabase& registry) {
    registry.RegisterDescriptor(MakeDescriptor<MVRemotePanel>());
    registry.RegisterDescriptor(MakeDescriptor<Stompel2Component>());
    registry.RegisterDescriptor(MakeDescriptor<Stompel3Component>());
    registry.RegisterDescriptor(MakeDescriptor<StompelManagerComponent>());
}

} // namespace MV::TAV::COMP
