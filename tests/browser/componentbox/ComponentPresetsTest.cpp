// The component presets below the component box's grid, on the module's own forms: the bank selector's menu and
// name editor, the banks and presets of the selected type as the library files them, inserting, reordering,
// renaming and deleting presets and banks, and a picture of the list for a person to look at.

#include "browser/componentbox/ComponentBox.h"
#include "browser/componentbox/ComponentBoxClasses.h"
#include "browser/componentbox/ComponentBoxComponentPresets.h"
#include "browser/componentbox/ComponentBoxForm.h"
#include "browser/componentbox/ComponentBoxInfo.h"
#include "browser/componentbox/ComponentPresetBankComboBox.h"
#include "browser/tagbrowser/TV4BrowserContextMenuManager.h"
#include "browser/tagbrowser/TV4BrowserResultsSubForm.h"
#include "browser/tagbrowser/TV4CustomListControl.h"
#include "browser/tagbrowser/TagBrowserClasses.h"
#include "tests/browser/componentbox/ComponentBoxPage.h"
#include "tests/browser/controller/FakePresetLibrary.h"
#include "tests/gui/controls/SkinFormFixture.h"

#include "components/framework/ComponentDescriptor.h"
#include "components/framework/ComponentUI.h"
#include "engine/components/DatabaseRackModel.h"
#include "gp/text/Convert.h"
#include "gui/controls/forms/TolvarFormManagerBase.h"
#include "gui/controls/hints/HintControls.h"
#include "gui/controls/rack/DragDropComponent.h"
#include "host/catalogue/Catalogue.h"
#include "mgl/src/Controls/TextEditControl.h"
#include "mgl/src/Framework/ClassRegistry.h"
#include "mgl/src/Menus/ButtonMenuControl.h"
#include "mgl/src/Menus/PopupMenu.h"
#include "presets/components/ComponentPresetAdapters.h"
#include "presets/components/LocalPresetsDB.h"
#include "rack/databases/UIDatabase.h"
#include "rack/registry/ComponentsDatabase.h"
#include "rack/undo/UndoBuffer.h"
#include "tests/support/QuietUserInterface.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <string>
#include <vector>

namespace MV::TAV::GUI::TEST {
namespace {

// The editor's side of the controller: it records the questions and answers them as told.
class AnsweringView final : public BrowserView {
public:
    MV::DB::TagPath GetActiveTagPath() const override { return {}; }
    void SelectResult(MV::DB::Item, bool, bool) override {}
    std::int32_t Ask(const BrowserQuestion& question) override {
        asked.push_back(question.name);
        return answer;
    }
    std::vector<std::string> asked;
    std::int32_t answer = BrowserQuestion::kYes;
};

constexpr std::int32_t kPageWidth = 374;
constexpr std::int32_t kPageHeight = 600;
// A distortion pedal: category "Distortion".
constexpr int kPedalType = 16000;

// ---------------------------------------------------------------------------------------------------------------
// The bank selector alone.

struct BankSelectorTest : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(MGL::InitMGL(MGL::kMGLVersion, MGL::kMGLBuild));
        form.AddControl(&selector);
        form.OnLoaded();
        selector.SetId(2);
        selector.SetBounds({240, 4, 343, 21});
        selector.SetForm(&form);
        selected =
            selector.bankSelected.Connect([this](std::int32_t i) { events.push_back("select " + std::to_string(i)); });
        added = selector.bankAddRequested.Connect(
            [this](const std::u16string& n) { events.push_back("add " + Narrow(n)); });
        deleted = selector.bankDeleteRequested.Connect(
            [this](const std::u16string& n) { events.push_back("delete " + Narrow(n)); });
        renamed = selector.bankRenameRequested.Connect([this](const std::u16string& a, const std::u16string& b) {
            events.push_back("rename " + Narrow(a) + ">" + Narrow(b));
        });
    }
    void TearDown() override {
        form.RemoveControl(selector.GetId());
        MGL::ExitMGL();
    }
    static std::string Narrow(const std::u16string& s) { return {s.begin(), s.end()}; }
    std::int32_t IndexOf(const std::u16string& text) {
        for (std::int32_t i = 0; i < selector.GetMenu().GetEntryCount(); ++i)
            if (selector.GetEntry(i)->text == text) return i;
        return -1;
    }

    MGL::Form form;
    ComponentPresetBankComboBox selector;
    std::vector<std::string> events;
    GP::ScopedConnection selected, added, deleted, renamed;
};

TEST_F(BankSelectorTest, BanksComeFirstAndTheCommandsFollowTheSeparator) {
    selector.SetBanks({});
    EXPECT_TRUE(selector.GetText().empty());
    EXPECT_EQ(selector.GetMenu().GetEntryCount(), 4);
    EXPECT_EQ(selector.CountBankEntries(), 0);
    selector.SelectFirstBank();
    EXPECT_TRUE(events.empty());

    // A bank named like a command is a bank; of two equal names the first is chosen.
    selector.SetBanks({u"Add Bank", u"Live", u"Live"});
    EXPECT_EQ(events, (std::vector<std::string>{"select 0"}));
    EXPECT_EQ(selector.GetText(), u"Add Bank");
    EXPECT_EQ(selector.CountBankEntries(), 3);
    EXPECT_EQ(selector.GetEntry(4)->text, u"Add Bank");
    EXPECT_EQ(selector.GetEntry(4)->value, ComponentPresetBankComboBox::kAddValue);
    selector.SelectBank(u"Live");
    EXPECT_EQ(events.back(), "select 1");
    selector.OnEntryChosen(0);
    EXPECT_EQ(events.back(), "select 0");
    EXPECT_EQ(selector.GetCurrentBank(), u"Add Bank");
    events.clear();
    selector.SelectBank(u"Nowhere");
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(selector.GetText(), u"Add Bank");
}

TEST_F(BankSelectorTest, TheNameEditorAddsRenamesAndCancels) {
    selector.SetBanks({u"Clean", u"Lead"});
    events.clear();
    MGL::TextEditControl* editor = selector.GetNameEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(form.GetControl(ComponentPresetBankComboBox::kEditorId), editor);
    EXPECT_FALSE(editor->IsVisible());

    // Add: the editor lies over the box, which gives up its caption meanwhile.
    selector.OnEntryChosen(IndexOf(u"Add Bank"));
    EXPECT_TRUE(editor->IsVisible());
    EXPECT_FALSE(selector.IsEnabled());
    EXPECT_TRUE(selector.GetText().empty());
    EXPECT_EQ(selector.GetEditMode(), ComponentPresetBankComboBox::EditMode::Adding);
    editor->SetText(u"Crunch");
    editor->EndEditNow();
    EXPECT_EQ(events, (std::vector<std::string>{"add Crunch"}));
    EXPECT_FALSE(editor->IsVisible());
    EXPECT_TRUE(selector.IsEnabled());

    // An empty name adds nothing and selects the first bank again.
    events.clear();
    selector.OnEntryChosen(IndexOf(u"Add Bank"));
    editor->SetText(u"");
    editor->EndEditNow();
    EXPECT_EQ(events, (std::vector<std::string>{"select 0"}));

    // Rename: the unchanged name emits nothing and keeps the bank; a new one asks for it.
    selector.SelectBank(u"Lead");
    events.clear();
    selector.OnEntryChosen(IndexOf(u"Rename Bank"));
    EXPECT_EQ(editor->GetText(), u"Lead");
    editor->EndEditNow();
    EXPECT_EQ(events, (std::vector<std::string>{"select 1"}));
    EXPECT_EQ(selector.GetText(), u"Lead");
    events.clear();
    selector.OnEntryChosen(IndexOf(u"Rename Bank"));
    editor->SetText(u"Solo");
    editor->EndEditNow();
    // The owner did not hand over the new list: nothing matches, the caption stays empty.
    EXPECT_EQ(events, (std::vector<std::string>{"rename Lead>Solo"}));
    EXPECT_TRUE(selector.GetText().empty());
    EXPECT_EQ(selector.GetCurrentBank(), u"Lead");

    events.clear();
    selector.OnEntryChosen(IndexOf(u"Delete Bank"));
    EXPECT_EQ(events, (std::vector<std::string>{"delete Lead"}));
}

// ---------------------------------------------------------------------------------------------------------------
// The list on the component box's page, over a library in memory and an instance with every type.

struct ComponentPresetsFixture : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(MGL::InitMGL(MGL::kMGLVersion, MGL::kMGLBuild));
        RegisterHintControls();
        RegisterTagBrowserClasses();
        RegisterComponentBoxClasses();
        ASSERT_TRUE(resources.Init(RESOURCES::kPictureMap, RESOURCES::kFontMap));
        pagePtr = OpenComponentBoxPage(resources, manager, {kPageWidth, kPageHeight});
        ASSERT_NE(pagePtr, nullptr);
        model.GetDatabase().GetUIDatabase()->SetUserInterface(&ui);
        Page().SetDatabase(&model.GetDatabase());
        // The sound library page's manager, as the editor hands it over.
        menus.SetDatabase(&model.GetDatabase());
        Page().SetContextMenuManager(&menus);
        presets = Page().GetPresetsList();
        ASSERT_NE(presets, nullptr);
        results = presets->GetResults();
        ASSERT_NE(results, nullptr);
        list = presets->GetList();
        banks = presets->GetBankSelector();
        ASSERT_NE(list, nullptr);
        ASSERT_NE(banks, nullptr);
        pedal = model.GetRegistry().GetDescriptor(kPedalType);
        ASSERT_NE(pedal, nullptr);
        clean = library.AddComponentPreset(pedal->category, pedal->displayName, u"Clean Boost", u"Factory");
        edge = library.AddComponentPreset(pedal->category, pedal->displayName, u"Edge", u"Factory");
        fuzz = library.AddComponentPreset(pedal->category, pedal->displayName, u"All Fuzz", u"Factory");
        mine = library.AddComponentPreset(pedal->category, pedal->displayName, u"Mine", u"User");
        controller = std::make_unique<TV4BrowserController>(library, instrument);
        connection = controller->AttachView(view);
        Page().SetController(controller.get());
    }
    void TearDown() override {
        if (ui.popup.IsOpen()) ui.popup.Close();
        Page().SetController(nullptr);
        connection.Release();
        controller.reset();
        manager.RemoveAllForms();
        model.GetDatabase().GetUIDatabase()->SetUserInterface(nullptr);
        pagePtr.reset();
        resources.Release();
        MGL::ExitMGL();
    }

    std::vector<std::u16string> Names() const {
        std::vector<std::u16string> names;
        for (const ResultRow& row : list->GetRows())
            names.push_back(row.name);
        return names;
    }
    void ShowPedal() { Page().GetComponentBox()->SelectComponent(nullptr, pedal, true); }
    // The middle of a row's name, in page coordinates.
    GP::Point RowPoint(std::int32_t row) const {
        const GP::Rect cell = list->GetCellRect(row, list->GetDisplayColumn(TV4CustomListControl::kNameColumn));
        GP::Point p{list->GetBounds().left + list->GetScrollX() + (cell.left + cell.right) / 2,
                    list->GetBounds().top + list->GetScrollY() + (cell.top + cell.bottom) / 2};
        static_cast<const MGL::Control*>(list)->PointToWindow(p);
        return p;
    }
    bool Mouse(GP::Point p, std::int32_t button, std::int32_t action, std::uint32_t modifiers = 0) {
        UIA::MouseButtonEventData m;
        m.x = p.x;
        m.y = p.y;
        m.modifiers = modifiers;
        m.button = button;
        m.action = action;
        return manager.ProcessEvent(UIA::Event::MouseButton, &m);
    }
    void Select(std::initializer_list<std::int32_t> rows) {
        list->DeselectAll(false);
        for (std::int32_t row : rows)
            list->SetRowSelected(row, true);
    }
    // A drag of the row's preset over (and onto) a row, as the rack or the list would carry it.
    struct Drag {
        ComponentPresetDragDropData payload;
        std::uint32_t token = 0;
        UIA::BlockDataSource source;
        UIA::DragDropRequestEventData request;
        Drag(int type, std::int32_t fromRow) {
            payload.typeId = type;
            payload.row = fromRow;
            // Offered as the drag loop offers it: the payload is live while it is registered.
            token = UIA::RegisterDragPayload(&payload);
            UIA::InternalClipBoardFormat format(&payload, payload.type);
            EXPECT_TRUE(source.AddFormat(format));
            request.data = UIA::DataObjectRef(&source);
            request.allowedEffects = UIA::DropEffect::Link;
        }
        ~Drag() { UIA::UnregisterDragPayload(token); }
        Drag(const Drag&) = delete;
        Drag& operator=(const Drag&) = delete;
    };

    MGL::ResourceManager resources{&RESOURCES::ModuleResources()};
    BoxFormManager manager;
    AUDIO::DatabaseRackModel model{HOST::MakeCatalogue()};
    BoxUserInterface ui{manager};
    std::unique_ptr<ComponentBoxForm> pagePtr;
    ComponentBoxForm& Page() const { return *pagePtr; }
    FakePresetLibrary library;
    FakeInstrument instrument;
    AnsweringView view;
    std::unique_ptr<TV4BrowserController> controller;
    TV4BrowserController::ViewConnection connection;
    TV4BrowserContextMenuManager menus;
    ComponentBoxComponentPresets* presets = nullptr;
    TV4BrowserResultsSubForm* results = nullptr;
    TV4CustomListControl* list = nullptr;
    ComponentPresetBankComboBox* banks = nullptr;
    const COMP::ComponentDescriptor* pedal = nullptr;
    MV::DB::Item clean, edge, fuzz, mine;
};

// Selecting a type lists its banks (the first shown), and choosing a bank shows only its presets, numbered in order.
TEST_F(ComponentPresetsFixture, ATypeShowsItsBanksAndTheChosenBanksPresets) {
    EXPECT_TRUE(presets->IsVisible());
    EXPECT_FALSE(Page().GetInfoPanel()->IsVisible());
    ShowPedal();
    EXPECT_EQ(presets->GetComponentType(), pedal);
    EXPECT_EQ(banks->CountBankEntries(), 2);
    EXPECT_EQ(banks->GetText(), u"Factory");
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Clean Boost", u"Edge", u"All Fuzz"}));
    EXPECT_EQ(list->NumberText(2), u"003");
    banks->OnEntryChosen(1);
    EXPECT_EQ(presets->GetCurrentBank(), u"User");
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Mine"}));

    // A type without banks shows every preset of the type: no bank condition is added.
    const COMP::ComponentDescriptor* other = model.GetRegistry().GetDescriptor(16000 + 1000);
    if (other != nullptr && other != pedal) {
        Page().GetComponentBox()->SelectComponent(nullptr, other, true);
        EXPECT_TRUE(banks->GetText().empty());
        EXPECT_TRUE(Names().empty());
    }

    // The info switch gives the lower area to the description, and back.
    Page().ToggleInfoPanel();
    EXPECT_FALSE(presets->IsVisible());
    EXPECT_TRUE(Page().GetInfoPanel()->IsVisible());
    Page().ToggleInfoPanel();
    EXPECT_TRUE(presets->IsVisible());
}

// Return or a double click inserts the type with the preset; Alt makes it stereo.
TEST_F(ComponentPresetsFixture, ActivatingAPresetInsertsItsTypeWithIt) {
    ShowPedal();
    std::vector<std::tuple<int, std::u16string, bool>> asked;
    GP::ScopedConnection seen = presets->InsertRequested.Connect(
        [&](int type, const std::u16string& name, bool stereo) { asked.emplace_back(type, name, stereo); });
    Select({1});
    UIA::KeyEventData key;
    key.key = UIA::Key::Enter | UIA::Modifier::Alt;
    key.firstPress = true;
    (void)list->HandleEvent(UIA::Event::KeyDown, &key);
    key.key = UIA::Key::Enter;
    (void)list->HandleEvent(UIA::Event::KeyDown, &key);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], std::make_tuple(kPedalType, std::u16string(u"Edge"), true));
    EXPECT_EQ(asked[1], std::make_tuple(kPedalType, std::u16string(u"Edge"), false));
    // The page hands the request to the box, which puts the component into the rack.
    EXPECT_NE(model.GetUserComponent(0), nullptr);
    EXPECT_EQ(model.GetUserComponent(0)->GetTypeId(), kPedalType);

    // With the mouse: a double click on a row, and a right click that opens the row's menu.
    const GP::Point fuzzRow = RowPoint(2);
    for (const std::int32_t action : {UIA::ButtonAction::Pressed, UIA::ButtonAction::Released,
                                      UIA::ButtonAction::DoubleClick, UIA::ButtonAction::Released})
        (void)Mouse(fuzzRow, UIA::MouseButtonBit::Left, action);
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(std::get<1>(asked[2]), u"All Fuzz");
    (void)Mouse(RowPoint(0), UIA::MouseButtonBit::Right, UIA::ButtonAction::Pressed);
    (void)Mouse(RowPoint(0), UIA::MouseButtonBit::Right, UIA::ButtonAction::Released);
    EXPECT_TRUE(list->IsRowSelected(0));
    EXPECT_FALSE(list->IsRowSelected(2));
    EXPECT_EQ(ui.shownFor, &menus) << "the page's manager shows the row's menu";
    EXPECT_EQ(menus.GetShownMenu().GetEntries().size(), 3u);
}

// Bank names become tag levels and reach the presets' files: empty names and those with tabs or slashes are refused
// with a message and change nothing; good ones are added and selected.
TEST_F(ComponentPresetsFixture, BankNamesThatWouldBreakTheTagPathsAreRefused) {
    ShowPedal();
    const std::set<std::u16string> before = library.hierarchy;
    for (const std::u16string bad : {u"", u"Two\tLevels", u"Half/Way", u" "}) {
        presets->AddBankTag(bad);
        presets->RenameBankTag(u"User", bad);
    }
    EXPECT_EQ(library.hierarchy, before);
    EXPECT_TRUE(library.renamedBanks.empty());
    EXPECT_EQ(view.asked.size(), 8u);
    EXPECT_EQ(view.asked.front(), "BankNameNotUsableDialog");

    banks->OnEntryChosen(banks->GetMenu().GetEntryCount() - 3); // "Add Bank"
    banks->GetNameEditor()->SetText(u"Stage");
    banks->GetNameEditor()->EndEditNow();
    EXPECT_TRUE(library.TagExists(
        MV::DB::TagPath::Parse(u"CP://" + pedal->category + u"\t" + pedal->displayName + u"\tStage")));
    EXPECT_EQ(banks->GetText(), u"Stage");
    EXPECT_TRUE(Names().empty());

    presets->RenameBankTag(u"User", u"Mine Too");
    ASSERT_EQ(library.renamedBanks.size(), 1u);
    EXPECT_TRUE(library.renamedBanks[0].second.ends_with(u"\tMine Too"));
}

// Deleting a bank with presets asks first; No keeps everything, Yes removes the presets and the bank. An empty bank
// goes without a question.
TEST_F(ComponentPresetsFixture, DeletingABankAsksOnlyWhenItHoldsPresets) {
    ShowPedal();
    banks->SelectBank(u"User");
    view.answer = BrowserQuestion::kNo;
    presets->DeleteBankTag(u"User");
    EXPECT_EQ(view.asked, (std::vector<std::string>{"WantToDeleteAllPresetsInBank"}));
    EXPECT_TRUE(library.IsLive(mine));
    EXPECT_EQ(banks->CountBankEntries(), 2);

    view.answer = BrowserQuestion::kYes;
    presets->DeleteBankTag(u"User");
    EXPECT_FALSE(library.IsLive(mine));
    EXPECT_EQ(library.deletedLocalPresets, (std::vector<std::u16string>{pedal->displayName + u"/Mine"}));
    EXPECT_EQ(banks->CountBankEntries(), 1);

    presets->AddBankTag(u"Empty");
    view.asked.clear();
    banks->SelectBank(u"Empty");
    presets->DeleteBankTag(u"Empty");
    EXPECT_TRUE(view.asked.empty());
    EXPECT_EQ(banks->CountBankEntries(), 1);
}

// A row dragged within the list stores the order shown, one undo step; a drop on its own row stores the order
// unchanged; while the list is sorted by anything but the number, or for another type, the drop is refused.
TEST_F(ComponentPresetsFixture, ReorderingStoresTheOrderShownAndOnlyInStoredOrder) {
    ShowPedal();
    const std::u16string bankText = u"CP://" + pedal->category + u"\t" + pedal->displayName + u"\tFactory";
    {
        Drag drag(kPedalType, 0);
        presets->OnPresetDrop(drag.request, 2);
    }
    EXPECT_EQ(library.At(edge).order.at(bankText), 0u);
    EXPECT_EQ(library.At(fuzz).order.at(bankText), 1u);
    EXPECT_EQ(library.At(clean).order.at(bankText), 2u);
    presets->Follow();
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Edge", u"All Fuzz", u"Clean Boost"}));
    ASSERT_TRUE(instrument.undo.CanUndo());
    {
        Drag drag(kPedalType, 1);
        presets->OnPresetDrop(drag.request, 1);
    }
    EXPECT_EQ(library.At(fuzz).order.at(bankText), 1u);

    // In stored order a row of the list is taken, and the marker shows where it would land.
    {
        Drag drag(kPedalType, 0);
        presets->OnPresetDragOver(drag.request, {0, 0}, 2);
        EXPECT_EQ(drag.request.effect, UIA::DropEffect::Link);
        EXPECT_TRUE(results->IsDropMarkerShown());
        presets->OnPresetDrop(drag.request, 1);
        EXPECT_FALSE(results->IsDropMarkerShown());
    }
    presets->Follow();
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"All Fuzz", u"Edge", u"Clean Boost"}));

    // As a click on a column's header sorts it. Sorted by number downwards the rows are reversed: storing them would
    // reverse the bank.
    for (const auto& [type, column, direction] :
         {std::tuple{kPedalType, ListHeaderItem::Name, TV4ListHeaderControl::kAscending},
          std::tuple{kPedalType, ListHeaderItem::Rating, TV4ListHeaderControl::kAscending},
          std::tuple{kPedalType, ListHeaderItem::Number, TV4ListHeaderControl::kDescending},
          std::tuple{kPedalType + 1, ListHeaderItem::Number, TV4ListHeaderControl::kAscending}}) {
        results->SortBy(column, direction);
        Drag drag(type, 0);
        presets->OnPresetDragOver(drag.request, {0, 0}, 2);
        EXPECT_EQ(drag.request.effect, UIA::DropEffect::None);
        EXPECT_FALSE(results->IsDropMarkerShown());
        presets->OnPresetDrop(drag.request, 2);
    }
    EXPECT_EQ(library.At(fuzz).order.at(bankText), 0u);
    EXPECT_EQ(library.At(clean).order.at(bankText), 2u);
}

// The drag the user makes: over a row of the list and dropped there. The list is the drop's target and reports the
// row it lands on.
TEST_F(ComponentPresetsFixture, ARowDroppedOnTheListReordersItsBank) {
    ShowPedal();
    const std::u16string bankText = u"CP://" + pedal->category + u"\t" + pedal->displayName + u"\tFactory";
    Drag drag(kPedalType, 0);
    drag.request.point = RowPoint(2);
    ASSERT_TRUE(manager.ProcessEvent(UIA::Event::DragOver, &drag.request));
    ASSERT_EQ(drag.request.effect, UIA::DropEffect::Link);
    ASSERT_EQ(drag.request.acceptingTarget, list);
    EXPECT_TRUE(results->IsDropMarkerShown());
    drag.request.point = RowPoint(2);
    EXPECT_TRUE(drag.request.acceptingTarget->ProcessEvent(UIA::Event::Drop, &drag.request));
    EXPECT_EQ(library.At(edge).order.at(bankText), 0u);
    EXPECT_EQ(library.At(fuzz).order.at(bankText), 1u);
    EXPECT_EQ(library.At(clean).order.at(bankText), 2u);
}

// The context menu: "Rename Preset" only for a single row; "Remove from disk" removes every selected preset at once.
TEST_F(ComponentPresetsFixture, TheContextMenuRenamesOneAndRemovesAllSelected) {
    ShowPedal();
    const auto fill = [&] {
        ContextMenu menu;
        presets->FillPresetMenu(menu);
        return menu.GetEntries();
    };
    Select({});
    EXPECT_TRUE(fill().empty());
    Select({0, 2});
    std::vector<ContextMenu::Entry> entries = fill();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].command, ComponentBoxComponentPresets::kRenamePreset);
    EXPECT_FALSE(entries[0].enabled);
    EXPECT_EQ(entries[2].command, ComponentBoxComponentPresets::kRemoveFromDisk);
    EXPECT_TRUE(entries[2].enabled);
    Select({1});
    EXPECT_TRUE(fill()[0].enabled);

    // Chosen from the menu the page's manager shows.
    Select({0, 2});
    ASSERT_TRUE(menus.ShowMenu(*results, {0, 0}));
    (void)menus.ChooseEntry(2);
    EXPECT_FALSE(library.IsLive(clean));
    EXPECT_FALSE(library.IsLive(fuzz));
    EXPECT_TRUE(library.IsLive(edge));
    EXPECT_TRUE(view.asked.empty());
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Edge"}));
    EXPECT_FALSE(presets->OnPresetMenuCommand(99));
    // The Delete key does the same, while the box holds the editor's focus; offered to every control (as the editor
    // offers a key nobody claimed) it removes nothing.
    Select({0});
    UIA::KeyEventData key;
    key.key = UIA::Key::Delete;
    key.firstPress = true;
    (void)list->HandleEvent(UIA::Event::KeyDown, &key);
    EXPECT_TRUE(library.IsLive(edge));
    EXPECT_TRUE(Page().HandlePanelKey(nullptr, key, 0));
    EXPECT_FALSE(library.IsLive(edge));
    // With nothing selected the key is left to others.
    EXPECT_FALSE(presets->HandleKey(key));
    EXPECT_TRUE(Names().empty());
}

// Renaming: the same name or a name with a slash is ignored; a preset the local store does not hold (an imported
// one) keeps its name, and the user is told why.
TEST_F(ComponentPresetsFixture, RenamingAPresetTheStoreDoesNotHoldTellsWhy) {
    ShowPedal();
    Select({1});
    EXPECT_TRUE(presets->OnPresetMenuCommand(ComponentBoxComponentPresets::kRenamePreset));
    MGL::TextEditControl* editor = presets->GetNameEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->IsVisible());
    EXPECT_EQ(list->GetRenamingRow(), 1);
    EXPECT_EQ(editor->GetText(), u"Edge");
    // While the name is edited its keys are the editor's: Delete takes no preset away.
    UIA::KeyEventData key;
    key.key = UIA::Key::Delete;
    EXPECT_FALSE(presets->HandleKey(key));
    editor->EndEditNow();
    EXPECT_FALSE(editor->IsVisible());
    EXPECT_TRUE(view.asked.empty());
    presets->OnPresetRenamed(edge, u"Over/Drive");
    EXPECT_TRUE(view.asked.empty());
    // Typed into the list's name field, as the user renames.
    presets->StartRename();
    editor->SetText(u"Overdrive");
    editor->EndEditNow();
    EXPECT_EQ(view.asked, (std::vector<std::string>{"CouldNotRenameComponentPresetDialog"}));
    EXPECT_TRUE(library.IsLive(edge));
    EXPECT_EQ(Names()[1], u"Edge");
}

// A component clicked in the rack: the box shows its type, lists its banks, chooses the bank its loaded preset is
// filed under and selects that preset's row.
TEST_F(ComponentPresetsFixture, AComponentShownFromTheRackSelectsItsLoadedPresetInItsBank) {
    ShowPedal();
    COMP::Component* inRack = model.InsertComponent(kPedalType);
    ASSERT_NE(inRack, nullptr);
    inRack->SetName(u"Mine");
    Page().ShowComponent(inRack, pedal, true);
    EXPECT_EQ(banks->GetText(), u"User");
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Mine"}));
    EXPECT_TRUE(list->IsRowSelected(0));
    // Forgotten once shown: the next filling selects nothing of its own.
    banks->SelectBank(u"Factory");
    EXPECT_EQ(results->CountSelected(), 0);
}

// A preset saved while the type's bank shows is filed under that bank; with no bank at all it goes into "Default",
// which is made for it. Its row is then selected. Library changes from any thread refill the list on the next tick.
TEST_F(ComponentPresetsFixture, NewPresetsGoIntoTheShownBankOrDefault) {
    ShowPedal();
    presets->ShowPreset(kPedalType, u"Fresh");
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Clean Boost", u"Edge", u"All Fuzz", u"Fresh"}));
    EXPECT_TRUE(list->IsRowSelected(3));
    EXPECT_EQ(presets->GetSelectedBankName(), u"Factory");

    const COMP::ComponentDescriptor* bare = nullptr;
    for (const COMP::ComponentDescriptor* d : model.GetRegistry().GetDescriptorList())
        if (d->category != pedal->category) {
            bare = d;
            break;
        }
    ASSERT_NE(bare, nullptr);
    Page().GetComponentBox()->SelectComponent(nullptr, bare, true);
    EXPECT_TRUE(banks->GetText().empty());
    presets->AddPresetToCurrentBank(*bare, u"First");
    EXPECT_EQ(banks->GetText(), u"Default");
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"First"}));

    ShowPedal();
    std::thread([&] {
        (void)library.AddComponentPreset(pedal->category, pedal->displayName, u"Late", u"Factory");
        library.ItemsChanged().Emit();
    }).join();
    EXPECT_EQ(Names().size(), 4u);
    UIA::TimerEventData tick{};
    (void)Page().HandleEvent(UIA::Event::Timer, &tick);
    EXPECT_EQ(Names().size(), 5u);
}

// A rack component's "SaveAs" while the editor is open, as its Preset button runs it: the XML libraries as the module
// starts them, the component in the rack and its view opened with the Preset menu.
struct SaveAsFixture : ComponentPresetsFixture {
    void SetUp() override {
        ComponentPresetsFixture::SetUp();
        ASSERT_TRUE(HOST::StartLibraries());
        libraries = true;
        ShowPedal();
        pedalInRack = model.InsertComponent(kPedalType);
        ASSERT_NE(pedalInRack, nullptr);
        pedalInRack->SetViewMode(COMP::ViewMode::Mid);
        componentView = pedalInRack->GetCurrentView();
        ASSERT_NE(componentView, nullptr);
        componentView->SetResourceManager(&resources);
        ASSERT_TRUE(componentView->LoadFromResource(pedalInRack->GetCurrentFormNumber()));
        ASSERT_NE(componentView->GetPresetMenuControlId(), -1);
        store = dynamic_cast<DB::LocalPresetsDB*>(model.GetRegistry().GetLocalPresets());
        ASSERT_NE(store, nullptr);
        editor = presets->GetNameEditor();
        ASSERT_NE(editor, nullptr);
    }
    void TearDown() override {
        // The component and its view (or the component kept for undo) go while the resources are there.
        if (pedalInRack != nullptr) model.GetRack().RemoveComponent(*pedalInRack, false).reset();
        if (PM::UndoBuffer* undo = model.GetDatabase().GetUndoBuffer()) undo->Reset();
        (void)model.GetRegistry().DrainDisposedComponents();
        if (store != nullptr) store->Clear(); // its documents go before the XML library does
        if (libraries) HOST::StopLibraries();
        ComponentPresetsFixture::TearDown();
    }
    // The Preset menu's "SaveAs", as its drop-down reports the choice.
    void ChooseSaveAs() {
        const std::int32_t id = componentView->GetPresetMenuControlId();
        auto* menu = dynamic_cast<MGL::ButtonMenuControl*>(componentView->GetControl(id));
        ASSERT_NE(menu, nullptr);
        MGL::MenuChoiceData choice{};
        choice.index = 1;
        choice.menu = &menu->GetMenu();
        (void)menu->OnControlEvent(id, MGL::MenuNotify::Chosen, &choice);
    }
    [[nodiscard]] std::vector<std::u16string> StoredNames() const {
        std::vector<std::u16string> names;
        store->LoadTypePresets(kPedalType);
        for (int i = 0; i < store->GetPresetCount(kPedalType); ++i)
            names.push_back(store->GetPresetAt(kPedalType, i)->name);
        return names;
    }

    bool libraries = false;
    COMP::Component* pedalInRack = nullptr;
    COMP::ComponentUI* componentView = nullptr;
    DB::LocalPresetsDB* store = nullptr;
    MGL::TextEditControl* editor = nullptr;
};

const std::vector<std::u16string> kFactoryNames{u"Clean Boost", u"Edge", u"All Fuzz"};

// The name comes first: a new row opens for it (also when another row's name was being edited), and ending the edit
// saves the preset under the name typed, files it under the bank shown and gives it to the component.
TEST_F(SaveAsFixture, SaveAsOpensANewRowAndSavesUnderTheNameTyped) {
    Select({1});
    presets->StartRename();
    const std::vector<std::u16string> before = StoredNames();
    ChooseSaveAs();
    EXPECT_EQ(StoredNames(), before) << "nothing is saved before the name is typed";
    ASSERT_EQ(list->GetRowCount(), 4);
    EXPECT_TRUE(editor->IsVisible());
    EXPECT_EQ(editor->GetText(), u"new preset");
    EXPECT_EQ(list->GetRenamingRow(), 3);
    EXPECT_EQ(results->CountSelected(), 1);
    EXPECT_TRUE(list->IsRowSelected(3));
    EXPECT_EQ(list->GetRow(3).number, 4);

    editor->SetText(u"My Boost");
    editor->EndEditNow();
    EXPECT_FALSE(editor->IsVisible());
    EXPECT_TRUE(view.asked.empty()) << "the rename that was open renames nothing";
    ASSERT_NE(store->FindPreset(kPedalType, u"My Boost"), nullptr);
    EXPECT_EQ(StoredNames().size(), before.size() + 1);
    EXPECT_EQ(pedalInRack->GetName(), u"My Boost");
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Clean Boost", u"Edge", u"All Fuzz", u"My Boost"}));
    EXPECT_TRUE(list->IsRowSelected(3));
    EXPECT_EQ(library.At(library.FindItemByUrl(u"TV3://ComponentPreset/" + pedal->displayName + u"\tMy Boost"))
                  .tags.count(u"CP://" + pedal->category + u"\t" + pedal->displayName + u"\tFactory"),
              1u);
}

// No preset is saved for an empty name, blanks, a refused name (which is explained) or an edit given up with
// Escape, nor for a component that left the rack before the name came; the new row goes each time.
TEST_F(SaveAsFixture, NoNameOrNoComponentSavesNothingAndTheNewRowGoes) {
    const std::vector<std::u16string> before = StoredNames();
    const DB::Uuid pedalUuid = pedalInRack->GetUuid();
    struct Case {
        const char16_t* typed;
        bool escape;
        std::size_t asked;
    };
    for (const Case& c :
         {Case{u"", false, 0}, Case{u"   ", false, 0}, Case{u".hidden", false, 1}, Case{u"Given Up", true, 1}}) {
        ChooseSaveAs();
        ASSERT_EQ(list->GetRowCount(), 4);
        editor->SetText(c.typed);
        if (c.escape) {
            UIA::KeyEventData key;
            key.key = UIA::Key::Escape;
            key.firstPress = true;
            (void)editor->HandleEvent(UIA::Event::KeyDown, &key);
        } else {
            editor->EndEditNow();
        }
        EXPECT_FALSE(editor->IsVisible());
        EXPECT_EQ(StoredNames(), before) << std::string(c.typed, c.typed + std::char_traits<char16_t>::length(c.typed));
        EXPECT_EQ(Names(), kFactoryNames);
        EXPECT_EQ(view.asked.size(), c.asked);
    }
    EXPECT_EQ(view.asked.back(), "PresetNotSavedDialog");

    ChooseSaveAs();
    editor->SetText(u"Orphan");
    // Deleted as the user deletes it: the undo history keeps it, out of the rack.
    (void)model.GetRack().RemoveComponent(*pedalInRack);
    ASSERT_EQ(model.GetRack().FindComponent(pedalUuid), nullptr);
    componentView = nullptr;
    pedalInRack = nullptr;
    editor->EndEditNow();
    EXPECT_EQ(StoredNames(), before);
    EXPECT_EQ(Names(), kFactoryNames);
}

// The page with the pedal's presets drawn into the build folder: a row selected, then a row's name being edited, a
// new preset's row waiting for its name, then a new bank's name being typed over the selector.
TEST_F(ComponentPresetsFixture, DrawsThePresetsOfAType) {
    ShowPedal();
    Select({1});
    const auto draw = [&](const char* name) {
        UIA::Picture picture;
        ASSERT_TRUE(picture.SetSize(kPageWidth, kPageHeight));
        picture.Clear(0xFF000000);
        Page().InvalidateAll();
        ASSERT_TRUE(manager.PaintTo(picture, true));
        const std::string path = std::string(TOLVAR_BUILD_DIR) + "/componentbox_" + name + ".png";
        EXPECT_TRUE(SkinFormFixture::WritePng(picture, path.c_str())) << path;
    };
    draw("presets");
    presets->StartRename();
    draw("presets_rename");
    presets->GetNameEditor()->EndEditNow();
    presets->AskPresetName(u"", [](const std::u16string&) {});
    draw("presets_new");
    presets->GetNameEditor()->EndEditNow();
    banks->OnEntryChosen(banks->GetMenu().GetEntryCount() - 3); // "Add Bank"
    banks->GetNameEditor()->SetText(u"Stage");
    draw("presets_addbank");
}

// An amplifier inserted into the rack brings its matched cabinet set by the cabinet preset named after the
// amplifier, all in the one undo step of the insertion.
TEST(MatchedCabinetPreset, TheCabinetTakesThePresetNamedAfterItsAmplifierInTheInsertionsStep) {
    constexpr int kLead800 = 56000;
    ASSERT_TRUE(HOST::StartLibraries());
    {
        AUDIO::DatabaseRackModel model{HOST::MakeCatalogue()};
        auto* store = dynamic_cast<DB::LocalPresetsDB*>(model.GetRegistry().GetLocalPresets());
        ASSERT_NE(store, nullptr);
        // The store's folder, made as a first SaveAs from the menu makes the user's.
        char pattern[] = "/tmp/tolvar-cabinet-presets-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        const std::string folder = pattern;
        store->SetPresetsFolder(GP::FilePath(GP::Utf8ToWString(folder + "/")));
        const std::u16string* ampName = model.GetRegistry().GetTypeName(kLead800);
        const std::u16string* cabinetName = model.GetRegistry().GetTypeName(COMP::Component::kMatchedCabinetType);
        ASSERT_TRUE(ampName != nullptr && cabinetName != nullptr);
        PM::UndoBuffer& undo = *model.GetDatabase().GetUndoBuffer();

        COMP::Component* alone = model.InsertComponent(COMP::Component::kMatchedCabinetType);
        ASSERT_NE(alone, nullptr);
        alone->GetAudio()->FindParameterById(u"MV")->SetValueFloat(0.125f);
        DB::ComponentPresetTarget target(*alone);
        ASSERT_TRUE(store->SaveAsNewPreset(*ampName, target));
        model.GetRack().RemoveComponent(*alone, false).reset();
        undo.Reset();

        COMP::Component* amp = model.InsertComponent(kLead800);
        ASSERT_NE(amp, nullptr);
        ASSERT_NE(amp->next, nullptr);
        COMP::Component& cabinet = *amp->next;
        EXPECT_EQ(cabinet.GetTypeId(), COMP::Component::kMatchedCabinetType);
        EXPECT_FLOAT_EQ(cabinet.GetAudio()->FindParameterById(u"MV")->GetValueFloat(), 0.125f);
        EXPECT_EQ(cabinet.GetName(), *ampName);
        EXPECT_EQ(undo.UndoStepCount(), 1);
        EXPECT_EQ(undo.UndoName(), u"Insert Component");
        ASSERT_TRUE(undo.Undo());
        EXPECT_EQ(model.GetUserComponent(0), nullptr);

        EXPECT_TRUE(store->DeletePreset(*cabinetName, *ampName));
        undo.Reset();
        (void)model.GetRegistry().DrainDisposedComponents();
        store->Clear();
        std::filesystem::remove_all(folder);
    }
    HOST::StopLibraries();
}

} // namespace
} // namespace MV::TAV::GUI::TEST
