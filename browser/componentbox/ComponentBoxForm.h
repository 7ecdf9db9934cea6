#pragma once
// The component-box page of the editor's left area: the category tabs, the grid of component types and, below it,
// the selected type's presets or, a switch away, its description. The editor's form manager owns it, gives it the
// instance's Database and the browser controller, and shows it when a component is selected in the rack.
//
// Threads: GUI thread only.

#include "gp/signals/EventSignaling.h"
#include "gui/editor/forms/PanelInterfaces.h"
#include "mgl/src/Controls/Control.h"
#include "mgl/src/Forms/Form.h"
#include "rack/database/Database.h"

#include <cstdint>

namespace MV::TAV::COMP {
class Component;
class ComponentDescriptor;
} // namespace MV::TAV::COMP

namespace MV::TAV::GUI {

class ComponentBox;
class ComponentBoxComponentPresets;
class ComponentBoxInfo;
class ComponentBoxReiter;

class TV4BrowserContextMenuManager;
class TV4BrowserController;

// Keys reach the box only while it holds the editor's focus (the editor routes them through the panel).
class ComponentBoxForm final : public MGL::Form,
                               public DB::DatabaseOwner,
                               public MGL::ControlListener,
                               public KeyHandlingPanel {
public:
    static constexpr const char* kFormClassName = "ComponentBoxForm";
    static constexpr std::int32_t kFormId = 41;
    static constexpr std::int32_t kPresetsId = 1;
    static constexpr std::int32_t kLowerPlateId = 2;
    static constexpr std::int32_t kBoxId = 3;
    static constexpr std::int32_t kTabsId = 4;
    static constexpr std::int32_t kInfoId = 5;
    static constexpr std::int32_t kUpperPlateId = 6;
    static constexpr std::int32_t kBoxBackgroundId = 7;
    // The info switch exchanges the presets and the description; 8 and 9 are kept hidden.
    static constexpr std::int32_t kSpareSwitch1Id = 8;
    static constexpr std::int32_t kSpareSwitch2Id = 9;
    static constexpr std::int32_t kInfoSwitchId = 10;
    // The height of one row of cells in the layout's arithmetic.
    static constexpr std::int32_t kRowPitch = 55;

    ComponentBoxForm() = default;
    ~ComponentBoxForm() override = default;

    void SetSize(MGL::Size size) override;
    void OnLoaded() override;
    void OnDatabaseSet() override;
    bool HandleEvent(std::uint32_t code, void* data) override;
    bool OnControlEvent(std::int32_t controlId, std::uint32_t code, void* data) override;
    bool HandlePanelKey(MGL::Control* focused, const UIA::KeyEventData& key, std::uint32_t modifiers) override;

    // The editor's browser controller while it is open; null lets go.
    void SetController(TV4BrowserController* controller);
    // The sound library page's menu manager, which shows the presets list's menu too.
    void SetContextMenuManager(TV4BrowserContextMenuManager* manager);
    // Exactly one of the presets list and the description occupies the lower area.
    void ToggleInfoPanel();

    // A component clicked in the rack: its category's tab and cells, its cell selected, its presets with its loaded
    // preset selected, its description. Null component: only the type (the global effects show the container's).
    void ShowComponent(COMP::Component* component, const COMP::ComponentDescriptor* descriptor, bool forceBanks);
    // Around long library operations: the panels take no input meanwhile.
    void DisablePanels();
    void EnableVisiblePanels();
    // Inserts a component of the type; Alt (0x40000000) among the modifiers inserts it in stereo.
    void OnComponentDoubleClicked(int typeId, std::uint32_t modifiers);

    [[nodiscard]] ComponentBox* GetComponentBox() const { return box; }
    [[nodiscard]] ComponentBoxReiter* GetTabs() const { return tabs; }
    [[nodiscard]] ComponentBoxInfo* GetInfoPanel() const { return info; }
    [[nodiscard]] ComponentBoxComponentPresets* GetPresetsList() const { return presets; }

private:
    void ShareDatabase();

    ComponentBoxReiter* tabs = nullptr;
    ComponentBox* box = nullptr;
    ComponentBoxInfo* info = nullptr;
    ComponentBoxComponentPresets* presets = nullptr;
    GP::ScopedConnection insertRequested;
    GP::ScopedConnection tabChanged;
    GP::ScopedConnection selectionChanged;
    GP::ScopedConnection doubleClicked;
};

} // namespace MV::TAV::GUI
