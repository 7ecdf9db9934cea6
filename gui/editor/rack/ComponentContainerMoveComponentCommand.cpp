/*
 * Moves a component between two lists in either direction, using the unlink and link steps that
 * suit the kind of list. Apply refuses when the component is not in the list it should leave;
 * otherwise it unlinks, sets the new container and links, in that order.
 */
#include "gui/editor/rack/ComponentContainerMoveComponentCommand.h"

#include "components/framework/ContainerComponent.h"
#include "rack/model/Rack.h"

namespace MV::TAV::COMP {

namespace {

// The list steps of the rack and of a container take the audio change their list needs; a bare list has none.
void Unlink(DB::ComponentContainer& list, Component& c) {
    if (auto* rack = dynamic_cast<DB::Rack*>(&list))
        rack->UnlinkForUndo(c);
    else if (auto* container = dynamic_cast<ComponentContainer*>(&list))
        container->UnlinkForUndo(c);
    else
        list.Remove(&c, true);
}

void LinkBefore(DB::ComponentContainer& list, Component& c, Component* successor) {
    // A neighbour that is not in this list counts as none, so the component is appended instead of
    // being linked to a node of another list.
    if (successor != nullptr && !list.IsInList(successor)) successor = nullptr;
    if (auto* rack = dynamic_cast<DB::Rack*>(&list))
        rack->LinkForUndo(c, successor);
    else if (auto* container = dynamic_cast<ComponentContainer*>(&list))
        container->LinkForUndo(c, successor);
    else
        list.InsertRelative(&c, successor, false, true);
}

} // namespace

bool ComponentContainerMoveComponentCommand::Apply(bool forward, PM::UndoPhase /*phase*/) {
    if (forward) {
        if (!source.IsInList(&component)) return false;
        Unlink(source, component);
        component.SetContainer(&destination);
        Component* before = reference;
        // Linking works in front of a node, so After becomes the node behind the reference. In A,
        // B, C, after A means before B, and after C gives null, the end. Reading next after the
        // unlink keeps it from being the moved component itself.
        if (reference != nullptr && position == Position::After) before = reference->next;
        if (reference == nullptr) before = nullptr;
        LinkBefore(destination, component, before);
        return true;
    }
    if (!destination.IsInList(&component)) return false;
    Unlink(destination, component);
    component.SetContainer(&source);
    Component* before = successor;
    if (successor != nullptr && undoPosition == Position::After) before = successor->next;
    LinkBefore(source, component, before);
    return true;
}

} // namespace MV::TAV::COMP
