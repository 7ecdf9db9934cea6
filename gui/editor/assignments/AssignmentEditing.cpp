#include "gui/editor/assignments/AssignmentEditing.h"

#include "components/framework/ui/DragPayloads.h"
#include "gp/locale/TranslationTable.h"
#include "gp/text/Numbers.h"
#include "mgl/src/Forms/FormContainer.h"
#include "mgl/src/Forms/Frame.h"
#include "rack/databases/RealTimeControlDB.h"
#include "rack/databases/UIDatabase.h"
#include "rack/databases/UIDatabaseBase.h"

namespace MV::TAV::GUI {

DB::AELayer* LayerOf(const DB::Database* database) {
    DB::RealTimeControlDB* rt = database != nullptr ? database->GetRealTimeControlDB() : nullptr;
    return rt != nullptr ? &rt->GetLayer() : nullptr;
}

void StartControllerDrag(MGL::Form& form, std::int32_t controllerNumber) {
    MGL::FormContainer* host = form.GetHost();
    MGL::Frame* frame = host != nullptr ? host->GetFrame() : nullptr;
    UIA::WindowBase* window = frame != nullptr ? frame->GetWindow() : nullptr;
    DragDropControlAssignmentData payload(controllerNumber, nullptr);
    (void)UIA::DragDropManager::StartInternalDrag(&payload, UIA::DropEffect::Link, window);
}

void OpenControllerMenu(MGL::Form& form, const DB::Database* database, GP::Point point, DB::ControllerEntry& entry) {
    DB::UIDatabase* ui = database != nullptr ? database->GetUIDatabase() : nullptr;
    UIDatabaseBase* side = ui != nullptr ? ui->GetUserInterface() : nullptr;
    if (side == nullptr) return;
    form.PointToScreen(point);
    side->ShowAssignmentMenu(point, entry);
}

std::u16string DescribeSource(const DB::AELayer& layer, const DB::ControllerEntry& entry) {
    auto& table = GP::GetApplicationTranslationTable();
    if (layer.GetLearnController() == &entry) return table.TranslateW("Move a controller...");
    const int index = layer.IndexOf(&entry);
    if (index >= 0 && index < DB::AELayer::kFixedControllerCount) return table.TranslateW("Foot controller");
    if (!entry.IsLearned()) return table.TranslateW("Not learned yet");
    return GP::FormatInt(table.TranslateW("MIDI CC %1%"), entry.GetNumber());
}

} // namespace MV::TAV::GUI
