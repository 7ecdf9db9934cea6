// The bank page in the editor, as a new user meets it: the left column's second tab shows the instance's banks, a
// click plays a preset, presets are copied, cut and pasted between banks, renamed in place through the one name
// check, a bank is protected and dragged to a new place, every bank is searched by words and rating, and a preset's
// properties are edited; each edit is undone where it is an undo step. Each step is written to bankpage-*.png in the
// build folder for a person to look at.

#include "tests/browser/controller/FakePresetLibrary.h"
#include "tests/gui/controls/SkinFormFixture.h"
#include "tests/gui/editor/panels/PanelTestSupport.h"
#include "tests/support/FormInput.h"

#include "browser/bankpage/BankControl.h"
#include "browser/bankpage/BankListControl.h"
#include "browser/bankpage/BankListHeaderMenu.h"
#include "browser/bankpage/PresetManagerPage.h"
#include "browser/bankpage/PresetPropertyPage.h"
#include "browser/bankpage/PresetSearchPage.h"
#include "browser/bankpage/ReiterControl.h"
#include "browser/bankpage/SearchResultView.h"
#include "browser/controller/InstrumentLink.h"
#include "browser/controller/TV4BrowserController.h"
#include "components/framework/Component.h"
#include "components/framework/ComponentAudioBase.h"
#include "components/framework/Parameter.h"
#include "gui/editor/panels/LeftFrameMenu.h"
#include "gui/editor/panels/ToolBar.h"
#include "gui/editor/window/EditorBankView.h"

#include "gp/text/Convert.h"
#include "mgl/src/Controls/LabelControl.h"
#include "mgl/src/Controls/TextEditControl.h"
#include "mgl/src/Lists/ListControl2.h"
#include "mgl/src/Menus/ButtonMenuControl.h"
#include "mgl/src/Menus/PopupMenu.h"
#include "presets/banks/PresetManager.h"
#include "presets/browser/TV4BrowserManager.h"
#include "rack/databases/UIDatabase.h"
#include "rack/model/Rack.h"
#include "uia/app/AsyncEventTarget.h"
#include "uia/keys/KeyCodes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace MV::TAV::GUI::TEST {
namespace {

using PM::MGR::Bank;
using PM::MGR::Preset;

struct BankPageTest : PanelFixture {
    std::filesystem::path folder;
    std::unique_ptr<PM::MGR::PresetManager> banks;
    std::unique_ptr<EditorBankView> view;

    // The search posts its hits to the GUI thread.
    static void SetUpTestSuite() { ASSERT_TRUE(UIA::AsyncEvents::CreateFacility()); }
    void SetUp() override {
        PanelFixture::SetUp();
        folder = settings / "Banks";
        std::filesystem::create_directories(folder);
        banks = std::make_unique<PM::MGR::PresetManager>(&instrument);
        GP::FilePath path;
        path.SetDirectory(GP::Utf8ToWString(folder.string() + "/"), true);
        banks->SetPresetFolder(path);
        AddBank(u"Clean Rigs", {u"Glass", u"Sparkle", u"Jangle", u"Chime", u"Spank"}, 1);
        AddBank(u"Live", {u"Stage Crunch", u"Big Lead", u"Ballad"}, 7);
        AddBank(u"Leads", {u"Lead One", u"Screamer", u"Violin Lead", u"Fusion"}, 1);
        (void)banks->SelectBankAt(0, false, true);
        banks->GetUndoBuffer()->Reset();
    }
    void TearDown() override {
        view.reset();
        CloseManager();
        banks.reset();
        PanelFixture::TearDown();
    }
    // A saved bank of presets holding the current sound, rated by their place (the second of each bank: 4 stars).
    void AddBank(const std::u16string& name, std::initializer_list<const char16_t*> presets, std::int32_t category) {
        Bank* bank = banks->NewBank();
        ASSERT_TRUE(bank->SetName(name));
        bank->SetCategory(category);
        int slot = 0;
        for (const char16_t* n : presets) {
            auto preset = std::make_unique<Preset>();
            ASSERT_TRUE(banks->WriteCurrentSound(*preset));
            preset->SetName(n);
            preset->SetRating(static_cast<std::uint8_t>(slot == 1 ? 4 : 1));
            preset->SetAttribute(Preset::kAuthorAttribute, u"Tolvar");
            bank->slots[static_cast<std::size_t>(slot++)] = std::move(preset);
        }
        ASSERT_TRUE(bank->Save(true));
    }
    TolvarFormManagerTV& OpenBanks() {
        TolvarFormManagerTV& m = Open();
        view = std::make_unique<EditorBankView>(*banks, &Page());
        EXPECT_TRUE(Click(*m.GetLeftFrameMenu(), LeftFrameMenu::kBankPageTab, 1));
        return m;
    }
    PresetManagerPage& Page() {
        auto* page = dynamic_cast<PresetManagerPage*>(manager->GetBankPageForm());
        EXPECT_NE(page, nullptr);
        return *page;
    }
    BankControl& Presets() { return *Page().GetBankView(); }
    // An edit of the property page, the page shown.
    MGL::TextEditControl* PropertyEdit(std::int32_t id) {
        Page().ShowPage(BankPageType::Properties, true);
        PresetPropertyPage* properties = Page().GetPropertyPage();
        return properties != nullptr ? dynamic_cast<MGL::TextEditControl*>(properties->GetControl(id)) : nullptr;
    }
    BankListControl& List() { return *Page().GetBankList(); }
    // A press and release of the left button on the cell, with the modifiers.
    static void ClickCell(ExplorerControl& e, std::int32_t index, std::uint32_t modifiers = 0) {
        const GP::Rect r = e.GetItemRect(index);
        for (const std::int32_t action : {UIA::ButtonAction::Pressed, UIA::ButtonAction::Released}) {
            UIA::MouseButtonEventData mouse;
            mouse.x = r.left + 40;
            mouse.y = (r.top + r.bottom) / 2;
            mouse.modifiers = modifiers;
            mouse.button = UIA::MouseButtonBit::Left;
            mouse.action = action;
            (void)e.HandleEvent(UIA::Event::MouseButton, &mouse);
        }
    }
    // A press at from, a move to to (where the drop would land is then shown) and, with release, the release there.
    static void Drag(ExplorerControl& e, GP::Point from, GP::Point to, bool release) {
        UIA::MouseButtonEventData press;
        press.x = from.x;
        press.y = from.y;
        press.button = UIA::MouseButtonBit::Left;
        press.action = UIA::ButtonAction::Pressed;
        (void)e.HandleEvent(UIA::Event::MouseButton, &press);
        UIA::MouseEventData move;
        move.x = to.x;
        move.y = to.y;
        (void)e.HandleEvent(UIA::Event::MouseMove, &move);
        if (release) Release(e, to);
    }
    static void Release(ExplorerControl& e, GP::Point at) {
        UIA::MouseButtonEventData release;
        release.x = at.x;
        release.y = at.y;
        release.button = UIA::MouseButtonBit::Left;
        release.action = UIA::ButtonAction::Released;
        (void)e.HandleEvent(UIA::Event::MouseButton, &release);
    }
    static GP::Point Middle(const GP::Rect& r, std::int32_t dy = 0) {
        return {r.left + 40, (r.top + r.bottom) / 2 + dy};
    }
    static bool Key(ExplorerControl& e, std::uint32_t key) {
        UIA::KeyEventData down{key, -1, 1};
        const bool handled = e.HandleEvent(UIA::Event::KeyDown, &down);
        (void)e.HandleEvent(UIA::Event::KeyUp, &down);
        return handled;
    }
    std::string SlotNames(const Bank* bank, int first, int last) const {
        std::string names;
        for (int i = first; i <= last; ++i) {
            const Preset* p = bank->GetSlot(i);
            names += (i > first ? "," : "") + (p != nullptr ? GP::WStringToUtf8(p->GetName()) : std::string("-"));
        }
        return names;
    }
    std::string BankNames() const {
        std::string names;
        for (int i = 0; i < banks->GetBankCount(); ++i)
            names += (i ? "," : "") + GP::WStringToUtf8(banks->GetBankAt(i)->GetName());
        return names;
    }
    // Commits the text in the page's edit as a user's typing and Return would.
    void Type(std::int32_t editId, const std::u16string& text) {
        MGL::TextEditControl* edit = Page().GetEdit(editId);
        ASSERT_NE(edit, nullptr);
        ASSERT_TRUE(edit->IsVisible());
        edit->SetText(text);
        edit->EndEditNow();
    }
    // The hits are posted to this thread as the search finds them; true once it is complete (within 5 s).
    [[nodiscard]] bool WaitForSearch() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!banks->GetSearchResults().IsComplete() && std::chrono::steady_clock::now() < deadline) {
            UIA::AsyncEvents::DeliverPosted();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return banks->GetSearchResults().IsComplete();
    }
    void Shot(const char* name) {
        ASSERT_TRUE(manager->Paint(false));
        const auto path =
            std::filesystem::path(TOLVAR_ABOUT_PICTURE).parent_path() / (std::string("bankpage-") + name + ".png");
        EXPECT_TRUE(SkinFormFixture::WritePng(manager->GetBackBuffer(), path.string().c_str()));
    }
};

TEST_F(BankPageTest, TheLeftColumnsBanksTabShowsTheBanksAndAClickPlaysAPreset) {
    TolvarFormManagerTV& m = OpenBanks();
    EXPECT_TRUE(m.IsBankPageShown());
    EXPECT_FALSE(m.IsPresetManagerShown());
    EXPECT_EQ(List().GetItemCount(), 3);
    EXPECT_EQ(Presets().GetItemCount(), Bank::kSlotCount);
    EXPECT_EQ(GP::WStringToUtf8(Presets().GetSlotName(1)), "Sparkle");
    EXPECT_EQ(GP::WStringToUtf8(BankControl::SlotNumber(6)), "007 ");

    ClickCell(List(), 1);
    EXPECT_EQ(banks->GetCurrentBankIndex(), 1);
    EXPECT_EQ(GP::WStringToUtf8(Presets().GetSlotName(0)), "Stage Crunch");
    // The header over the presets names the bank, and its sound menu runs the page's entries.
    ReiterControl* header = Page().GetReiter();
    ASSERT_NE(header, nullptr);
    MGL::LabelControl* number = header->GetLabel(header->GetBankNumberLabelId());
    MGL::LabelControl* name = header->GetLabel(header->GetBankNameLabelId());
    ASSERT_NE(number, nullptr);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(GP::WStringToUtf8(number->GetText()), "002");
    EXPECT_EQ(GP::WStringToUtf8(name->GetText()), "Live");
    MGL::ButtonMenuControl* soundMenu = header->GetSoundMenu();
    ASSERT_NE(soundMenu, nullptr);
    EXPECT_EQ(soundMenu->GetMenu().GetEntryCount(), 19);
    // A press on the button, passed down through the page and the header, opens the menu.
    {
        const GP::Rect b = soundMenu->GetBounds();
        GP::Point at{(b.left + b.right) / 2, (b.top + b.bottom) / 2};
        soundMenu->PointToWindow(at);
        struct Window : ::MV::TEST::FormInput<Window> {
            MGL::FormManager& manager;
        } window{{}, *manager};
        (void)window.Press(at.x, at.y);
        EXPECT_TRUE(soundMenu->GetMenu().IsOpen());
        (void)window.Release(at.x, at.y);
        MGL::PopupMenu::CloseAll();
    }
    ASSERT_FALSE(Presets().IsSelected(2));
    MGL::MenuChoiceData choice{};
    choice.index = 9; // Select all
    choice.menu = &soundMenu->GetMenu();
    (void)soundMenu->OnControlEvent(ReiterControl::kSoundMenu, MGL::MenuNotify::Chosen, &choice);
    EXPECT_TRUE(Presets().IsSelected(1));
    EXPECT_TRUE(Presets().IsSelected(2));
    Presets().ClearSelection();
    ClickCell(Presets(), 1);
    EXPECT_EQ(banks->GetCurrentBank()->GetSelectedIndex(), 1);
    EXPECT_EQ(GP::WStringToUtf8(banks->GetCurrentSoundName()), "Big Lead");
    // Down, as the editor's window hands it on, steps to the next slot; the category filter shows only the banks of
    // its category.
    UIA::KeyEventData down{UIA::Key::Down, -1, 1};
    EXPECT_TRUE(manager->HandleEvent(UIA::Event::KeyDown, &down));
    EXPECT_EQ(banks->GetCurrentBank()->GetSelectedIndex(), 2);
    Page().GetCategoryFilter()->SetCategoryFilter(1);
    EXPECT_EQ(List().GetItemCount(), 2);
    EXPECT_EQ(List().GetShownBankIndex(1), 2);
    Page().GetCategoryFilter()->ResetCategoryFilter();
    Shot("banks");
}

TEST_F(BankPageTest, DigitsTypedWithinASecondMakeOneSlotNumber) {
    OpenBanks();
    std::int64_t now = 5000;
    Presets().SetClock([&] { return now; });
    const struct {
        std::uint32_t key;
        std::int64_t after; // ms since the previous digit
        int slot;
    } typed[] = {
        {'1', 2000, 0}, {'2', 300, 11},                  // 1 then 2: the twelfth slot
        {'9', 1500, 8},                                  // a second later a new number starts
        {'0', 2000, 0}, {'3', 200, 12},                  // 0 counts as 1 and continues: 13
        {'9', 2000, 8}, {'9', 100, 98}, {'9', 100, 127}, // past the count: the last slot
    };
    for (const auto& t : typed) {
        now += t.after;
        EXPECT_TRUE(Key(Presets(), t.key));
        EXPECT_EQ(banks->GetCurrentBank()->GetSelectedIndex(), t.slot) << char(t.key);
    }
    EXPECT_TRUE(Key(Presets(), UIA::Key::Home));
    EXPECT_EQ(banks->GetCurrentBank()->GetSelectedIndex(), 0);
    EXPECT_FALSE(Key(Presets(), UIA::Key::Up));
    EXPECT_TRUE(Key(Presets(), UIA::Key::End));
    EXPECT_EQ(banks->GetCurrentBank()->GetSelectedIndex(), Bank::kSlotCount - 1);
}

TEST_F(BankPageTest, TheSoundMenuSavesTheRackAsANewPresetRemovesOneAndCleansUp) {
    OpenBanks();
    Bank* clean = banks->GetCurrentBank();
    ClickCell(Presets(), 4);
    Page().RunSoundMenuEntry(3); // Save As: the rack as a new preset, named in place
    EXPECT_EQ(clean->GetSelectedIndex(), 5);
    ASSERT_NE(clean->GetSlot(5), nullptr);
    EXPECT_TRUE(Presets().IsRenaming());
    Type(PresetManagerPage::kPresetRenameEdit, u"Spank Live");
    EXPECT_EQ(SlotNames(clean, 4, 5), "Spank,Spank Live");
    // The bank file holds the new preset under its name.
    ASSERT_TRUE(clean->ReloadFromFile());
    EXPECT_EQ(SlotNames(clean, 4, 5), "Spank,Spank Live");
    EXPECT_FALSE(clean->IsModified());
    ClickCell(Presets(), 1);
    Page().RunSoundMenuEntry(16); // Remove Sound
    EXPECT_EQ(SlotNames(clean, 0, 2), "Glass,-,Jangle");
    Page().RunSoundMenuEntry(18); // Clean up
    EXPECT_EQ(SlotNames(clean, 0, 5), "Glass,Jangle,Chime,Spank,Spank Live,-");
    Page().RunSoundMenuEntry(13); // Undo: the clean-up
    EXPECT_EQ(SlotNames(clean, 0, 2), "Glass,-,Jangle");
}

TEST_F(BankPageTest, ABankFileFromElsewhereIsAddedOnceAndAFileThatIsNoBankIsNot) {
    OpenBanks();
    const auto outside = settings / "Outside";
    std::filesystem::create_directories(outside);
    std::filesystem::copy_file(folder / "Live.bnk", outside / "Gig.bnk");
    std::ofstream(outside / "notes.bnk") << "not a bank";
    EXPECT_TRUE(List().AddBankFile(GP::Utf8ToWString((outside / "Gig.bnk").string())));
    EXPECT_EQ(BankNames(), "Clean Rigs,Live,Leads,Gig");
    EXPECT_EQ(banks->GetCurrentBankIndex(), 3);
    EXPECT_FALSE(List().AddBankFile(GP::Utf8ToWString((outside / "Gig.bnk").string())));
    EXPECT_FALSE(List().AddBankFile(GP::Utf8ToWString((outside / "notes.bnk").string())));
    EXPECT_EQ(banks->GetBankCount(), 4);
}

// The library indexes the banks of its import folder in place (their slots are its items, named by file, name and
// slot): the page shows its own copy of such a bank, so what is renamed here never leaves a library item naming a
// preset that its bank no longer holds.
TEST_F(BankPageTest, ABankOfTheLibrarysImportFolderIsShownAsACopyInTheBankFolder) {
    OpenBanks();
    GP::FilePath imports;
    ASSERT_TRUE(PM::MGR::TV4BrowserManager::GetTV3ImportFolder(imports));
    const std::filesystem::path importFolder(GP::WStringToUtf8(imports.GetDirectory(true)));
    std::filesystem::create_directories(importFolder);
    const auto indexed = importFolder / "Old Rigs.bnk";
    std::filesystem::copy_file(folder / "Live.bnk", indexed);
    const auto bytes = [](const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string before = bytes(indexed);

    ASSERT_TRUE(List().AddBankFile(GP::Utf8ToWString(indexed.string())));
    Bank* copy = banks->GetCurrentBank();
    EXPECT_EQ(GP::WStringToUtf8(copy->GetFilePath().GetFullPath()), (folder / "Old Rigs.bnk").string());
    EXPECT_EQ(SlotNames(copy, 0, 2), "Stage Crunch,Big Lead,Ballad");
    // The same bank again is the copy already listed.
    EXPECT_FALSE(List().AddBankFile(GP::Utf8ToWString(indexed.string())));
    ASSERT_TRUE(copy->SelectSound(0, false));
    ASSERT_TRUE(copy->RenameSound(u"Stage Crunch Two"));
    ASSERT_TRUE(copy->Save(true));
    EXPECT_EQ(bytes(indexed), before);
    EXPECT_NE(bytes(folder / "Old Rigs.bnk"), before);
}

TEST_F(BankPageTest, PresetsAreCopiedCutAndPastedBetweenBanksAndEachStepIsUndone) {
    OpenBanks();
    ClickCell(Presets(), 0);
    ClickCell(Presets(), 2, UIA::Modifier::Ctrl);
    EXPECT_TRUE(Presets().IsSelected(2));
    EXPECT_TRUE(Key(Presets(), 'C' | UIA::Modifier::Ctrl));
    ClickCell(List(), 2);
    Bank* leads = banks->GetCurrentBank();
    ClickCell(Presets(), 6);
    EXPECT_TRUE(Key(Presets(), 'V' | UIA::Modifier::Ctrl));
    EXPECT_EQ(SlotNames(leads, 5, 8), "-,Glass,Jangle,-");
    Shot("pasted");
    EXPECT_TRUE(Key(Presets(), 'Z' | UIA::Modifier::Ctrl));
    EXPECT_EQ(SlotNames(leads, 5, 8), "-,-,-,-");

    // Cut empties the slots and fills the clipboard; undo brings the presets back.
    ClickCell(Presets(), 1);
    EXPECT_TRUE(Key(Presets(), 'X' | UIA::Modifier::Ctrl));
    EXPECT_EQ(SlotNames(leads, 0, 2), "Lead One,-,Violin Lead");
    EXPECT_TRUE(Key(Presets(), 'Z' | UIA::Modifier::Ctrl));
    EXPECT_EQ(SlotNames(leads, 0, 2), "Lead One,Screamer,Violin Lead");
    // What was cut pastes into another bank, onto the selected slot.
    ClickCell(List(), 0);
    ClickCell(Presets(), 5);
    EXPECT_TRUE(Key(Presets(), 'V' | UIA::Modifier::Ctrl));
    EXPECT_EQ(SlotNames(banks->GetCurrentBank(), 4, 5), "Spank,Screamer");
}

TEST_F(BankPageTest, NamesTypedInPlacePassTheNameCheckAndABankIsWrittenUnderItsNewName) {
    OpenBanks();
    Bank* clean = banks->GetCurrentBank();
    ClickCell(Presets(), 1);
    EXPECT_TRUE(Key(Presets(), UIA::Key::F1 + 1));
    EXPECT_TRUE(Presets().IsRenaming());
    Shot("rename");
    Type(PresetManagerPage::kPresetRenameEdit, u"Glass/Two");
    EXPECT_EQ(GP::WStringToUtf8(clean->GetSlot(1)->GetName()), "Sparkle");
    EXPECT_FALSE(Page().GetStatus().empty());
    EXPECT_TRUE(Presets().RenameCurrent());
    // A space or a digit that reaches the view while the name is typed is the name's, not the view's "rename" or
    // type-ahead.
    MGL::TextEditControl* edit = Page().GetEdit(PresetManagerPage::kPresetRenameEdit);
    ASSERT_NE(edit, nullptr);
    edit->SetText(u"Sparkle Tw");
    EXPECT_FALSE(Key(Presets(), UIA::Key::Space));
    EXPECT_FALSE(Key(Presets(), '4'));
    EXPECT_EQ(GP::WStringToUtf8(edit->GetText()), "Sparkle Tw");
    EXPECT_EQ(clean->GetSelectedIndex(), 1);
    Type(PresetManagerPage::kPresetRenameEdit, u"Sparkle Two");
    EXPECT_EQ(GP::WStringToUtf8(clean->GetSlot(1)->GetName()), "Sparkle Two");
    EXPECT_FALSE(Page().GetEdit(PresetManagerPage::kPresetRenameEdit)->IsVisible());
    Page().UndoBankEdit(false);
    EXPECT_EQ(GP::WStringToUtf8(clean->GetSlot(1)->GetName()), "Sparkle");

    // A bank: Return on the current row edits its name; a namesake's name is numbered, and only the new file stays.
    ClickCell(List(), 2);
    EXPECT_TRUE(Key(List(), UIA::Key::Enter));
    Type(PresetManagerPage::kBankRenameEdit, u"Live/Studio");
    EXPECT_EQ(BankNames(), "Clean Rigs,Live,Leads");
    EXPECT_TRUE(Key(List(), UIA::Key::Enter));
    Type(PresetManagerPage::kBankRenameEdit, u"Live");
    EXPECT_EQ(BankNames(), "Clean Rigs,Live,Live(1)");
    EXPECT_TRUE(std::filesystem::exists(folder / "Live(1).bnk"));
    EXPECT_FALSE(std::filesystem::exists(folder / "Leads.bnk"));
}

TEST_F(BankPageTest, AProtectedBankOnlyCopiesAndABankIsDraggedToANewPlace) {
    OpenBanks();
    Bank* clean = banks->GetCurrentBank();
    ClickCell(Presets(), 0);
    List().OnMenuCommand(BankListControl::kProtect);
    EXPECT_TRUE(clean->IsProtected());
    EXPECT_TRUE(Key(Presets(), 'X' | UIA::Modifier::Ctrl));
    EXPECT_EQ(SlotNames(clean, 0, 0), "Glass");
    EXPECT_EQ(PM::MGR::PresetClipboard::Get().Count(), 1);
    Shot("protected");
    Page().UndoBankEdit(false);
    EXPECT_FALSE(clean->IsProtected());

    // The first bank pressed and dragged below the middle of the second row lands after it; the last row takes
    // no bank.
    const GP::Point to = Middle(List().GetItemRect(1), 2);
    Drag(List(), Middle(List().GetItemRect(0)), to, false);
    EXPECT_TRUE(List().IsDragging());
    EXPECT_EQ(List().GetDropMode(), 3);
    Shot("drag");
    Release(List(), to);
    EXPECT_EQ(BankNames(), "Live,Clean Rigs,Leads");
    EXPECT_EQ(banks->GetCurrentBank(), clean);
    EXPECT_EQ(List().GetCurrentIndex(), 1);
    Page().UndoBankEdit(false);
    EXPECT_EQ(BankNames(), "Clean Rigs,Live,Leads");
}

TEST_F(BankPageTest, RemovingTheLastBankOfTheShownCategoryDeletesItsFileAndShowsEveryBank) {
    OpenBanks();
    Page().GetCategoryFilter()->SetCategoryFilter(7);
    Page().Refresh();
    ASSERT_EQ(List().GetItemCount(), 1);
    ClickCell(List(), 0);
    List().OnMenuCommand(BankListControl::kRemoveBank);
    EXPECT_EQ(BankNames(), "Clean Rigs,Leads");
    EXPECT_FALSE(std::filesystem::exists(folder / "Live.bnk"));
    EXPECT_EQ(Page().GetCategoryFilter()->GetCategoryFilter(), 0);
    EXPECT_EQ(List().GetItemCount(), 2);
}

TEST_F(BankPageTest, PresetsDraggedOntoABankOfTheListMoveThere) {
    OpenBanks();
    ClickCell(Presets(), 3);
    const GP::Point to = Middle(List().GetItemRect(1));
    Drag(Presets(), Middle(Presets().GetItemRect(3)), to, false);
    EXPECT_EQ(List().GetDropMode(), 1);
    // Hovering near the bank view's top edge scrolls it up on the editor's ticks; 60 pixels above it, nothing.
    Presets().EnsureVisible(100);
    const std::int32_t scrolled = Presets().GetScrollY();
    ASSERT_LT(scrolled, 0);
    const GP::Rect& view = Presets().GetViewRect();
    Drag(Presets(), Middle(Presets().GetItemRect(100)), {view.left + 40, view.top - 60}, false);
    Tick(3);
    EXPECT_EQ(Presets().GetScrollY(), scrolled);
    Drag(Presets(), {view.left + 40, view.top - 60}, {view.left + 40, view.top + 10}, false);
    Tick(3);
    EXPECT_GT(Presets().GetScrollY(), scrolled);
    Drag(Presets(), Middle(Presets().GetItemRect(3)), to, false);
    Release(Presets(), to);
    EXPECT_EQ(SlotNames(banks->GetBankAt(1), 0, 3), "Stage Crunch,Big Lead,Ballad,Chime");
    EXPECT_EQ(SlotNames(banks->GetBankAt(0), 3, 3), "-");
}

// The same drag as the window delivers it: the press, the moves and the release go to the editor in the window's
// coordinates, and the view that took the press follows the pointer onto the bank list.
TEST_F(BankPageTest, PresetsDraggedWithTheMouseInTheEditorLandOnTheBankUnderThePointer) {
    OpenBanks();
    ClickCell(Presets(), 3);
    const auto inWindow = [](const ExplorerControl& e, GP::Point p) {
        static_cast<const MGL::Control&>(e).PointToWindow(p);
        return p;
    };
    const GP::Point from = inWindow(Presets(), Middle(Presets().GetItemRect(3)));
    const GP::Point to = inWindow(List(), Middle(List().GetItemRect(1)));
    struct Window : ::MV::TEST::FormInput<Window> {
        MGL::FormManager& manager;
    } window{{}, *manager};
    EXPECT_TRUE(window.Press(from.x, from.y));
    constexpr int kSteps = 12;
    for (int step = 1; step <= kSteps; ++step)
        (void)window.Move(from.x + (to.x - from.x) * step / kSteps, from.y + (to.y - from.y) * step / kSteps);
    EXPECT_EQ(List().GetDropMode(), 1);
    (void)window.Release(to.x, to.y);
    EXPECT_EQ(SlotNames(banks->GetBankAt(1), 0, 3), "Stage Crunch,Big Lead,Ballad,Chime");
    EXPECT_EQ(SlotNames(banks->GetBankAt(0), 3, 3), "-");
}

TEST_F(BankPageTest, EveryBankIsSearchedByWordsAndRatingThreads) {
    OpenBanks();
    Page().ShowPage(BankPageType::Search, true);
    PresetSearchPage* search = Page().GetSearchPage();
    ASSERT_NE(search, nullptr);
    auto* words = dynamic_cast<MGL::TextEditControl*>(search->GetControl(PresetSearchPage::kQuickSearch));
    auto* rating = dynamic_cast<MGL::ButtonMenuControl*>(search->GetControl(PresetSearchPage::kRating));
    ASSERT_NE(words, nullptr);
    ASSERT_NE(rating, nullptr);
    words->SetText(u"lead");
    rating->SetSelectedItem(4);
    // Tab in the words field moves editing on to the name.
    auto* nameField = dynamic_cast<MGL::TextEditControl*>(search->GetControl(PresetSearchPage::kName));
    ASSERT_TRUE(words->BeginEditAt({words->GetBounds().left + 1, words->GetBounds().top + 1}));
    UIA::KeyEventData tab{UIA::Key::Tab, -1, 1};
    (void)words->HandleEvent(UIA::Event::KeyDown, &tab);
    EXPECT_EQ(words->GetEditState(), MGL::TextEditControl::EditState::Idle);
    EXPECT_NE(nameField->GetEditState(), MGL::TextEditControl::EditState::Idle);
    nameField->EndEditNow();
    EXPECT_EQ(Page().GetPageType(), BankPageType::Search);
    Shot("search");
    search->Search();
    EXPECT_FALSE(search->IsGoEnabled());
    EXPECT_EQ(Page().GetPageType(), BankPageType::Results);
    ASSERT_TRUE(WaitForSearch());
    // Of the five names with "lead", only the second of its bank carries four stars.
    SearchResultView& hits = *Page().GetSearchResults();
    ASSERT_EQ(hits.GetItemCount(), 1);
    EXPECT_EQ(GP::WStringToUtf8(hits.GetSlotName(0)), "Big Lead (Live)");
    Shot("results");
    // The sound menu used on the hits keeps its header under them.
    Page().ArrangePage(PresetManagerPage::kResultsWithMenu, true);
    Shot("results-menu");
    Page().ArrangePage(PresetManagerPage::kArrangeForType, true);
    // The hit shows where it lies.
    ClickCell(hits, 0);
    hits.OnMenuCommand(SearchResultView::kLoadSourceBank);
    EXPECT_EQ(Page().GetPageType(), BankPageType::ManageSounds);
    EXPECT_EQ(banks->GetCurrentBankIndex(), 1);
    EXPECT_EQ(banks->GetCurrentBank()->GetSelectedIndex(), 1);
}

TEST_F(BankPageTest, APresetsPropertiesAreEditedAsOneUndoStep) {
    OpenBanks();
    ClickCell(Presets(), 2);
    Preset* jangle = banks->GetCurrentBank()->GetSlot(2);
    jangle->SetCreationTime(1000);
    MGL::TextEditControl* author = PropertyEdit(PresetPropertyPage::kAuthor);
    MGL::TextEditControl* notes = PropertyEdit(PresetPropertyPage::kNotes);
    PresetPropertyPage* properties = Page().GetPropertyPage();
    ASSERT_NE(author, nullptr);
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(GP::WStringToUtf8(author->GetText()), "Tolvar");
    author->SetText(u"Ann");
    notes->SetText(u"Neck pickup, tone at 7.");
    EXPECT_TRUE(properties->Apply());
    EXPECT_EQ(GP::WStringToUtf8(jangle->GetAttribute(Preset::kAuthorAttribute)), "Ann");
    EXPECT_EQ(GP::WStringToUtf8(jangle->GetComment()), "Neck pickup, tone at 7.");
    EXPECT_GT(jangle->GetCreationTime(), 1000);
    Shot("properties");
    Page().UndoBankEdit(false);
    EXPECT_EQ(GP::WStringToUtf8(jangle->GetAttribute(Preset::kAuthorAttribute)), "Tolvar");
    EXPECT_EQ(jangle->GetCreationTime(), 1000);
    // An empty slot shows no sound.
    ClickCell(Presets(), 7);
    properties->Refresh();
    auto* name = dynamic_cast<MGL::TextEditControl*>(properties->GetControl(PresetPropertyPage::kName));
    EXPECT_EQ(GP::WStringToUtf8(name->GetText()), "<no sound>");
}

TEST_F(BankPageTest, NewClearsTheRackAndStartsItAtTheZeroDecibelPresetVolumeEvenWhenTheBankTakesNoSound) {
    OpenBanks();
    COMP::ParameterBase* volume = GetDatabase().GetRack()->GetAudioOut()->GetAudio()->FindParameterById(u"PV");
    ASSERT_NE(volume, nullptr);
    Bank* clean = banks->GetCurrentBank();
    volume->SetValueFloat(0.8f);
    Page().RunSoundMenuEntry(0); // New
    EXPECT_FLOAT_EQ(volume->GetValueFloat(), BankControl::kNewSoundVolume);
    EXPECT_EQ(SlotNames(clean, 5, 5), "new sound");
    EXPECT_TRUE(Presets().IsRenaming());
    Shot("new-sound");
    Presets().EndRename(false);
    // A protected bank takes no new preset; the rack is a new sound all the same.
    clean->Protect();
    volume->SetValueFloat(0.8f);
    Page().RunSoundMenuEntry(0);
    EXPECT_FLOAT_EQ(volume->GetValueFloat(), BankControl::kNewSoundVolume);
    EXPECT_EQ(SlotNames(clean, 6, 6), "-");
}

TEST_F(BankPageTest, ASoundStoredFromTheRackTakesThePropertyPagesValuesNotItsPlaceholders) {
    OpenBanks();
    Bank* clean = banks->GetCurrentBank();
    ClickCell(Presets(), 1);
    MGL::TextEditControl* author = PropertyEdit(PresetPropertyPage::kAuthor);
    MGL::TextEditControl* notes = PropertyEdit(PresetPropertyPage::kNotes);
    PresetPropertyPage* properties = Page().GetPropertyPage();
    ASSERT_NE(author, nullptr);
    ASSERT_NE(notes, nullptr);
    // Typed, not yet committed: the stored sound carries them, the preset shown keeps its own.
    author->SetText(u"Mira");
    notes->SetText(u"Bridge pickup.");
    ASSERT_TRUE(banks->AppendAndSave());
    const Preset* stored = clean->GetSlot(5);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(GP::WStringToUtf8(stored->GetAttribute(Preset::kAuthorAttribute)), "Mira");
    EXPECT_EQ(GP::WStringToUtf8(stored->GetComment()), "Bridge pickup.");
    EXPECT_EQ(GP::WStringToUtf8(clean->GetSlot(1)->GetAttribute(Preset::kAuthorAttribute)), "Tolvar");
    // With no preset shown the page's "<none>" is no author.
    clean->ClearSelection();
    properties->Refresh();
    EXPECT_EQ(GP::WStringToUtf8(author->GetText()), "<none>");
    ASSERT_TRUE(banks->AppendAndSave());
    ASSERT_NE(clean->GetSlot(6), nullptr);
    EXPECT_NE(GP::WStringToUtf8(clean->GetSlot(6)->GetAttribute(Preset::kAuthorAttribute)), "<none>");
    EXPECT_NE(GP::WStringToUtf8(clean->GetSlot(6)->GetName()), "<no sound>");
}

TEST_F(BankPageTest, APresetLoadedHereRefreshesTheEditorAndShowsItsProperties) {
    OpenBanks();
    Page().ShowPage(BankPageType::Properties, true);
    DB::UIDatabase* ui = GetDatabase().GetUIDatabase();
    ASSERT_NE(ui, nullptr);
    (void)ui->TakeRefreshRequest();
    ClickCell(Presets(), 2);
    EXPECT_TRUE(ui->TakeRefreshRequest());
    auto* name = dynamic_cast<MGL::TextEditControl*>(Page().GetPropertyPage()->GetControl(PresetPropertyPage::kName));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(GP::WStringToUtf8(name->GetText()), "Jangle");
}

// The sound library page beside the bank page: its loads go through the instrument, as the library's own do.
struct LibraryBeside {
    FakePresetLibrary library;
    InstrumentLink link;
    TV4BrowserController controller;
    TolvarFormManagerTV& editor;
    MV::DB::Item crunch;

    LibraryBeside(AUDIO::TolvarAudioClassTV& instrument, DB::Database& database, TolvarFormManagerTV& m)
        : link(instrument, &database)
        , controller(library, link)
        , editor(m) {
        crunch = library.AddPreset(u"Crunch", u"Bob");
        library.onLoad = [&instrument](const std::u16string&) {
            GP::XmlDocument state;
            std::u16string error;
            ASSERT_TRUE(instrument.WriteStateChunk(state));
            ASSERT_TRUE(instrument.ReadStateChunk(state, error, true));
        };
        link.Register(controller);
        editor.SetBrowserController(&controller);
    }
    ~LibraryBeside() { editor.SetBrowserController(nullptr); }
    [[nodiscard]] std::string ToolbarName() const {
        auto* field = dynamic_cast<MGL::TextEditControl*>(editor.GetToolBar()->GetControl(ToolBar::kPresetName));
        return field != nullptr ? GP::WStringToUtf8(field->GetText()) : std::string("<no field>");
    }
};

// The toolbar names the sound the instance plays, whether the sound library page or the bank page loaded it; a bank's
// preset is none of the library's, so the library forgets its current item.
TEST_F(BankPageTest, TheToolbarNamesThePresetLoadedOnEitherPage) {
    TolvarFormManagerTV& m = OpenBanks();
    FakePresetLibrary library;
    const MV::DB::Item crunch = library.AddPreset(u"Crunch", u"Bob");
    InstrumentLink link(instrument, &GetDatabase());
    TV4BrowserController controller(library, link);
    link.Register(controller);
    m.SetBrowserController(&controller);
    auto* field = dynamic_cast<MGL::TextEditControl*>(m.GetToolBar()->GetControl(ToolBar::kPresetName));
    ASSERT_NE(field, nullptr);

    controller.LoadPreset(crunch);
    Tick();
    EXPECT_EQ(GP::WStringToUtf8(field->GetText()), "Crunch");
    ClickCell(Presets(), 1);
    Tick();
    EXPECT_EQ(GP::WStringToUtf8(field->GetText()), "Sparkle");
    EXPECT_FALSE(controller.GetCurrentItem().IsValid());
    EXPECT_EQ(controller.GetCurrentResultNumber(), -1);
    Shot("toolbar-name");
    controller.LoadPreset(crunch);
    Tick();
    EXPECT_EQ(GP::WStringToUtf8(field->GetText()), "Crunch");
    EXPECT_EQ(controller.GetCurrentItem(), crunch);
    m.SetBrowserController(nullptr);
}

// A sound loaded from the library replaces the bank's: the slot that played is no longer the current cell, and the
// property page shows the sound that plays, whose texts a sound stored into a bank then carries.
TEST_F(BankPageTest, ASoundLoadedFromTheLibraryLeavesNoBankPresetShownAsPlaying) {
    TolvarFormManagerTV& m = OpenBanks();
    LibraryBeside other(instrument, GetDatabase(), m);
    Bank* clean = banks->GetCurrentBank();
    ClickCell(Presets(), 1);
    Tick();
    EXPECT_EQ(banks->GetPlayingPreset(), clean->GetSlot(1));

    other.controller.LoadPreset(other.crunch);
    Tick();
    EXPECT_EQ(other.ToolbarName(), "Crunch");
    EXPECT_EQ(clean->GetSelectedIndex(), -1);
    EXPECT_EQ(banks->GetPlayingPreset(), nullptr);
    EXPECT_TRUE(banks->GetUndoBuffer()->CanUndo()); // the bank's own history is untouched
    Shot("library-load-banks");
    MGL::TextEditControl* name = PropertyEdit(PresetPropertyPage::kName);
    MGL::TextEditControl* author = PropertyEdit(PresetPropertyPage::kAuthor);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(GP::WStringToUtf8(name->GetText()), "Crunch");
    EXPECT_EQ(GP::WStringToUtf8(author->GetText()), "Bob");
    auto* date = dynamic_cast<MGL::LabelControl*>(Page().GetPropertyPage()->GetControl(PresetPropertyPage::kDate));
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(GP::WStringToUtf8(date->GetText()), "<none>");
    Shot("library-load");
    // Not a preset of a bank: nothing here edits it.
    author->SetText(u"Ann");
    EXPECT_FALSE(Page().GetPropertyPage()->Apply());

    // Stored into a bank it is the bank's preset from now on, under the library sound's name and author.
    Page().GetPropertyPage()->Refresh();
    ASSERT_TRUE(banks->AppendAndSave());
    const Preset* stored = clean->GetSlot(5);
    ASSERT_NE(stored, nullptr);
    EXPECT_TRUE(GP::WStringToUtf8(stored->GetName()).starts_with("Crunch"));
    EXPECT_EQ(GP::WStringToUtf8(stored->GetAttribute(Preset::kAuthorAttribute)), "Bob");
    EXPECT_EQ(banks->GetPlayingPreset(), stored);
    EXPECT_FALSE(other.controller.GetCurrentItem().IsValid());
    Tick();
    EXPECT_EQ(clean->GetSelectedIndex(), 5);
    EXPECT_EQ(other.ToolbarName(), GP::WStringToUtf8(stored->GetName()));
}

// The playing preset renamed or edited in its bank renames the sound the instance plays (toolbar, saved state); a
// preset that does not play leaves it alone, and undo brings the name back.
TEST_F(BankPageTest, RenamingThePlayingPresetInItsBankRenamesTheSoundThatPlays) {
    TolvarFormManagerTV& m = OpenBanks();
    LibraryBeside other(instrument, GetDatabase(), m);
    Bank* clean = banks->GetCurrentBank();
    ClickCell(Presets(), 1);
    Tick();
    ASSERT_EQ(other.ToolbarName(), "Sparkle");
    EXPECT_TRUE(Presets().RenameCurrent());
    Type(PresetManagerPage::kPresetRenameEdit, u"Sparkle Two");
    Tick();
    EXPECT_EQ(other.ToolbarName(), "Sparkle Two");
    EXPECT_EQ(GP::WStringToUtf8(instrument.GetCurrentPreset().name), "Sparkle Two");
    Shot("rename-playing");
    MGL::TextEditControl* author = PropertyEdit(PresetPropertyPage::kAuthor);
    ASSERT_NE(author, nullptr);
    author->SetText(u"Ann");
    EXPECT_TRUE(Page().GetPropertyPage()->Apply());
    EXPECT_EQ(GP::WStringToUtf8(instrument.GetCurrentPreset().author), "Ann");
    Page().UndoBankEdit(false);
    Page().UndoBankEdit(false);
    Tick();
    EXPECT_EQ(GP::WStringToUtf8(clean->GetSlot(1)->GetName()), "Sparkle");
    EXPECT_EQ(other.ToolbarName(), "Sparkle");
    EXPECT_EQ(GP::WStringToUtf8(instrument.GetCurrentPreset().author), "Tolvar");

    // Another slot's rename is not the sound's; nor is the bank preset's once the library loaded another sound.
    ASSERT_TRUE(clean->SelectSound(2, false));
    ASSERT_TRUE(clean->RenameSound(u"Jangle Two"));
    Tick();
    EXPECT_EQ(other.ToolbarName(), "Sparkle");
    other.controller.LoadPreset(other.crunch);
    Tick();
    ASSERT_TRUE(clean->SelectSound(1, false));
    ASSERT_TRUE(clean->RenameSound(u"Sparkle Three"));
    Tick();
    EXPECT_EQ(other.ToolbarName(), "Crunch");
}

std::string Rows(const MGL::ListControl2* list) {
    if (list == nullptr) return "<no list>";
    std::string rows;
    for (std::int32_t row = 0; row < list->GetRowCount(); ++row)
        rows += (row ? "," : "") + GP::WStringToUtf8(list->GetCellText(row, 0)) + (list->IsRowSelected(row) ? "*" : "");
    return rows;
}

std::int32_t RowOf(const MGL::ListControl2& list, const std::u16string& word) {
    for (std::int32_t row = 0; row < list.GetRowCount(); ++row)
        if (list.GetCellText(row, 0) == word) return row;
    return -1;
}

// The style, instrument and tone lists offer the words the banks' presets carry, each once and sorted, and follow the
// banks as they change: the search finds the presets of a picked word, the property page gives a preset another
// preset's word as one undo step.
TEST_F(BankPageTest, TheStyleInstrumentAndToneListsOfferTheWordsTheBanksPresetsCarry) {
    OpenBanks();
    const struct {
        int bank, slot;
        const char16_t *style, *instrument, *tone;
    } words[] = {
        {0, 0, u"Jazz", u"Guitar", u"Warm"},
        {1, 1, u"Rock", u"Guitar", u"Bright"},
        {2, 1, u"Rock", u"Bass", u""},
    };
    for (const auto& w : words) {
        Preset* preset = banks->GetBankAt(w.bank)->GetSlot(w.slot);
        ASSERT_NE(preset, nullptr);
        preset->SetAttribute(0, w.style);
        preset->SetAttribute(1, w.instrument);
        preset->SetAttribute(2, w.tone);
    }
    banks->Refresh();
    PresetSearchPage* search = Page().GetSearchPage();
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(Rows(search->GetWordList(0)), "Jazz,Rock");
    EXPECT_EQ(Rows(search->GetWordList(1)), "Bass,Guitar");
    EXPECT_EQ(Rows(search->GetWordList(2)), "Bright,Warm");

    // A search by style finds the presets of that style in every bank.
    Page().ShowPage(BankPageType::Search, true);
    MGL::ListControl2& styles = *search->GetWordList(0);
    search->Search();
    EXPECT_FALSE(search->IsGoEnabled());
    Page().ShowPage(BankPageType::Search, true);
    ASSERT_TRUE(styles.SelectCell(RowOf(styles, u"Rock"), 0, false, false, false));
    EXPECT_TRUE(search->IsGoEnabled());
    Shot("search-words");
    search->Search();
    ASSERT_TRUE(WaitForSearch());
    SearchResultView& hits = *Page().GetSearchResults();
    ASSERT_EQ(hits.GetItemCount(), 2);
    EXPECT_EQ(GP::WStringToUtf8(hits.GetSlotName(0)), "Big Lead (Live)");
    EXPECT_EQ(GP::WStringToUtf8(hits.GetSlotName(1)), "Screamer (Leads)");

    // The property page shows the preset's words and gives it another's; the lists follow.
    Page().ShowPage(BankPageType::ManageSounds, true);
    ClickCell(List(), 0);
    ClickCell(Presets(), 0);
    PresetPropertyPage* properties = Page().GetPropertyPage();
    Page().ShowPage(BankPageType::Properties, true);
    EXPECT_EQ(Rows(properties->GetWordList(0)), "Jazz*,Rock");
    EXPECT_EQ(Rows(properties->GetWordList(2)), "Bright,Warm*");
    MGL::ListControl2& style = *properties->GetWordList(0);
    ASSERT_TRUE(style.SelectCell(RowOf(style, u"Rock"), 0, false, false, false));
    const Preset* glass = banks->GetCurrentBank()->GetSlot(0);
    EXPECT_EQ(GP::WStringToUtf8(glass->GetAttribute(0)), "Rock");
    EXPECT_EQ(Rows(properties->GetWordList(0)), "Rock*");
    EXPECT_EQ(Rows(search->GetWordList(0)), "Rock*");
    Shot("properties-words");
    Page().UndoBankEdit(false);
    EXPECT_EQ(GP::WStringToUtf8(glass->GetAttribute(0)), "Jazz");
    EXPECT_EQ(Rows(properties->GetWordList(0)), "Jazz*,Rock");
}

} // namespace
} // namespace MV::TAV::GUI::TEST
