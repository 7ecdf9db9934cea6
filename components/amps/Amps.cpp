/*
 * Fills a component database with one descriptor for each cabinet and amplifier class.
 * MakeDescriptor builds a descriptor from the class alone, and nothing is kept here: the caller
 * passes the database to either of two independent entry points, one for the amps with their
 * cabinet parts and one for the sub-cabinets.
 */
#include "components/amps/Amps.h"

#include "components/amps/amplifiers/AC30.h"
#include "components/amps/amplifiers/Bassman.h"
#include "components/amps/amplifiers/CitrusDrive.h"
#include "components/amps/amplifiers/Fender.h"
#include "components/amps/amplifiers/HotPlexi.h"
#include "components/amps/amplifiers/JazzAmp.h"
#include "components/amps/amplifiers/KiloWatt.h"
#include "components/amps/amplifiers/Lead800.h"
#include "components/amps/amplifiers/Lead800MK2.h"
#include "components/amps/amplifiers/Plexi.h"
#include "components/amps/amplifiers/Rectifier.h"
#include "components/amps/amplifiers/RectifierGrollwerk.h"
#include "components/amps/amplifiers/SVT.h"
#include "components/amps/amplifiers/TweedLux.h"
#include "components/amps/amplifiers/Ultraschall.h"
#include "components/amps/cabinets/CabinetHead.h"
#include "components/amps/cabinets/ControlRoom.h"
#include "components/amps/cabinets/OriginalCabinet.h"
#include "rack/registry/ComponentsDatabase.h"

namespace MV::TAV::COMP {

// A new amplifier needs its include and one line here; until then this function gives the database
// no descriptor for it. Each class is listed once.
void RegisterAmps(DB::ComponentsDatabase& registry) {
    registry.RegisterDescriptor(MakeDescriptor<ControlRoom>());
    registry.RegisterDescriptor(MakeDescriptor<OriginalCabinet>());
    registry.RegisterDescriptor(MakeDescriptor<CabinetHead>());
    registry.RegisterDescriptor(MakeDescriptor<Ultraschall>());
    registry.RegisterDescriptor(MakeDescriptor<Rectifier>());
    registry.RegisterDescriptor(MakeDescriptor<HotPlexi>());
    registry.RegisterDescriptor(MakeDescriptor<Lead800>());
    // A variant is a class with a descriptor of its own beside the model it resembles, here and
    // for RectifierGrollwerk at the end.
    registry.RegisterDescriptor(MakeDescriptor<Lead800MK2>());
    registry.RegisterDescriptor(MakeDescriptor<Plexi>());
    registry.RegisterDescriptor(MakeDescriptor<CitrusDrive>());
    registry.RegisterDescriptor(MakeDescriptor<AC30>());
    registry.RegisterDescriptor(MakeDescriptor<Bassman>());
    registry.RegisterDescriptor(MakeDescriptor<TweedLux>());
    registry.RegisterDescriptor(MakeDescriptor<Fender>());
    registry.RegisterDescriptor(MakeDescriptor<JazzAmp>());
    registry.RegisterDescriptor(MakeDescriptor<KiloWatt>());
    registry.RegisterDescriptor(MakeDescriptor<SVT>());
    registry.RegisterDescriptor(MakeDescriptor<RectifierGrollwerk>());
}

// Cabinet is registered only through this function, so a database that went through RegisterAmps
// alone has not received it from there.
void RegisterSubCabinets(DB::ComponentsDatabase& registry) {
    registry.RegisterDescriptor(MakeDescriptor<Cabinet>());
}

} // namespace MV::TAV::COMP
