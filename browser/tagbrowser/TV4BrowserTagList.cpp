/*
 * Shows the tags of one level as a list and lets the user select, create and delete them and drop
 * presets on them. It decides nothing about the stored tags itself: permissions, creation, removal
 * and assignment all go through hooks the owner sets. Two lists lie on top of each other, a
 * transparent one with the tags and a disabled backdrop that Layout keeps at the same size and
 * scroll offset. A new tag is first an extra blank row with the name editor over it; OnNewTagNamed
 * then has it created or takes the row away again. Menu commands wait in pendingCommand for the
 * next timer event.
 */
#include "browser/tagbrowser/TV4BrowserTagList.h"

#include "browser/controller/BrowserTexts.h"
#include "browser/controller/PresetNames.h"
#include "browser/tagbrowser/PanelHeight.h"
#include "browser/tagbrowser/TV4TagListControl.h"
#include "gui/controls/rack/RackScrollBars.h"

#include "mgl/src/Controls/TextEditControl.h"
#include "mgl/src/Detail/PanelItem.h"
#include "mgl/src/Forms/Form.h"
#include "mgl/src/Menus/PopupMenuControl.h"
#include "presets/store/TagHierarchy.h"
#include "uia/platform/WindowSystem.h"

#include <cmath>
#include <cstdlib>
#include <utility>

namespace MV::TAV::GUI {

namespace {

// Edges of the list where a drag scrolls it, as fractions of its height.
constexpr double kScrollEdge = 0.02;

// Tests the one bit, so Ctrl together with Shift still counts as Ctrl.
[[nodiscard]] bool CtrlHeld(std::uint32_t modifiers) {
    return (modifiers & UIA::Modifier::Ctrl) != 0;
}

// For list reports, which are handled here without modifiers of their own. Without a window system
// the answer is 0, which reads as no key held.
[[nodiscard]] std::uint32_t CurrentModifiers() {
    UIA::WindowSystem* system = UIA::PeekWindowSystem();
    return system != nullptr ? system->GetModifierKeys() : 0;
}

} // namespace

TV4BrowserTagList::TV4BrowserTagList() {
    SetFormId(kFormId);
}

// A control that is absent or of another class leaves its pointer null, which is why the methods
// below test the pointers before use. The listener checks keep a repeated call from registering
// twice.
void TV4BrowserTagList::SetForm(MGL::Form* form) {
    MGL::SubFormControl::SetForm(form);
    MGL::Form* own = GetEmbeddedForm();
    if (own == nullptr) return;
    tagList = dynamic_cast<TV4TagListControl*>(own->GetControl(kTagList));
    nameEditor = dynamic_cast<MGL::TextEditControl*>(own->GetControl(kNameEditor));
    dropMarker = own->GetControl(kDropMarker);
    backdropList = dynamic_cast<TV4TagListControl*>(own->GetControl(kBackdropList));
    if (tagList != nullptr) {
        if (!tagList->HasListener(this)) tagList->AddListener(this);
        UseRackScrollBars(*tagList);
        tagList->AcquirePictures(GetResourceManager());
        // The backdrop's rows show through.
        tagList->SetBackgroundKind(MGL::DETAIL::PanelKind::None);
        tagList->SetTransparent(true);
        tagList->SetColumnCount(1);
    }
    if (nameEditor != nullptr && !nameEditor->HasListener(this)) nameEditor->AddListener(this);
    if (dropMarker != nullptr) {
        dropMarker->SetVisible(false);
        dropMarker->SetTransparent(true);
    }
    // The backdrop only draws rows. It is disabled so that it takes no input, and its scroll
    // position comes from the tag list alone.
    if (backdropList != nullptr) {
        backdropList->SetVerticalScrollBarMode(0);
        backdropList->MGL::Control::SetEnabled(false);
        backdropList->SetVisible(true);
        backdropList->SetColumnCount(1);
    }
    if (tagList != nullptr && backdropList != nullptr)
        backdropFollows = tagList->scrollChanged.Connect([this](GP::Point p) { backdropList->ScrollToPoint(p); });
    // The editor stays hidden and disabled until NewTag places it over a row.
    if (nameEditor != nullptr) {
        nameEditor->SetEnabled(false);
        nameEditor->SetVisible(false);
    }
    Layout();
}

// The click connection needs the tag list, so it is made only when SetForm has already found one.
// The lambda reads the member when it runs and so uses the hook that is current then.
void TV4BrowserTagList::SetSelectionChangedHook(Hook hook) {
    selectionChangedHook = std::move(hook);
    // One connection however often the hook is replaced, so that a click reports once.
    if (tagList != nullptr)
        deselectConnection = tagList->clickDeselected.Connect([this] {
            if (selectionChangedHook) selectionChangedHook();
        });
}

// Rows.

std::int32_t TV4BrowserTagList::GetTagCount() const {
    return tagList != nullptr ? tagList->GetRowCount() : 0;
}

// With keepRows the column count is left alone and the columns argument has no effect. Layout
// follows because the row count decides whether the scroll bar shows and how many rows the
// backdrop needs.
void TV4BrowserTagList::SetTagCount(std::int32_t rows, std::int32_t columns, bool keepRows) {
    if (tagList == nullptr) return;
    tagList->SetRowCount(rows, keepRows);
    if (!keepRows) tagList->SetColumnCount(columns);
    Layout();
}

void TV4BrowserTagList::ClearTags() {
    SetTagCount(0, 1, false);
}

void TV4BrowserTagList::SetTagRow(std::int32_t row, std::int32_t column, const std::u16string& text,
                                  std::int32_t parentRow) {
    if (tagList == nullptr) return;
    MGL::DETAIL::ListRow* r = tagList->GetRow(row);
    if (r == nullptr) return;
    (void)tagList->SetCellText(row, column, text);
    // The parent is kept once per row, not per column: when several columns of a row are filled,
    // the last call's parentRow stays. GetParentRow reads it back.
    r->userValue = parentRow;
}

std::u16string TV4BrowserTagList::GetTagName(std::int32_t row, std::int32_t column) const {
    if (tagList == nullptr || row < 0 || row >= tagList->GetRowCount()) return {};
    return tagList->GetCellText(row, column);
}

// Gives -1 both for a row that does not exist and for one stored with parent -1, as NewTag does.
std::int32_t TV4BrowserTagList::GetParentRow(std::int32_t row) const {
    const MGL::DETAIL::ListRow* r = tagList != nullptr && row >= 0 ? tagList->GetRow(row) : nullptr;
    return r != nullptr ? r->userValue : -1;
}

// A row out of range is ignored, so a caller may pass the -1 that GetFirstSelectedRow returns for
// no selection.
void TV4BrowserTagList::SetTagSelected(std::int32_t row, bool selected, bool notify) {
    if (tagList == nullptr || row < 0 || row >= tagList->GetRowCount()) return;
    (void)tagList->SetRowSelection(row, selected, notify);
    tagList->Invalidate(0);
}

bool TV4BrowserTagList::IsTagRowSelected(std::int32_t row) const {
    return tagList != nullptr && row >= 0 && row < tagList->GetRowCount() && tagList->IsRowSelected(row);
}

void TV4BrowserTagList::DeselectAllTags() {
    if (tagList == nullptr) return;
    tagList->DeselectAll(false);
    tagList->Invalidate(0);
}

std::int32_t TV4BrowserTagList::GetSelectedTagCount() const {
    return tagList != nullptr ? tagList->CountSelectedRows() : 0;
}

// Without a list GetTagCount is 0, so the loop body, which uses tagList untested, is never
// entered.
std::int32_t TV4BrowserTagList::GetFirstSelectedRow() const {
    for (std::int32_t row = 0; row < GetTagCount(); ++row)
        if (tagList->IsRowSelected(row)) return row;
    return -1;
}

// Has a value only when exactly one row is selected; none and several both give nullopt.
std::optional<std::u16string> TV4BrowserTagList::GetSelectedTagName() const {
    if (GetSelectedTagCount() != 1) return std::nullopt;
    return GetTagName(GetFirstSelectedRow());
}

// Compares the first column exactly, case included, and selects each row that matches. The rows
// are changed without notification, so a caller that needs a report has to make it itself.
void TV4BrowserTagList::SelectTagsNamed(const std::u16string& name, bool deselectOthers) {
    if (tagList == nullptr) return;
    for (std::int32_t row = 0; row < GetTagCount(); ++row) {
        if (tagList->GetCellText(row, 0) == name)
            (void)tagList->SetRowSelection(row, true, false);
        else if (deselectOthers)
            (void)tagList->SetRowSelection(row, false, false);
    }
    tagList->Invalidate(0);
}

void TV4BrowserTagList::HideDropMarker() {
    if (dropMarker != nullptr && dropMarker->IsVisible()) dropMarker->SetVisible(false);
}

// dropMarkerRow keeps its last value after the marker is hidden, so only a visible marker makes it
// valid. OnDrop relies on the -1 to tell that there is no target.
std::int32_t TV4BrowserTagList::GetDropMarkerRow() const {
    if (dropMarker == nullptr || !dropMarker->IsVisible()) return -1;
    return dropMarkerRow;
}

// Takes a point in this control's coordinates, as ToLocal gives it. The blank area below the last
// row yields -1, which is where a double click may start a new tag and where a drag is refused.
std::int32_t TV4BrowserTagList::RowAtPoint(GP::Point point) const {
    if (tagList == nullptr) return -1;
    // The embedded form's origin is this control's top-left corner.
    const MGL::DETAIL::Cell cell = tagList->GetCellAt(point);
    return cell.row >= 0 && cell.row < tagList->GetRowCount() ? cell.row : -1;
}

// Layout.

void TV4BrowserTagList::SetVerticalExtent(std::int32_t top, std::int32_t bottom) {
    // Only the difference of the two values is used; the panel's position does not change here. An
    // extent of less than one pixel is ignored and the old layout stays.
    const std::int32_t h = bottom - top;
    if (h < 1) return;
    SetPanelHeight(*this, h);
    if (tagList != nullptr && tagList->GetBounds().Height() != h) {
        GP::Rect r = tagList->GetBounds();
        r.bottom = r.top + h;
        tagList->SetBounds(r);
    }
    Layout();
}

// Brings both lists and the editor to matching sizes. It has to run after each change of the row
// count or the height, since either can make the scroll bar come or go.
void TV4BrowserTagList::Layout() {
    if (tagList == nullptr || backdropList == nullptr) return;
    const auto resize = [](MGL::Control& c, std::int32_t width, std::int32_t height) {
        GP::Rect r = c.GetBounds();
        if (r.Width() == width && r.Height() == height) return;
        r.right = r.left + width;
        r.bottom = r.top + height;
        c.SetBounds(r);
    };
    const std::int32_t height = tagList->GetBounds().Height();
    resize(*backdropList, backdropList->GetBounds().Width(), height);
    // The backdrop fills the view whatever the tag count; it grows by doubling so that it is rarely rebuilt.
    const std::int32_t rowHeight = std::max(1, tagList->GetDefaultRowHeight());
    // Rounded up so that a partly visible last row is covered too. The row height is held to at
    // least 1 to keep the division valid.
    const auto visible = static_cast<std::int32_t>(
        std::ceil(static_cast<double>(GetBounds().Height()) / static_cast<double>(rowHeight)));
    const std::int32_t needed = std::max(visible, GetTagCount());
    // With a height of 200 and rows of 18, 12 rows are visible; 5 tags then need 12 and the
    // backdrop gets 24. It is next resized at 25 tags, to 50 rows.
    if (backdropList->GetRowCount() < needed) backdropList->SetRowCount(2 * needed, false);
    const std::int32_t bar = tagList->GetThickness();
    // With the bar shown, the backdrop and the editor give up its thickness while the tag list
    // keeps its full width, because the bar lies inside it. Its column is narrowed instead.
    if (tagList->IsVerticalBarShown()) {
        resize(*backdropList, kScrolledWidth - bar, backdropList->GetBounds().Height());
        if (nameEditor != nullptr) resize(*nameEditor, kScrolledWidth - bar, nameEditor->GetBounds().Height());
        resize(*tagList, kListWidth, height);
        backdropList->SetColumnWidth(0, backdropList->GetBounds().Width());
        tagList->SetColumnWidth(0, kListWidth - bar - 3);
    } else {
        resize(*backdropList, kBackdropWidth, backdropList->GetBounds().Height());
        resize(*tagList, kListWidth, height);
        if (nameEditor != nullptr) resize(*nameEditor, kListWidth, nameEditor->GetBounds().Height());
        backdropList->SetColumnWidth(0, backdropList->GetBounds().Width());
        tagList->SetColumnWidth(0, tagList->GetBounds().Width());
    }
    // Rows of the two lists line up only at equal offsets, so a layout ends by copying the offset
    // instead of waiting for the next scroll.
    backdropList->ScrollToPoint(tagList->GetScrollOffset());
}

// Input.

GP::Point TV4BrowserTagList::ToLocal(GP::Point formPoint) const {
    // Mouse and drag points arrive in the coordinates of the form this control sits on. With
    // bounds starting at (10, 40), the point (25, 100) becomes (15, 60).
    return {formPoint.x - GetBounds().left, formPoint.y - GetBounds().top};
}

bool TV4BrowserTagList::IsNaming() const {
    return nameEditor != nullptr && nameEditor->GetEditState() != MGL::TextEditControl::EditState::Idle;
}

bool TV4BrowserTagList::HandleEvent(std::uint32_t code, void* data) {
    const bool answer = MGL::SubFormControl::HandleEvent(code, data);
    // Stands before the null check on data, so a timer event without data still runs the command.
    // The exchange resets pendingCommand to -1 first, so a command runs once even if it leads back
    // here.
    if (code == UIA::Event::Timer && pendingCommand != -1)
        (void)OnContextMenuCommand(std::exchange(pendingCommand, -1));
    if (data == nullptr) return answer;
    if (code == UIA::Event::DragOver || code == UIA::Event::Drop) {
        auto& request = *static_cast<UIA::DragDropRequestEventData*>(data);
        const auto* payload =
            dynamic_cast<TV4BrowserDragDropData*>(request.GetInternalData(TV4BrowserDragDropData::GetFormatId()));
        // A drag that does not carry the browser's own format keeps the base class's answer.
        if (payload == nullptr) return answer;
        return code == UIA::Event::DragOver ? OnDragOver(request, *payload) : OnDrop(request, *payload);
    }
    if (code != UIA::Event::MouseButton) return answer;
    const auto& mouse = *static_cast<const UIA::MouseButtonEventData*>(data);
    // Second half of the double click below: the editor opens on the release, so that no release
    // of that click is left to arrive after the edit has begun. While a name is being edited no
    // second new tag is started.
    if (mouse.button == UIA::MouseButtonBit::Left && mouse.action == UIA::ButtonAction::Released && newTagArmed &&
        !IsNaming()) {
        newTagArmed = false;
        NewTag();
        return true;
    }
    if (mouse.button == UIA::MouseButtonBit::Left && mouse.action == UIA::ButtonAction::DoubleClick &&
        RowAtPoint(ToLocal({mouse.x, mouse.y})) == -1 && Ask(mayCreateTagHook)) {
        newTagArmed = true;
        return true;
    }
    // The menu hook expects a window position. The conversion starts from the untouched event
    // point, not from the ToLocal one.
    if (mouse.button == UIA::MouseButtonBit::Right && mouse.action == UIA::ButtonAction::Released) {
        GP::Point at{mouse.x, mouse.y};
        MGL::Control::PointToWindow(at);
        if (contextMenuHook) contextMenuHook(*this, at);
        return true;
    }
    return answer;
}

bool TV4BrowserTagList::OnDragOver(UIA::DragDropRequestEventData& request, const TV4BrowserDragDropData& payload) {
    const GP::Point p = ToLocal(request.point);
    const std::int32_t row = RowAtPoint(p);
    // Over blank space there is no tag to assign, so the marker goes away, and a drop that follows
    // finds no target row.
    if (row == -1) {
        HideDropMarker();
        (void)request.AcceptEffect(nullptr, UIA::DropEffect::None);
        return true;
    }
    // At a height of 300 the edges are the 6 pixels at the top and at the bottom: y above 294
    // brings in the next row, y below 6 the previous one. Each drag event moves by one row at
    // most.
    const std::int32_t h = GetBounds().Height();
    if (p.y > (1.0 - kScrollEdge) * h && row + 1 < GetTagCount())
        tagList->EnsureRowVisible(row + 1);
    else if (p.y < kScrollEdge * h && row - 1 >= 0)
        tagList->EnsureRowVisible(row - 1);
    // Placed after the scrolling, because the marker's position is computed from the current
    // scroll offset.
    ShowDropMarker(row);
    if (dropTargetRowHook) dropTargetRowHook(row);
    // Link stands for adding the tag. Ctrl asks for a move, which is offered only for a single
    // valid item and with the owner's consent; a drag of several rows with Ctrl is refused.
    std::uint32_t effect = UIA::DropEffect::Link;
    if (CtrlHeld(request.modifiers))
        effect = Ask(mayMoveHook) && payload.item.IsValid() ? UIA::DropEffect::Move : UIA::DropEffect::None;
    (void)request.AcceptEffect(this, effect);
    return true;
}

bool TV4BrowserTagList::OnDrop(UIA::DragDropRequestEventData& request, const TV4BrowserDragDropData& payload) {
    // The target is the row the marker shows, not the row under the drop point, so the user gets
    // the tag that was highlighted.
    const std::int32_t row = GetDropMarkerRow();
    if (row == -1) {
        HideDropMarker();
        return false;
    }
    const std::u16string name = GetTagName(row);
    // A valid single item takes precedence over the list of items. Several items are always added,
    // never moved.
    if (payload.item.IsValid()) {
        if (assignItemHook)
            assignItemHook(payload.item, name,
                           CtrlHeld(request.modifiers) ? AssignTagOperation::Move : AssignTagOperation::Add);
    } else if (!payload.items.empty() && assignItemsHook) {
        assignItemsHook(Rows(payload.items), name, AssignTagOperation::Add);
    }
    HideDropMarker();
    return true;
}

void TV4BrowserTagList::ShowDropMarker(std::int32_t row) {
    if (dropMarker == nullptr || tagList == nullptr) return;
    GP::Rect cell = tagList->GetCellRect(row, 0);
    const GP::Rect list = tagList->GetBounds();
    // Turns the cell's place in the list's content into one on the embedded form. With a list top
    // of 10, a cell top of 90 and a scroll offset of -40, the marker's top is 60.
    cell = {list.left + cell.left, list.top + cell.top + tagList->GetScrollY(), list.left + cell.right,
            list.top + cell.bottom + tagList->GetScrollY()};
    if (dropMarker->GetBounds() != cell) dropMarker->SetBounds(cell);
    dropMarkerRow = row;
    if (!dropMarker->IsVisible()) dropMarker->SetVisible(true);
    dropMarker->Invalidate(0);
}

// Reports of the tag list and the name editor.

bool TV4BrowserTagList::OnControlEvent(std::int32_t controlId, std::uint32_t code, void* data) {
    if (tagList != nullptr && controlId == tagList->GetId()) {
        const bool ctrl = CtrlHeld(CurrentModifiers());
        // A deselected row counts only with Ctrl, where the user toggles it. Without Ctrl the
        // report is left unhandled here, and deselection by click arrives through clickDeselected.
        if (code == MGL::DETAIL::ListNotify::RowSelected || (code == MGL::DETAIL::ListNotify::RowDeselected && ctrl)) {
            // While a name is being edited the report is swallowed, so the owner does not react to
            // a selection in the middle of creating a tag.
            if (!IsNaming() && selectionChangedHook) selectionChangedHook();
            return true;
        }
        return false;
    }
    if (nameEditor == nullptr || controlId != nameEditor->GetId()) return false;
    // The end of an edit only puts the editor away; the name itself comes with the Action report
    // below.
    if (code == MGL::Notify::GestureEnd) {
        nameEditor->SetEnabled(false);
        nameEditor->SetVisible(false);
        return false;
    }
    if (code != MGL::Notify::Action) return false;
    // Put away before the name is judged, since that can show a message or let the owner change
    // the list.
    nameEditor->SetEnabled(false);
    nameEditor->SetVisible(false);
    const auto* edit = static_cast<const MGL::TextEditEventData*>(data);
    OnNewTagNamed(edit != nullptr && edit->text != nullptr ? std::u16string(edit->text) : nameEditor->GetText());
    return true;
}

// Acts only while a row added by NewTag awaits its name, so a further report for the same edit
// does nothing. The first check that fails decides which message is shown.
void TV4BrowserTagList::OnNewTagNamed(const std::u16string& name) {
    if (tagList == nullptr || !tagList->newTagPending) return;
    bool created = false;
    bool taken = false;
    for (std::int32_t row = 0; row < GetTagCount() && !taken; ++row)
        taken = tagList->GetCellText(row, 0) == name;
    // The proposed text itself is refused too, so pressing Return without typing creates no tag.
    if (MV::DB::IsReservedTypeName(name) || name == kNewTagText) {
        Tell("InvalidTagNameDialog", "This Tag is reserved! \nPlease choose a different Tagname.", "Invalid Tagname");
    } else if (taken) {
        Tell("TagNameExistsDialog", "This Tag already exists on this level! \nPlease choose a different Tagname.",
             "Tagname already exists");
    } else if (const PresetNameProblem problem = CheckPresetName(name); problem != PresetNameProblem::None) {
        // A tab would split the level in the stored path; blanks, separators and control characters are refused
        // as they are in a preset's name.
        Tell("InvalidTagNameDialog", "This Tagname cannot be used! \nPlease choose a different Tagname.",
             "Invalid Tagname");
    } else {
        // Without a hook, or when the hook declines, the tag counts as not created and its row is
        // removed below.
        created = createTagHook && createTagHook(name);
    }
    // NewTag appended the row, so it is the last one: with 7 tags it is row 7 of 8. Layout then
    // adapts to the shorter list.
    if (!created && GetTagCount() > 0) {
        tagList->RemoveRow(GetTagCount() - 1);
        Layout();
    }
    tagList->newTagPending = false;
}

// Without a message hook the refusal is silent, but the name is refused all the same.
void TV4BrowserTagList::Tell(const char* dialogName, const char* text, const char* title) {
    if (messageHook)
        messageHook(
            {dialogName, BrowserQuestion::kButtonsOk, BrowserTexts::Translate(text), BrowserTexts::Translate(title)});
}

// Commands.

void TV4BrowserTagList::NewTag() {
    // Permission is asked again here, because the menu's answer may be out of date when the
    // command runs and a double click also leads here.
    if (!Ask(mayCreateTagHook) || tagList == nullptr || tagList->GetColumnCount() < 1 || nameEditor == nullptr) return;
    const std::int32_t row = tagList->AddRow();
    // Layout and scrolling come before the cell is measured: the new row can bring up the scroll
    // bar and may lie outside the view, and the editor has to match the final place.
    Layout();
    tagList->EnsureRowVisible(row);
    SetTagRow(row, 0, {}, -1);
    GP::Rect r = tagList->GetCellRect(row, 0);
    const GP::Rect list = tagList->GetBounds();
    r = {list.left + r.left, list.top + r.top + tagList->GetScrollY(), list.left + r.right,
         list.top + r.bottom + tagList->GetScrollY()};
    nameEditor->SetEnabled(true);
    nameEditor->SetVisible(true);
    // Height and position come from the cell, while the width is the one Layout gave the editor.
    nameEditor->SetBounds({r.left, r.top, r.left + nameEditor->GetBounds().Width(), r.bottom});
    nameEditor->SetText(kNewTagText);
    (void)nameEditor->BeginEditAt({r.left + 1, r.top + 1});
    // With the whole text selected, the first typed character replaces it.
    nameEditor->SelectAll();
    nameEditor->Invalidate(0);
    // Set once the editor is open; OnNewTagNamed ignores names reported while this is false.
    tagList->newTagPending = true;
}

void TV4BrowserTagList::DeleteSelectedTags() {
    // The names are gathered before the first removal, because the hook may change the rows and
    // with them the indexes and the selection.
    std::vector<std::u16string> names;
    for (std::int32_t row = 0; row < GetTagCount(); ++row)
        if (tagList->IsRowSelected(row)) names.push_back(tagList->GetCellText(row, 0));
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Both flags are true for the final name only: three tags give false, false, true. With
        // nothing selected the hook is not called.
        const bool last = i + 1 == names.size();
        if (removeTagHook) (void)removeTagHook(names[i], last, last);
    }
}

bool TV4BrowserTagList::FillContextMenu(MGL::PopupMenuControl& menu) {
    const auto append = [&](const char* text, std::int32_t command, bool enabled) {
        auto entry = std::make_unique<MGL::DETAIL::CommonMenuEntry>(BrowserTexts::Translate(text));
        entry->enabled = enabled;
        // Carried out on the next tick, once the menu has closed and given the keyboard back: a new tag's name
        // editor would otherwise lose it at once.
        entry->action = [this, command] { pendingCommand = command; };
        (void)menu.AppendEntry({}, std::move(entry));
    };
    // Both entries are always present; one that is not permitted is shown disabled.
    append("Create a new tag", kCreateTag, Ask(mayCreateTagHook));
    (void)menu.AppendEntry({}, std::make_unique<MGL::DETAIL::SeparatorMenuEntry>());
    append("Delete this tag(s)", kDeleteTags, Ask(mayDeleteTagsHook));
    return true;
}

// Reached from the timer branch of HandleEvent with the command a menu entry left behind. An
// unknown command changes nothing and returns false.
bool TV4BrowserTagList::OnContextMenuCommand(std::int32_t command) {
    switch (command) {
    case kCreateTag:
        NewTag();
        return true;
    case kDeleteTags:
        DeleteSelectedTags();
        return true;
    default:
        return false;
    }
}

} // namespace MV::TAV::GUI
