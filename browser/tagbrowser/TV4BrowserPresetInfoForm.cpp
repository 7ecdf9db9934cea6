/*
 * Shows one library item in the embedded form's fields, rating selector and tag list, and turns
 * what the user does there into signals. SetForm finds the controls and listens to them. ShowItem
 * then fills them through the controller and remembers the item and one tag path per row.
 * OnControlEvent relies on both: edits are emitted with the remembered item, presses in the list
 * with the path of their row. Nothing is written to the library here, so a change takes effect
 * only through whoever is connected to the signals.
 */
#include "browser/tagbrowser/TV4BrowserPresetInfoForm.h"

#include "browser/controller/TV4BrowserController.h"
#include "browser/tagbrowser/BrowserPanelLook.h"
#include "browser/tagbrowser/PanelHeight.h"
#include "gui/controls/rack/RackScrollBars.h"

#include "mgl/src/Controls/LabelControl.h"
#include "mgl/src/Controls/SelectorControl.h"
#include "mgl/src/Controls/TextEditControl.h"
#include "mgl/src/Detail/TextItem.h"
#include "mgl/src/Forms/Form.h"
#include "mgl/src/Lists/ListControl2.h"
#include "uia/events/Events.h"

#include <cmath>

namespace MV::TAV::GUI {
namespace {

// The tag list's one column leaves this much beside the list's edge.
constexpr std::int32_t kColumnMargin = 10;
// Room below the tag list's caption, and below the list, in pixels.
constexpr std::int32_t kListGap = 5;
constexpr std::int32_t kMinimumMargin = 12;
constexpr std::int32_t kMinimumRows = 3;
// Up to a tenth of a star means none.
constexpr float kNoRatingBelow = 0.1f;

// Fallback for an edit report that carries no text; a field the form lacks reads as empty.
std::u16string TextOf(const MGL::TextEditControl* field) {
    return field != nullptr ? field->GetText() : std::u16string{};
}

} // namespace

TV4BrowserPresetInfoForm::TV4BrowserPresetInfoForm() {
    SetFormId(kFormId);
}

// The base call comes first, as the controls are looked up in the embedded form; without one, the
// control pointers are left as they were. A control missing from the form is skipped, which is why
// the other methods test their pointers before use.
void TV4BrowserPresetInfoForm::SetForm(MGL::Form* form) {
    MGL::SubFormControl::SetForm(form);
    MGL::Form* panel = GetEmbeddedForm();
    if (panel == nullptr) return;
    fields.Find(*panel);
    tagList = dynamic_cast<MGL::ListControl2*>(panel->GetControl(kTagList));
    tagListBackground = panel->GetControl(kTagListBackground);
    // The HasListener test, here and below, keeps a repeated SetForm from adding this panel to the
    // same control twice.
    for (MGL::TextEditControl* field : {fields.name, fields.author, fields.notes})
        if (field != nullptr && !field->HasListener(this)) field->AddListener(this);
    if (fields.notes != nullptr) {
        fields.notes->SetMultiLine(true);
        UseRackScrollBars(*fields.notes);
        fields.notes->AcquirePictures(GetResourceManager());
        // Notes read from the top, however long they are.
        fields.notes->SetVerticalAlignment(static_cast<std::int32_t>(MGL::DETAIL::VerticalAlign::Top));
    }
    if (fields.rating != nullptr) {
        if (!fields.rating->HasListener(this)) fields.rating->AddListener(this);
        ApplyRatingLook(*fields.rating);
    }
    if (tagList != nullptr) {
        tagList->SetHorizontalScrollBarMode(0);
        if (!tagList->HasListener(this)) tagList->AddListener(this);
        tagList->SetColumnCount(1);
        // A starting width only; FitTagColumn replaces it once rows or a height are set.
        tagList->SetColumnWidth(0, tagList->GetBounds().Width() - kColumnMargin);
        UseRackScrollBars(*tagList);
        tagList->AcquirePictures(GetResourceManager());
    }
    // The name is edited only when the page asks for it (a rename to a name that is taken).
    if (fields.name != nullptr) fields.name->SetReadOnly(true);
}

// Besides dropping the control pointers, this cuts every connection to the panel's signals, so
// whoever listens has to connect again after the next SetForm. The shown item and its tag paths
// are kept.
void TV4BrowserPresetInfoForm::DetachFromForm() {
    MGL::SubFormControl::DetachFromForm();
    fields = {};
    tagList = nullptr;
    tagListBackground = nullptr;
    NameChanged.DisconnectAll();
    AuthorChanged.DisconnectAll();
    CommentChanged.DisconnectAll();
    RatingChanged.DisconnectAll();
    TagClicked.DisconnectAll();
}

// Needs a controller; without one the panel keeps showing what it had. The results of the text
// lookups are ignored: each string starts empty, and whatever the lookup leaves in it is shown.
void TV4BrowserPresetInfoForm::ShowItem(MV::DB::Item item) {
    if (controller == nullptr) return;
    activeTagPath = controller->GetActiveTagPath();
    std::u16string name, author, comment, date;
    (void)controller->GetItemName(item, name);
    (void)controller->GetItemAuthor(item, author);
    (void)controller->GetItemComment(item, comment);
    if (fields.name != nullptr) fields.name->SetText(name);
    if (fields.author != nullptr) fields.author->SetText(author);
    if (fields.notes != nullptr) fields.notes->SetText(comment);
    if (fields.rating != nullptr) {
        const int stars = controller->GetItemRating(item);
        // A negative rating is shown as no stars.
        fields.rating->SetValue(stars < 0 ? 0.0f : static_cast<float>(stars));
    }
    (void)controller->GetItemModificationDate(item, date);
    if (fields.date != nullptr) fields.date->SetText(date);
    // Set before the tag list is dealt with, so that edits are reported for this item even when
    // the form has no list.
    shownItem = item;

    const std::vector<std::u16string> values = controller->GetItemValues(item);
    // Entry i belongs to row i, and OnTagListReport looks pressed rows up here; both must be
    // resized together.
    tagPaths.assign(values.size(), MV::DB::TagPath{});
    if (tagList == nullptr) return;
    tagList->SetColumnCount(1);
    tagList->SetRowCount(static_cast<std::int32_t>(values.size()), false);
    std::int32_t selected = -1;
    for (std::size_t i = 0; i < values.size(); ++i) {
        MV::DB::TagPath path;
        // A value that does not parse still takes a row, with an empty path and no text, so that
        // the later rows keep matching their entries.
        if (path.ParseRooted(values[i], static_cast<int>(MV::DB::TagRootKind::RackPresets)) == 0) path = {};
        tagPaths[i] = path;
        const auto row = static_cast<std::int32_t>(i);
        (void)tagList->SetCellText(row, 0, RowText(path));
        (void)tagList->SetRowSelection(row, false, false);
        if (path == activeTagPath) selected = row;
    }
    // Done after the loop has deselected the rows. With no match nothing is selected; among equal
    // paths the last row wins.
    if (selected >= 0) (void)tagList->SetRowSelection(selected, true, false);
    FitTagColumn();
    tagList->Invalidate(0);
}

// Reads the item again and overwrites what the fields hold; does nothing until a valid item has
// been shown.
void TV4BrowserPresetInfoForm::RefreshShownItem() {
    if (shownItem.IsValid()) ShowItem(shownItem);
}

// Without select only the text changes and the field stays as it is; with select it is also opened
// for typing.
void TV4BrowserPresetInfoForm::SetNameText(const std::u16string& text, bool select) {
    if (fields.name == nullptr) return;
    fields.name->SetText(text);
    if (!select) return;
    // Input is let in for this edit; the end of it closes the field again.
    fields.name->SetReadOnly(false);
    const GP::Rect r = fields.name->GetBounds();
    (void)fields.name->BeginEditAt({r.left, r.top});
}

// The caption's bottom, three rows and a margin: with the caption ending at 200 and rows of 20,
// 200 + 60 + 12 = 272. A missing caption counts as 0, a missing list uses the default row height.
std::int32_t TV4BrowserPresetInfoForm::GetMinimumHeight() const {
    MGL::Form* panel = GetEmbeddedForm();
    const MGL::Control* caption = panel != nullptr ? panel->GetControl(kTagListCaption) : nullptr;
    const std::int32_t rowHeight =
        tagList != nullptr ? tagList->GetDefaultRowHeight() : MGL::DETAIL::ListControlBase::kDefaultRowHeight;
    return (caption != nullptr ? caption->GetBounds().bottom : 0) + kMinimumRows * rowHeight + kMinimumMargin;
}

// Only the difference of the two edges is used. The list gets what is left below the caption: at a
// height of 400 with the caption ending at 150, 400 - 150 - 5 = 245.
void TV4BrowserPresetInfoForm::SetVerticalExtent(std::int32_t top, std::int32_t bottom) {
    const std::int32_t h = bottom - top;
    SetPanelHeight(*this, h);
    MGL::Form* panel = GetEmbeddedForm();
    const MGL::Control* caption = panel != nullptr ? panel->GetControl(kTagListCaption) : nullptr;
    if (caption != nullptr && tagList != nullptr) tagList->SetHeight(h - caption->GetBounds().bottom - kListGap);
    if (tagListBackground != nullptr) {
        GP::Rect r = tagListBackground->GetBounds();
        if (r.bottom != h) {
            r.bottom = h;
            tagListBackground->SetBounds(r);
        }
    }
    FitTagColumn();
}

// Must run after the row count or the height changes, since either can bring up or remove the
// vertical bar. At a width of 300 with a bar 12 thick the column gets 300 - 12 - 10 = 278, without
// the bar the full 300.
void TV4BrowserPresetInfoForm::FitTagColumn() {
    if (tagList == nullptr) return;
    const std::int32_t width = GetBounds().Width();
    tagList->SetColumnWidth(0, tagList->IsVerticalBarShown() ? width - tagList->GetThickness() - kColumnMargin : width);
}

// Returns true for this panel's controls even when the particular code is ignored; false means the
// control is not handled here.
bool TV4BrowserPresetInfoForm::OnControlEvent(std::int32_t controlId, std::uint32_t code, void* data) {
    switch (controlId) {
    case kRating:
        if (code == MGL::Notify::Action) OnRatingReport(data);
        return true;
    case kTagList:
        OnTagListReport(code, data);
        return true;
    case kNameField:
        if (code == MGL::Notify::Action) {
            // Closed before the signal goes out: a listener may answer a taken name by calling
            // SetNameText, which opens the field again, and closing it afterwards would undo that.
            if (fields.name != nullptr) fields.name->SetReadOnly(true);
            const auto* edit = static_cast<const MGL::TextEditEventData*>(data);
            NameChanged.Emit(shownItem, edit != nullptr && edit->text != nullptr ? std::u16string(edit->text)
                                                                                 : TextOf(fields.name));
        }
        return true;
    case kAuthorField:
    case kNotesField: {
        auto* field = controlId == kAuthorField ? fields.author : fields.notes;
        if (code == MGL::Notify::Action) {
            const auto* edit = static_cast<const MGL::TextEditEventData*>(data);
            const std::u16string text =
                edit != nullptr && edit->text != nullptr ? std::u16string(edit->text) : TextOf(field);
            (controlId == kAuthorField ? AuthorChanged : CommentChanged).Emit(shownItem, text);
        } else if (field != nullptr && (code == MGL::Notify::GestureBegin || code == MGL::Notify::GestureEnd)) {
            ShowFieldActive(*field, code == MGL::Notify::GestureBegin);
        }
        return true;
    }
    default:
        return false;
    }
}

// Emits only when a mouse button is released, so values passed through during a drag are not
// reported, nor are changes with another cause. The cause is tested before the source is cast,
// because it tells what type the source has.
void TV4BrowserPresetInfoForm::OnRatingReport(const void* data) {
    const auto* report = static_cast<const MGL::SelectorEventData*>(data);
    if (report == nullptr || fields.rating == nullptr ||
        report->cause != static_cast<std::int32_t>(UIA::Event::MouseButton))
        return;
    const auto* mouse = static_cast<const UIA::MouseButtonEventData*>(report->source);
    if (mouse == nullptr || mouse->action != UIA::ButtonAction::Released) return;
    RatingChanged.Emit(shownItem, RatingOf(fields.rating->GetValue()));
}

// A press on an unselected row emits that row's path. A press on the selected row emits nothing in
// the first branch; the edit request handles it.
void TV4BrowserPresetInfoForm::OnTagListReport(std::uint32_t code, const void* data) {
    if (tagList == nullptr) return;
    const auto* report = static_cast<const MGL::DETAIL::ListNotification*>(data);
    if (code == MGL::DETAIL::ListNotify::CellPressed && report != nullptr) {
        const std::int32_t row = report->row;
        if (row >= 0 && static_cast<std::size_t>(row) < tagPaths.size() && !tagList->IsRowSelected(row))
            TagClicked.Emit(tagPaths[static_cast<std::size_t>(row)]);
    } else if (code == MGL::DETAIL::ListNotify::EditRequested) {
        // A press on the selected tag: the list would make it current; the selection is let go instead.
        tagList->DeselectAll(false);
        // An empty path tells the listener that no tag is chosen.
        TagClicked.Emit(MV::DB::TagPath{});
    }
}

// Whole stars from 0 to kRatingMaximum. For example, 0.05 gives 0, 2.4 gives 2, 2.5 also gives 2
// and 3.5 gives 4; rounding takes 0.5 to 0 as well.
int TV4BrowserPresetInfoForm::RatingOf(float value) {
    if (value <= kNoRatingBelow) return 0;
    // The default rounding mode sends a half to the even neighbour.
    const auto nearest = static_cast<int>(std::nearbyint(value));
    return std::min(nearest, static_cast<int>(kRatingMaximum));
}

// Joins up to three levels with the separator; an empty path gives an empty row text.
std::u16string TV4BrowserPresetInfoForm::RowText(const MV::DB::TagPath& path) {
    if (path.GetDepth() == 0) return {};
    std::u16string text = path.GetFirstLevel();
    if (path.GetDepth() >= 2) text.append(kLevelSeparator).append(path.GetSecondLevel());
    if (path.GetDepth() >= 3) text.append(kLevelSeparator).append(path.GetThirdLevel());
    return text;
}

} // namespace MV::TAV::GUI
