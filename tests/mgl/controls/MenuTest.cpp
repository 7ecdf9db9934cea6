/*
 * Drives popup menus and button menus on a headless form and checks where they open, what they
 * choose and what they tell their listeners. Most tests follow one path: a press opens the menu,
 * ticks run down its click guard, a move hovers an entry and a release chooses it or closes the
 * menu. The default look, the button placement and the open menu are shared by the whole library,
 * so the fixture sets the look before each test and restores all three afterwards. The button menu
 * tests build on the same fixture and load their control from a record written byte by byte.
 */
#include "tests/mgl/controls/WidgetFixture.h"

#include "mgl/src/Menus/ButtonMenuControl.h"

namespace MV::MGL::TEST {
namespace {

constexpr std::uint32_t kMenuColour = 0xFFC2C2C2;
constexpr std::uint32_t kHoverColour = 0xFFFFFFFF;
// The menu counts its guard down on every other tick.
constexpr int kGuardTicks = 2 * PopupMenu::kClickGuardTicks;

// What the listeners of a menu or a button menu are told.
struct MenuLog : ControlListener {
    bool OnControlEvent(std::int32_t, std::uint32_t code, void* data) override {
        codes.push_back(code);
        // The two senders attach different records to this code: a button menu sends a
        // SwitchEventData with the value, a plain menu a MenuChoiceData with the index.
        if (code == MenuNotify::Chosen && data != nullptr) {
            if (asButton)
                values.push_back(static_cast<std::int32_t>(static_cast<SwitchEventData*>(data)->value));
            else
                values.push_back(static_cast<MenuChoiceData*>(data)->index);
        }
        return false;
    }
    std::size_t Count(std::uint32_t code) const {
        return static_cast<std::size_t>(std::count(codes.begin(), codes.end(), code));
    }
    // Has to match the control being logged before a choice arrives, as it decides which type the
    // data is cast to.
    bool asButton = false;
    std::vector<std::uint32_t> codes;
    std::vector<std::int32_t> values;
};

// Rows of the test font are 12 + 2 pixels high, separators 3; glyphs are 5 pixels wide.
struct MenuTest : WidgetFixture {
    MenuTest() {
        // The look is set before a test creates its menus, so the sizes and colours expected below
        // hold for them.
        PopupMenuDefaults look;
        look.fontId = kTestFont;
        look.background = kMenuColour;
        look.hoverBackground = kHoverColour;
        SetPopupMenuDefaults(look);
    }
    ~MenuTest() override {
        // Runs while the log still exists, since closing a menu notifies its listeners.
        PopupMenu::CloseAll();
        SetPopupMenuDefaults({});
        SetDefaultButtonMenuPlacement(MenuPlacement::OverButton);
    }
    // A context menu on the form: Alpha, Beta, a separator, Gamma (checked).
    PopupMenu* AddContextMenu() {
        Load(Bytes{}, 0);
        auto* menu = new PopupMenu();
        menu->SetId(5);
        // The area on the form that reacts to the opening click, not the size of the menu, which
        // is worked out from its entries.
        menu->SetBounds({40, 20, 100, 60});
        menu->AppendItem(u"Alpha", nullptr, 10);
        menu->AppendItem(u"Beta", nullptr, 11);
        menu->AppendSeparator();
        menu->AppendItem(u"Gamma", nullptr, 12);
        // The separator counts as entry 2, so Gamma is 3. Its value is 12, which lets the log show
        // that a plain menu reports the index.
        menu->SetEntryCheck(3, CheckState::Checked);
        form.AddControl(menu);
        menu->AddListener(&log);
        return menu;
    }
    MenuLog log;
};

TEST_F(MenuTest, TheOpeningClickChoosesNothingAndALaterReleaseChooses) {
    PopupMenu* menu = AddContextMenu();
    EXPECT_FALSE(Press(50, 30, UIA::MouseButtonBit::Left)); // open trigger 1: the right button only
    EXPECT_FALSE(menu->IsOpen());
    EXPECT_TRUE(Press(50, 30, UIA::MouseButtonBit::Right));
    ASSERT_TRUE(menu->IsOpen());
    // Content 25 x 45 with checks (+ 3 + 5), shadow 1 and margins 4 around it.
    EXPECT_EQ(menu->GetMenuRect(), (GP::Rect{50, 30, 50 + 33 + 9, 30 + 45 + 9}));
    EXPECT_TRUE(Release(60, 40, UIA::MouseButtonBit::Right)); // swallowed by the click guard
    EXPECT_TRUE(menu->IsOpen());
    Tick(kGuardTicks);
    EXPECT_TRUE(Move(60, 40));
    EXPECT_EQ(menu->GetHoveredIndex(), 0);
    const UIA::Picture shown = Painted();
    // Rows start at 30 + 4 = 34, so y 36 lies in Alpha (34 to 48), which is hovered, and y 50 in
    // Beta (48 to 62), which is not.
    EXPECT_EQ(shown.GetPixel(56, 36), kHoverColour);
    EXPECT_EQ(shown.GetPixel(56, 50), kMenuColour);
    EXPECT_TRUE(Shows(shown, {58, 34, 80, 48}, kInk));

    // Separators, inactive entries and sub-menu entries keep the menu open.
    Release(60, 63); // the separator row
    EXPECT_TRUE(menu->IsOpen());
    EXPECT_TRUE(log.codes.empty());

    // Beta ends at 62 and the separator at 65, so y 63 above hit the separator and y 70 hits
    // Gamma.
    Release(60, 70); // Gamma: chosen, and its check toggled
    EXPECT_FALSE(menu->IsOpen());
    // Compares the whole list, which fixes the order too: the choice is told before the closing.
    EXPECT_EQ(log.codes, (std::vector<std::uint32_t>{MenuNotify::Chosen, MenuNotify::Closed}));
    EXPECT_EQ(log.values, (std::vector<std::int32_t>{3}));
    EXPECT_EQ(menu->GetEntry(3)->check, CheckState::Unchecked);
    EXPECT_EQ(menu->GetChosenIndex(), 3);
    EXPECT_EQ(PopupMenu::GetOpenRoot(), nullptr);
}

TEST_F(MenuTest, AReleaseOutsideClosesWithoutAChoiceAndSubMenusFollowTheHover) {
    PopupMenu* menu = AddContextMenu();
    PopupMenu sub;
    sub.AppendItem(u"One", nullptr, 1);
    sub.AppendItem(u"Two", nullptr, 2);
    menu->SetSubMenu(1, &sub);
    Press(50, 30, UIA::MouseButtonBit::Right);
    Tick(kGuardTicks);
    Move(60, 52); // Beta, which holds the sub-menu
    ASSERT_TRUE(sub.IsOpen());
    EXPECT_EQ(sub.GetMenuRect().left, menu->GetMenuRect().right + 1);
    // Level with Beta's row: the margin of 4 and Alpha's row of 14 lie above it.
    EXPECT_EQ(sub.GetMenuRect().top, menu->GetMenuRect().top + 4 + 14 * 1);
    Release(60, 52); // a sub-menu entry cannot be chosen
    EXPECT_TRUE(menu->IsOpen());
    Move(60, 40);
    EXPECT_FALSE(sub.IsOpen());
    Move(60, 52);
    ASSERT_TRUE(sub.IsOpen());
    const GP::Rect s = sub.GetMenuRect();
    Move(s.left + 6, s.top + 6);
    // In the sub-menu "One" spans 4 to 18 and "Two" 18 to 32, so 20 hits index 1. The choice
    // closes the parent as well but is kept in the sub-menu alone; the parent's index stays -1.
    Release(s.left + 6, s.top + 20);
    EXPECT_FALSE(menu->IsOpen());
    EXPECT_FALSE(sub.IsOpen());
    EXPECT_EQ(sub.GetChosenIndex(), 1);
    EXPECT_EQ(menu->GetChosenIndex(), -1);

    log.codes.clear();
    Press(50, 30, UIA::MouseButtonBit::Right);
    Tick(kGuardTicks);
    Release(5, 110);
    EXPECT_FALSE(menu->IsOpen());
    EXPECT_EQ(log.codes, (std::vector<std::uint32_t>{MenuNotify::Closed}));
}

TEST_F(MenuTest, TallMenusScrollAndMenusStayInsideTheirForm) {
    PopupMenu* menu = AddContextMenu();
    for (int i = 0; i < 20; ++i)
        menu->AppendItem(u"More", nullptr, i);
    // 23 rows of 14 and a separator: taller than the 120-pixel form.
    menu->Open(150, 10, &form, false, false);
    ASSERT_TRUE(menu->HasScrollBar());
    const GP::Rect r = menu->GetMenuRect();
    EXPECT_EQ(r.Height(), kFormHeight);
    EXPECT_EQ(r.Width(), 33 + 9 + 16); // the scroll bar and a margin more
    EXPECT_EQ(r.right, kFormWidth);    // moved left to end at the form's edge
    EXPECT_EQ(r.top, 0);
    Move(r.left + 6, r.top + 10);
    Wheel(r.left + 6, r.top + 10, -120);
    // The offset is zero or negative: one wheel notch down moves the entries up by a row of 14,
    // and with Ctrl by a whole visible page.
    EXPECT_EQ(menu->GetScrollY(), -14);
    Wheel(r.left + 6, r.top + 10, -120, UIA::Modifier::Ctrl);
    EXPECT_EQ(menu->GetScrollY(), -14 - menu->GetEntryArea().Height());
    Wheel(r.left + 6, r.top + 10, 120 * 40);
    // Forty notches up go far beyond the start, and the offset stops at 0.
    EXPECT_EQ(menu->GetScrollY(), 0);
    PopupMenu::CloseAll();

    // Wider than the form: cut to its width.
    menu->SetMinimumWidth(500);
    menu->Open(20, 20, &form, false, false);
    EXPECT_EQ(menu->GetMenuRect().left, 0);
    EXPECT_EQ(menu->GetMenuRect().Width(), kFormWidth);
}

TEST_F(MenuTest, MenuRecordsReadTheirEntries) {
    Bytes record = Frame(5, "Menu", {0, 0, 10, 10});
    // The second number is the entry count. Each entry starts with a kind byte: 0 is followed by a
    // text and a value, 1 is a separator with nothing after it.
    record.u32(1).u32(3).u8(0).str("First").u32(7).u8(1).u8(0).str("Third").u32(9);
    resources.Add(1, "MENU", record);
    auto stream = resources.OpenResource(1, "MENU");
    // The 8 matches the name "Menu" behind its 4-byte length, so another class name would need
    // another count here.
    for (int skip = 0; skip < 4 + 4 + 8 + 4; ++skip)
        (void)stream->ReadUInt8(); // the frame before the control record
    PopupMenu menu;
    ASSERT_TRUE(menu.ReadFromStream(*stream));
    ASSERT_EQ(menu.GetEntryCount(), 3);
    EXPECT_EQ(menu.GetEntry(0)->text, u"First");
    // The record holds one text per entry, and it fills both text fields.
    EXPECT_EQ(menu.GetEntry(0)->secondText, u"First");
    EXPECT_EQ(menu.GetEntry(0)->value, 7);
    EXPECT_TRUE(menu.GetEntry(1)->IsSeparator());
    EXPECT_EQ(menu.GetEntry(2)->value, 9);
}

// Button menus: a button at (20, 20)-(80, 36) with four entries.
struct ButtonMenuTest : MenuTest {
    ButtonMenuControl* Make(std::int32_t mode = 0, std::uint32_t version = 2, bool leftOnly = true) {
        Bytes b = Frame(3, "ButtonMenu", {20, 20, 80, 36}, false);
        b.i32(11).i32(1).i32(1).append(TextPanel(1, 0xFF606060, 0, kTestFont, "Pick"));
        b.u32(0).u8(0).u8(0).u8(0).u8(0).u8(leftOnly).i32(mode).i32(0).i32(1).u8(1).str("");
        b.u32(version);
        // Version 1 has no byte for whether the caption follows the selection; writing one there
        // would shift all that is read after it.
        if (version >= 2) b.u8(1);
        b.u32(7).i32(0).i32(0).i32(0).i32(0).u8(1).u32(0).u32(3).str(""); // the menu's control record
        b.u32(1).u32(4).u8(0).str("Zero").u32(0).u8(0).str("One").u32(1).u8(0).str("Two").u32(2);
        b.u8(0).str("Three").u32(3);
        Load(b, 1);
        auto* button = Get<ButtonMenuControl>(3);
        if (button != nullptr) button->AddListener(&log);
        // From here on the log stores the values of chosen entries instead of their indexes.
        log.asButton = true;
        return button;
    }
};

TEST_F(ButtonMenuTest, APressOpensTheMenuWhereThePlacementSays) {
    ButtonMenuControl* button = Make();
    ASSERT_NE(button, nullptr);
    Press(30, 25);
    ASSERT_TRUE(button->GetMenu().IsOpen());
    EXPECT_EQ(button->GetMenu().GetMenuRect().left, 20);
    EXPECT_EQ(button->GetMenu().GetMenuRect().top, 20); // the library default: over the button
    EXPECT_EQ(log.Count(ButtonMenuControl::kOpening), 1u);
    PopupMenu::CloseAll();

    SetDefaultButtonMenuPlacement(MenuPlacement::BelowButton);
    // CloseAll shut the menu without a click, so the button is still held and has to be released
    // before it can be pressed anew.
    Release(30, 25);
    Press(30, 25);
    EXPECT_EQ(button->GetMenu().GetMenuRect().top, 36);
    PopupMenu::CloseAll();
    // The right button does not open a left-button menu.
    Release(30, 25);
    Press(30, 25, UIA::MouseButtonBit::Right);
    EXPECT_FALSE(button->GetMenu().IsOpen());
}

TEST_F(ButtonMenuTest, ChoosingAnEntrySetsTheValueAndTheCaption) {
    SetDefaultButtonMenuPlacement(MenuPlacement::BelowButton);
    ButtonMenuControl* button = Make();
    Press(30, 25);
    Release(30, 25);
    // The release came within the click guard, so it neither chose an entry nor closed the menu.
    ASSERT_TRUE(button->GetMenu().IsOpen());
    Tick(kGuardTicks);
    // Rows start 4 pixels below the menu's top at 36: entry 3 spans 82 to 96.
    Move(30, 85);
    Release(30, 85);
    EXPECT_FALSE(button->GetMenu().IsOpen());
    EXPECT_EQ(button->GetValue(), 3u);
    EXPECT_EQ(log.values, (std::vector<std::int32_t>{3}));
    EXPECT_EQ(button->GetText(), u"Three");
    // One gesture spans the whole visit to the menu, from opening to choice, so begin and end come
    // once each.
    EXPECT_EQ(log.Count(Notify::GestureBegin), 1u);
    EXPECT_EQ(log.Count(Notify::GestureEnd), 1u);

    // Closing without a choice: no value, one gesture end.
    log.codes.clear();
    log.values.clear();
    Press(30, 25);
    Release(30, 25);
    Tick(kGuardTicks);
    Press(150, 110); // a click elsewhere
    Release(150, 110);
    EXPECT_FALSE(button->GetMenu().IsOpen());
    EXPECT_TRUE(log.values.empty());
    // The codes were cleared before this round, so the count covers it alone; a depth of 0 shows
    // that the gesture is not left open.
    EXPECT_EQ(log.Count(Notify::GestureEnd), 1u);
    EXPECT_EQ(button->GetGestureDepth(), 0);
}

TEST_F(ButtonMenuTest, EscapeClosesAndReleaseModeOpensOnTheRelease) {
    // With mode 4 the press alone opens nothing; the menu comes with the release, unlike mode 0 in
    // the tests above.
    ButtonMenuControl* button = Make(4);
    Press(30, 25);
    EXPECT_FALSE(button->GetMenu().IsOpen());
    Release(30, 25);
    ASSERT_TRUE(button->GetMenu().IsOpen());
    UIA::KeyEventData escape;
    // The modifier shares a field with the key code, and the menu has to close in spite of it.
    escape.key = 1 | UIA::Modifier::Shift;
    EXPECT_TRUE(button->ProcessEvent(UIA::Event::KeyDown, &escape));
    EXPECT_FALSE(button->GetMenu().IsOpen());
    EXPECT_EQ(button->GetGestureDepth(), 0);
}

TEST_F(ButtonMenuTest, EntriesFromTextAndRecordVersions) {
    ButtonMenuControl* button = Make(0, 1);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->GetCaptionFollowsSelection()); // version 1 keeps the default
    button->SetItemsFromText(u"Low,Mid,-,High");
    PopupMenu& menu = button->GetMenu();
    ASSERT_EQ(menu.GetEntryCount(), 4);
    EXPECT_EQ(menu.GetEntry(1)->value, 1);
    EXPECT_TRUE(menu.GetEntry(2)->IsSeparator());
    // Separators take an index but no value: Low, Mid and High get 0, 1 and 2, while High sits at
    // index 3. SetSelectedItem below goes by the index.
    EXPECT_EQ(menu.GetEntry(3)->value, 2);
    button->SetSelectedItem(3);
    EXPECT_EQ(button->GetText(), u"High");
    button->SetItemsFromText(u"");
    // An empty text gives no entries at all, not a single empty one.
    EXPECT_EQ(menu.GetEntryCount(), 0);

    Bytes v3 = Frame(4, "ButtonMenu", {0, 0, 10, 10});
    v3.i32(11).i32(1).i32(1).append(TextPanel(1, 0, 0, 0, ""));
    v3.u32(0).u8(0).u8(0).u8(0).u8(0).u8(1).i32(0).i32(0).i32(1).u8(1).str("").u32(3);
    resources.Add(90, "FRM", FormHeader(kFormColour, 10, 10, 1).append(v3));
    // The statement runs in a child process that has to end with this message, so the form of this
    // test stays as it was. The record can stop at its version number 3 because reading gets no
    // further.
    EXPECT_DEATH((void)form.LoadFromResource(90), "Invalid ButtonMenu control resource version!");
}

} // namespace
} // namespace MV::MGL::TEST
