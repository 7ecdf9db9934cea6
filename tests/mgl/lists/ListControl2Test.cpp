/*
 * Checks ListControl2 in two ways: through direct calls, and through pointer, key and drag input
 * as a user would cause it. Make builds a small table, hands it to the form and attaches the
 * shared Heard listener. A test then acts on the list and reads the outcome from the list itself
 * or from the notification codes Heard collected. The listener's answer also steers the list,
 * since it decides whether a drag is accepted. The last test needs no input: it writes a list to a
 * memory stream and reads it, and hand-built records of other versions, into lists that belong to
 * no form.
 */
#include "tests/mgl/controls/WidgetFixture.h"

#include "mgl/src/Controls/TextEditControl.h"
#include "mgl/src/Controls/ValueEditControl.h"
#include "mgl/src/Lists/ListControl2.h"

#include "uia/keys/KeyCodes.h"

namespace MV::MGL::TEST {
namespace {

using DETAIL::Cell;
namespace ColumnType = DETAIL::ColumnType;
using DETAIL::ListNotification;
namespace ListNotify = DETAIL::ListNotify;
using DETAIL::SortDirection;

// Collects the code of each notification in order of arrival and replies with whatever the test
// put in answer.
struct Heard : ControlListener {
    bool OnControlEvent(std::int32_t, std::uint32_t code, void* data) override {
        // Stored before the record is looked at, so codes also holds notifications whose data is
        // of another type. For the codes that pass the test below, data must point to a
        // ListNotification: it is dereferenced without a null check, and the copy in last stays
        // readable after the call.
        codes.push_back(code);
        // Focus and gesture notifications carry records of their own.
        if (code == Notify::Action || code >= ListNotify::CellPressed) last = *static_cast<ListNotification*>(data);
        return answer;
    }
    std::vector<std::uint32_t> codes;
    ListNotification last;
    bool answer = false;
    [[nodiscard]] bool Has(std::uint32_t code) const {
        return std::find(codes.begin(), codes.end(), code) != codes.end();
    }
};

// Rewinds the stream after writing, so the caller can pass it straight to ReadFromStream; without
// the seek, reading would begin at the end of the record.
void Write(Control& control, GP::MemoryStream& out) {
    EXPECT_TRUE(out.GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, 256, 256));
    EXPECT_TRUE(control.WriteToStream(out));
    (void)out.GetMemoryStorage().Seek(0, GP::SeekOrigin::Begin);
}

struct List2Test : WidgetFixture {
    // A 3-column list (name, count, note) at (10, 10) of 180 x 100 in the test font, with the rows given.
    ListControl2* Make(std::initializer_list<std::pair<const char16_t*, std::int32_t>> rows) {
        Load(Bytes{}, 0);
        auto* list = new ListControl2();
        list->SetBounds({10, 10, 190, 110});
        list->SetCellFont(kTestFont);
        list->SetHeaderFont(kTestFont);
        // The column count comes before the rows, because changing it later would empty the cells
        // they hold.
        list->SetColumnCount(2);
        list->SetColumnType(0, ColumnType::Text);
        list->SetColumnType(1, ColumnType::Number);
        list->GetColumnTitle(0) = u"Name";
        list->GetColumnTitle(1) = u"Count";
        for (const auto& [name, count] : rows) {
            const std::int32_t r = list->AddRow();
            (void)list->SetCellText(r, 0, name);
            (void)list->GetRow(r)->SetCellValue(1, Value::MakeInteger(count), ColumnType::Number);
        }
        form.AddControl(list);
        // Attached only after the rows are filled in, so nothing from that set-up reaches heard.
        list->AddListener(&heard);
        return list;
    }
    // heard is a member of this struct and is destroyed before the form, which belongs to the
    // base. It must therefore be detached here, or controls that still exist would keep a pointer
    // to a dead listener.
    ~List2Test() override {
        for (Control* c : form.GetControls())
            c->RemoveListener(&heard);
    }
    // GetCellRect answers in the list's content coordinates; adding the list's position and its
    // scroll offset gives form coordinates, which the pointer helpers take. Offsets go negative as
    // the content moves up: with the list at top 10, a cell top of 50 is at 60 in the form, or at
    // 30 once GetScrollY is -30.
    GP::Point CellCentre(const ListControl2& list, std::int32_t row, std::int32_t column) const {
        GP::Rect r = list.GetCellRect(row, column);
        r.Offset(list.GetBounds().left + list.GetScrollX(), list.GetBounds().top + list.GetScrollY());
        return {r.left + r.Width() / 2, r.top + r.Height() / 2};
    }
    Heard heard;
};

TEST_F(List2Test, RowsAndColumnsFollowTheDataOperations) {
    ListControl2* list = Make({{u"b", 2}, {u"a", 1}});
    EXPECT_EQ(list->GetCellText(1, 0), u"a");
    EXPECT_EQ(list->GetCellText(0, 1), u"2");
    // The same column count keeps the cells; another empties every row.
    list->SetColumnCount(2);
    EXPECT_EQ(list->GetCellText(0, 0), u"b");
    // With true the existing rows survive: growing appends an empty row, and shrinking to 1 below
    // cuts from the end, so "b" stays in row 0.
    list->SetRowCount(3, true);
    EXPECT_EQ(list->GetRowCount(), 3);
    EXPECT_EQ(list->GetCellText(1, 0), u"a");
    list->SetRowCount(1, true);
    EXPECT_EQ(list->GetCellText(0, 0), u"b");
    // With false the old rows are dropped even though the count grows, so row 0 is blank
    // afterwards.
    list->SetRowCount(2, false);
    EXPECT_EQ(list->GetCellText(0, 0), u"");
    EXPECT_FALSE(list->SetCellText(5, 0, u"x"));
    EXPECT_FALSE(list->SetCellText(0, 2, u"x")) << "a column outside the table";
    list->SetColumnCount(3);
    EXPECT_EQ(list->GetRow(0)->GetCellCount(), 3);
    // A column that is new to the table starts as Plain.
    EXPECT_EQ(list->GetDataColumnType(2), ColumnType::Plain);
    EXPECT_EQ(list->GetDataColumnType(0), ColumnType::Text) << "types are kept";
    EXPECT_EQ(list->GetRow(9), nullptr);
}

TEST_F(List2Test, HeaderClicksSortAscendingThenToggleAndTextIgnoresCase) {
    ListControl2* list = Make({{u"beta", 3}, {u"Alpha", 1}, {u"alpha", 2}, {u"Gamma", 0}});
    const GP::Rect header = list->GetHeaderRect();
    const GP::Point name{header.left + 10, header.top + header.Height() / 2};
    Press(name.x, name.y);
    Release(name.x, name.y);
    EXPECT_EQ(list->GetSortDirection(0), SortDirection::Ascending);
    EXPECT_TRUE(heard.Has(ListNotify::HeaderClicked));
    // "Alpha" and "alpha" tie: either may come first.
    EXPECT_EQ(list->GetCellText(0, 0).substr(1), u"lpha");
    EXPECT_EQ(list->GetCellText(1, 0).substr(1), u"lpha");
    EXPECT_EQ(list->GetCellText(2, 0), u"beta");
    EXPECT_EQ(list->GetCellText(3, 0), u"Gamma");
    Press(name.x, name.y);
    Release(name.x, name.y);
    EXPECT_EQ(list->GetSortDirection(0), SortDirection::Descending);
    EXPECT_EQ(list->GetCellText(0, 0), u"Gamma");
    // Another column sorts ascending and comes first; numbers compare as numbers.
    const GP::Point count{header.left + list->GetCellRect(0, 1).left + 10, name.y};
    Press(count.x, count.y);
    Release(count.x, count.y);
    EXPECT_EQ(list->GetSortSpecification().front().first, 1);
    EXPECT_EQ(list->GetCellText(0, 1), u"0");
    EXPECT_EQ(list->GetCellText(3, 1), u"3");
    // Sorting by count does not forget the name column; its entry moves to second place.
    EXPECT_EQ(list->GetSortSpecification().size(), 2u);
}

TEST_F(List2Test, KeysMoveTheCurrentRowAndSelectingTheFirstRowMakesItTheAnchor) {
    ListControl2* list = Make({{u"a", 1}, {u"b", 2}, {u"c", 3}, {u"d", 4}});
    list->SetSelectionMode(DETAIL::SelectionMode::Multiple);
    // Keys go to the focused control, so the list needs the focus before the first one is sent.
    form.SetFocus(list, true);
    // The current cell starts at the first row: Up is handled but selects nothing.
    EXPECT_TRUE(Key(UIA::Key::Up));
    EXPECT_EQ(list->CountSelectedRows(), 0);
    EXPECT_TRUE(Key(UIA::Key::Down));
    EXPECT_TRUE(list->IsRowSelected(1));
    EXPECT_FALSE(list->IsRowSelected(0));
    // Shift extends from the anchor, which the plain Down left at row 1, so rows 1 and 2 are both
    // selected.
    EXPECT_TRUE(Key(UIA::Key::Down | UIA::Modifier::Shift));
    EXPECT_TRUE(list->IsRowSelected(1));
    EXPECT_TRUE(list->IsRowSelected(2));
    EXPECT_TRUE(Key(UIA::Key::End));
    EXPECT_EQ(list->GetSelectedRow(), 3);
    EXPECT_TRUE(Key(UIA::Key::Home));
    // The extra parentheses around Cell{0, 0} keep the preprocessor from splitting the macro's
    // arguments at the comma inside the braces.
    EXPECT_EQ(list->GetCurrentCell(), (Cell{0, 0}));
    EXPECT_EQ(list->GetAnchor().row, 0);
    EXPECT_FALSE(Key('Q'));
}

TEST_F(List2Test, ASecondClickOnASelectedRowEditsTheCellAndTheTextGoesIntoIt) {
    ListControl2* list = Make({{u"a", 1}, {u"b", 2}});
    const GP::Point cell = CellCentre(*list, 1, 0);
    Press(cell.x, cell.y);
    Release(cell.x, cell.y);
    EXPECT_TRUE(list->IsRowSelected(1));
    EXPECT_FALSE(list->IsEditing());
    // The editor opens on the press, before any release; the first click only selected the row.
    Press(cell.x, cell.y);
    ASSERT_TRUE(list->IsEditing());
    EXPECT_EQ(list->GetEditCell(), (Cell{1, 0}));
    EXPECT_TRUE(heard.Has(ListNotify::EditorOpened));
    TextEditControl* editor = list->GetTextEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->IsVisible());
    EXPECT_EQ(editor->GetText(), u"b");
    Release(cell.x, cell.y);
    Type(u"x");
    EXPECT_TRUE(Key(UIA::Key::Enter));
    // The whole text was selected when the editor opened, and the click's release kept it so: typing replaces it.
    EXPECT_EQ(list->GetCellText(1, 0), u"x");
    EXPECT_FALSE(list->IsEditing());
    // The editor control outlives the edit and is merely hidden, which is why the pointer can
    // still be used here.
    EXPECT_FALSE(editor->IsVisible());
    EXPECT_TRUE(heard.Has(ListNotify::EditCommitted));
}

TEST_F(List2Test, ADataChangeCancelsAnOpenEditAndDropsItsResult) {
    ListControl2* list = Make({{u"a", 1}, {u"b", 2}});
    // The three flags are toggle, extend and edit. This call only selects the row, and the next
    // one opens the editor on it.
    ASSERT_TRUE(list->SelectCell(0, 1, false, false, false));
    ASSERT_TRUE(list->SelectCell(0, 1, false, false, true));
    ASSERT_TRUE(list->IsEditing());
    // Column 1 is of type Number, so the value editor is used here and not the text editor.
    ValueEditControl* editor = list->GetValueEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetValue().GetAsInt(), 1);
    EXPECT_EQ(editor->GetMinimum().GetAsInt(), std::numeric_limits<std::int32_t>::min());
    // Forgets the notifications of the selection and of the opening, so the checks below see only
    // what AddRow causes.
    heard.codes.clear();
    (void)list->AddRow();
    EXPECT_FALSE(list->IsEditing());
    EXPECT_TRUE(heard.Has(ListNotify::EditCancelled));
    EXPECT_FALSE(heard.Has(ListNotify::EditCommitted));
    EXPECT_EQ(list->GetCellText(0, 1), u"1");
}

TEST_F(List2Test, DropsAfterTheLastRowTargetTheRowCount) {
    ListControl2* list = Make({{u"a", 1}, {u"b", 2}});
    // The list asks its listeners about a drag; true accepts it.
    heard.answer = true;
    UIA::DragDropRequestEventData request;
    const GP::Point below = CellCentre(*list, 1, 0);
    // Four pixels below the centre of row 1 is in its lower half, so the target is row 2, one past
    // the last index and equal to the row count.
    request.point = {below.x, below.y + 4};
    request.effect = UIA::DropEffect::Copy;
    EXPECT_TRUE(list->HandleEvent(UIA::Event::DragOver, &request));
    EXPECT_EQ(list->GetLastTargetRow(), 2) << "the lower half of the last row means after it";
    EXPECT_EQ(list->GetDropIndicatorKind(), DETAIL::DropIndicator::Line);
    EXPECT_EQ(list->GetDropIndicatorRow(), 2);
    EXPECT_NE(request.feedback.Width(), 0);
    EXPECT_TRUE(list->HandleEvent(UIA::Event::DragLeave, nullptr));
    EXPECT_EQ(list->GetDropIndicatorKind(), DETAIL::DropIndicator::None);
    // A listener that refuses leaves no marker.
    heard.answer = false;
    // The request is used again, so the feedback rectangle left by the accepted drag is cleared
    // first.
    request.feedback = {};
    EXPECT_FALSE(list->HandleEvent(UIA::Event::DragOver, &request));
    EXPECT_EQ(list->GetDropIndicatorKind(), DETAIL::DropIndicator::None);
}

TEST_F(List2Test, TheRecordReadsBackAndOlderVersionsAreUnderstood) {
    ListControl2* list = Make({});
    list->SetSelectionMode(DETAIL::SelectionMode::Multiple);
    list->SetRowSpacing(4);
    list->SetHeaderHidden(true);
    list->SetIconStrips(7, 8);
    GP::MemoryStream bytes;
    Write(*list, bytes);
    ListControl2 copy;
    ASSERT_TRUE(copy.ReadFromStream(bytes));
    EXPECT_EQ(copy.GetSelectionMode(), DETAIL::SelectionMode::Multiple);
    EXPECT_EQ(copy.GetRowSpacing(), 4);
    EXPECT_FALSE(copy.HasHeader());
    EXPECT_EQ(copy.GetFirstIconStrip(), 7u);
    EXPECT_EQ(copy.GetSecondIconStrip(), 8u);
    // The font was set by Make through SetCellFont and travels in the record as part of the cell
    // item.
    EXPECT_EQ(copy.GetCellItem().GetFontId(), kTestFont);

    // Versions 8 and 13 are refused.
    for (const std::int32_t version : {8, 13}) {
        Bytes b;
        // These leading fields match those of the version 10 record below; only the version number
        // after them differs.
        b.u32(7).i32(0).i32(0).i32(10).i32(10).u8(1).u32(0).u32(3).str("");
        b.i32(version);
        GP::MemoryStream in;
        ASSERT_TRUE(in.GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, 64, 64));
        (void)in.Write(b.data.data(), b.data.size());
        (void)in.GetMemoryStorage().Seek(0, GP::SeekOrigin::Begin);
        ListControl2 refused;
        EXPECT_FALSE(refused.ReadFromStream(in)) << "version " << version;
    }
    // A version 10 record: the cell item is a plain text panel, a background of alpha 0 is none.
    Bytes v10;
    v10.u32(7).i32(0).i32(0).i32(10).i32(10).u8(1).u32(0).u32(3).str("");
    v10.i32(10).append(TextPanel(1, 0xFF112233, 0, kTestFont, "")).append(TextPanel(1, 0xFF445566, 0, kTestFont, ""));
    // The leading 2 is read back below as SelectionMode::Multiple.
    v10.i32(2).i32(1).i32(1).i32(1);     // selection mode, column and row spacing, icon gap
    v10.u32(0x00FFFFFF).u32(0xFF808080); // background of alpha 0, scroll parts
    v10.u32(0xFF00FF00).i32(0).i32(0);   // selection colour, two unused
    v10.u8(0).u32(0).i32(0).i32(0).u8(1).u8(0);
    GP::MemoryStream in;
    ASSERT_TRUE(in.GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, 256, 256));
    (void)in.Write(v10.data.data(), v10.data.size());
    (void)in.GetMemoryStorage().Seek(0, GP::SeekOrigin::Begin);
    ListControl2 old;
    ASSERT_TRUE(old.ReadFromStream(in));
    EXPECT_EQ(old.GetSelectionMode(), DETAIL::SelectionMode::Multiple);
    // The stored 0x00FFFFFF has 00 in its top byte, the alpha, so no background panel is made from
    // it, although its colour part is white.
    EXPECT_EQ(old.GetBackgroundItem().GetKind(), static_cast<std::uint32_t>(DETAIL::PanelKind::None));
    // In this version the selection colour is a field of the list's own record; after reading, it
    // is found on the cell item.
    EXPECT_EQ(old.GetCellItem().GetSelectionColour(), 0xFF00FF00u);
    EXPECT_TRUE(old.IsColumnSortable(0));
}

} // namespace
} // namespace MV::MGL::TEST
