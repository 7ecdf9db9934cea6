#pragma once
// A component preset as the local preset store keeps it, and the store as the components see it. The preset
// library provides the store; the components look presets up and have the store apply them.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace MV::TAV::COMP {

class Component;

enum class PresetFormat : int { Chunk = 0, Xml = 1 };

struct ComponentPreset {
    std::u16string name;
    PresetFormat format = PresetFormat::Chunk;
    std::vector<std::byte> data;
};

class ComponentPresetSource {
public:
    [[nodiscard]] virtual int GetPresetCount(int typeId) const = 0;
    // Null when the index is out of range.
    [[nodiscard]] virtual const ComponentPreset* GetPreset(int typeId, int index) const = 0;
    // The preset of that type whose name equals the text exactly, or null.
    [[nodiscard]] virtual const ComponentPreset* FindPreset(int typeId, std::u16string_view name) const = 0;
    // Applies the preset of the component's type with exactly that name, as one undo step "Load Component Preset"
    // (or as part of the step already open). False, with nothing changed, when there is none.
    virtual bool LoadComponentPreset(Component& component, std::u16string_view name) = 0;
    // The Preset menu's "Save": the component over the preset of its type that has its name. False when there is
    // none of that name or the file could not be written.
    [[nodiscard]] virtual bool SavePreset(Component& component) = 0;
    // The Preset menu's "SaveAs": a new preset of the component's type, which the component then carries.
    virtual void SavePresetAs(Component& component) = 0;

protected:
    ~ComponentPresetSource() = default;
};

} // namespace MV::TAV::COMP
