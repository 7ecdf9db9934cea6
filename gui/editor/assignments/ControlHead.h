#pragma once
// The head of the controller the assignment editor has chosen: its name (edited in place; empty shows its first
// assignment), where it comes from, learning and locking, its menu, and the handle that drags it onto a
// parameter's control. Every change goes through the assignment layer as an undo step.
//
// Threads: GUI thread only.

#include "mgl/src/Controls/Control.h"
#include "mgl/src/Forms/Form.h"
#include "rack/database/Database.h"
#include "rack/databases/AELayer.h"

namespace MV::TAV::GUI {

class ControlHead final : public MGL::Form, public MGL::ControlListener, public DB::DatabaseOwner {
public:
    static constexpr const char* kClassName = "ControlHead";
    static constexpr std::int32_t kFormId = 9452;
    enum ControlId : std::int32_t { kName = 1, kSource = 2, kLearn = 3, kLock = 4, kMenu = 5, kDragHandle = 6 };

    void OnLoaded() override;
    bool HandleEvent(std::uint32_t code, void* data) override;
    bool OnControlEvent(std::int32_t controlId, std::uint32_t code, void* data) override;

    // Shows the controller; null shows an empty, disabled head.
    void Show(DB::ControllerEntry* entry);
    [[nodiscard]] DB::ControllerEntry* GetEntry() const { return entry; }

private:
    [[nodiscard]] DB::AELayer* Layer() const;

    DB::ControllerEntry* entry = nullptr;
    bool listening = false;
};

} // namespace MV::TAV::GUI
