/*
 * Drives the older ListControl with clicks, drags and keys on a form, then checks its stored
 * record and the class registry. Make has to run first in a form test: it loads an empty form,
 * fills a three-row list and hooks up the log. Tests then aim at cells through the rectangles the
 * list reports, and read the result from the list and from the logged notifications. The record
 * test uses streams in memory, and the registry test needs only a started library.
 */
#include "tests/mgl/controls/WidgetFixture.h"

#include "mgl/src/Controls/ListControl.h"
#include "mgl/src/Controls/TextEditControl.h"
#include "mgl/src/Controls/TreeControl.h"
#include "mgl/src/Lists/ListControl2.h"

#include "uia/keys/KeyCodes.h"

namespace MV::MGL::TEST {
namespace {

struct OldListLog : ControlListener {
    bool OnControlEvent(std::int32_t, std::uint32_t code, void* data) override {
        // Reads data as a ListEventData whatever the code, so this log fits only a control that
        // sends that record with its notifications.
        const auto* record = static_cast<ListEventData*>(data);
        events.push_back({code, record->row});
        return false;
    }
    [[nodiscard]] int Count(std::uint32_t code) const {
        return static_cast<int>(std::count_if(events.begin(), events.end(), [&](auto& e) { return e.first == code; }));
    }
    std::vector<std::pair<std::uint32_t, std::int32_t>> events;
};

// Two columns of 60 and 50 pixels at (10, 10) of 180 x 100, rows "c", "a", "B" in column 0.
struct OldListTest : WidgetFixture {
    ListControl* Make(std::int32_t mode) {
        Load(Bytes{}, 0);
        auto* list = new ListControl();
        list->SetId(9);
        list->SetBounds({10, 10, 190, 110});
        list->SetFonts(kTestFont, kTestFont);
        list->SetSelectionMode(mode);
        list->SetColumnWidth(0, 60);
        list->SetColumnWidth(1, 50);
        for (const char16_t* text : {u"c", u"a", u"B"}) {
            // AddRow returns the index of the new row, which the cell texts are then set by.
            const std::int32_t row = list->AddRow();
            list->SetCellText(row, 0, text);
            list->SetCellText(row, 1, u"x");
        }
        form.AddControl(list);
        // Hooked up last, so nothing the set-up calls cause ends up in the counts.
        list->AddListener(&log);
        return list;
    }
    // The log is a member of this struct and is destroyed before the base fixture with its form,
    // so the controls have to let go of it here.
    ~OldListTest() override {
        for (Control* c : form.GetControls())
            c->RemoveListener(&log);
    }
    // Row -1 stands for the header. Asking the list for the rectangle keeps row heights and
    // spacings out of the tests.
    static GP::Point Centre(const ListControl& list, std::int32_t row, std::int32_t column) {
        const GP::Rect r = list.CellRect(row, column);
        return {r.left + r.Width() / 2, r.top + r.Height() / 2};
    }
    bool ClickWith(GP::Point p, std::uint32_t modifiers) {
        // The answer is that of the press; the release follows in any case, so no button stays
        // held for the next click.
        const bool taken = Button(p.x, p.y, UIA::ButtonAction::Pressed, UIA::MouseButtonBit::Left, modifiers);
        Button(p.x, p.y, UIA::ButtonAction::Released, UIA::MouseButtonBit::Left, modifiers);
        return taken;
    }
    OldListLog log;
};

TEST_F(OldListTest, ClicksSelectPlainlyWithCtrlAndWithShift) {
    ListControl* list = Make(2);
    EXPECT_TRUE(ClickWith(Centre(*list, 0, 0), 0));
    EXPECT_TRUE(list->IsRowSelected(0));
    // Shift extends from row 0, clicked before, to row 2 and so takes in row 1. The Ctrl click
    // then removes row 1 although it lands in column 1: selection goes by row.
    ClickWith(Centre(*list, 2, 0), UIA::Modifier::Shift);
    EXPECT_TRUE(list->IsRowSelected(1));
    EXPECT_TRUE(list->IsRowSelected(2));
    ClickWith(Centre(*list, 1, 1), UIA::Modifier::Ctrl);
    EXPECT_FALSE(list->IsRowSelected(1));
    EXPECT_GE(log.Count(OldListNotify::Selected), 3);
    EXPECT_GE(log.Count(OldListNotify::Button), 3);
    // A plain click on another row leaves only that one.
    ClickWith(Centre(*list, 1, 0), 0);
    EXPECT_FALSE(list->IsRowSelected(0));
    EXPECT_TRUE(list->IsRowSelected(1));
    EXPECT_FALSE(list->IsRowSelected(2));
}

TEST_F(OldListTest, HeaderClicksSortAndFlipTheDirectionAndKeysWinOverTexts) {
    ListControl* list = Make(1);
    const GP::Point header = Centre(*list, -1, 0);
    ClickWith(header, 0);
    EXPECT_EQ(list->GetSortDirection(0), -1);
    EXPECT_EQ(list->GetCellText(0, 0), u"c") << "descending, without case";
    // By character code "B" (0x42) would come last in descending order, after "a" (0x61); finding
    // "a" here shows that case is ignored.
    EXPECT_EQ(list->GetCellText(2, 0), u"a");
    ClickWith(header, 0);
    EXPECT_EQ(list->GetCellText(0, 0), u"a");
    EXPECT_EQ(list->GetCellText(1, 0), u"B");
    EXPECT_EQ(log.Count(OldListNotify::Sorted), 2);
    // With keys on every row the keys decide.
    const std::u16string keys[] = {u"3", u"1", u"2"};
    // Each text is written back unchanged, just to attach a key. The rows now stand as a, B, c, so
    // "a" gets 3, "B" 1 and "c" 2; ascending by key puts "B" first, where the texts would put "a".
    for (std::int32_t r = 0; r < 3; ++r)
        list->SetCellText(r, 0, list->GetCellText(r, 0), &keys[r]);
    list->SortByColumn(0);
    EXPECT_EQ(list->GetCellText(0, 0), u"B");
}

TEST_F(OldListTest, DraggingAHeaderSeparatorResizesTheColumnDownToItsMinimum) {
    ListControl* list = Make(1);
    list->SetMinimumColumnWidth(0, 30);
    const GP::Rect first = list->CellRect(-1, 0);
    // The right edge of column 0 is where the separator is grabbed. The width follows the pointer
    // from there: 60 + 15 = 75, while 60 - 50 = 10 is raised to the minimum of 30.
    const GP::Point separator{first.right, first.top + 3};
    Press(separator.x, separator.y);
    Move(separator.x + 15, separator.y);
    EXPECT_EQ(list->GetColumnWidth(0), 75);
    Move(separator.x - 50, separator.y);
    EXPECT_EQ(list->GetColumnWidth(0), 30);
    Release(separator.x - 50, separator.y);
    EXPECT_GE(log.Count(OldListNotify::ColumnResized), 2);
}

TEST_F(OldListTest, ASecondClickOnAnEditableCellRenamesIt) {
    ListControl* list = Make(1);
    list->SetCellEditable(0, true);
    const GP::Point cell = Centre(*list, 1, 0);
    ClickWith(cell, 0);
    EXPECT_EQ(list->GetRenameRow(), -1);
    // Renaming starts on the second press, before its release; the first full click left the
    // rename row at -1.
    Press(cell.x, cell.y);
    EXPECT_EQ(log.Count(OldListNotify::Activated), 1);
    ASSERT_NE(list->GetRenameEditor(), nullptr);
    EXPECT_TRUE(list->GetRenameEditor()->IsVisible());
    EXPECT_EQ(list->GetRenameRow(), 1);
    Release(cell.x, cell.y);
    Type(u"z");
    Key(UIA::Key::Enter);
    // Looks for the typed letter only, so it holds whether typing replaces the old text or adds to
    // it.
    EXPECT_NE(list->GetCellText(1, 0).find(u'z'), std::u16string::npos);
    EXPECT_FALSE(list->GetRenameEditor()->IsVisible());
    EXPECT_EQ(log.Count(OldListNotify::RenameEnded), 1);
}

TEST_F(OldListTest, TheRecordReadsBackAndOldVersionsKeepWhatTheyHold) {
    ListControl* list = Make(2);
    list->SetRowSpacing(5);
    list->SetGridLines(true);
    list->SetIconPictures(7, 0);
    GP::MemoryStream out;
    ASSERT_TRUE(out.GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, 256, 256));
    // Writing leaves the position behind the record, so the stream is moved back to its start
    // before the copy reads.
    ASSERT_TRUE(list->WriteToStream(out));
    (void)out.GetMemoryStorage().Seek(0, GP::SeekOrigin::Begin);
    ListControl copy;
    ASSERT_TRUE(copy.ReadFromStream(out));
    EXPECT_EQ(copy.GetSelectionMode(), 2);
    EXPECT_EQ(copy.GetRowItem().GetFontId(), kTestFont);

    // Version 4: a header panel, a text item whose font goes to the rows, the mode and two spacings.
    Bytes v4;
    // The common control record, version 7, with bounds of 10 x 10, comes before the list's own
    // version number 4.
    v4.u32(7).i32(0).i32(0).i32(10).i32(10).u8(1).u32(0).u32(3).str("");
    v4.i32(4).u32(1).u32(1).u32(0xFF334455).u32(1).i32(0);
    v4.u32(1).u32(1).i32(kTestFont).u32(0).u32(1).str("");
    v4.i32(1).i32(6).i32(4);
    GP::MemoryStream in;
    ASSERT_TRUE(in.GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, 256, 256));
    (void)in.Write(v4.data.data(), v4.data.size());
    (void)in.GetMemoryStorage().Seek(0, GP::SeekOrigin::Begin);
    ListControl old;
    ASSERT_TRUE(old.ReadFromStream(in));
    EXPECT_EQ(old.GetSelectionMode(), 1);
    EXPECT_EQ(old.GetRowItem().GetFontId(), kTestFont);
    EXPECT_EQ(old.GetHeaderItem().GetColour(), 0xFF334455u);
}

TEST(ListRegistry, TheLibraryRegistersItsListsAndTheApplicationTheOlderOne) {
    // Starting the library registers its classes, so this comes before any lookup. Being declared
    // first, it is also destroyed last, after the controls made below.
    LibraryScope library;
    std::unique_ptr<Control> list2 = CreateControlByClassName("List2");
    // A cast of a null pointer gives null, so an unknown class name fails here just as a wrong
    // type does.
    EXPECT_NE(dynamic_cast<ListControl2*>(list2.get()), nullptr);
    std::unique_ptr<Control> tree = CreateControlByClassName("Tree View");
    EXPECT_NE(dynamic_cast<TreeControl*>(tree.get()), nullptr);
    EXPECT_EQ(CreateControlByClassName("List"), nullptr);
    RegisterListControlClass();
    std::unique_ptr<Control> old = CreateControlByClassName("List");
    EXPECT_NE(dynamic_cast<ListControl*>(old.get()), nullptr);
}

} // namespace
} // namespace MV::MGL::TEST
