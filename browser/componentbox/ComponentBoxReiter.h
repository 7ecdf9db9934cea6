#pragma once
// The row of category tabs above the component box: eight switches, one lit, each showing one category of
// component types. Choosing a tab shows its category in the box and tells the listeners which tab is lit.

#include "gp/signals/EventSignaling.h"
#include "mgl/src/Forms/Form.h"
#include "rack/database/Database.h"

#include <string>

namespace MV::TAV::GUI {

class ComponentBox;

class ComponentBoxReiter final : public MGL::Form, public DB::DatabaseOwner, public MGL::ControlListener {
public:
    static constexpr const char* kFormClassName = "ComponentBoxReiter";
    static constexpr std::uint32_t kFormId = 92;
    static constexpr std::int32_t kFirstTab = 3;
    static constexpr std::int32_t kLastTab = 10;

    // The lit tab's control id.
    GP::EventSignaling<int> categorySelected;

    void OnLoaded() override;
    void OnDatabaseSet() override;
    bool OnControlEvent(std::int32_t controlId, std::uint32_t code, void* data) override;

    // The box a chosen tab shows its category in; it must outlive the tabs' use of it.
    void SetComponentBox(ComponentBox* box) { componentBox = box; }
    // Lights the tab of a category without changing the box; a name of no tab leaves every tab off.
    void SelectCategory(const std::u16string& name);
    // The lit tab, or 0.
    [[nodiscard]] int GetSelectedTab() const;

    // The tab of a category name (0 for none) and the category index of a tab.
    [[nodiscard]] static int TabOfCategory(std::u16string_view name);
    [[nodiscard]] static int CategoryIndexOfTab(int tab);

private:
    void ClearTabs();
    void LightTab(int tab);

    ComponentBox* componentBox = nullptr;
    bool listening = false;
};

} // namespace MV::TAV::GUI
