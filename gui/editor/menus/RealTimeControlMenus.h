#pragma once
// The two context menus of real-time control, shown in the editor's overlay: the menu of a parameter control
// (learn a controller, clear its controllers and modifiers, its host automation number) and the menu of a
// modulator's connection handle (the parameters it drives, each with its amount editors, or "No targets
// assigned"). Each Open rebuilds the entries from the databases, so the menus show what is there now.

#include "gui/editor/menus/ModulationMenus.h"

#include "mgl/src/Menus/PopupMenuControl.h"
#include "rack/database/Database.h"

namespace MV::TAV::GUI {

class ModulationSubMenu;

// The look every popup menu of the editor gives its levels: the dark menu plate, light text, disabled entries in
// the dimmed text style rather than under a veil.
struct MenuLook {
    static constexpr std::uint32_t kBackgroundPicture = 919;
    static constexpr std::int32_t kMargin = 8;
    static void Apply(MGL::DETAIL::ListControlBase& level);
};

// The editor's one context menu of the rack and of the component views, in the same look as the menus below, so
// that every popup menu of the editor reads alike in every state.
class ContextPopupMenu final : public MGL::PopupMenuControl {
public:
    std::unique_ptr<MGL::DETAIL::ListControlBase> CreateLevel(const MGL::DETAIL::MenuPath& path,
                                                              std::int32_t firstEntry) override;
};

class RealTimeControlMenu final : public MGL::PopupMenuControl, public DB::DatabaseOwner {
public:
    // Nothing opens for a parameter without a menu; an unassignable one opens empty.
    void Open(GP::Point point, MGL::FormManager& manager, COMP::ParameterBase& parameter);
    std::unique_ptr<MGL::DETAIL::ListControlBase> CreateLevel(const MGL::DETAIL::MenuPath& path,
                                                              std::int32_t firstEntry) override;
    void ActivateEntry(const MGL::DETAIL::MenuPath& path) override;
    // Fills the entries for the parameter without showing them.
    void Build(COMP::ParameterBase& parameter);

    [[nodiscard]] COMP::ParameterBase* GetParameter() const { return parameter; }

private:
    COMP::ParameterBase* parameter = nullptr;
};

class ModulatorControlMenu final : public MGL::PopupMenuControl, public DB::DatabaseOwner {
public:
    static constexpr std::int32_t kEmptyRowHeight = 14;
    static constexpr std::int32_t kEmptyColumnWidth = 80;

    void Open(GP::Point point, MGL::FormManager& manager, COMP::Modulator& source);
    std::unique_ptr<MGL::DETAIL::ListControlBase> CreateLevel(const MGL::DETAIL::MenuPath& path,
                                                              std::int32_t firstEntry) override;
    // A modulation row starts its in-place editing; the menu stays open.
    void ActivateEntry(const MGL::DETAIL::MenuPath& path) override;
    void Build(COMP::Modulator& source);

    [[nodiscard]] COMP::Modulator* GetSource() const { return source; }
    [[nodiscard]] ModulationSubMenu* GetTopLevel() const { return topLevel; }

private:
    COMP::Modulator* source = nullptr;
    ModulationSubMenu* topLevel = nullptr; // the popup owns its levels
};

} // namespace MV::TAV::GUI
