#pragma once
// The assignment panel above the on-screen foot controller: the head of the controller chosen there (its name,
// learning, lock, menu and drag handle) and the first of its assignments, with a button that opens the controller
// settings for the rest. It follows the assignment layer by its revision on every timer tick.
//
// Threads: GUI thread only.

#include "mgl/src/Controls/Control.h"
#include "mgl/src/Forms/Form.h"
#include "rack/database/Database.h"
#include "rack/databases/AELayer.h"

namespace MV::TAV::GUI {

class ControlHead;

class StompelAssignmentForm final : public MGL::Form, public MGL::ControlListener, public DB::DatabaseOwner {
public:
    static constexpr const char* kClassName = "StompelAssignment";
    static constexpr std::int32_t kFormId = 9455;
    enum ControlId : std::int32_t { kHead = 2, kFirstLine = 3, kLineCount = 3, kMore = 6, kEdit = 7 };

    void OnLoaded() override;
    void OnDatabaseSet() override;
    bool HandleEvent(std::uint32_t code, void* data) override;
    bool OnControlEvent(std::int32_t controlId, std::uint32_t code, void* data) override;

    // Makes the controller the one the panel and the editor show (null: none) and refreshes.
    void SelectController(DB::ControllerEntry* entry);
    [[nodiscard]] DB::ControllerEntry* GetSelectedController() const;
    void Refresh();
    [[nodiscard]] ControlHead* GetHead() const;

private:
    std::uint32_t shownRevision = 0;
    bool refreshed = false;
    bool listening = false;
};

} // namespace MV::TAV::GUI
