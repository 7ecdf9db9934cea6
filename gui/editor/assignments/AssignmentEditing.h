#pragma once
// What the forms of the assignment editor share: the instance's assignment layer, the drag of a controller onto a
// parameter's control, and the controller's menu.
//
// Threads: GUI thread only.

#include "mgl/src/Forms/Form.h"
#include "rack/database/Database.h"
#include "rack/databases/AELayer.h"

namespace MV::TAV::GUI {

// Null without a database.
[[nodiscard]] DB::AELayer* LayerOf(const DB::Database* database);

// Starts the in-process drag of the controller at that place of the list; it ends on a parameter's control, which
// assigns the controller to its parameter. Blocks until the drag ends.
void StartControllerDrag(MGL::Form& form, const DB::Database* database, std::int32_t controllerNumber);

// Opens the controller's assignment menu at a point of the form; nothing without an editor window.
void OpenControllerMenu(MGL::Form& form, const DB::Database* database, GP::Point point, DB::ControllerEntry& entry);

// "Demon: Gain": the component type and the parameter an assignment drives; its stored id while unbound.
[[nodiscard]] std::u16string DescribeTarget(const DB::Database* database, const DB::ControllerAssignment& assignment);

// "MIDI CC 7", "Foot controller", "Not learned yet", "Learning..." for a controller.
[[nodiscard]] std::u16string DescribeSource(const DB::AELayer& layer, const DB::ControllerEntry& entry);

} // namespace MV::TAV::GUI
