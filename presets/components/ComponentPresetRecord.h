#pragma once
// A component preset as the store keeps it, and what the store needs of the components and of their catalogue.
// ComponentPresetAdapters.h puts the rack's components and registry behind these; the store never sees more of them.

#include "components/framework/ComponentPreset.h"
#include "gp/xml/XmlDocument.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace MV::TAV::DB {

// The name, the format (the component's binary state, or a framed XML document whose root is "component-preset")
// and the data are what a component applies; the rest is the store's.
struct ComponentPresetRecord : COMP::ComponentPreset {
    std::u16string filePath; // the preset's file
    std::u16string third;    // unused, kept empty
    std::u16string bankName;
    int componentTypeId = 0;

    // Sets the bank name; with save the file is rewritten (Save's result), else true.
    bool SetBankName(std::u16string name, bool save);
    // False unless the preset is an XML one; else RewriteFile on its own file.
    [[nodiscard]] bool Save();
    // The document's root takes the record's type id, name and bank name, and the file at the path is saved safely
    // with it. False for a binary preset or a failed save, the file then as it was; true when the data has no root
    // element and nothing was written.
    [[nodiscard]] bool RewriteFile(const std::u16string& path);
};

class PresetComponent {
public:
    [[nodiscard]] virtual int GetTypeId() const = 0;
    // The name of the preset the component was last given.
    [[nodiscard]] virtual std::u16string GetPresetName() const = 0;
    // Writes the component's state into the preset document's root element.
    virtual void WritePresetState(GP::XmlNode& root) const = 0;
    // Takes the record's name as the preset name and loads its data; false, unchanged, for damaged data.
    [[nodiscard]] virtual bool ApplyPreset(const ComponentPresetRecord& record) = 0;

protected:
    ~PresetComponent() = default;
};

// The display names of the registered component types.
class ComponentTypeNames {
public:
    [[nodiscard]] virtual std::optional<std::u16string> GetTypeName(int typeId) const = 0;
    [[nodiscard]] virtual std::optional<int> FindTypeByName(std::u16string_view displayName) const = 0;

protected:
    ~ComponentTypeNames() = default;
};

// The component presets view: it asks for names and shows what was saved.
class ComponentPresetsView {
public:
    [[nodiscard]] virtual std::u16string GetSelectedBankName() const = 0;
    // Asks the user for a name, offering the suggested one, and calls save with it, now or later.
    virtual void AskPresetName(const std::u16string& suggested, std::function<void(const std::u16string&)> save) = 0;
    virtual void ShowPreset(int typeId, const std::u16string& presetName) = 0;

protected:
    ~ComponentPresetsView() = default;
};

} // namespace MV::TAV::DB
