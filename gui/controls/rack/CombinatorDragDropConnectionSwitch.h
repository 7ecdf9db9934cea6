#pragma once
// The connection handle of one modulation slot of the container tool: dragged onto a parameter control, the slot
// is connected to that parameter. The switch never toggles and shows no hint. The container's slots live with the
// container tool, above this library; its view hands the switch the operation that connects a slot.

#include "gui/controls/hints/HintControls.h"

#include "components/framework/ui/DragPayloads.h"
#include "rack/database/Database.h"

#include <functional>

namespace MV::TAV::COMP {

class Component;
class ParameterBase;

class CombinatorDragDropConnectionSwitch final : public GUI::HintSwitch, public DB::DatabaseOwner {
public:
    static constexpr const char* kClassName = "CombinatorDragDropConnectionSwitch";
    // The slot key the container files its connections under.
    [[nodiscard]] static constexpr int SlotKey(int row, int column) { return row * 10 + column; }
    // Connects the container's slot of that key to the parameter.
    using SlotConnector = std::function<void(int key, ParameterBase& target)>;

    // What a drag of the switch carries: the switch itself, which the drop target asks to connect.
    class Payload final : public GUI::CombinatorDragDropConnectionData {
    public:
        explicit Payload(CombinatorDragDropConnectionSwitch& s)
            : source(s) {}
        [[nodiscard]] const Component* GetComponent() const override { return source.GetContainer(); }
        void ConnectTo(ParameterBase& target) override { source.ConnectTo(target); }

    private:
        CombinatorDragDropConnectionSwitch& source;
    };

    bool HandleEvent(std::uint32_t code, void* data) override;
    // The drop target's request, through the payload.
    void ConnectTo(ParameterBase& target);

    void SetSlot(Component* containerTool, int slotRow, int slotColumn, SlotConnector connector) {
        container = containerTool;
        row = slotRow;
        column = slotColumn;
        connect = std::move(connector);
    }
    [[nodiscard]] Component* GetContainer() const { return container; }

private:
    Component* container = nullptr;
    int row = -1;
    int column = -1;
    SlotConnector connect;
};

} // namespace MV::TAV::COMP
