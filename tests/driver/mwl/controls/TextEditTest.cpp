/*
 * Sends synthetic keys, characters, pointer events and drops to a TextEdit in a test Pane and
 * checks its text, caret, selection and reports. The fixture's callbacks append to one log string,
 * so a single comparison proves both which reports came and in what order. GapX turns character
 * positions into pointer positions, and StartEdit brings a test to a common state: editing, caret
 * at 3, log empty. The last test paints into a picture and counts pixels.
 */
#include "ControlTest.h"

#include "driver/mwl/controls/TextEdit.h"

#include "uia/picture/Painter.h"
#include "uia/picture/Picture.h"

#include <string>

namespace MV::MWL {
namespace {

// A TextEdit at (10, 10), 120 x 20, holding "abcdef", with its reports logged.
class TextEditTest : public Support::ControlTest {
protected:
    TextEditTest() {
        edit = new TextEdit();
        edit->Init(u"abcdef", nullptr);
        edit->onEditStarted = [this] { log += "start "; };
        edit->onEditEnded = [this] { log += "end "; };
        edit->onTextChanged = [this](const std::u16string& t) { log += "changed:" + Narrow(t) + " "; };
        edit->onCommit = [this](const std::u16string& t) { log += "commit:" + Narrow(t) + " "; };
        edit->onTab = [this](bool shift) { log += shift ? "tab+shift " : "tab "; };
        Place(edit, 10, 10, 120, 20);
    }
    // Cuts each char16_t to a char, which keeps the value only for ASCII, so logged texts have to
    // stay within it.
    static std::string Narrow(const std::u16string& t) { return std::string(t.begin(), t.end()); }
    // Takes a copy because the event carries a pointer to a mutable string, which has to live
    // until OnEvent returns.
    void Type(std::u16string text) { pane.OnEvent(UIA::Event::Character, &text); }
    // The x of the gap before character i, in Pane coordinates.
    std::int32_t GapX(std::int32_t i) const {
        // The 10 is the x given to Place. Scrolling is not subtracted, so the result is the gap's
        // place on screen only while GetFirstVisible() is 0.
        return 10 + edit->GetMargins().left + edit->GetFont()->MeasureText(edit->GetText(), i);
    }
    void StartEdit() {
        Click(GapX(3), 20);
        ASSERT_TRUE(edit->IsInput());
        log.clear();
    }
    std::pair<std::int32_t, std::int32_t> Selection() const { return edit->GetSelection(); }

    TextEdit* edit = nullptr;
    std::string log;
};

TEST_F(TextEditTest, TypingReplacesTheSelectionAndReturnCommits) {
    Click(GapX(3), 20);
    EXPECT_EQ(edit->GetCaret(), 3);
    EXPECT_EQ(log, "start ");
    Key(UIA::Key::Right | UIA::Modifier::Shift);
    EXPECT_EQ(Selection(), (std::pair{3, 4}));
    // The selection from 3 to 4 is "d": it goes first, leaving abcef, then X goes in at 3 and the
    // caret ends at 4.
    Type(u"X");
    EXPECT_EQ(edit->GetText(), u"abcXef");
    EXPECT_EQ(edit->GetCaret(), 4);
    Key(UIA::Key::Home | UIA::Modifier::Shift);
    Key(UIA::Key::Backspace); // only the selection goes
    EXPECT_EQ(edit->GetText(), u"ef");
    Key(UIA::Key::Delete);
    EXPECT_EQ(edit->GetText(), u"f");
    Key(UIA::Key::Enter);
    EXPECT_FALSE(edit->IsInput());
    // Replacing a selection reports twice, once for the removal and once for the insertion; the
    // commit comes before the end.
    EXPECT_EQ(log, "start changed:abcef changed:abcXef changed:ef changed:f commit:f end ");
    EXPECT_EQ(edit->GetCaret(), 0);
}

TEST_F(TextEditTest, EscapeRestoresAndTabEndsTheEdit) {
    StartEdit();
    Type(u"Z");
    Key(UIA::Key::Escape);
    EXPECT_EQ(edit->GetText(), u"abcdef");
    EXPECT_EQ(log, "changed:abcZdef changed:abcdef end "); // no commit

    StartEdit();
    Type(u"Z");
    Key(UIA::Key::Tab | UIA::Modifier::Shift);
    EXPECT_EQ(log, "changed:abcZdef commit:abcZdef end tab+shift ");

    // Idle: Tab reports, Return starts editing with the caret at the start.
    log.clear();
    pane.SetFocusWidget(edit);
    EXPECT_TRUE(Key(UIA::Key::Tab));
    EXPECT_TRUE(Key(UIA::Key::Enter));
    EXPECT_TRUE(edit->IsInput());
    EXPECT_EQ(log, "tab start ");
    pane.ClearInputWidget();

    // A notifying change while idle commits at once.
    log.clear();
    edit->SetText(u"new", true);
    EXPECT_EQ(log, "changed:new commit:new ");
}

TEST_F(TextEditTest, ShiftArrowsKeepTheAnchorOfAnEmptySelection) {
    StartEdit();
    Key(UIA::Key::Right | UIA::Modifier::Shift);
    Key(UIA::Key::Left);
    EXPECT_FALSE(edit->HasSelection());
    EXPECT_EQ(edit->GetAnchor(), -1);

    Key(UIA::Key::Right | UIA::Modifier::Shift);
    Key(UIA::Key::Left | UIA::Modifier::Shift); // empty again, anchor 3 kept
    EXPECT_FALSE(edit->HasSelection());
    Key(UIA::Key::Right);
    EXPECT_EQ(edit->GetCaret(), 4);
    // The anchor is still 3, not the 4 where the caret stood, so the selection runs from 3 to 5.
    Key(UIA::Key::Right | UIA::Modifier::Shift);
    EXPECT_EQ(Selection(), (std::pair{3, 5}));

    Key('A' | UIA::Modifier::Ctrl);
    EXPECT_EQ(Selection(), (std::pair{0, 6}));
    EXPECT_EQ(edit->GetCaret(), 5); // the caret does not move
    EXPECT_FALSE(Key('A'));
}

TEST_F(TextEditTest, InsertedTextStopsAtTheFirstControlCharacter) {
    StartEdit();
    edit->inputFilter = [](std::u16string& t) {
        for (char16_t& c : t)
            c = static_cast<char16_t>(c == u'b' ? u'B' : c);
    };
    // Only the "abc" before the \r is taken, the filter turns it into aBc, and it lands at caret 3
    // between abc and def.
    edit->InsertText(u"abc\r\nmore");
    EXPECT_EQ(edit->GetText(), u"abcaBcdef");
    edit->InsertText(u"\tnothing");
    EXPECT_EQ(edit->GetText(), u"abcaBcdef");
}

TEST_F(TextEditTest, PointerSelectsAndDoubleClickSelectsAll) {
    MoveTo(GapX(1), 20);
    Press(GapX(1), 20);
    DragTo(GapX(4), 20);
    Release(GapX(4), 20);
    EXPECT_EQ(Selection(), (std::pair{1, 4}));
    // A press inside the selection goes to the drag detector; the release collapses it there.
    Press(GapX(2) + 1, 20);
    // One pixel past gap 2 lies inside the selection from 1 to 4 and is still nearest to gap 2, so
    // the caret ends at 2.
    Release(GapX(2) + 1, 20);
    EXPECT_FALSE(edit->HasSelection());
    EXPECT_EQ(edit->GetCaret(), 2);

    Press(GapX(5), 20);
    Release(GapX(5), 20);
    DoubleClick(GapX(5), 20);
    Release(GapX(1), 20); // the release after a double click does not move the caret
    EXPECT_EQ(Selection(), (std::pair{0, 6}));
    EXPECT_EQ(edit->GetCaret(), 5);
}

TEST_F(TextEditTest, DraggingBeyondTheEdgeScrollsOneCharacterAtATime) {
    edit->SetText(u"the quick brown fox jumps over the lazy dog", false);
    StartEdit();
    Key(UIA::Key::End);
    EXPECT_GT(edit->GetFirstVisible(), 0); // just enough that the characters up to the caret fit
    // Counts how many characters, from the first visible one, fit between the margins. Added to
    // the first visible index this must give the caret, so the view has scrolled no further than
    // needed.
    const std::int32_t fits = edit->CharsInWidth(std::u16string_view(edit->GetText()).substr(edit->GetFirstVisible()),
                                                 120 - edit->GetMargins().left - edit->GetMargins().right, true);
    EXPECT_EQ(edit->GetFirstVisible() + fits, edit->GetCaret());
    Key(UIA::Key::Home);
    EXPECT_EQ(edit->GetFirstVisible(), 0);

    Press(GapX(2), 20);
    DragTo(200, 20); // beyond the right edge
    // Read after the drag, since the drag itself has already moved the caret; the timer steps
    // below are measured from here.
    const std::int32_t from = edit->GetCaret();
    Tick();
    EXPECT_EQ(edit->GetCaret(), from + 1);
    Tick(5);
    EXPECT_EQ(edit->GetCaret(), from + 2);
    Release(200, 20);
    EXPECT_EQ(Selection(), (std::pair{2, from + 2}));
}

TEST_F(TextEditTest, DropsInsertAtThePointAndCopyTheSource) {
    StartEdit();
    edit->SetCaret(0, false);
    edit->SetCaret(2, true); // "ab" selected
    UIA::TextClipBoardFormat text(u"ab\nignored");
    UIA::BlockDataSource source;
    ASSERT_TRUE(source.AddFormat(text));
    UIA::DragDropRequestEventData request;
    request.data = UIA::DataObjectRef(&source);
    request.allowedEffects = UIA::DropEffect::Copy | UIA::DropEffect::Move;
    request.point = {GapX(5) - 10 + 1, 10}; // relative to the TextEdit, as the Pane gives it
    EXPECT_TRUE(edit->HandleEvent(UIA::Event::DragOver, &request));
    EXPECT_TRUE(edit->HandleEvent(UIA::Event::Drop, &request));
    // The dropped ab goes in at gap 5, giving abcde + ab + f. The line break ends the inserted
    // text, and the selected ab at the front is not replaced.
    EXPECT_EQ(edit->GetText(), u"abcdeabf");
    EXPECT_EQ(request.effect, UIA::DropEffect::Copy);
}

TEST_F(TextEditTest, CaretIsDrawnOnlyWhileEditingAndWithItsColour) {
    StyleSheet sheet(&library.Resources());
    ASSERT_TRUE(sheet.ParseText("* { background-color: #000000; foreground-color: no; background-border-color: no }"
                                "TextEdit.caret { selection-foreground-color: #ff0000; cursor-width: 3 }",
                                false));
    pane.SetStyleSheet(&sheet);
    UIA::Picture target;
    (void)target.SetSize(200, 120);
    // Repaints the Pane and counts pure red pixels along y = 20, the middle of the edit (10 to
    // 30), so the result is the width of the caret in pixels.
    const auto redColumns = [&] {
        target.Clear(0xFF000000u);
        GP::Region ignored;
        pane.Update(ignored);
        UIA::Painter painter(target);
        pane.Paint(painter, GP::Region(GP::Rect{0, 0, 200, 120}));
        int columns = 0;
        for (std::int32_t x = 0; x < 200; ++x)
            columns += target.GetPixel(x, 20) == 0xFFFF0000u ? 1 : 0;
        return columns;
    };
    StartEdit();
    EXPECT_EQ(redColumns(), 0);  // no "selection-foreground-color"
    edit->SetStyleName("caret"); // which sets the default minimum size again
    edit->SetMinimumSize(120, 20);
    Support::Settle(pane);
    EXPECT_EQ(edit->GetCursorWidth(), 3);
    edit->RestartCaret();
    EXPECT_EQ(redColumns(), 3);
    pane.ClearInputWidget();
    EXPECT_EQ(redColumns(), 0);
    // The sheet is a local and the Pane belongs to the fixture, so the sheet has to be detached
    // before the test body ends.
    pane.SetStyleSheet(nullptr);
}

} // namespace
} // namespace MV::MWL
