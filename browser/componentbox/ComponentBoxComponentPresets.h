#pragma once
// The lower part of the component box: the presets of the selected component type, one bank at a time. The bank
// selector above the list chooses, adds, deletes and renames banks; the list is the sound library page's results
// panel (number, name and rating under the column header, the rename field, the page's context menus). A preset is
// activated (Return or a double click) to insert a component of the type with it, dragged into the rack, dragged
// within the list to reorder its bank, renamed, removed from disk and rated.
//
// The presets and banks live in the library's tag hierarchy below "CP://" (category, the type's display name, bank);
// the list reads and changes them through the browser controller and the component preset store. It is also the
// store's view while the editor is open: a preset saved from a rack component is filed under the bank shown here.
//
// Threads: GUI thread only. Library changes may be announced on the controller's worker: they only mark the list,
// which follows on the next tick.

#include "browser/controller/TV4BrowserController.h"
#include "gp/signals/EventSignaling.h"
#include "mgl/src/Controls/SubFormControl.h"
#include "presets/components/ComponentPresetRecord.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace MV::MGL {
class LabelControl;
class TextEditControl;
} // namespace MV::MGL

namespace MV::TAV::COMP {
class Component;
class ComponentDescriptor;
} // namespace MV::TAV::COMP

namespace MV::TAV::DB {
class ComponentsDatabase;
class LocalPresetsDB;
} // namespace MV::TAV::DB

namespace MV::UIA {
struct DragDropRequestEventData;
struct KeyEventData;
} // namespace MV::UIA

namespace MV::TAV::GUI {

class ComponentPresetBankComboBox;
class ContextMenu;
class TV4BrowserContextMenuManager;
class TV4BrowserResultsSubForm;
class TV4CustomListControl;

class ComponentBoxComponentPresets final : public MGL::SubFormControl, public DB::ComponentPresetsView {
public:
    static constexpr const char* kClassName = "ComponentBoxComponentPresets";
    static constexpr std::uint32_t kFormId = 5;
    enum ControlId : std::int32_t {
        kResultsId = 1,
        kBankSelectorId = 2,
        kComponentLabelId = 3,
        kTitleBackgroundId = 4,
    };
    // The context menu's entries.
    static constexpr std::int32_t kRemoveFromDisk = 0;
    static constexpr std::int32_t kRenamePreset = 1;
    // The bank a type's first preset is filed under when it has none.
    static constexpr const char16_t* kDefaultBank = u"Default";
    static constexpr std::uint32_t kAltModifier = 0x40000000;

    ComponentBoxComponentPresets();
    ~ComponentBoxComponentPresets() override;

    // A preset was activated: the type, the preset's name and whether to insert it in stereo.
    GP::EventSignaling<int, std::u16string, bool> InsertRequested;

    void SetForm(MGL::Form* form) override;
    void DetachFromForm() override;
    // A key while the component box holds the editor's focus: true when the list took it. Delete and Backspace are
    // taken only with a preset selected.
    bool HandleKey(const UIA::KeyEventData& key);

    // The editor's controller while it is open; null lets go.
    void SetController(TV4BrowserController* controller);
    // The menu of the list's rows shows through the sound library page's manager.
    void SetContextMenuManager(TV4BrowserContextMenuManager* manager);
    void SetLocalPresets(DB::LocalPresetsDB* presets);
    // The types a saved preset may be of.
    void SetRegistry(const DB::ComponentsDatabase* types) { registry = types; }
    // The rack component whose loaded preset the next filling of the list selects (and its bank, when the banks are
    // listed again); the filling forgets it.
    void SetComponent(COMP::Component* component) { rackComponent = component; }
    // The type shown (null keeps the one shown); the banks are listed again when asked or when the caption's bank
    // is not one of the type's.
    void SetComponentType(const COMP::ComponentDescriptor* type, bool forceBanks);
    // Fits the list to the height bottom - top.
    void SetVerticalExtent(std::int32_t top, std::int32_t bottom);
    // The tick's share: a library change announced meanwhile fills the list again.
    void Follow();

    // The bank selector's commands.
    void ShowBank(const COMP::ComponentDescriptor* type, std::int32_t index);
    void AddBankTag(const std::u16string& name);
    void RenameBankTag(const std::u16string& oldName, const std::u16string& newName);
    void DeleteBankTag(const std::u16string& name);

    // The list's commands.
    void OnPresetActivated(MV::DB::Item item, std::uint32_t modifiers);
    void FillPresetMenu(ContextMenu& menu) const;
    bool OnPresetMenuCommand(std::int32_t value);
    void DeleteSelectedPresets();
    void StartRename();
    void OnPresetRenamed(MV::DB::Item item, const std::u16string& newName);
    // A reorder is taken only from this list and only while it shows the bank in its stored order; the marker
    // point is in list coordinates.
    void OnPresetDragOver(UIA::DragDropRequestEventData& request, GP::Point marker, std::int32_t row);
    void OnPresetDrop(UIA::DragDropRequestEventData& request, std::int32_t row);
    void StartPresetDrag(std::int32_t row, MV::DB::Item item);

    // The component preset store's view: a new preset goes into the shown bank and its row is selected.
    [[nodiscard]] std::u16string GetSelectedBankName() const override;
    // A new row of the list opens for the name; the preset is saved under the name typed when the edit ends. An
    // empty name (or Escape) saves nothing, nor does a refused one, which is explained; the row goes then. While the
    // list is not shown the suggested name is taken at once.
    void AskPresetName(const std::u16string& suggested, std::function<void(const std::u16string&)> save) override;
    void ShowPreset(int typeId, const std::u16string& presetName) override;
    void AddPresetToCurrentBank(const COMP::ComponentDescriptor& type, const std::u16string& presetName);
    void SelectPresetRow(const std::u16string& name);

    [[nodiscard]] TV4BrowserResultsSubForm* GetResults() const { return results; }
    [[nodiscard]] TV4CustomListControl* GetList() const;
    [[nodiscard]] ComponentPresetBankComboBox* GetBankSelector() const { return banks; }
    [[nodiscard]] MGL::TextEditControl* GetNameEditor() const;
    [[nodiscard]] const COMP::ComponentDescriptor* GetComponentType() const { return componentType; }
    [[nodiscard]] const std::u16string& GetCurrentBank() const { return currentBank; }

private:
    void FillBanks(const COMP::ComponentDescriptor* type);
    void OnNewPresetNamed(const std::u16string& name, const std::function<void(const std::u16string&)>& save);
    void ShowPresets(const TV4BrowserQueryResults& results);
    [[nodiscard]] MV::DB::TagPath BankPath(const std::u16string& bank) const;
    void SelectOnly(std::int32_t row);
    [[nodiscard]] std::vector<std::int32_t> SelectedRows() const;
    [[nodiscard]] bool ShowsStoredOrder() const;
    // Asks over the embedded form; the answer, or not-shown when no box could be shown.
    std::int32_t Ask(const char* name, std::int32_t buttons, const char* text, const char* title);

    TV4BrowserController* controller = nullptr;
    TV4BrowserResultsSubForm* results = nullptr;
    MGL::LabelControl* componentLabel = nullptr;
    const COMP::ComponentDescriptor* componentType = nullptr;
    COMP::Component* rackComponent = nullptr;
    ComponentPresetBankComboBox* banks = nullptr;
    std::u16string currentBank;
    DB::LocalPresetsDB* localPresets = nullptr;
    const DB::ComponentsDatabase* registry = nullptr;
    TV4BrowserContextMenuManager* contextMenuManager = nullptr;
    std::atomic<bool> libraryChanged{false};
    std::vector<GP::ScopedConnection> listConnections;
    GP::ScopedConnection bankSelected, bankAdded, bankDeleted, bankRenamed;
    GP::ScopedConnection databaseChanged, orderChanged;
};

} // namespace MV::TAV::GUI
