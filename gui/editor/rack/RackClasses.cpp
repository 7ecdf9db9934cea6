/*
 * Makes the rack's two forms and its component control creatable by class name, by giving the
 * widget library a maker function for each under its kClassName.
 */
#include "gui/editor/rack/RackClasses.h"

#include "gui/editor/rack/ComponentUIControl.h"
#include "gui/editor/rack/Rack.h"
#include "gui/editor/rack/RackFrame.h"

#include "mgl/src/Framework/ClassRegistry.h"

namespace MV::TAV::GUI {

void RegisterRackClasses() {
    MGL::RegisterFormClass(Rack::kClassName, &MGL::MakeForm<Rack>);
    MGL::RegisterFormClass(RackFrame::kClassName, &MGL::MakeForm<RackFrame>);
    MGL::RegisterControlClass(ComponentUIControl::kClassName, &MGL::MakeControl<ComponentUIControl>);
}

} // namespace MV::TAV::GUI
