/*
 * Feeds text edit controls synthetic mouse, key, character and drop input and checks the resulting
 * text, caret, selection, line breaks, scrolling and painted pixels. The controls are written as
 * binary form records and loaded through the fixture, so the record reader runs before the
 * behaviour under test. Keys act on an open edit, so keyboard tests first call BeginEditAt or
 * press on the text. A commit appears as an Action entry in the log and a cancelled edit leaves
 * none, which is how tests tell the two apart.
 */
#include "tests/mgl/controls/WidgetFixture.h"

#include "mgl/src/Controls/TextEditControl.h"

#include "uia/clipboard/ClipBoardFormat.h"
#include "uia/dragdrop/DragDrop.h"

#include "uia/keys/KeyCodes.h"

namespace MV::MGL::TEST {
namespace {

// The test font: glyphs 5 pixels wide and 12 high (the picture's top row marks the glyphs), so a line pitch of
// 14: the larger of 12 x 12 / 10 and 12 + 2.
constexpr std::int32_t kGlyph = 5;
constexpr std::int32_t kHeight = 12;
constexpr std::int32_t kPitch = 14;
constexpr std::uint32_t kCtrl = UIA::Modifier::Ctrl;

// A version 6 text edit at (20, 20), with no text insets so that the view is the control.
Bytes TextEdit(std::int32_t id, std::string_view text, GP::Rect bounds, bool multiLine = false, bool readOnly = false,
               bool password = false, std::int32_t inset = 0) {
    Bytes b = Frame(id, "TextEdit", bounds, false);
    // The order of the writes is the record layout: version, text panel, then the flag bytes.
    // Version 6 has one flag more than the version 5 record in RecordsOfEveryVersionRead; the last
    // two stay off here.
    b.i32(6).append(TextPanel(1, 0xFF303030, 0, kTestFont, text, 0, inset));
    return b.u8(multiLine).u8(readOnly).u8(password).u8(0).u8(0);
}

// Keeps the text and cause of each Action in two parallel lists, so texts[i] belongs to causes[i].
// The data pointer is cast only after the code is known to be Action. Texts are copied, so they
// can be compared after the event is over. Returning false leaves the event unhandled.
struct EditLog : ControlListener {
    bool OnControlEvent(std::int32_t, std::uint32_t code, void* data) override {
        if (code == Notify::Action) {
            const auto* e = static_cast<TextEditEventData*>(data);
            texts.emplace_back(e->text);
            causes.push_back(e->cause);
        }
        return false;
    }
    std::vector<std::u16string> texts;
    std::vector<std::int32_t> causes;
};

struct TextEditTest : WidgetFixture {
    // An edit still open when the form goes is committed to its listeners; the log goes first.
    ~TextEditTest() override {
        // Tests that load their own records never add the log, so this also runs for a control
        // that does not know the listener, and is skipped when the form has no text edit with id
        // 1.
        if (auto* t = Get<TextEditControl>(1)) t->RemoveListener(&log);
    }
    // Loads a form holding one text edit with id 1 and attaches the log. The result is null when
    // the control did not load, so callers assert on it first. The default bounds are 100 x 16,
    // room for one line of 20 glyphs.
    TextEditControl* Make(std::string_view text, bool multiLine = false, bool readOnly = false, bool password = false,
                          GP::Rect bounds = {20, 20, 120, 36}) {
        Load(TextEdit(1, text, bounds, multiLine, readOnly, password), 1);
        auto* t = Get<TextEditControl>(1);
        if (t != nullptr) t->AddListener(&log);
        return t;
    }
    // Sends a key down marked as an auto-repeat: firstPress is 0. The result tells whether the key
    // was handled.
    bool KeyHeld(std::uint32_t key) {
        UIA::KeyEventData data;
        data.key = key;
        data.firstPress = 0;
        return manager.ProcessEvent(UIA::Event::KeyDown, &data);
    }
    EditLog log;
};

TEST_F(TextEditTest, TypingCommitsWithTabAndEscapeRestoresTheText) {
    TextEditControl* t = Make("amp");
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(t->BeginEditAt({30, 25}));
    // Opening the edit selects the whole text, so the typing that follows replaces "amp" instead
    // of adding to it.
    EXPECT_EQ(t->GetLine().SelectedText(), u"amp");
    Type(u"ab\ncd");
    // A single line takes typed text up to the first feed: of "ab\ncd" only "ab" arrives.
    EXPECT_EQ(t->GetText(), u"ab");
    EXPECT_TRUE(Key(UIA::Key::Tab));
    ASSERT_EQ(log.texts.size(), 1u);
    EXPECT_EQ(log.texts[0], u"ab");
    EXPECT_EQ(log.causes[0], 1100);
    EXPECT_EQ(t->GetEditState(), TextEditControl::EditState::Idle);

    ASSERT_TRUE(t->BeginEditAt({30, 25}));
    Type(u"xyz");
    EXPECT_TRUE(Key(UIA::Key::Escape));
    // Escape goes back to the text the edit began with, which is the committed "ab" and not the
    // loaded "amp".
    EXPECT_EQ(t->GetText(), u"ab");
    EXPECT_EQ(log.texts.size(), 1u) << "a cancelled edit tells no listener";

    // An auto-repeated Return commits once: the repeats after the commit are not keys of an edit.
    ASSERT_TRUE(t->BeginEditAt({30, 25}));
    // Nothing was typed in this edit, yet closing it with Return still tells the listeners, which
    // makes the second log entry.
    EXPECT_TRUE(Key(UIA::Key::Enter));
    EXPECT_FALSE(KeyHeld(UIA::Key::Enter));
    EXPECT_EQ(log.texts.size(), 2u);
}

TEST_F(TextEditTest, ClickPlacesTheCaretDragSelectsAndDoubleClickSelectsAll) {
    TextEditControl* t = Make("abcdef");
    ASSERT_NE(t, nullptr);
    // Between the second and third characters, the nearest edge to x = 30.
    Press(20 + 2 * kGlyph, 25);
    EXPECT_EQ(t->GetEditState(), TextEditControl::EditState::Selecting);
    EXPECT_EQ(t->GetCaret(), 2);
    // The drag runs from the edge after two glyphs (x = 30) to the edge after five (x = 45), so
    // characters 2 to 4, "cde", are selected.
    Move(20 + 5 * kGlyph, 25);
    Release(20 + 5 * kGlyph, 25);
    EXPECT_EQ(t->GetEditState(), TextEditControl::EditState::Editing);
    EXPECT_EQ(t->GetLine().SelectedText(), u"cde");
    Type(u"X");
    // Typing replaces the selection: "ab" + "X" + "f".
    EXPECT_EQ(t->GetText(), u"abXf");

    Button(22, 25, UIA::ButtonAction::DoubleClick);
    EXPECT_EQ(t->GetLine().SelectedText(), u"abXf");
    // This release belongs to the double click. If it were treated as the end of a drag, it would
    // set the caret at x = 22 and lose the selection.
    Release(22, 25);
    EXPECT_EQ(t->GetLine().SelectedText(), u"abXf") << "the release after a double click moves nothing";
}

TEST_F(TextEditTest, ALostCaptureLeavesAnEditThatKeysStillClose) {
    TextEditControl* t = Make("abc");
    ASSERT_NE(t, nullptr);
    Press(22, 25);
    ASSERT_EQ(t->GetEditState(), TextEditControl::EditState::Selecting);
    // Stands for the capture being taken away while the button is down, so no release follows.
    // Only the selecting ends; the edit stays open and Tab can still commit it.
    t->ProcessEvent(MglEvent::CaptureLost, nullptr);
    EXPECT_EQ(t->GetEditState(), TextEditControl::EditState::Editing);
    EXPECT_TRUE(Key(UIA::Key::Tab));
    ASSERT_EQ(log.texts.size(), 1u);
    EXPECT_EQ(t->GetEditState(), TextEditControl::EditState::Idle);
}

// Follows one text through the keys: "guitar" loses its last letter to Backspace ("guita") and its
// first to Home and Delete ("uita"). Shift+Right twice from the start then selects "ui", and a
// plain Left drops the selection.
TEST_F(TextEditTest, KeysMoveDeleteAndSelect) {
    TextEditControl* t = Make("guitar");
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(t->BeginEditAt({30, 25}));
    EXPECT_TRUE(Key(UIA::Key::End));
    EXPECT_EQ(t->GetCaret(), 6);
    EXPECT_TRUE(Key(UIA::Key::Backspace));
    EXPECT_TRUE(Key(UIA::Key::Home));
    EXPECT_TRUE(Key(UIA::Key::Delete));
    EXPECT_EQ(t->GetText(), u"uita");
    EXPECT_TRUE(Key(UIA::Key::Right | UIA::Modifier::Shift));
    EXPECT_TRUE(Key(UIA::Key::Right | UIA::Modifier::Shift));
    EXPECT_EQ(t->GetLine().SelectedText(), u"ui");
    EXPECT_TRUE(Key(UIA::Key::Left));
    EXPECT_FALSE(t->HasSelection());
    EXPECT_FALSE(Key(UIA::Key::Up)) << "a single line has no line above";
}

TEST_F(TextEditTest, CutWithoutAClipboardAndCutOfAPasswordDeleteNothing) {
    // Tests run without a display, so no clipboard takes the text: a cut must not lose it.
    Bytes b = TextEdit(1, "secret", {20, 20, 120, 36}, false, false, true);
    b.append(TextEdit(2, "plain", {20, 50, 120, 66}));
    Load(b, 2);
    // Both reasons for refusing a cut are covered: control 1 is a password, control 2 is ordinary
    // text with no clipboard to take it.
    for (const std::int32_t id : {1, 2}) {
        auto* t = Get<TextEditControl>(id);
        ASSERT_NE(t, nullptr);
        const std::u16string before = t->GetText();
        // The point is taken from the control's own top, as the second one sits 30 pixels lower.
        // The edit opens with the whole text selected, so a cut that went wrong would empty the
        // control.
        ASSERT_TRUE(t->BeginEditAt({30, t->GetBounds().top + 5}));
        // The shortcuts count as handled even though they change nothing.
        EXPECT_TRUE(Key('X' | kCtrl));
        EXPECT_TRUE(Key('V' | kCtrl));
        EXPECT_EQ(t->GetText(), before);
        // Closes this edit before the loop opens one in the next control.
        t->EndEditNow();
    }
}

TEST_F(TextEditTest, DroppedTextGoesInAtTheDropPointUnlessReadOnly) {
    Bytes b = TextEdit(1, "abcd", {20, 20, 120, 36});
    b.append(TextEdit(2, "fixed", {20, 50, 120, 66}, false, true));
    Load(b, 2);
    UIA::TextClipBoardFormat offered(u"XY");
    UIA::BlockDataSource source;
    ASSERT_TRUE(source.AddFormat(offered));
    // Plays a drag in its two steps. DragOver goes through the manager, which leaves the control
    // that accepts in acceptingTarget; Drop then goes straight to that control with the same
    // record. When no control accepts, no Drop is sent and the returned effect is what DragOver
    // left.
    const auto drop = [&](GP::Point at) {
        UIA::DragDropRequestEventData record;
        record.point = at;
        record.data = UIA::DataObjectRef(&source);
        record.allowedEffects = UIA::DropEffect::Copy;
        manager.ProcessEvent(UIA::Event::DragOver, &record);
        if (record.acceptingTarget != nullptr) record.acceptingTarget->ProcessEvent(UIA::Event::Drop, &record);
        return record.effect;
    };
    // Between "ab" and "cd".
    EXPECT_EQ(drop({20 + 2 * kGlyph, 25}), UIA::DropEffect::Copy);
    EXPECT_EQ(Get<TextEditControl>(1)->GetText(), u"abXYcd");
    EXPECT_EQ(drop({30, 55}), UIA::DropEffect::None);
    EXPECT_EQ(Get<TextEditControl>(2)->GetText(), u"fixed");
}

TEST_F(TextEditTest, PasswordIsDrawnAsStars) {
    // Star is drawn with the font's glyph; the text ink shows across as many glyph cells as characters.
    TextEditControl* t = Make("abc", false, false, true);
    ASSERT_NE(t, nullptr);
    const UIA::Picture p = Painted();
    // Three characters cover x = 20 to 35. Ink inside that span and none to the right of it shows
    // that one star is drawn per character.
    EXPECT_TRUE(Shows(p, {20, 20, 20 + 3 * kGlyph, 33}, kInk));
    EXPECT_FALSE(Shows(p, {20 + 3 * kGlyph, 20, 120, 33}, kInk));
}

TEST_F(TextEditTest, UpdateTextLeavesTheUsersTypingAlone) {
    TextEditControl* t = Make("old");
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(t->BeginEditAt({30, 25}));
    Type(u"new");
    // The comparison is with the text the program last gave, not with what the user has typed.
    // "old" is therefore no news and "new" survives, while "other" below differs and replaces the
    // text even during the edit.
    t->UpdateText(u"old");
    EXPECT_EQ(t->GetText(), u"new");
    t->UpdateText(u"other");
    EXPECT_EQ(t->GetText(), u"other");
}

TEST_F(TextEditTest, BackgroundSettingsRedrawAndAChangeClearsTheSelection) {
    TextEditControl* t = Make("abc");
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(t->BeginEditAt({30, 25}));
    ASSERT_TRUE(t->HasSelection());
    // The colour and the type are those TextEdit() writes into the record, so both calls are
    // without effect.
    t->SetBackgroundColour(0xFF303030);
    t->SetBackgroundType(1);
    EXPECT_TRUE(t->HasSelection()) << "an unchanged setting changes nothing";
    t->SetBackgroundColour(0xFF00A000);
    EXPECT_FALSE(t->HasSelection());
    // The text "abc" ends at x = 35, so the strip from 100 to 120 holds background only.
    EXPECT_TRUE(Shows(Painted(), {100, 20, 120, 36}, 0xFF00A000));
    t->SetBackgroundType(0);
    const UIA::Picture p = Painted();
    EXPECT_FALSE(Shows(p, {100, 20, 120, 36}, 0xFF00A000));
    // With background type 0 the control paints no ground of its own and the form's colour shows
    // through.
    EXPECT_TRUE(Shows(p, {100, 20, 120, 36}, kFormColour));
}

TEST_F(TextEditTest, ReadOnlyTakesNoMouseAndNoKeys) {
    TextEditControl* t = Make("fixed", false, true);
    ASSERT_NE(t, nullptr);
    Press(30, 25);
    EXPECT_EQ(t->GetEditState(), TextEditControl::EditState::Idle);
    // The press opened no edit, so the key finds nothing to act on and is reported as unhandled.
    EXPECT_FALSE(Key(UIA::Key::Delete));
}

TEST_F(TextEditTest, WrapsAtSpacesInsideLongWordsAndBetweenIdeographs) {
    // Room for four characters of 5 pixels.
    TextEditControl* t = Make("", true, false, false, {20, 20, 40, 80});
    ASSERT_NE(t, nullptr);
    // One text and the index at which each of its wrapped lines must start. In "ab cd" the four
    // characters "ab c" would fit, but the break goes back to just after the space, so the second
    // line starts at 3.
    struct Case {
        std::u16string text;
        std::vector<std::int32_t> starts;
    };
    const Case cases[] = {
        {u"ab cd", {0, 3}},         // the space closes the first line
        {u"abcdefghij", {0, 4, 8}}, // a word longer than the view breaks where it must
        {u"a\n\nb", {0, 2, 3}},     // two feeds leave an empty line between
        {u"\u4E00\u4E01\u4E02\u4E03\u4E04\u4E05", {0, 4}},
    };
    for (const Case& c : cases) {
        t->SetText(c.text);
        std::vector<std::int32_t> starts;
        std::int32_t count = 0;
        std::optional<std::int32_t> start = 0;
        // Walks the lines as a caller of NextLine does: each call takes the start of a line and
        // returns the start of the next, or nothing after the last line. The starts gathered this
        // way must agree in number with LineCount().
        while (start) {
            starts.push_back(*start);
            start = t->NextLine(*start, count, nullptr);
        }
        EXPECT_EQ(starts, c.starts);
        EXPECT_EQ(t->LineCount(), static_cast<std::int32_t>(c.starts.size()));
    }
}

TEST_F(TextEditTest, MultiLineReturnInsertsAFeedAndCtrlReturnCommits) {
    TextEditControl* t = Make("one", true, false, false, {20, 20, 120, 80});
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->LineHeight(), kPitch);
    ASSERT_TRUE(t->BeginEditAt({30, 25}));
    EXPECT_TRUE(Key(UIA::Key::End));
    // The key itself is not handled in a multi-line edit; the feed comes from the "\r" character
    // typed next, which is stored as "\n".
    EXPECT_FALSE(Key(UIA::Key::Enter));
    // One character at a time, as keys arrive: each goes after the one before, the first after the new feed.
    for (const char16_t* typed : {u"\r", u"t", u"w", u"o"})
        Type(typed);
    EXPECT_EQ(t->GetText(), u"one\ntwo");
    EXPECT_EQ(t->LineCount(), 2);
    // Up keeps the pixel offset: from the end of "two" to the end of "one".
    EXPECT_TRUE(Key(UIA::Key::Up));
    EXPECT_EQ(t->GetCaret(), 3);
    // A click on the second line.
    Press(20 + kGlyph, 20 + kPitch + 3);
    Release(20 + kGlyph, 20 + kPitch + 3);
    // y = 37 is 17 pixels into the view and past the first pitch of 14, so it is line two, which
    // starts at index 4. One glyph further in gives 5.
    EXPECT_EQ(t->GetCaret(), 5);
    EXPECT_TRUE(Key(UIA::Key::Enter | kCtrl));
    // Only the Ctrl+Return has committed: the plain Return earlier added no entry.
    ASSERT_EQ(log.texts.size(), 1u);
    EXPECT_EQ(log.texts[0], u"one\ntwo");
}

TEST_F(TextEditTest, SingleLineScrollsToKeepTheCaretInView) {
    // Room for four characters.
    TextEditControl* t = Make("abcdefghij", false, false, false, {20, 20, 40, 36});
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(t->BeginEditAt({25, 25}));
    EXPECT_TRUE(Key(UIA::Key::End));
    (void)Painted();
    // After End the caret stands behind ten glyphs, 50 pixels, in a view 20 wide, so the first
    // characters must scroll out. The position is read after a paint whose picture is not needed.
    EXPECT_GT(t->GetFirstVisible(), 0);
    EXPECT_TRUE(Key(UIA::Key::Home));
    (void)Painted();
    EXPECT_EQ(t->GetFirstVisible(), 0);
}

TEST_F(TextEditTest, PreferredSizeIsOneFontHeightForOneLine) {
    TextEditControl* t = Make("abc", true, false, false, {20, 20, 120, 80});
    ASSERT_NE(t, nullptr);
    std::int32_t w = 0, h = 0;
    t->GetPreferredSize(0, 0, 0, 0, w, h);
    EXPECT_EQ(w, 3 * kGlyph);
    // A lone line asks for the bare font height of 12, although the control is multi-line. With
    // two lines the pitch counts for both: 2 x 14 = 28.
    EXPECT_EQ(h, kHeight);
    t->SetText(u"ab\ncd");
    t->GetPreferredSize(0, 0, 0, 0, w, h);
    EXPECT_EQ(h, 2 * kPitch);
}

TEST_F(TextEditTest, RecordsOfEveryVersionRead) {
    // Version 5 with its four flags set, and version 1 with a centred text.
    Bytes b = Frame(1, "TextEdit", {20, 20, 120, 36}, false);
    b.i32(5).append(TextPanel(1, 0xFF303030, 0, kTestFont, "v5", 0, 2)).u8(1).u8(1).u8(1).u8(1);
    // Version 1 has no text panel: font id and text follow the version directly, and the next
    // byte, 1, is read as centred.
    b.append(Frame(2, "TextEdit", {20, 50, 120, 66}, false)).i32(1).i32(kTestFont).str("v1").u8(1).u8(0);
    Load(b, 2);
    auto* five = Get<TextEditControl>(1);
    auto* one = Get<TextEditControl>(2);
    ASSERT_NE(five, nullptr);
    ASSERT_NE(one, nullptr);
    EXPECT_TRUE(five->IsMultiLine());
    EXPECT_TRUE(five->IsReadOnly());
    EXPECT_TRUE(five->IsPassword());
    EXPECT_TRUE(five->IsTrimmingWrappedSpaces());
    EXPECT_EQ(five->GetViewRect().left, 22) << "the text insets are the pane's margins";
    EXPECT_EQ(one->GetText(), u"v1");
    EXPECT_EQ(one->GetTextPanelItem().GetHorizontalAlign(), DETAIL::HorizontalAlign::Centre);
    EXPECT_NE(one->GetFont(), nullptr);

    // Version 0 must make the whole load fail with a plain false. The record goes into a second
    // form, so the controls checked above stay where they are.
    Bytes zero = Frame(3, "TextEdit", {0, 0, 10, 10}, false);
    zero.i32(0);
    Bytes frm = FormHeader(kFormColour, kFormWidth, kFormHeight, 1);
    frm.append(zero);
    resources.Add(900, "FRM", frm);
    Form other;
    other.SetResourceManager(&resources);
    EXPECT_FALSE(other.LoadFromResource(900));
}

} // namespace
} // namespace MV::MGL::TEST
