#pragma once
// The store's view of the rack's components and of the component registry.

#include "components/framework/Component.h"
#include "presets/components/ComponentPresetRecord.h"
#include "rack/registry/ComponentsDatabase.h"

namespace MV::TAV::DB {

// A rack component as the store sees it: its preset name is the name it was last given by a preset.
class ComponentPresetTarget final : public PresetComponent {
public:
    explicit ComponentPresetTarget(COMP::Component& component)
        : component_(component) {}

    [[nodiscard]] int GetTypeId() const override { return component_.GetTypeId(); }
    [[nodiscard]] std::u16string GetPresetName() const override { return component_.GetName(); }
    void WritePresetState(GP::XmlNode& root) const override { component_.SavePresetXml(root); }
    [[nodiscard]] bool ApplyPreset(const ComponentPresetRecord& record) override {
        return component_.ApplyPreset(record);
    }

private:
    COMP::Component& component_;
};

class RegistryTypeNames final : public ComponentTypeNames {
public:
    explicit RegistryTypeNames(const ComponentsDatabase& registry)
        : registry_(registry) {}

    [[nodiscard]] std::optional<std::u16string> GetTypeName(int typeId) const override {
        const std::u16string* name = registry_.GetTypeName(typeId);
        return name ? std::optional<std::u16string>(*name) : std::nullopt;
    }
    [[nodiscard]] std::optional<int> FindTypeByName(std::u16string_view displayName) const override {
        const int typeId = registry_.FindTypeByName(displayName);
        return typeId != 0 ? std::optional<int>(typeId) : std::nullopt;
    }

private:
    const ComponentsDatabase& registry_;
};

} // namespace MV::TAV::DB
