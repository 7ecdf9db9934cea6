#pragma once
// The in-process drag payloads of components: a component dragged in the rack, out of a container's view or new
// from the component box, and a component preset from a preset list. The rack view is their drop target.

#include "uia/dragdrop/DragDrop.h"

#include <cstdint>
#include <string>
#include <vector>

namespace MV::TAV::COMP {
class Component;
}

namespace MV::TAV::GUI {

// Where a dragged component comes from.
enum class ComponentDragKind : std::int32_t {
    None = 0,
    New = 1,           // a new component of a type, from the component box
    Rack = 2,          // one component of this rack, or its whole selection
    FromContainer = 3, // a component dragged out of a container's view
};

class DragDropComponent final : public UIA::DragDropData {
public:
    static constexpr const char* kFormatName = "Tolvar 4.Component";
    [[nodiscard]] static std::uint32_t GetFormatId() { return UIA::GetInternalFormatId(kFormatName); }

    DragDropComponent()
        : UIA::DragDropData(GetFormatId()) {}

    // The component dragged, or null for a new one of typeId.
    COMP::Component* component = nullptr;
    // The rack's selection when more than one component is dragged; empty otherwise.
    std::vector<COMP::Component*> selection;
    // -1 while a component is given.
    std::int32_t typeId = -1;
    ComponentDragKind kind = ComponentDragKind::None;
};

class ComponentPresetDragDropData final : public UIA::DragDropData {
public:
    static constexpr const char* kFormatName = "Tolvar 4.ComponentPreset";
    [[nodiscard]] static std::uint32_t GetFormatId() { return UIA::GetInternalFormatId(kFormatName); }

    ComponentPresetDragDropData()
        : UIA::DragDropData(GetFormatId()) {}

    std::int32_t typeId = -1;
    std::u16string presetName;
    // The preset's library address, and the row of the component box's list the drag started from (-1 from
    // elsewhere), so that a drop back into the list reorders it.
    std::u16string url;
    std::int32_t row = -1;
};

} // namespace MV::TAV::GUI
