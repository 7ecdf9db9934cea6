#pragma once
// The undo record of a component's rename in its label: it exchanges the name it holds with the component's, so
// executing gives the typed name and undo and redo swap back and forth. The label follows every swap.

#include "components/framework/Component.h"
#include "rack/undo/UndoCommand.h"

#include <string>

namespace MV::TAV::COMP {

class RenameUndoRecord final : public PM::UndoCommand {
public:
    RenameUndoRecord(Component& c, std::u16string newName)
        : component(c)
        , name(std::move(newName)) {}

    bool Apply(bool /*forward*/, PM::UndoPhase /*phase*/) override {
        std::u16string previous = component.GetName();
        component.SetName(std::move(name));
        name = std::move(previous);
        component.RefreshCurrentLabel();
        return true;
    }
    int GetSize() const override { return kBaseSize + static_cast<int>(name.size() * sizeof(char16_t)); }

private:
    Component& component;
    std::u16string name;
};

} // namespace MV::TAV::COMP
