/*
 * Draws the cells and header of a list from styled panel items, and edits cells through two
 * controls, one for text and one for numbers, that wait hidden on the embedded form until a cell
 * is opened. SetForm acquires the resources and creates the editors, BeginEdit lays one over a
 * cell, EndEdit hides them again, and DetachFromForm deletes them. Positions are given in display
 * columns while values, titles and types are looked up by data column, so GetDataColumn stands
 * between the two. Row height depends on the cell item and the icon strips and is refitted through
 * FitRowHeight. The settings are saved in one of two stream layouts, and older layouts can still
 * be read.
 */
#include "mgl/src/Lists/ListControlDefImpl.h"

#include "mgl/src/Controls/TextEditControl.h"
#include "mgl/src/Controls/ValueEditControl.h"
#include "mgl/src/Fonts/Font.h"
#include "mgl/src/Forms/Form.h"
#include "mgl/src/Framework/LibraryVersions.h"
#include "mgl/src/Framework/ResourceManager.h"

#include "uia/events/Events.h"

#include <algorithm>
#include <limits>

namespace MV::MGL::DETAIL {

namespace {

// The text edit a list opens over a text cell.
class ListTextEditControl : public TextEditControl {};

// Decides which layout WriteToStream produces: a 3.0 target gets version 11, any other target the
// newest one.
bool WritesOldFormat() {
    return IsLibrary3_0(GetTargetLibraryVersion());
}

// The limits a value editor takes for a cell of a kind.
void LimitsOf(ValueKind kind, Value& minimum, Value& maximum) {
    // Integers get the full 32-bit range, notes start at 0 and channels at 1. The default branch
    // serves floats and any kind without a case of its own. lowest() is used because min() of a
    // floating type is the smallest positive number, which would shut out zero and negatives.
    switch (kind) {
    case ValueKind::Integer:
        minimum = Value::MakeInteger(std::numeric_limits<std::int32_t>::min());
        maximum = Value::MakeInteger(std::numeric_limits<std::int32_t>::max());
        break;
    case ValueKind::Note:
        minimum = Value::MakeInteger(0, ValueKind::Note);
        maximum = Value::MakeInteger(Value::kHighestNote, ValueKind::Note);
        break;
    case ValueKind::Channel:
        minimum = Value::MakeInteger(1, ValueKind::Channel);
        maximum = Value::MakeInteger(Value::kHighestChannel, ValueKind::Channel);
        break;
    case ValueKind::Double:
        minimum = Value::MakeDouble(std::numeric_limits<double>::lowest());
        maximum = Value::MakeDouble(std::numeric_limits<double>::max());
        break;
    default:
        minimum = Value::MakeFloat(std::numeric_limits<float>::lowest());
        maximum = Value::MakeFloat(std::numeric_limits<float>::max());
        break;
    }
}

// Halves are whole numbers, so an odd size rounds down: left 10 and width 25 give x = 22.
GP::Point Centre(const GP::Rect& r) {
    return {r.left + r.Width() / 2, r.top + r.Height() / 2};
}

} // namespace

// ApplyLibraryDefaults runs last, so whatever it sets wins over the panel kinds and margins given
// before it.
ListControlDefImpl::ListControlDefImpl() {
    (void)header_.SetKind(static_cast<std::uint32_t>(PanelKind::Colour));
    (void)cell_.SetKind(static_cast<std::uint32_t>(PanelKind::Colour));
    (void)background_.SetKind(static_cast<std::uint32_t>(PanelKind::Colour));
    SetMargins(kOuterMargin, kOuterMargin, kOuterMargin, kOuterMargin);
    ApplyLibraryDefaults();
}

ListControlDefImpl::~ListControlDefImpl() {
    background_.ReleasePicture();
    cell_.ReleaseResources();
    header_.ReleaseResources();
}

// The editor is looked up by id on every call instead of being kept in a pointer, so there is
// nothing to go stale when DetachFromForm deletes it. The result is null without an embedded form,
// before SetForm has added the control, or if the id belongs to a control of another type; callers
// have to test for it.
TextEditControl* ListControlDefImpl::GetTextEditor() const {
    Form* origin = GetEmbeddedForm();
    return origin != nullptr ? dynamic_cast<TextEditControl*>(origin->GetControl(kTextEditorId)) : nullptr;
}

ValueEditControl* ListControlDefImpl::GetValueEditor() const {
    Form* origin = GetEmbeddedForm();
    return origin != nullptr ? dynamic_cast<ValueEditControl*>(origin->GetControl(kValueEditorId)) : nullptr;
}

// The value object is local and filled anew for each call, so the text reflects what GetCellValue
// reports at that moment.
std::u16string ListControlDefImpl::GetCellText(std::int32_t row, std::int32_t dataColumn) const {
    AlphaNumericalValue value;
    GetCellValue(row, dataColumn, value);
    return value.UpdateText();
}

// The distance from one row to the next: the tallest of the cell's minimum height and the acquired
// icon strips, plus the spacing. A cell of 16, strips of 20 and 12 and a spacing of 1 give 21.
// Strips not yet acquired are null and do not count.
std::int32_t ListControlDefImpl::GetLineStepY() const {
    std::int32_t height = cell_.GetMinimumHeight();
    for (const UIA::Picture* icon : icons_)
        if (icon != nullptr) height = std::max(height, icon->GetFrameHeight());
    return rowSpacing_ + height;
}

// The default row height is kept without the spacing, so the spacing that GetLineStepY added is
// taken off again: 21 with a spacing of 1 sets 20.
void ListControlDefImpl::FitRowHeight() {
    SetDefaultRowHeight(GetLineStepY() - rowSpacing_);
}

std::int32_t ListControlDefImpl::GetHeaderHeight() const {
    return header_.GetMinimumHeight();
}

// An icon takes the place of the text: the answer is false as soon as one strip is acquired and
// the row names a frame in it. A frame of -1 means no icon, and without its strip a frame number
// has no effect.
bool ListControlDefImpl::ShowsRowText(std::int32_t row, bool ignoreIcons) const {
    if (ignoreIcons) return true;
    const bool first = icons_[0] != nullptr && GetRowIcon(row) != -1;
    const bool second = icons_[1] != nullptr && GetRowSecondIcon(row) != -1;
    return !(first || second);
}

// Dragging on a number cell can already belong to the value editor, which changes the number that
// way. Such a cell may therefore be dragged only when the editor exists and its drag mode is None;
// cellsDraggable_ is not consulted for number columns.
bool ListControlDefImpl::CanDragCell(std::int32_t, std::int32_t column) const {
    if (GetColumnType(GetDataColumn(column)) == ColumnType::Number) {
        const ValueEditControl* editor = GetValueEditor();
        return editor != nullptr && editor->GetDragMode() == static_cast<std::int32_t>(ValueDrag::None);
    }
    return cellsDraggable_;
}

// Formats and measures the text of every row, so the cost grows with the row count. Without a font
// nothing can be measured and the minimum width is returned.
std::int32_t ListControlDefImpl::GetPreferredColumnWidth(std::int32_t column) const {
    std::int32_t width = GetMinimumColumnWidth(column);
    const Font* font = cell_.GetFont();
    if (font == nullptr) return width;
    const std::int32_t insets = cell_.GetTextInsetLeft() + cell_.GetTextInsetRight();
    const std::int32_t dataColumn = GetDataColumn(column);
    for (std::int32_t row = 0, rows = GetRowCount(); row < rows; ++row)
        width = std::max(width, font->MeasureText(GetCellText(row, dataColumn)) + insets);
    return width;
}

// The whole cell serves as text area here; an override that puts something beside the text can
// call DrawDefaultCell with a narrower textRect.
void ListControlDefImpl::DrawCell(UIA::Picture& picture, std::int32_t row, std::int32_t column, const GP::Rect& rect) {
    DrawDefaultCell(picture, row, column, rect, rect);
}

void ListControlDefImpl::DrawDefaultCell(UIA::Picture& picture, std::int32_t row, std::int32_t column,
                                         const GP::Rect& rect, const GP::Rect& textRect) {
    // Icons belong to display column 0, whichever data column currently stands there, so only that
    // column can lose its text to them.
    const bool icons = column == 0 && !ShowsRowText(row, false);
    const bool disabled = !IsRowEnabled(row);
    const bool selected = IsRowSelected(row);
    // BeginRow is given the row's state before GetStateFrame and IsSelected are asked for it
    // below, and EndRow closes the pair once the text is drawn. Keep the three stages in this
    // order.
    cell_.BeginRow(picture, rect, selected, disabled);
    cell_.PanelItem::Draw(picture, rect, cell_.GetStateFrame(), rect);
    if (!icons) {
        const std::u16string text = GetCellText(row, GetDataColumn(column));
        cell_.DrawText(picture, textRect, &text, cell_.GetSelectedTextHighlight() && cell_.IsSelected());
    }
    cell_.EndRow(picture, rect);
    if (column != 0) return;
    const std::int32_t first = GetRowIcon(row), second = GetRowSecondIcon(row);
    if (icons_[0] != nullptr && first != -1) picture.DrawFrame(rect.left, rect.top, *icons_[0], first);
    if (icons_[1] != nullptr && second != -1) {
        // The shift depends on the first strip being present, not on this row using it, so second
        // icons line up down the column. With a first strip 16 wide and a gap of 2, the second
        // icon starts 18 from the left edge; without a first strip, 2.
        const std::int32_t shift = icons_[0] != nullptr ? icons_[0]->GetFrameWidth() : 0;
        picture.DrawFrame(rect.left + iconGap_ + shift, rect.top, *icons_[1], second);
    }
}

void ListControlDefImpl::DrawHeaderCell(UIA::Picture& picture, std::int32_t column, const GP::Rect& rect) {
    DrawDefaultHeaderCell(picture, column, rect, rect);
}

void ListControlDefImpl::DrawDefaultHeaderCell(UIA::Picture& picture, std::int32_t column, const GP::Rect& rect,
                                               const GP::Rect& textRect) {
    header_.PanelItem::Draw(picture, rect, 0, rect);
    const std::u16string title = GetColumnTitle(GetDataColumn(column));
    header_.DrawText(picture, textRect, &title, false);
}

// Used by BeginEdit to lay the number editor over a cell. Kind and limits are set before the
// value, so that the new value is not met by the range left from the cell edited before.
void ListControlDefImpl::PlaceValueEditor(ValueEditControl& editor, std::int32_t row, std::int32_t column) {
    editor.SetBounds(GetCellRect(row, column));
    editor.SetFocusable(true);
    editor.SetFont(cell_.GetFontId());
    (void)editor.GetTextPanelItem().SetAlignment(cell_.GetHorizontalAlign(), cell_.GetVerticalAlign());
    AlphaNumericalValue value;
    GetCellValue(row, GetDataColumn(column), value);
    // A number column may still deliver its value as text; it is then edited as a float.
    const ValueKind kind = value.GetKind() == ValueKind::Text ? ValueKind::Float : value.GetKind();
    Value minimum, maximum;
    LimitsOf(kind, minimum, maximum);
    editor.SetKind(kind);
    editor.SetMinimum(minimum);
    editor.SetMaximum(maximum);
    // Starting from the minimum gives the number the editor's kind before ConvertFrom brings in
    // the cell's value. Text goes through GetAsFloat first.
    Value number = minimum;
    number.ConvertFrom(value.GetKind() == ValueKind::Text ? Value::MakeDouble(value.GetAsFloat()) : Value(value));
    editor.SetValue(number, true);
    editor.SetVisible(true);
    editor.SetEnabled(true);
}

// The base class decides first whether the cell may be edited. After that the result is true even
// when no editor fits the column type; the notification then carries a null control.
bool ListControlDefImpl::BeginEdit(std::int32_t row, std::int32_t column) {
    if (!ListControlBase::BeginEdit(row, column)) return false;
    const std::int32_t type = GetColumnType(GetDataColumn(column));
    Control* opened = nullptr;
    TextEditControl* text = GetTextEditor();
    ValueEditControl* value = GetValueEditor();
    if (type == ColumnType::Text && text != nullptr) {
        text->SetBounds(GetCellRect(row, column));
        text->SetVisible(true);
        text->SetEnabled(true);
        text->SetFocusable(true);
        text->SetFont(cell_.GetFontId());
        text->SetHorizontalAlignment(static_cast<std::int32_t>(cell_.GetHorizontalAlign()));
        text->SetVerticalAlignment(static_cast<std::int32_t>(cell_.GetVerticalAlign()));
        text->SetText(GetCellText(row, GetDataColumn(column)));
        opened = text;
    } else if (type == ColumnType::Number && value != nullptr) {
        PlaceValueEditor(*value, row, column);
        opened = value;
    }
    // Sent once the editor is placed and filled but before input starts in it, so a receiver of
    // the notification can still adjust the control.
    ListNotification n{0, nullptr, row, column, opened};
    (void)Notify(ListNotify::EditorOpened, n);
    // A value editor with a drag mode is only shown here, since its value is changed by dragging;
    // with mode None it goes straight into typing. The null tests matter because opened and a
    // missing editor are both null and would compare equal.
    if (opened == value && value != nullptr && value->GetDragMode() == static_cast<std::int32_t>(ValueDrag::None))
        (void)value->BeginEditAt(Centre(value->GetBounds()));
    if (opened == text && text != nullptr) (void)text->BeginEditAt(Centre(text->GetBounds()));
    return true;
}

// The list stops listening while it hides the editor, so that it does not react to changes it
// makes itself. The size is kept and only the position goes back to the origin.
void ListControlDefImpl::ResetEditor(Control& editor) {
    editor.RemoveListener(this);
    const GP::Rect b = editor.GetBounds();
    editor.SetBounds({0, 0, b.Width(), b.Height()});
    editor.SetVisible(false);
    editor.SetEnabled(false);
    editor.AddListener(this);
}

// Both editors are reset without asking which one was open. This precedes the base call, while
// IsEditing still tells of the running edit; the base call is made in either case.
void ListControlDefImpl::EndEdit(bool commit, std::int32_t value, void* data) {
    if (IsEditing()) {
        if (TextEditControl* text = GetTextEditor()) ResetEditor(*text);
        if (ValueEditControl* number = GetValueEditor()) ResetEditor(*number);
    }
    ListControlBase::EndEdit(commit, value, data);
}

bool ListControlDefImpl::HandleEvent(std::uint32_t code, void* data) {
    lastEvent_ = code;
    // Comparing the state before and after the base call shows whether this very event opened the
    // editor.
    const bool wasEditing = IsEditing();
    const bool answer = ListControlBase::HandleEvent(code, data);
    if (!wasEditing && IsEditing() && code == UIA::Event::MouseButton) {
        const auto* mouse = static_cast<const UIA::MouseButtonEventData*>(data);
        TextEditControl* text = GetTextEditor();
        // A left press that opened the text editor selects the whole text, so typing replaces it.
        // The release belonging to that press is still to come and is skipped, as it is not a
        // click of its own in the editor.
        if (mouse->button == UIA::MouseButtonBit::Left && mouse->action == UIA::ButtonAction::Pressed &&
            text != nullptr && text->IsVisible() && text->IsEnabled() &&
            text->GetEditState() != TextEditControl::EditState::Idle) {
            text->SelectAll();
            text->SkipNextRelease();
        }
    }
    return answer;
}

// Fills only empty slots that have an id, so a repeated call does not acquire a strip twice and
// each acquisition keeps a single matching release.
void ListControlDefImpl::AcquireIcons() {
    for (std::size_t i = 0; i < 2; ++i)
        if (iconIds_[i] != 0 && icons_[i] == nullptr) icons_[i] = AcquirePicture(iconIds_[i]);
}

// Releases by id, so iconIds_ must still hold the ids the strips were acquired with. Clearing the
// slots lets AcquireIcons fill them again.
void ListControlDefImpl::ReleaseIcons() {
    for (std::size_t i = 0; i < 2; ++i) {
        if (icons_[i] != nullptr) ReleasePicture(iconIds_[i]);
        icons_[i] = nullptr;
    }
}

void ListControlDefImpl::SetForm(Form* form) {
    ListControlBase::SetForm(form);
    if (ResourceManager* resources = GetResourceManager()) {
        (void)header_.AcquireResources(*resources);
        (void)cell_.AcquireResources(*resources);
        background_.AcquirePicture(*resources);
    }
    header_.SetElisionMarker(u"~");
    cell_.SetElisionMarker(u"~");
    FitRowHeight();
    // The text editor's presence stands for both, as they are added together; a second SetForm
    // with the same embedded form adds no duplicates.
    if (Form* origin = GetEmbeddedForm(); origin != nullptr && origin->GetControl(kTextEditorId) == nullptr) {
        auto* text = new ListTextEditControl();
        text->SetId(kTextEditorId);
        text->SetFont(cell_.GetFontId());
        // The form takes charge of the new control from here on; DetachFromForm removes it through
        // DeleteControl.
        origin->AddControl(text);
        // Hiding and disabling come before AddListener, so the list gets no events from its own
        // setup.
        text->SetVisible(false);
        text->SetEnabled(false);
        text->AddListener(this);
        auto* value = new ValueEditControl();
        value->SetId(kValueEditorId);
        value->SetDragMode(ValueDrag::Linear);
        value->SetFont(cell_.GetFontId());
        origin->AddControl(value);
        value->SetVisible(false);
        value->SetEnabled(false);
        value->AddListener(this);
    }
    AcquireIcons();
    // The strips are available only now and may be taller than the text, so the height fitted
    // above is worked out again.
    FitRowHeight();
}

// Undoes SetForm in reverse: the base class attaches first there and detaches last here, so the
// embedded form can still be reached for deleting the editors.
void ListControlDefImpl::DetachFromForm() {
    if (Form* origin = GetEmbeddedForm()) {
        origin->DeleteControl(kTextEditorId);
        origin->DeleteControl(kValueEditorId);
    }
    ReleaseIcons();
    header_.ReleaseResources();
    cell_.ReleaseResources();
    background_.ReleasePicture();
    ListControlBase::DetachFromForm();
}

bool ListControlDefImpl::Draw(UIA::Picture& picture, const GP::Region& region) {
    // The background is laid out over the full bounds and drawn once per rectangle to be
    // repainted; the base class then draws on top of it.
    region.ForEachRect([&](const GP::Rect& rect) { background_.Draw(picture, GetBounds(), 0, rect); });
    return ListControlBase::Draw(picture, region);
}

namespace {

void InvalidateIf(Control& control, bool changed) {
    if (changed) control.Invalidate(0);
}

} // namespace

void ListControlDefImpl::SetHeaderHidden(bool hidden) {
    // The two flags have opposite senses, so equal values mean a change: a shown header (true)
    // asked to hide (true) needs repainting.
    const bool changed = headerShown_ == hidden;
    headerShown_ = !hidden;
    InvalidateIf(*this, changed);
}

void ListControlDefImpl::SetRowSpacing(std::int32_t n) {
    const bool changed = rowSpacing_ != n;
    rowSpacing_ = n;
    InvalidateIf(*this, changed);
}

void ListControlDefImpl::SetColumnSpacing(std::int32_t n) {
    const bool changed = columnSpacing_ != n;
    columnSpacing_ = n;
    InvalidateIf(*this, changed);
}

void ListControlDefImpl::SetHeaderFont(std::int32_t id) {
    InvalidateIf(*this, SetItemFont(header_, id));
}

void ListControlDefImpl::SetHeaderTextAlignment(HorizontalAlign h) {
    InvalidateIf(*this, header_.SetAlignment(h, header_.GetVerticalAlign()));
}

void ListControlDefImpl::SetHeaderTextVerticalAlignment(VerticalAlign v) {
    InvalidateIf(*this, header_.SetAlignment(header_.GetHorizontalAlign(), v));
}

void ListControlDefImpl::SetCellFont(std::int32_t id) {
    const bool changed = SetItemFont(cell_, id);
    // Off a form the fit is left to SetForm, which does it once the resources are there.
    if (changed && GetForm() != nullptr) FitRowHeight();
    InvalidateIf(*this, changed);
}

void ListControlDefImpl::SetCellTextAlignment(HorizontalAlign h) {
    InvalidateIf(*this, cell_.SetAlignment(h, cell_.GetVerticalAlign()));
}

void ListControlDefImpl::SetCellTextVerticalAlignment(VerticalAlign v) {
    InvalidateIf(*this, cell_.SetAlignment(cell_.GetHorizontalAlign(), v));
}

void ListControlDefImpl::SetCellBackgroundKind(PanelKind kind) {
    InvalidateIf(*this, cell_.SetKind(static_cast<std::uint32_t>(kind)));
}

void ListControlDefImpl::SetCellBackgroundColour(std::uint32_t argb) {
    InvalidateIf(*this, cell_.SetColour(argb));
}

void ListControlDefImpl::SetCellBackgroundPicture(std::uint32_t id) {
    InvalidateIf(*this, SetItemPicture(cell_, id));
}

void ListControlDefImpl::SetSelectedFont(std::int32_t id) {
    cell_.SetSelectedFont(id);
    Invalidate(0);
}

void ListControlDefImpl::SetDisabledFont(std::int32_t id) {
    // The disabled look is kept in the cell item's highlight settings, here and in the two setters
    // for its colour and its place over the text.
    cell_.SetHighlightFont(id);
    Invalidate(0);
}

void ListControlDefImpl::SetSelectionColour(std::uint32_t argb) {
    const bool changed = cell_.GetSelectionColour() != argb;
    cell_.SetSelectionColour(argb);
    InvalidateIf(*this, changed);
}

void ListControlDefImpl::SetDisabledColour(std::uint32_t argb) {
    cell_.SetHighlightColour(argb);
    Invalidate(0);
}

void ListControlDefImpl::SetDisabledOverText(bool on) {
    cell_.SetHighlightOverText(on);
    Invalidate(0);
}

void ListControlDefImpl::SetBackgroundKind(PanelKind kind) {
    InvalidateIf(*this, background_.SetKind(static_cast<std::uint32_t>(kind)));
}

void ListControlDefImpl::SetBackgroundColour(std::uint32_t argb) {
    InvalidateIf(*this, background_.SetColour(argb));
}

void ListControlDefImpl::SetBackgroundPicture(std::uint32_t id) {
    InvalidateIf(*this, SetItemPicture(background_, id));
}

void ListControlDefImpl::SetIconGap(std::int32_t gap) {
    const bool changed = iconGap_ != gap;
    iconGap_ = gap;
    InvalidateIf(*this, changed);
}

// The old strips are released before the ids change, because ReleaseIcons needs the ids they were
// acquired under. Off a form only the ids are stored and SetForm acquires the strips later.
void ListControlDefImpl::SetIconStrips(std::uint32_t first, std::uint32_t second) {
    if (first == iconIds_[0] && second == iconIds_[1]) return;
    const bool attached = GetForm() != nullptr;
    ReleaseIcons();
    iconIds_[0] = first;
    iconIds_[1] = second;
    if (attached) {
        AcquireIcons();
        FitRowHeight();
    }
    Invalidate(0);
}

// Reads the layouts before the newest; the caller has already consumed the version number. Header
// visibility, default column width and the scroll pane's own settings are not part of them and
// keep their current values.
bool ListControlDefImpl::ReadOlder(GP::Stream& stream, std::int32_t version) {
    if (!header_.ReadFromStream(stream)) return false;
    // Version 11 stores the cell item in its own format; earlier versions hold a plain text panel
    // there.
    if (version == 11 ? !cell_.ReadFromStream(stream) : !cell_.ReadAsPlainTextPanel(stream)) return false;
    selectionMode_ = static_cast<SelectionMode>(stream.ReadInt32());
    columnSpacing_ = stream.ReadInt32();
    rowSpacing_ = stream.ReadInt32();
    iconGap_ = stream.ReadInt32();
    // These layouts store no background kind, so it is derived from the colour's alpha byte:
    // 0x00FFFFFF becomes None, 0xFF202020 becomes Colour.
    const auto backgroundColour = stream.ReadUInt32();
    (void)background_.SetColour(backgroundColour);
    (void)background_.SetKind(
        static_cast<std::uint32_t>((backgroundColour >> 24) == 0 ? PanelKind::None : PanelKind::Colour));
    SetPartColours(stream.ReadUInt32());
    // The two integers after this colour are read and dropped to reach the next field;
    // WriteVersion11 fills them with kUnusedField.
    cell_.SetSelectionColour(stream.ReadUInt32());
    (void)stream.ReadInt32();
    (void)stream.ReadInt32();
    extraFlag_ = stream.ReadUInt8() != 0;
    extraColour_ = stream.ReadUInt32();
    iconIds_[0] = stream.ReadUInt32();
    iconIds_[1] = stream.ReadUInt32();
    const bool sortable = stream.ReadUInt8() != 0;
    sortable_ = sortable;
    SetColumnsSortable(sortable);
    cell_.SetSelectionOverText(stream.ReadUInt8() != 0);
    // No row height is stored here, so it is computed from the cell item.
    FitRowHeight();
    return StreamTest(stream);
}

// Versions outside the known range are refused before any list field is touched. A failure further
// on leaves the fields read so far in place, so after false the list may hold a mixture of old and
// new settings.
bool ListControlDefImpl::ReadFromStream(GP::Stream& stream) {
    if (!Control::ReadFromStream(stream)) return false;
    const std::int32_t version = stream.ReadInt32();
    if (!stream.IsGood() || version < kOldestVersion || version > kNewestVersion) return false;
    if (version < kNewestVersion) return ReadOlder(stream, version);
    if (!header_.ReadFromStream(stream)) return false;
    headerShown_ = stream.ReadUInt8() != 0;
    if (!cell_.ReadFromStream(stream)) return false;
    extraFlag_ = stream.ReadUInt8() != 0;
    extraColour_ = stream.ReadUInt32();
    if (!background_.ReadFromStream(stream)) return false;
    selectionMode_ = static_cast<SelectionMode>(stream.ReadInt32());
    SetDefaultColumnWidth(stream.ReadInt32());
    columnSpacing_ = stream.ReadInt32();
    sortable_ = stream.ReadUInt8() != 0;
    SetDefaultRowHeight(stream.ReadInt32());
    rowSpacing_ = stream.ReadInt32();
    iconIds_[0] = stream.ReadUInt32();
    iconIds_[1] = stream.ReadUInt32();
    iconGap_ = stream.ReadInt32();
    // Checked before the scroll pane reads its part, so that it does not start on a stream that
    // has already failed.
    if (!stream.IsGood()) return false;
    return ScrollablePane::ReadFromStream(stream) && StreamTest(stream);
}

// The order and width of the fields must match ReadOlder exactly, since nothing in the stream
// marks where a field begins.
bool ListControlDefImpl::WriteVersion11(GP::Stream& stream) {
    stream.WriteInt32(11);
    if (!header_.WriteToStream(stream) || !cell_.WriteToStream(stream)) return false;
    stream.WriteInt32(static_cast<std::int32_t>(selectionMode_));
    stream.WriteInt32(columnSpacing_);
    stream.WriteInt32(rowSpacing_);
    stream.WriteInt32(iconGap_);
    stream.WriteUInt32(background_.GetColour());
    // One colour stands for the parts of the pane; the vertical thumb's is taken, and ReadOlder
    // hands it to SetPartColours.
    stream.WriteUInt32(GetPartItem(PanePart::VerticalThumb).GetColour());
    stream.WriteUInt32(cell_.GetSelectionColour());
    stream.WriteUInt32(kUnusedField);
    stream.WriteUInt32(kUnusedField);
    stream.WriteBool(extraFlag_);
    stream.WriteUInt32(extraColour_);
    stream.WriteUInt32(iconIds_[0]);
    stream.WriteUInt32(iconIds_[1]);
    // The layout has room for a single sortable flag, so column 0 answers for the whole list.
    stream.WriteBool(IsColumnSortable(0));
    stream.WriteBool(cell_.GetSelectionOverText());
    return StreamTest(stream);
}

bool ListControlDefImpl::WriteToStream(GP::Stream& stream) {
    if (!Control::WriteToStream(stream)) return false;
    // The version number is written by each branch itself, after the Control part that both
    // layouts share.
    if (WritesOldFormat()) return WriteVersion11(stream);
    // From here on the fields mirror the newest branch of ReadFromStream one for one; adding or
    // moving one means changing both, and the version with them.
    stream.WriteInt32(kNewestVersion);
    if (!header_.WriteToStream(stream)) return false;
    stream.WriteBool(headerShown_);
    if (!cell_.WriteToStream(stream)) return false;
    stream.WriteBool(extraFlag_);
    stream.WriteUInt32(extraColour_);
    if (!background_.WriteToStream(stream)) return false;
    stream.WriteInt32(static_cast<std::int32_t>(selectionMode_));
    stream.WriteInt32(GetDefaultColumnWidth());
    stream.WriteInt32(columnSpacing_);
    stream.WriteBool(sortable_);
    stream.WriteInt32(GetDefaultRowHeight());
    stream.WriteInt32(rowSpacing_);
    stream.WriteUInt32(iconIds_[0]);
    stream.WriteUInt32(iconIds_[1]);
    stream.WriteInt32(iconGap_);
    return ScrollablePane::WriteToStream(stream) && StreamTest(stream);
}

} // namespace MV::MGL::DETAIL
