#pragma once
// One level of the tag tree (root, first or second level): the tag list over a backdrop of empty rows, a drop marker
// and the field in which a new tag is named. It takes presets dropped from the result list, offers creating and
// deleting tags in its context menu and by a double click below the last row, and checks a new tag's name. It keeps
// no tag data beyond the rows it shows: every question and every change goes through hooks its owner installs.
//
// Taking a tag from a preset is the result list's business: the menu here creates and deletes tags.
//
// A row's cell 0 is the tag's name and its value the index of its parent row in the list one level up (-1 on the
// root level). Names compare exactly, letter case included.
//
// Threads: GUI thread only.

#include "browser/controller/BrowserLinks.h"
#include "browser/controller/TV4BrowserDragDropData.h"
#include "gp/signals/EventSignaling.h"
#include "mgl/src/Controls/SubFormControl.h"

#include <functional>
#include <optional>
#include <string>

namespace MV::MGL {
class PopupMenuControl;
class TextEditControl;
class LabelControl;
} // namespace MV::MGL

namespace MV::TAV::GUI {

class TV4TagListControl;

// What a drop onto a tag does with the presets: tag them, or move them from the tag they were dragged out of.
enum class AssignTagOperation : int { Add = 0, Move = 1 };

class TV4BrowserTagList final : public MGL::SubFormControl, public MGL::ControlListener {
public:
    static constexpr const char* kClassName = "TV4BrowserTagList";
    static constexpr std::uint32_t kFormId = 586;
    enum ControlId : std::int32_t { kDropMarker = 1, kTagList = 8, kBackdropList = 9, kNameEditor = 11 };
    // The text a new tag's name starts with, selected so that typing replaces it.
    static constexpr std::u16string_view kNewTagText = u"<new tag>";
    // Widths with and without the tag list's vertical scroll bar.
    static constexpr std::int32_t kListWidth = 111;
    static constexpr std::int32_t kBackdropWidth = 110;
    static constexpr std::int32_t kScrolledWidth = 108;
    // Context menu commands.
    enum Command : std::int32_t { kCreateTag = 0, kDeleteTags = 1 };

    using Rows = TV4BrowserDragDropData::Rows;
    using Hook = std::function<void()>;
    using Predicate = std::function<bool()>;

    TV4BrowserTagList();

    bool HandleEvent(std::uint32_t code, void* data) override;
    void SetForm(MGL::Form* form) override;
    bool OnControlEvent(std::int32_t controlId, std::uint32_t code, void* data) override;

    // Hooks (see the class comment); an empty one does nothing and answers false.
    void SetSelectionChangedHook(Hook hook);
    void SetDropTargetRowHook(std::function<void(std::int32_t)> hook) { dropTargetRowHook = std::move(hook); }
    void SetAssignItemHook(std::function<void(MV::DB::Item, const std::u16string&, AssignTagOperation)> hook) {
        assignItemHook = std::move(hook);
    }
    void SetAssignItemsHook(std::function<void(const Rows&, const std::u16string&, AssignTagOperation)> hook) {
        assignItemsHook = std::move(hook);
    }
    void SetCreateTagHook(std::function<bool(const std::u16string&)> hook) { createTagHook = std::move(hook); }
    void SetRemoveTagHook(std::function<bool(const std::u16string&, bool, bool)> hook) {
        removeTagHook = std::move(hook);
    }
    void SetMayCreateTagHook(Predicate hook) { mayCreateTagHook = std::move(hook); }
    void SetMayDeleteTagsHook(Predicate hook) { mayDeleteTagsHook = std::move(hook); }
    void SetMayMoveHook(Predicate hook) { mayMoveHook = std::move(hook); }
    // Tells the user why a name was refused (the form's message box).
    void SetMessageHook(std::function<void(const BrowserQuestion&)> hook) { messageHook = std::move(hook); }
    // Shows this list's context menu at a point in window coordinates: the browser's menu manager.
    void SetContextMenuHook(std::function<void(TV4BrowserTagList&, GP::Point)> hook) {
        contextMenuHook = std::move(hook);
    }

    // Rows.
    [[nodiscard]] std::int32_t GetTagCount() const;
    void SetTagCount(std::int32_t rows, std::int32_t columns, bool keepRows);
    void ClearTags();
    void SetTagRow(std::int32_t row, std::int32_t column, const std::u16string& text, std::int32_t parentRow);
    [[nodiscard]] std::u16string GetTagName(std::int32_t row, std::int32_t column = 0) const;
    [[nodiscard]] std::int32_t GetParentRow(std::int32_t row) const;
    void SetTagSelected(std::int32_t row, bool selected, bool notify);
    [[nodiscard]] bool IsTagRowSelected(std::int32_t row) const;
    void DeselectAllTags();
    [[nodiscard]] std::int32_t GetSelectedTagCount() const;
    [[nodiscard]] std::int32_t GetFirstSelectedRow() const;
    [[nodiscard]] std::optional<std::u16string> GetSelectedTagName() const;
    void SelectTagsNamed(const std::u16string& name, bool deselectOthers);
    void HideDropMarker();
    // The row under the drop marker; -1 while it is hidden.
    [[nodiscard]] std::int32_t GetDropMarkerRow() const;
    // Height bottom - top from the control's own top.
    void SetVerticalExtent(std::int32_t top, std::int32_t bottom);

    // The context menu: fills the popup (true: show it) and carries out a chosen command (-1: none chosen).
    bool FillContextMenu(MGL::PopupMenuControl& menu);
    bool OnContextMenuCommand(std::int32_t command);

    // Starts naming a new tag in a new last row, when a tag may be created here.
    void NewTag();
    // Asks the owner to remove every selected tag, in row order; only the last call commits and notifies.
    void DeleteSelectedTags();

    [[nodiscard]] TV4TagListControl* GetTagList() const { return tagList; }
    [[nodiscard]] TV4TagListControl* GetBackdropList() const { return backdropList; }
    [[nodiscard]] MGL::TextEditControl* GetNameEditor() const { return nameEditor; }
    [[nodiscard]] MGL::Control* GetDropMarker() const { return dropMarker; }
    // The row under a point of this control (its own coordinates); -1 below the last row.
    [[nodiscard]] std::int32_t RowAtPoint(GP::Point point) const;

private:
    void Layout();
    void ShowDropMarker(std::int32_t row);
    bool OnDragOver(UIA::DragDropRequestEventData& request, const TV4BrowserDragDropData& payload);
    bool OnDrop(UIA::DragDropRequestEventData& request, const TV4BrowserDragDropData& payload);
    // The name editor ended: the new tag's name is checked and handed to the owner.
    void OnNewTagNamed(const std::u16string& name);
    void Tell(const char* dialogName, const char* text, const char* title);
    [[nodiscard]] bool Ask(const Predicate& hook) const { return hook && hook(); }
    [[nodiscard]] bool IsNaming() const;
    [[nodiscard]] GP::Point ToLocal(GP::Point formPoint) const;

    TV4TagListControl* tagList = nullptr;
    TV4TagListControl* backdropList = nullptr;
    MGL::TextEditControl* nameEditor = nullptr;
    MGL::Control* dropMarker = nullptr;
    bool newTagArmed = false;
    std::int32_t dropMarkerRow = -1;
    // A command chosen in the context menu, waiting for the next tick; -1 none.
    std::int32_t pendingCommand = -1;
    GP::ScopedConnection backdropFollows;
    GP::ScopedConnection deselectConnection;

    Hook selectionChangedHook;
    std::function<void(std::int32_t)> dropTargetRowHook;
    std::function<void(MV::DB::Item, const std::u16string&, AssignTagOperation)> assignItemHook;
    std::function<void(const Rows&, const std::u16string&, AssignTagOperation)> assignItemsHook;
    std::function<bool(const std::u16string&)> createTagHook;
    std::function<bool(const std::u16string&, bool, bool)> removeTagHook;
    Predicate mayCreateTagHook, mayDeleteTagsHook, mayMoveHook;
    std::function<void(const BrowserQuestion&)> messageHook;
    std::function<void(TV4BrowserTagList&, GP::Point)> contextMenuHook;
};

} // namespace MV::TAV::GUI
