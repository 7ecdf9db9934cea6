#pragma once
// The undoable move of a component from one component list to another: out of a container's chain into the
// rack, or back. Forward it leaves the source list and joins the destination before or after the reference (at the
// end without one); backward it returns in front of its old successor. Ownership follows the list the component
// is in, so the command owns nothing.

#include "rack/undo/UndoCommand.h"

namespace MV::TAV::DB {
class ComponentContainer;
}

namespace MV::TAV::COMP {

class Component;

class ComponentContainerMoveComponentCommand final : public PM::UndoCommand {
public:
    enum class Position : int { Before = 0, After = 1 };

    ComponentContainerMoveComponentCommand(Component& component, DB::ComponentContainer& source,
                                           DB::ComponentContainer& destination, Component* successor,
                                           Component* reference, Position undoPosition, Position position)
        : component(component)
        , source(source)
        , destination(destination)
        , successor(successor)
        , reference(reference)
        , undoPosition(undoPosition)
        , position(position) {}

    bool Apply(bool forward, PM::UndoPhase phase) override;
    bool OnAccept() override { return true; }
    bool OnDiscard() override { return true; }
    [[nodiscard]] bool IsMergeable() const override { return false; }
    [[nodiscard]] bool CanMergeWith(const PM::UndoCommand& /*newer*/) const override { return false; }
    [[nodiscard]] int GetTypeId() const override { return -1; }
    [[nodiscard]] int GetSize() const override { return kBaseSize; }

private:
    Component& component;
    DB::ComponentContainer& source;
    DB::ComponentContainer& destination;
    Component* successor; // in the source list, null at its end
    Component* reference; // in the destination list, null to append
    Position undoPosition;
    Position position;
};

} // namespace MV::TAV::COMP
