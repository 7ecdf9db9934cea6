#pragma once
// What the recorders' views share: a view that is its table plus a face of its own, asking the user for a file
// through the editor's file dialog, and telling the user that a file could not be read or written.
//
// Threads: GUI thread.

#include "components/framework/ui/ViewTable.h"
#include "uia/dialogs/FileDialog.h"
#include "uia/dragdrop/DragDrop.h"

#include <string_view>

namespace MV::TAV::COMP {

// The table's bindings, then the face's: it binds after the table, takes the value changes of its own buttons
// (true: handled), ticks with the GUI timer, takes the drops it wants and hears when the view lets go of its form
// (its frame went, or the view changes size). Face is built on the view.
template <const ViewRow& Row, class Face>
class FacedView final : public TableView<Row> {
public:
    void BindControls() override {
        TableView<Row>::BindControls();
        face.Bind();
    }
    bool HandleControlEvent(int controlId, int eventCode, void* data) override {
        if (eventCode == ViewEvent::kValueChanged && face.HandleValueChange(controlId, data)) return true;
        return TableView<Row>::HandleControlEvent(controlId, eventCode, data);
    }
    void OnTimer(std::int32_t elapsed) override {
        TableView<Row>::OnTimer(elapsed);
        face.Tick();
    }
    void Reset() override {
        face.Release();
        TableView<Row>::Reset();
    }
    bool OnDragOver(UIA::DragDropRequestEventData& drag) override { return face.AcceptDrag(drag); }
    bool OnDrop(UIA::DragDropRequestEventData& drag) override { return face.Drop(drag); }
    [[nodiscard]] Face& GetFace() { return face; }

private:
    Face face{*this};
};

// Runs the dialog over the editor's window (or on its own while the view has no editor) and blocks until it
// closes; the title is translated. True when the user confirmed a path (dialog.GetPath()).
[[nodiscard]] bool ChooseFile(const ComponentUI& view, UIA::FileDialog& dialog, UIA::FileDialog::Mode mode,
                              const char* title);

// Queues the translated English message for the user.
void TellUser(const char* message);

} // namespace MV::TAV::COMP
