#pragma once
// The in-process drag payloads that end on parameter-bound controls: a controller assignment, a modulation source
// and a connection of the container tool. The drag sources (foot-controller views, the assignment editor, the
// modulation handles) build them; the controls' pollers accept and drop them. Each kind is told apart by the
// process-local format id of its name.

#include "uia/dragdrop/DragDrop.h"

#include <cstdint>

namespace MV::TAV::COMP {
class Component;
class Modulator;
class ParameterBase;
} // namespace MV::TAV::COMP

namespace MV::TAV::DB {
struct ControllerAssignment;
}

namespace MV::TAV::GUI {

// "ControlAssignemt": a controller slot, and the assignment it comes from when dragged out of the assignment
// editor (null for a fresh one).
struct DragDropControlAssignmentData : UIA::DragDropData {
    static constexpr const char* kFormatName = "ControlAssignemt";
    DragDropControlAssignmentData(std::int32_t slot, const DB::ControllerAssignment* from)
        : UIA::DragDropData(UIA::GetInternalFormatId(kFormatName))
        , controllerSlot(slot)
        , assignment(from) {}
    std::int32_t controllerSlot;
    const DB::ControllerAssignment* assignment;
};

// "Tolvar.DragDropModulationConnection": a modulator's first modulation output.
struct DragDropModulationConnectionData : UIA::DragDropData {
    static constexpr const char* kFormatName = "Tolvar.DragDropModulationConnection";
    DragDropModulationConnectionData()
        : UIA::DragDropData(UIA::GetInternalFormatId(kFormatName)) {}
    COMP::Modulator* source = nullptr;
};

// "Tolvar.CombinatorDragDropConnectionData": one modulation slot of the container tool, which makes the connection
// itself.
class CombinatorDragDropConnectionData : public UIA::DragDropData {
public:
    static constexpr const char* kFormatName = "Tolvar.CombinatorDragDropConnectionData";
    CombinatorDragDropConnectionData()
        : UIA::DragDropData(UIA::GetInternalFormatId(kFormatName)) {}
    // The container tool the slot belongs to.
    [[nodiscard]] virtual const COMP::Component* GetComponent() const = 0;
    virtual void ConnectTo(COMP::ParameterBase& target) = 0;
};

} // namespace MV::TAV::GUI
