#pragma once
// The context menu of one controller of the assignment layer: lock or unlock it, clear its assignments, switch
// the hold mode of its switches, and assign it to any automatable parameter of the rack, listed by component. A
// locked controller offers only "Unlock". Each Open rebuilds the entries; the choice goes to the listener as a
// command, which the UI database carries out.
//
// Threads: GUI thread only.

#include "mgl/src/Menus/PopupMenuControl.h"
#include "rack/database/Database.h"
#include "rack/databases/AELayer.h"

#include <functional>
#include <utility>
#include <vector>

namespace MV::TAV::GUI {

class AssignmentMenu final : public MGL::PopupMenuControl, public DB::DatabaseOwner {
public:
    // Component types whose parameters are not offered: the foot controllers and the remote panel.
    static constexpr int kHiddenTypes[] = {83000, 89000, 6000};

    using ChoiceHandler = std::function<void(const DB::AssignmentMenuCommand&, DB::ControllerEntry&)>;
    void SetChoiceHandler(ChoiceHandler handler) { onChoice = std::move(handler); }

    void Open(GP::Point point, MGL::FormManager& manager, DB::ControllerEntry& controller);
    // Fills the entries without showing them.
    void Build(DB::ControllerEntry& controller);
    std::unique_ptr<MGL::DETAIL::ListControlBase> CreateLevel(const MGL::DETAIL::MenuPath& path,
                                                              std::int32_t firstEntry) override;
    void ActivateEntry(const MGL::DETAIL::MenuPath& path) override;

    // The command behind an entry; kNone for separators and sub-menus.
    [[nodiscard]] DB::AssignmentMenuCommand CommandAt(const MGL::DETAIL::MenuPath& path) const;
    [[nodiscard]] DB::ControllerEntry* GetController() const { return controller; }

private:
    void Add(const MGL::DETAIL::MenuPath& parent, std::u16string text, DB::AssignmentMenuCommand command);
    void AddSeparator();

    DB::ControllerEntry* controller = nullptr;
    std::vector<std::pair<MGL::DETAIL::MenuPath, DB::AssignmentMenuCommand>> commands;
    ChoiceHandler onChoice;
};

} // namespace MV::TAV::GUI
