#pragma once
// The component presets: one file per preset in a folder per component type, read lazily per type, listed by name
// (those of an "init" bank first), applied to a component inside the undo group "Load Component Preset", saved as
// new files or over their own, renamed and deleted. Every file is saved safely, and every file name is made of
// letters, digits, "-" and blanks, so no preset name can reach outside its type's folder. GUI thread only.

#include "gp/files/FilePath.h"
#include "gp/filetypes/FileTypes.h"
#include "presets/components/ComponentPresetRecord.h"
#include "rack/undo/UndoBuffer.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace MV::TAV::DB {

// Type ids whose presets are kept with another type's.
constexpr int kPresetAliasType = 99000;
constexpr int kPresetAliasTarget = 90000;
// The file tags of preset files; only the XML form is written.
enum class PresetFileTag : std::int32_t {
    NamedState = 1,
    BlockState = 2,
    TemplateState = 3,
    Xml = 4,
    BlockStateSwapped = 0x02000000, // tag 2 written big-endian
};
constexpr std::size_t kPresetFileBaseLength = 24;

// Registers "Local presets database" (extension "lpd") in the application's open file-type batch, once per start
// of the libraries. The module and the command register it at start-up, with their other file types.
const GP::FileType* RegisterLocalPresetsFileType();
// Null while it is not registered: preset paths then carry "All Files".
[[nodiscard]] const GP::FileType* GetLocalPresetsFileType();

// Keeps ASCII letters and digits, and "-" and blanks after the first kept character; "Default" when nothing is
// left.
[[nodiscard]] std::u16string SanitizeName(std::u16string_view name);
// The folder's path with the name, and the trailing-number rule while such a file exists: a name ending in a number
// counts up, any other gets "1". Empty when no free name is found.
[[nodiscard]] GP::FilePath MakeUniqueFilePath(const GP::FilePath& folder, std::u16string name,
                                              const std::u16string& extension);

// Also the preset source of the components database: components look their default preset up through it.
class LocalPresetsDB : public PM::UndoSubscriber, public COMP::ComponentPresetSource {
public:
    explicit LocalPresetsDB(const ComponentTypeNames& types);
    LocalPresetsDB(const LocalPresetsDB&) = delete;
    LocalPresetsDB& operator=(const LocalPresetsDB&) = delete;

    // The folder below which the type folders lie (a directory path). When it does not exist, the setting
    // "ComponentsPresetDatabase" may name another.
    void SetPresetsFolder(const GP::FilePath& folder) { presetsFolder_ = folder; }
    void SetUndoBuffer(PM::UndoBuffer* buffer) { undoBuffer_ = buffer; }
    void SetView(ComponentPresetsView* view) { view_ = view; }
    PM::UndoBuffer* GetUndoBuffer() override { return undoBuffer_; }

    // Load the type first when it has not been.
    [[nodiscard]] int GetPresetCount(int typeId) const override;
    [[nodiscard]] const ComponentPresetRecord* GetPresetAt(int typeId, int index) const;
    [[nodiscard]] const ComponentPresetRecord* GetPreset(int typeId, int index) const override {
        return GetPresetAt(typeId, index);
    }
    // Loads the type first when it has not been: an amplifier looks its cabinet's preset up before anything has
    // listed the cabinet's presets.
    [[nodiscard]] const ComponentPresetRecord* FindPreset(int typeId, std::u16string_view name) const override;

    // The preset of the component's type with exactly that name, as one undo step "Load Component Preset", or as
    // part of the step already open. False when there is none or the component refused it; a refused preset is
    // taken back only when it was a step of its own.
    bool LoadComponentPreset(PresetComponent& component, std::u16string_view name);
    // A rack component: an amplifier's matched cabinet, a component inserted or dropped with a preset's name.
    bool LoadComponentPreset(COMP::Component& component, std::u16string_view name) override;

    // Saves the component over the preset of its current name. False when there is none or the save failed.
    [[nodiscard]] bool OverwriteCurrentPreset(PresetComponent& component);
    // The view asks for the name, offering the suggested one; without a view the suggested name is taken. The view
    // may answer later: the component is found again then (null: it is gone, and nothing is saved), and an answer
    // that comes after the store went is dropped.
    void AskNameAndSaveAsNewPreset(const std::u16string& suggested, std::function<PresetComponent*()> findComponent);
    // A new file named after the name (made safe and unique); the component then takes the new preset.
    [[nodiscard]] bool SaveAsNewPreset(const std::u16string& name, PresetComponent& component);
    // XML presets only. The new file is complete before the old one goes; out is the new name, empty on failure.
    [[nodiscard]] bool RenamePreset(std::u16string_view typeName, std::u16string_view presetName,
                                    std::u16string_view newName, std::u16string& out);
    [[nodiscard]] bool DeletePreset(std::u16string_view typeName, std::u16string_view presetName);
    void Clear() { presets_.clear(); }

    // COMP::ComponentPresetSource, for a rack component's Preset menu. Saving as new makes the presets folder when
    // it does not exist yet and no setting names another: it is the user's own content folder. Without a view to
    // ask, the new preset is named after the component, or after its type while it has no name. The component is
    // found again by its uuid in its rack when the name comes, so one removed meanwhile saves nothing.
    [[nodiscard]] bool SavePreset(COMP::Component& component) override;
    void SavePresetAs(COMP::Component& component) override;

    ComponentPresetRecord& AddPreset(int typeId, std::u16string name);
    [[nodiscard]] bool CreatePresetFromComponent(const PresetComponent& component, ComponentPresetRecord& record,
                                                 const std::u16string& bankName) const;

    // The root: the presets folder, or the folder the setting names. False when neither exists.
    [[nodiscard]] bool GetComponentPresetsRoot(GP::FilePath& out) const;
    // Creates the type's folder with every missing level.
    [[nodiscard]] bool MakeTypeFolder(int typeId, GP::FilePath& out) const;
    // Empty when the type folder cannot be made.
    [[nodiscard]] GP::FilePath MakeNewPresetFilePath(int typeId, std::u16string_view name) const;
    // Reads the type's folder again; the lists are a cache of the files, so reading is a const operation.
    void LoadTypePresets(int typeId) const;

private:
    std::vector<ComponentPresetRecord>& EnsureTypeEntry(int typeId) const { return presets_[typeId]; }
    void EnsureTypeLoaded(int typeId) const;
    [[nodiscard]] const std::vector<ComponentPresetRecord>* GetTypePresets(int typeId) const;
    [[nodiscard]] std::vector<ComponentPresetRecord>* GetTypePresets(int typeId);
    bool ApplyInUndoGroup(PresetComponent& component, const ComponentPresetRecord& record);
    void AskName(const std::u16string& fallback, std::function<void(const std::u16string&)> save);
    [[nodiscard]] std::optional<int> TypeByName(std::u16string_view typeName) const;

    const ComponentTypeNames& types_;
    GP::FilePath presetsFolder_;
    PM::UndoBuffer* undoBuffer_ = nullptr;
    ComponentPresetsView* view_ = nullptr;
    mutable std::map<int, std::vector<ComponentPresetRecord>> presets_;
    // What a pending name callback holds of the store: it lets go with the store.
    std::shared_ptr<LocalPresetsDB*> self_ = std::make_shared<LocalPresetsDB*>(this);
};

// Reads one preset file into a record of the type. False for a file that cannot be read, an unknown tag or a
// binary preset of another type.
[[nodiscard]] bool ReadPresetFile(const GP::FilePath& path, int typeId, ComponentPresetRecord& record);
// Int32 4 and the record's data as a versioned chunk, saved safely; false when the save failed.
[[nodiscard]] bool SavePresetFile(const ComponentPresetRecord& record, const GP::FilePath& path);

} // namespace MV::TAV::DB
