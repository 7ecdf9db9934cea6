/*
 * Reaches the assignment layer and the editor window through the database, starts a controller
 * drag, opens a controller's menu and puts both ends of an assignment into words. Nothing is kept
 * between calls: the lookups start again from the database passed in, and a missing link yields
 * null instead of failing. The drag can fall back on the form's own hosts for its window, while
 * the menu needs the window side and does nothing without it.
 */
#include "gui/editor/assignments/AssignmentEditing.h"

#include "components/framework/Component.h"
#include "components/framework/Parameter.h"
#include "components/framework/ui/DragPayloads.h"
#include "gp/locale/TranslationTable.h"
#include "gp/text/Numbers.h"
#include "mgl/src/Forms/FormContainer.h"
#include "mgl/src/Forms/Frame.h"
#include "rack/databases/RealTimeControlDB.h"
#include "rack/databases/UIDatabase.h"
#include "rack/databases/UIDatabaseBase.h"

namespace MV::TAV::GUI {

// Also null when the database has no real-time control part, so a caller tests the result even
// with a database in hand.
DB::AELayer* LayerOf(const DB::Database* database) {
    DB::RealTimeControlDB* rt = database != nullptr ? database->GetRealTimeControlDB() : nullptr;
    return rt != nullptr ? &rt->GetLayer() : nullptr;
}

namespace {

UIDatabaseBase* WindowSideOf(const DB::Database* database) {
    DB::UIDatabase* ui = database != nullptr ? database->GetUIDatabase() : nullptr;
    return ui != nullptr ? ui->GetUserInterface() : nullptr;
}

} // namespace

void StartControllerDrag(MGL::Form& form, const DB::Database* database, std::int32_t controllerNumber) {
    // The editor's window carries the drag; a form outside an editor finds its window through its hosts.
    UIDatabaseBase* side = WindowSideOf(database);
    UIA::WindowBase* window = side != nullptr ? side->GetDialogParent() : nullptr;
    if (window == nullptr) {
        MGL::FormContainer* host = form.GetHost();
        MGL::Frame* frame = host != nullptr ? host->GetFrame() : nullptr;
        window = frame != nullptr ? frame->GetWindow() : nullptr;
    }
    // The payload lives on the stack, which works only because the call returns after the drag has
    // ended.
    DragDropControlAssignmentData payload(controllerNumber, nullptr);
    (void)UIA::DragDropManager::StartInternalDrag(&payload, UIA::DropEffect::Link, window);
}

void OpenControllerMenu(MGL::Form& form, const DB::Database* database, GP::Point point, DB::ControllerEntry& entry) {
    UIDatabaseBase* side = WindowSideOf(database);
    if (side == nullptr) return;
    form.PointToScreen(point);
    side->ShowAssignmentMenu(point, entry);
}

std::u16string DescribeTarget(const DB::Database* database, const DB::ControllerAssignment& a) {
    if (a.target == nullptr) return a.id;
    const COMP::Component* owner = a.target->GetOwner();
    const std::u16string* type =
        owner != nullptr && database != nullptr ? database->GetTypeName(owner->GetTypeId()) : nullptr;
    // Without an owner, a database or a type name the prefix is dropped and the parameter's long
    // name stands alone.
    return (type != nullptr ? *type + u": " : std::u16string{}) + a.target->GetLongName();
}

std::u16string DescribeSource(const DB::AELayer& layer, const DB::ControllerEntry& entry) {
    auto& table = GP::GetApplicationTranslationTable();
    // The order decides: a controller being learned shows the prompt even if it is a fixed one,
    // and a fixed one never shows its number. A learned entry past the fixed ones with number 7
    // gives "MIDI CC 7".
    if (layer.GetLearnController() == &entry) return table.TranslateW("Move a controller...");
    const int index = layer.IndexOf(&entry);
    if (index >= 0 && index < DB::AELayer::kFixedControllerCount) return table.TranslateW("Foot controller");
    if (!entry.IsLearned()) return table.TranslateW("Not learned yet");
    return GP::FormatInt(table.TranslateW("MIDI CC %1%"), entry.GetNumber());
}

} // namespace MV::TAV::GUI
