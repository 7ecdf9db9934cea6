#pragma once
// One controller in the assignment editor's list: its number, its name, where it comes from, how many parameters it
// drives and whether it is locked. A press selects it (Ctrl adds it to the selection) and, for a learned
// controller, starts dragging it onto a parameter's control; a right press opens its menu.
//
// Threads: GUI thread only.

#include "mgl/src/Forms/Form.h"
#include "rack/database/Database.h"
#include "rack/databases/AELayer.h"

namespace MV::TAV::GUI {

class ControlElement final : public MGL::Form, public DB::DatabaseOwner {
public:
    static constexpr const char* kClassName = "ControlElement";
    static constexpr std::int32_t kFormId = 9451;
    enum ControlId : std::int32_t {
        kNumber = 1,
        kTitle = 2,
        kSource = 3,
        kCount = 4,
        kLocked = 5,
        kSelection = 9,
    };

    bool HandleEvent(std::uint32_t code, void* data) override;

    // Shows the controller (null: an empty row).
    void Show(DB::ControllerEntry* entry);
    [[nodiscard]] DB::ControllerEntry* GetEntry() const { return entry; }

private:
    DB::ControllerEntry* entry = nullptr;
};

} // namespace MV::TAV::GUI
